// The alarm limits and the statistics in the chart window's model: the limit
// lines as the report draws them, the table's rows as the report figures
// them, figures made again only when what they depend on changed, and made
// off the window's thread for the chart last asked for.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <map>
#include <set>

#include "bench/LoggerFileMaker.h"
#include "chartdraw/ChartRenderer.h"
#include "preview/ChartImage.h"
#include "preview/PlotPicking.h"
#include "preview/PreviewChart.h"
#include "preview/PreviewStatistics.h"
#include "preview/PreviewWork.h"
#include "report/ReportRun.h"
#include "report/ReportStatistics.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"

namespace vx {
namespace {

using test::TempDir;

constexpr TDateTime kFirst = 41703.375;  // 05.03.2014 9:00

// Half-hourly readings from 9:00 given by `temperature`.
std::string Logger(const TempDir& dir, const std::string& name, long long count,
                   std::function<double(long long)> temperature) {
  bench::LoggerFileRecipe recipe;
  recipe.firstReading = kFirst;
  recipe.count = count;
  recipe.stepMinutes = 30;
  recipe.temperature = std::move(temperature);
  const std::string path = dir.file(name);
  bench::WriteLoggerFile(path, recipe);
  return path;
}

RangeTexts WholeDay() { return {"05.03.2014", "0", "00", "05.03.2014", "23", "59"}; }

struct Fixture {
  TempDir dir;
  ProgramState state;
  PreviewInputs inputs;
  ReadingsCache cache;

  // Row 1 rises above 8 °С for 1:30 (three readings from 10:00), row 2 stays
  // at 5 °С but for one reading of 1,5 °С at 12:00.
  Fixture() {
    state.SourceFiles = {Logger(dir, "a.txt", 20, [](long long i) { return i >= 2 && i < 5 ? 9.25 : 4.0 + i % 3; }),
                         Logger(dir, "b.txt", 20, [](long long i) { return i == 6 ? 1.5 : 5.0; })};
    state.StrokaSt = 3;
    inputs.state = &state;
    for (int r = 1; r <= 2; ++r) {
      state.SeriesInclude[r] = 1;
      inputs.seriesNames.push_back("Камера " + std::to_string(r));
    }
    state.SeriesColor[1] = 0x008000;
    state.SeriesColor[2] = 0x800080;
    inputs.range = WholeDay();
  }
  PreviewChart Chart() { return BuildPreviewChart(inputs, cache); }
};

TEST(PreviewLimits, LinesAreTheReportsDashedSeriesAcrossTheTimeAxis) {
  struct Case {
    const char* what;
    std::optional<double> upper, lower;
  } cases[] = {{"none", {}, {}}, {"upper", 8.5, {}}, {"lower", {}, -2}, {"both", 8.5, -2}};
  for (const Case& c : cases) {
    Fixture f;
    f.state.UpperLimit = c.upper;
    f.state.LowerLimit = c.lower;
    const PreviewChart chart = f.Chart();
    ASSERT_TRUE(chart.chart) << c.what;
    const sheet::ChartPicture full = chart.FullChart();
    EXPECT_EQ(chart.seriesRows, (std::vector<int>{1, 2})) << c.what;
    std::vector<std::tuple<std::string, sheet::Color, double>> expected;
    if (c.upper) expected.emplace_back(kUpperLimitName, kUpperLimitColor, *c.upper);
    if (c.lower) expected.emplace_back(kLowerLimitName, kLowerLimitColor, *c.lower);
    ASSERT_EQ(full.series.size(), 2 + expected.size()) << c.what;
    EXPECT_EQ(full.series[0].x.size(), 20u) << c.what;
    for (size_t i = 0; i < expected.size(); ++i) {
      const sheet::SeriesPicture& line = full.series[2 + i];
      const auto& [name, color, value] = expected[i];
      EXPECT_EQ(line.name, name) << c.what;
      EXPECT_EQ(line.lineColor, color) << c.what;
      EXPECT_EQ(line.dash, sheet::LineDash::Dash) << c.what;
      EXPECT_EQ(line.lineWidth, full.series[0].lineWidth) << c.what;
      EXPECT_EQ(line.marker, sheet::MarkerKind::None) << c.what;
      // From the axis' start to its end (the axis' bounds are the range's,
      // rounded to what the chart file keeps).
      ASSERT_EQ(line.x.size(), 2u) << c.what;
      EXPECT_NEAR(line.x[0], *full.xAxis.minimum, 1e-9) << c.what;
      EXPECT_NEAR(line.x[1], *full.xAxis.maximum, 1e-9) << c.what;
      EXPECT_EQ(line.y, (std::vector<double>{value, value})) << c.what;
    }
  }
}

// A row's own limits reach the window's chart as they reach the report's:
// its lines after the common ones, named after it, in a darker shade of its
// colour; a common line drawn only while some row is judged by it.
TEST(PreviewLimits, ARowsOwnLimitsAreLinesOfItsOwn) {
  Fixture f;
  f.state.UpperLimit = 8.5;
  f.state.SeriesLimits[2] = AlarmLimits{6.0, 1.0, 0};
  PreviewChart chart = f.Chart();
  ASSERT_TRUE(chart.chart);
  sheet::ChartPicture full = chart.FullChart();
  ASSERT_EQ(full.series.size(), 5u);
  const std::string name = full.series[1].name;
  const std::tuple<std::string, sheet::Color, double> expected[] = {
      {kUpperLimitName, kUpperLimitColor, 8.5},
      {name + ": верхний предел", 0x4D004D, 6.0},  // 0x80 * 0.6 of each channel
      {name + ": нижний предел", 0x4D004D, 1.0},
  };
  for (size_t i = 0; i < 3; ++i) {
    const sheet::SeriesPicture& line = full.series[2 + i];
    EXPECT_EQ(std::tie(line.name, line.lineColor), std::tie(std::get<0>(expected[i]), std::get<1>(expected[i])));
    EXPECT_EQ(line.dash, sheet::LineDash::Dash);
    EXPECT_EQ(line.y, (std::vector<double>{std::get<2>(expected[i]), std::get<2>(expected[i])}));
  }

  // Both rows with their own limits: the common line goes, and the upper
  // limit they share is one line named after both.
  f.state.SeriesLimits[1] = AlarmLimits{6.0, std::nullopt, 0};
  chart = f.Chart();
  full = chart.FullChart();
  ASSERT_EQ(full.series.size(), 4u);
  EXPECT_EQ(full.series[2].name, full.series[0].name + ", " + name + ": верхний предел");
  EXPECT_EQ(full.series[3].name, name + ": нижний предел");
}

TEST(PreviewLimits, LinesFollowTheRangeAndAreNoReadingsUnderThePointer) {
  Fixture f;
  f.state.UpperLimit = 8.5;
  f.inputs.range = {"05.03.2014", "10", "00", "05.03.2014", "14", "00"};
  const PreviewChart chart = f.Chart();
  ASSERT_TRUE(chart.chart);
  const sheet::ChartPicture full = chart.FullChart();
  ASSERT_EQ(full.series.size(), 3u);
  EXPECT_NEAR(full.series[2].x.front(), 41703 + 10.0 / 24, 1e-9);
  EXPECT_NEAR(full.series[2].x.back(), 41703 + 14.0 / 24, 1e-9);

  // At the line's left end, on the plot's edge, the nearest reading is a
  // reading of a row's series.
  sheet::PlotGeometry geometry;
  RenderChartImage(full, QSize(670, 490), 1.0, &geometry);
  const QPointF lineStart(geometry.plot.left(),
                          geometry.plot.bottom() - (8.5 - geometry.y.minimum) /
                                                       (geometry.y.maximum - geometry.y.minimum) *
                                                       geometry.plot.height());
  const NearestReading nearest = FindNearestReading(full, geometry, lineStart, chart.seriesRows.size());
  EXPECT_GE(nearest.series, 0);
  EXPECT_LT(nearest.series, 2);
}

// The report's figures as the statistics sheet and the PDF page show them,
// every column under its caption; the summary lines under the key "".
using CellsByCaption = std::map<std::string, std::string>;
std::vector<CellsByCaption> ReportRows(Fixture& f) {
  test::ScriptedDialogs dialogs;
  ReportRequest request;
  request.state = &f.state;
  request.seriesNames = f.inputs.seriesNames;
  request.range = f.inputs.range;
  request.saveDir = f.dir.path();
  request.showWhenDone = false;
  request.collectStatistics = true;
  const ReportResult result = RunReport(request);
  EXPECT_TRUE(result.completed) << ::testing::PrintToString(dialogs.log);
  const LimitColumns columns = LimitColumnsFor(result.statistics);
  const std::vector<std::string> captions = StatisticsCaptions(columns);
  std::vector<CellsByCaption> rows;
  for (const NamedStatistics& s : result.statistics) {
    const std::vector<StatisticsCell> cells = StatisticsRow(s, columns);
    EXPECT_EQ(cells.size(), captions.size());
    rows.emplace_back();
    for (size_t c = 0; c < cells.size() && c < captions.size(); ++c) rows.back()[captions[c]] = StatisticsCellText(cells[c]);
  }
  rows.emplace_back();
  for (const auto& line : StatisticsSummary(result.statistics)) rows.back()[""] += SummaryLineText(line) + "\n";
  return rows;
}

// The window's table in the same form: only the columns it shows.
std::vector<CellsByCaption> WindowRows(const PreviewStatisticsTable& table) {
  std::vector<CellsByCaption> rows;
  for (const PreviewStatisticsRow& row : table.rows) {
    EXPECT_EQ(row.cells.size(), table.columns.size());
    rows.emplace_back();
    for (size_t c = 0; c < row.cells.size() && c < table.columns.size(); ++c)
      rows.back()[table.columns[c].caption] = row.cells[c];
  }
  rows.emplace_back();
  for (const std::string& line : table.summary) rows.back()[""] += line + "\n";
  return rows;
}

// Each of the window's cells is the report's under the same caption; the
// report's columns that the window leaves out are those in `left`.
void ExpectTheReportsFigures(const PreviewStatisticsTable& table, Fixture& f, const std::set<std::string>& left) {
  const std::vector<CellsByCaption> window = WindowRows(table), report = ReportRows(f);
  ASSERT_EQ(window.size(), report.size());
  for (size_t r = 0; r < window.size(); ++r) {
    CellsByCaption shown = report[r];
    if (r + 1 < window.size()) {
      for (const std::string& caption : left) EXPECT_EQ(shown.erase(caption), 1u) << caption;
    }
    EXPECT_EQ(window[r], shown) << "row " << r;
  }
}

TEST(PreviewStatistics, RowsAreTheReportsFiguresWithColourAndAlarm) {
  Fixture f;
  f.state.UpperLimit = 8;
  f.state.LowerLimit = 2;
  f.state.AlarmDelay = 60;
  PreviewStatistics statistics;
  const PreviewStatisticsTable table = statistics.Table(f.Chart(), f.state);
  // Every row judged by the common limits and one delay: the limits stand
  // in words beside the table, not in a column each, and an alarm has one
  // rule, so no column says which.
  EXPECT_EQ(table.columns, StatisticsColumns(LimitColumns{true, true, false, false}));
  EXPECT_EQ(table.limits, "Пределы тревоги: верхний предел 8,00 °С, нижний предел 2,00 °С, задержка тревоги 60 мин");
  ASSERT_EQ(table.rows.size(), 2u);
  ExpectTheReportsFigures(table, f,
                          {"Верхний предел, °С", "Нижний предел, °С", "Причина тревоги (верхний)", "Причина тревоги (нижний)"});
  ASSERT_EQ(table.summary.size(), 5u);
  EXPECT_EQ(table.summary[4], "тревога: 1 из 2 рядов");

  // Row 1: 20 readings 9:00 .. 18:30, 9,25 °С from 10:00 to 11:00, three
  // readings or 1:30 beyond the upper limit, at least the delay: alarm.
  const PreviewStatisticsRow& a = table.rows[0];
  EXPECT_EQ(a.row, 1);
  EXPECT_EQ(a.color, 0x008000u);
  EXPECT_TRUE(a.alarm);
  const std::vector<std::string> expectedA = {"Камера 1", "20", "05.03.2014 09:00", "05.03.2014 18:30", "30",
                                              "0", "0:00", "0:00", "4,00", "05.03.2014 09:00", "9,25",
                                              "05.03.2014 10:00"};
  EXPECT_EQ(std::vector<std::string>(a.cells.begin(), a.cells.begin() + 12), expectedA);
  EXPECT_EQ(std::vector<std::string>(a.cells.begin() + 15, a.cells.begin() + 20),
            (std::vector<std::string>{"1", "1:30", "1:30", "05.03.2014 10:00", "тревога"}));
  EXPECT_EQ(a.cells[24], "нет");
  // Row 2: one reading below the lower limit, 0:30, shorter than the delay.
  const PreviewStatisticsRow& b = table.rows[1];
  EXPECT_EQ(b.cells[0], "Камера 2");
  EXPECT_EQ(b.color, 0x800080u);
  EXPECT_FALSE(b.alarm);
  EXPECT_EQ(std::vector<std::string>(b.cells.begin() + 20, b.cells.end()),
            (std::vector<std::string>{"1", "0:30", "0:30", "05.03.2014 12:00", "нет"}));

  // Row 2 with its own band, the upper limit alone: each row's limits come
  // back as columns, its lower ones empty, and the window's figures stay the
  // report's.
  f.state.SeriesLimits[2] = AlarmLimits{7.0, std::nullopt, 0};
  const PreviewStatisticsTable own = statistics.Table(f.Chart(), f.state);
  EXPECT_EQ(own.columns, StatisticsColumns(LimitColumns{true, true, true, false}));
  ASSERT_EQ(own.rows.size(), 2u);
  EXPECT_EQ(own.rows[0].cells[15], "8,00");
  EXPECT_EQ(own.rows[1].cells[15], "7,00");
  EXPECT_EQ(own.rows[1].cells[21], "");
  EXPECT_EQ(own.limits, table.limits);  // row 1's
  ExpectTheReportsFigures(own, f, {"Причина тревоги (верхний)", "Причина тревоги (нижний)"});

  // A total delay on the row alone: the rules come back too, every column
  // of the report's.
  f.state.SeriesLimits[2]->totalDelayMinutes = 30;
  const PreviewStatisticsTable total = statistics.Table(f.Chart(), f.state);
  EXPECT_EQ(total.columns, StatisticsColumns(LimitColumns{true, true}));
  ExpectTheReportsFigures(total, f, {});
  // Every row judged by its own: no common limits to say.
  f.state.SeriesLimits[1] = AlarmLimits{9.0, std::nullopt, 0};
  EXPECT_EQ(statistics.Table(f.Chart(), f.state).limits, "");
  f.state.SeriesLimits[1].reset();
  f.state.SeriesLimits[2].reset();

  // A common total delay brings the rules back without the rows' limits.
  f.state.AlarmTotalDelay = 600;
  const PreviewStatisticsTable common = statistics.Table(f.Chart(), f.state);
  EXPECT_EQ(common.columns, StatisticsColumns(LimitColumns{true, true, false, true}));
  ExpectTheReportsFigures(common, f, {"Верхний предел, °С", "Нижний предел, °С"});
  f.state.AlarmTotalDelay.reset();

  // Without limits: the first fifteen columns only, no alarm.
  f.state.UpperLimit.reset();
  f.state.LowerLimit.reset();
  const PreviewStatisticsTable plain = statistics.Table(f.Chart(), f.state);
  ASSERT_EQ(plain.rows.size(), 2u);
  EXPECT_EQ(plain.columns.size(), 15u);
  EXPECT_EQ(plain.rows[0].cells.size(), 15u);
  EXPECT_FALSE(plain.rows[0].alarm);
}

TEST(PreviewStatistics, FiguresAreMadeAgainOnlyForNewReadingsRangeOrLimits) {
  Fixture f;
  PreviewStatistics statistics;
  const auto table = [&] { return statistics.Table(f.Chart(), f.state); };
  ASSERT_EQ(table().rows.size(), 2u);
  EXPECT_EQ(statistics.SeriesComputed(), 2u);

  // A colour, a name, a title: the same figures, the new colour and name.
  f.state.SeriesColor[1] = 0x0000FF;
  f.inputs.seriesNames[0] = "Морозильник";
  f.inputs.title = "Склад";
  PreviewStatisticsTable shown = table();
  EXPECT_EQ(statistics.SeriesComputed(), 2u);
  EXPECT_EQ(shown.rows[0].color, 0x0000FFu);
  EXPECT_EQ(shown.rows[0].cells[0], "Морозильник");

  // Unticking a row leaves the other's figures as they are.
  f.state.SeriesInclude[2] = 0;
  EXPECT_EQ(table().rows.size(), 1u);
  EXPECT_EQ(statistics.SeriesComputed(), 2u);

  // A new range, then new limits, then a new delay.
  f.inputs.range = {"05.03.2014", "10", "00", "05.03.2014", "23", "59"};
  shown = table();
  EXPECT_EQ(statistics.SeriesComputed(), 3u);
  EXPECT_EQ(shown.rows[0].cells[1], "18");
  f.state.UpperLimit = 9;
  f.state.AlarmDelay = 120;
  shown = table();
  EXPECT_EQ(statistics.SeriesComputed(), 4u);
  EXPECT_FALSE(shown.rows[0].alarm);  // 1:30 beyond, shorter than the delay
  f.state.AlarmDelay = 90;
  EXPECT_TRUE(table().rows[0].alarm);
  EXPECT_EQ(statistics.SeriesComputed(), 5u);
  table();
  EXPECT_EQ(statistics.SeriesComputed(), 5u);
  // The row's own limits are its figures' limits.
  f.state.SeriesLimits[1] = AlarmLimits{9.0, std::nullopt, 90};
  EXPECT_TRUE(table().rows[0].alarm);
  EXPECT_EQ(statistics.SeriesComputed(), 5u);
  f.state.SeriesLimits[1]->delayMinutes = 91;
  EXPECT_FALSE(table().rows[0].alarm);
  EXPECT_EQ(statistics.SeriesComputed(), 6u);
}

// Figures asked for while others are being made wait for them; of several
// that waited only the last are made, and what the work kept goes on to the
// next table.
TEST(PreviewWork, FiguresAreMadeForTheChartLastAskedFor) {
  Fixture f;
  PreviewStatistics statistics;
  EXPECT_EQ(statistics.ReadingsToFigure(f.Chart(), f.state), 40u);
  PreviewWork work;
  int done = 0;
  QObject::connect(&work, &PreviewWork::FiguresDone, [&] { ++done; });
  work.Figure(1, f.Chart(), f.state, statistics);
  f.state.SeriesInclude[2] = 0;
  work.Figure(2, f.Chart(), f.state, statistics);
  f.state.SeriesInclude[2] = 1;
  f.inputs.range = {"05.03.2014", "10", "00", "05.03.2014", "23", "59"};
  work.Figure(3, f.Chart(), f.state, statistics);
  EXPECT_TRUE(work.Busy());
  QElapsedTimer waited;
  waited.start();
  while (work.Busy() && waited.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  QCoreApplication::processEvents();
  EXPECT_EQ(done, 1) << "said once, for the last figures";
  auto [figures, kept] = work.TakeFigures();
  EXPECT_EQ(figures.generation, 3u);
  ASSERT_EQ(figures.table.rows.size(), 2u);
  EXPECT_EQ(figures.table.rows[0].cells[1], "18");
  EXPECT_EQ(kept.SeriesComputed(), 2u);
  EXPECT_EQ(kept.ReadingsToFigure(f.Chart(), f.state), 0u);
}

}  // namespace
}  // namespace vx
