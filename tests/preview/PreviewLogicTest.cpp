// What the chart window decides without a window: the way back from a zoom,
// when the picture is made again, the span a drag snaps to, the readings the
// keys step through, the table copied as text, the status line's texts.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "preview/LiveUpdates.h"
#include "preview/PlotPicking.h"
#include "preview/PreviewTexts.h"
#include "preview/TableCopy.h"
#include "preview/ZoomHistory.h"

namespace vx {
namespace {

constexpr TDateTime kFirst = 41703.375;  // 05.03.2014 9:00
constexpr double kMinute = 1.0 / 1440;

RangeTexts Range(const char* fromDate, const char* fromHour, const char* toDate, const char* toHour) {
  return {fromDate, fromHour, "00", toDate, toHour, "00"};
}

const RangeTexts kWhole = Range("05.03.2014", "9", "09.03.2014", "9");
const RangeTexts kFirstDay = Range("05.03.2014", "9", "06.03.2014", "9");
const RangeTexts kFirstHours = Range("05.03.2014", "9", "05.03.2014", "12");
const RangeTexts kLastDay = Range("08.03.2014", "9", "09.03.2014", "9");

TEST(ZoomHistory, GivesBackWhatEachNarrowingTookButNotWhatTheUserUnticked) {
  ZoomHistory zoom;
  zoom.Rebase(kWhole, {1, 1, 1, 1});
  EXPECT_FALSE(zoom.CanGoBack());
  // The user unticks row 4 by hand; then narrows: rows 2 and 3 go.
  zoom.Observe(kWhole, {1, 1, 1, 0});
  zoom.Observe(kFirstDay, {1, 0, 0, 0});
  // Narrower still: row 1 stays, nothing more to take.
  zoom.Observe(kFirstHours, {1, 0, 0, 0});
  ASSERT_TRUE(zoom.CanGoBack());

  std::optional<ZoomStep> back = zoom.Back();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->range, kFirstDay);
  EXPECT_TRUE(back->rows.empty());
  zoom.Observe(kFirstDay, {1, 0, 0, 0});  // the window's own change comes round

  back = zoom.Back();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->range, kWhole);
  EXPECT_EQ(back->rows, (std::vector<int>{2, 3}));
  zoom.Observe(kWhole, {1, 1, 1, 0});
  EXPECT_FALSE(zoom.CanGoBack());
  EXPECT_FALSE(zoom.Back());
}

TEST(ZoomHistory, WholeRangeGivesBackEveryRowTakenSinceTheFirstNarrowing) {
  ZoomHistory zoom;
  zoom.Rebase(kWhole, {1, 1, 1});
  zoom.Observe(kFirstDay, {1, 1, 0});   // row 3 lies later
  zoom.Observe(kLastDay, {0, 0, 1});    // rows 1 and 2 earlier; row 3 ticked again by hand
  zoom.Observe(kLastDay, {0, 0, 0});    // and unticked by hand: the user's choice now
  EXPECT_EQ(zoom.Whole(), (std::vector<int>{1, 2}));
  zoom.Observe(kWhole, {1, 1, 0});
  EXPECT_FALSE(zoom.CanGoBack());
  EXPECT_TRUE(zoom.Whole().empty());
}

TEST(ZoomHistory, ALoadIsNoStepAndResetForgetsTheRows) {
  ZoomHistory zoom;
  zoom.Rebase(kWhole, {1, 1});
  zoom.Observe(kFirstDay, {1, 0});
  // A load adds a row and refills the range: no step of its own, and what
  // the narrowing took is still owed.
  zoom.Observe(Range("01.03.2014", "0", "09.03.2014", "9"), {1, 0, 1});
  std::optional<ZoomStep> back = zoom.Back();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->range, kWhole);
  EXPECT_EQ(back->rows, std::vector<int>{2});
  EXPECT_FALSE(zoom.CanGoBack());

  // Reset: the rows are gone, and so is the history.
  zoom.Observe(kFirstDay, {1, 1, 1});
  zoom.Observe(kFirstHours, {1, 0, 1});
  zoom.Observe({}, {});
  EXPECT_FALSE(zoom.CanGoBack());
  EXPECT_TRUE(zoom.Whole().empty());
}

TEST(ZoomHistory, RowsTakenOnTheWayBackAreOwedByTheStepBelow) {
  ZoomHistory zoom;
  zoom.Rebase(kWhole, {1, 1});
  zoom.Observe(kFirstDay, {1, 0});
  zoom.Observe(kLastDay, {0, 0});  // row 1 taken too
  ASSERT_TRUE(zoom.Back());
  // Row 2 was ticked by hand in the last day; going back to the first day
  // takes it, and the step to the whole range owes it.
  zoom.Observe(kFirstDay, {1, 0});
  const std::optional<ZoomStep> back = zoom.Back();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->rows, std::vector<int>{2});
}

TEST(LiveUpdates, OneUpdateForManyChangesAndNoneWhileHidden) {
  LiveUpdates updates;
  EXPECT_TRUE(updates.Stale());
  EXPECT_FALSE(updates.Changed(false));  // hidden: nothing asked
  EXPECT_TRUE(updates.Shown());          // caught up when shown
  updates.Updated();
  EXPECT_FALSE(updates.Stale());
  EXPECT_FALSE(updates.Shown());
  EXPECT_TRUE(updates.Changed(true));    // asks once
  EXPECT_FALSE(updates.Changed(true));   // the same update covers the rest
  EXPECT_TRUE(updates.Stale());
  updates.Updated();
  EXPECT_TRUE(updates.Changed(true));
}

// A plot 600 points wide from 05.03.2014 9:00 over `days`, with ticks every
// `tickDays`.
sheet::PlotGeometry Plot(double days, double tickDays = 0) {
  sheet::PlotGeometry geometry;
  geometry.plot = QRectF(50, 20, 600, 300);
  geometry.x = {kFirst, kFirst + days, tickDays > 0 ? tickDays : days, (tickDays > 0 ? tickDays : days) / 5};
  geometry.y = {0, 10, 2, 0.4};
  return geometry;
}

std::vector<std::string> Texts(const RangeTexts& t) {
  return {t.fromDate, t.fromHour, t.fromMinute, t.toDate, t.toHour, t.toMinute};
}

TEST(PlotPicking, ADraggedSpanSnapsToARoundStepOfTheZoom) {
  struct Case {
    const char* what;
    double days;      // the plot's time span, 600 pixels wide
    int step;         // minutes
    double t1, t2;    // the dragged ends
    std::vector<std::string> expected;
  } cases[] = {
      {"two hours: a minute", 2.0 / 24, 1, kFirst + 7.5 * kMinute, kFirst + 41.2 * kMinute,
       {"05.03.2014", "9", "07", "05.03.2014", "9", "42"}},
      {"ten hours: five minutes", 10.0 / 24, 5, kFirst + 7.5 * kMinute, kFirst + 41.2 * kMinute,
       {"05.03.2014", "9", "05", "05.03.2014", "9", "45"}},
      {"two days: half an hour", 2, 30, kFirst + 9 * 60 * kMinute + 7 * kMinute, kFirst + 24.7 / 24,
       {"05.03.2014", "18", "00", "06.03.2014", "10", "00"}},
      {"a week: two hours", 7, 120, kFirst + 0.3, kFirst + 2.1, {"05.03.2014", "16", "00", "07.03.2014", "12", "00"}},
      {"a month: six hours", 30, 360, kFirst + 1.3, kFirst + 3.9, {"06.03.2014", "12", "00", "09.03.2014", "12", "00"}},
      {"a year: a day", 365, 1440, kFirst + 40.3, kFirst + 70.6, {"14.04.2014", "0", "00", "15.05.2014", "0", "00"}},
      {"dragged leftwards", 2, 30, kFirst + 24.7 / 24, kFirst + 9 * 60 * kMinute + 7 * kMinute,
       {"05.03.2014", "18", "00", "06.03.2014", "10", "00"}},
      {"beyond the loaded range", 2, 30, kFirst - 1, kFirst + 500, {"05.03.2014", "9", "00", "09.04.2015", "9", "00"}},
  };
  for (const Case& c : cases) {
    const double minutesPerPixel = c.days * 1440 / 600;
    EXPECT_EQ(SnapStepMinutes(minutesPerPixel), c.step) << c.what;
    EXPECT_EQ(Texts(RangeForSpan(c.t1, c.t2, kFirst, kFirst + 400, SnapStepMinutes(minutesPerPixel))), c.expected)
        << c.what;
  }
  // Each step is at least 4 pixels wide, and the step below it is not.
  for (const double minutesPerPixel : {0.1, 0.26, 1.0, 3.0, 7.6, 20.0, 50.0, 200.0}) {
    const int step = SnapStepMinutes(minutesPerPixel);
    EXPECT_GE(step / minutesPerPixel, kSnapPixels) << minutesPerPixel;
    const int* at = std::find(std::begin(kSnapStepsMinutes), std::end(kSnapStepsMinutes), step);
    if (at != std::begin(kSnapStepsMinutes)) {
      EXPECT_LT(*(at - 1) / minutesPerPixel, kSnapPixels) << minutesPerPixel;
    }
  }
}

TEST(PlotPicking, ADragFromATickStartsAtTheTick) {
  // Two days with ticks every three hours: 9:00, 12:00, ... 18:00.
  const sheet::PlotGeometry geometry = Plot(2, 0.125);
  const double tickX = XAtTime(geometry, kFirst + 0.375);  // 18:00
  const int step = SnapStepMinutes(2.0 * 1440 / 600);
  for (const double off : {-1.0, -0.3, 0.0, 0.4, 1.0}) {
    const SpanEnd end = SpanEndAtX(geometry, tickX + off, 2);
    EXPECT_TRUE(end.onTick) << off;
    const RangeTexts texts = RangeForSpan(end, SpanEndAtX(geometry, tickX + 100, 2), kFirst, kFirst + 2, step);
    EXPECT_EQ(Texts(texts), (std::vector<std::string>{"05.03.2014", "18", "00", "06.03.2014", "2", "00"})) << off;
  }
  EXPECT_FALSE(SpanEndAtX(geometry, tickX + 5, 2).onTick);

  // A tick at an odd time (every 9 h 36 min: 18:36) stays where it is.
  const sheet::PlotGeometry odd = Plot(2, 0.4);
  const SpanEnd atOdd = SpanEndAtX(odd, XAtTime(odd, kFirst + 0.4) + 0.5, 2);
  ASSERT_TRUE(atOdd.onTick);
  EXPECT_EQ(Texts(RangeForSpan(atOdd, kFirst + 1, kFirst, kFirst + 2, 30)),
            (std::vector<std::string>{"05.03.2014", "18", "36", "06.03.2014", "9", "00"}));
}

TEST(PlotPicking, KeysStepOnlyThroughReadingsInsideThePlot) {
  // Fixed temperature bounds 0..10: the readings at 12 and -3 are cut off.
  const sheet::PlotGeometry geometry = Plot(1);
  const std::vector<double> x = {kFirst, kFirst + 0.1, kFirst + 0.2, kFirst + 0.3, kFirst + 0.4, kFirst + 1.5};
  const std::vector<double> y = {5, 12, 6, -3, 7, 5};
  const SeriesPoints points{x.data(), y.data(), x.size()};
  EXPECT_FALSE(InsidePlot(geometry, x[1], y[1]));
  EXPECT_TRUE(InsidePlot(geometry, x[0], 10));  // on the bound: drawn
  EXPECT_EQ(StepReading(points, geometry, 0, +1), 2u);
  EXPECT_EQ(StepReading(points, geometry, 2, +1), 4u);
  EXPECT_EQ(StepReading(points, geometry, 4, +1), std::nullopt);  // the last one is after the axis ends
  EXPECT_EQ(StepReading(points, geometry, 4, -1), 2u);
  EXPECT_EQ(StepReading(points, geometry, 0, -1), std::nullopt);
  EXPECT_EQ(ReadingNearestInTime(points, geometry, kFirst + 0.09), 0u);
  EXPECT_EQ(ReadingNearestInTime(points, geometry, kFirst + 0.29), 2u);
  EXPECT_EQ(ReadingNearestInTime(points, geometry, INFINITY), 4u);
  EXPECT_EQ(ReadingNearestInTime(points, geometry, -INFINITY), 0u);

  // The pointer right over a cut-off reading names the nearest drawn one.
  sheet::ChartPicture chart;
  chart.series.resize(1);
  chart.series[0].x = x;
  chart.series[0].y = y;
  const NearestReading near = FindNearestReading(chart, geometry, geometry.plot.topLeft() + QPointF(60, 1));
  EXPECT_EQ(near.series, 0);
  EXPECT_NE(near.y, 12.0);
}

TEST(PlotPicking, KeysMoveThroughTheSeriesAndTheirReadings) {
  const sheet::PlotGeometry geometry = Plot(1);
  // Row 1 every tenth of the day, row 2 cut off (above 10 °С), row 3 at
  // quarter days, one of them cut off.
  const std::vector<double> x1 = {kFirst, kFirst + 0.1, kFirst + 0.2, kFirst + 0.3, kFirst + 0.4, kFirst + 0.5,
                                  kFirst + 0.6, kFirst + 0.7, kFirst + 0.8, kFirst + 0.9, kFirst + 1};
  const std::vector<double> y1(x1.size(), 5);
  const std::vector<double> y2(x1.size(), 50);
  const std::vector<double> x3 = {kFirst, kFirst + 0.25, kFirst + 0.5, kFirst + 0.75};
  const std::vector<double> y3 = {3, 3, -7, 3};
  const std::vector<SeriesPoints> series = {
      {x1.data(), y1.data(), x1.size()}, {x1.data(), y2.data(), x1.size()}, {x3.data(), y3.data(), x3.size()}};
  using M = ReadingMove;
  struct Case {
    const char* what;
    std::optional<ReadingAt> from;
    ReadingMove move;
    std::optional<ReadingAt> expected;
  } cases[] = {
      {"first key: the middle", std::nullopt, M::Next, ReadingAt{0, 5}},
      {"first key Home", std::nullopt, M::First, ReadingAt{0, 0}},
      {"first key End", std::nullopt, M::Last, ReadingAt{0, 10}},
      {"next", ReadingAt{0, 3}, M::Next, ReadingAt{0, 4}},
      {"past the end stays", ReadingAt{0, 10}, M::Next, ReadingAt{0, 10}},
      {"page on", ReadingAt{0, 3}, M::PageOn, ReadingAt{0, 4}},
      {"page back", ReadingAt{0, 3}, M::PageBack, ReadingAt{0, 2}},
      {"down passes the series cut off", ReadingAt{0, 3}, M::SeriesAfter, ReadingAt{2, 1}},
      {"down at a time cut off: the nearest drawn", ReadingAt{0, 5}, M::SeriesAfter, ReadingAt{2, 1}},
      {"up passes it again", ReadingAt{2, 3}, M::SeriesBefore, ReadingAt{0, 7}},
      {"up from the first stays", ReadingAt{0, 2}, M::SeriesBefore, ReadingAt{0, 2}},
      {"a reading no longer there", ReadingAt{5, 0}, M::Next, ReadingAt{0, 5}},
  };
  for (const Case& c : cases) {
    const std::optional<ReadingAt> to = MoveReading(series, geometry, c.from, c.move);
    ASSERT_EQ(to.has_value(), c.expected.has_value()) << c.what;
    EXPECT_EQ(to->series, c.expected->series) << c.what;
    EXPECT_EQ(to->index, c.expected->index) << c.what;
  }
  EXPECT_FALSE(MoveReading({series[1]}, geometry, std::nullopt, M::Next)) << "nothing drawn";
}

TEST(TableCopy, ChosenCellsUnderTheirCaptionsOrAllOfThem) {
  const std::vector<std::string> captions = {"Ряд", "Показаний", "Минимум, °С"};
  const std::vector<std::vector<std::string>> rows = {
      {"Камера 1", "96", "3,02"}, {"Камера\t2", "48", "-1,50"}, {"Склад", "12", "7,00"}};
  EXPECT_EQ(TabSeparatedCells(captions, rows, {}),
            "Ряд\tПоказаний\tМинимум, °С\nКамера 1\t96\t3,02\nКамера 2\t48\t-1,50\nСклад\t12\t7,00\n");
  // Two cells of the last column and one of the first: the block they span.
  EXPECT_EQ(TabSeparatedCells(captions, rows, {{2, 2}, {0, 2}, {2, 0}}),
            "Ряд\tМинимум, °С\n\t3,02\nСклад\t7,00\n");
  EXPECT_EQ(TabSeparatedCells(captions, rows, {{1, 1}}), "Показаний\n48\n");
}

// Each part of a line the window shows may be missing: no separator is left
// dangling before, between or after the parts that are there.
TEST(PreviewTexts, PartsMissingLeaveNoSeparatorBehind) {
  EXPECT_EQ(ProblemsText({}, ""), "");
  EXPECT_EQ(ProblemsText({}, "недостаточно памяти"), "Ошибка расчета статистики: недостаточно памяти");
  EXPECT_EQ(ProblemsText({"a.txt: нет показаний", "b.txt: нет показаний"}, "x"),
            "a.txt: нет показаний; b.txt: нет показаний; Ошибка расчета статистики: x");

  PreviewStatisticsTable table;
  EXPECT_EQ(StatisticsSummaryText(table), "");
  table.summary = {"Всего рядов: 2", "Тревог: 0"};
  EXPECT_EQ(StatisticsSummaryText(table), "Всего рядов: 2; Тревог: 0");
  table.limits = "Пределы: от 2 до 8";
  EXPECT_EQ(StatisticsSummaryText(table), "Пределы: от 2 до 8\nВсего рядов: 2; Тревог: 0");

  EXPECT_EQ(StatusLineText("", ""), "");
  EXPECT_EQ(StatusLineText("", "нет показаний"), "нет показаний");
  EXPECT_EQ(StatusLineText("a: 5,00", "нет показаний"), "a: 5,00 нет показаний");
  EXPECT_EQ(SaveOutcomeText("/d/a.png", ""), "Сохранено: /d/a.png");
  EXPECT_EQ(SaveOutcomeText("/d/a.png", "Нет места"), "Ошибка сохранения - /d/a.png: Нет места");
  EXPECT_EQ(RangeTextsLine({"05.03.2014", "9", "00", "06.03.2014", "18", "30"}), "05.03.2014 9:00 - 06.03.2014 18:30");
}

}  // namespace
}  // namespace vx
