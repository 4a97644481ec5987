// The chart window's logic without a window: the kept readings, the chart
// model built by the report's steps, thinning, and what the pointer picks.
#include <cstring>
#include <filesystem>
#include <iomanip>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "bench/LoggerFileMaker.h"
#include "chartdraw/ColumnThinning.h"
#include "chartdraw/SmoothCurve.h"
#include "common/DateTime.h"
#include "common/TextFile.h"
#include "preview/PlotPicking.h"
#include "preview/PreviewChart.h"
#include "preview/ReadingsCache.h"
#include "preview/ThinnedChart.h"
#include "report/ReportData.h"
#include "report/ReportFormat.h"
#include "spreadsheet/Spreadsheet.h"
#include "state/SettingsFile.h"
#include "stats/Statistics.h"
#include "tests/support/TempDir.h"

namespace vx {
namespace {

using test::TempDir;

// The whole part counts days and the fraction is the time of day: 0.375 x 24 = 9 hours. Offsets
// below are therefore in days too, so 5.0 / 1440 is five minutes.
constexpr TDateTime kFirst = 41703.375;  // 05.03.2014 9:00

// Writes a file of `count` readings half an hour apart from kFirst and returns its path. The
// multiplier and addend go in as text; their defaults leave the readings uncorrected. A name used
// twice in one directory rewrites the file, which the cache test relies on.
std::string Logger(const TempDir& dir, const std::string& name, long long count, double base = 4.0,
                   const std::string& multiplier = "1.000", const std::string& addend = "0.000") {
  bench::LoggerFileRecipe recipe;
  recipe.firstReading = kFirst;
  recipe.count = count;
  recipe.stepMinutes = 30;
  recipe.base = base;
  recipe.multiplier = multiplier;
  recipe.addend = addend;
  const std::string path = dir.file(name);
  bench::WriteLoggerFile(path, recipe);
  return path;
}

// Fills `state` as if the files had been loaded into rows 1, 2, ... and all were ticked. Rows
// count from 1, while SourceFiles and seriesNames count from 0.
PreviewInputs Inputs(ProgramState& state, const std::vector<std::string>& files, RangeTexts range) {
  state.SourceFiles = files;
  // One past the last row in use: three files give 4.
  state.StrokaSt = static_cast<int>(files.size()) + 1;
  PreviewInputs inputs;
  // Only the address is kept, so `state` must outlive the inputs, and what a test changes in it
  // after this call still reaches BuildPreviewChart.
  inputs.state = &state;
  for (size_t r = 1; r <= files.size(); ++r) {
    state.SeriesInclude[r] = 1;
    inputs.seriesNames.push_back("Ряд " + std::to_string(r));
  }
  inputs.range = std::move(range);
  return inputs;
}

// The end is 23:59 of the same day, so a reading at 23:30 is still inside.
RangeTexts WholeDay() { return {"05.03.2014", "0", "00", "05.03.2014", "23", "59"}; }

TEST(ReadingsCache, ReadsAFileOnceAndAgainWhenItChanged) {
  TempDir dir;
  const std::string path = Logger(dir, "a.txt", 10, 4.0, "2.000", "1.000");
  ReadingsCache cache;
  const auto first = cache.Get(path);
  ASSERT_TRUE(first);
  ASSERT_EQ(first->time.size(), 10u);
  EXPECT_DOUBLE_EQ(first->time[0], kFirst);
  EXPECT_DOUBLE_EQ(first->time[1], sheet::DateTimeValue(41703, 9, 30));
  // Corrected as in the data sheet: reading x 2 + 1, with the sheet's five decimals.
  EXPECT_DOUBLE_EQ(first->value[0], 9.0);
  // Compares pointers, not contents: an unchanged file must give the very object handed out
  // before.
  EXPECT_EQ(cache.Get(path), first);
  // Prefetching a file already kept must not read it again; the count of files read stays at 1.
  cache.Prefetch({path});
  EXPECT_EQ(cache.FilesRead(), 1u);
  // Each reading takes two 8-byte doubles, its time and its value: 10 x 16 = 160 bytes.
  EXPECT_EQ(cache.MemoryBytes(), 10u * 16);

  // Rewritten with other readings (and another size): read again.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // Both the size and, after the pause, the time of writing differ from the first file. The
  // correction is back to the defaults here.
  Logger(dir, "a.txt", 12, 10.0);
  const auto second = cache.Get(path);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->time.size(), 12u);
  EXPECT_EQ(cache.FilesRead(), 2u);

  std::filesystem::remove(path);
  // A file that is gone gives null, and its kept readings are dropped with it, so the memory count
  // falls to 0 even though `first` and `second` still hold theirs.
  EXPECT_EQ(cache.Get(path), nullptr);
  EXPECT_EQ(cache.MemoryBytes(), 0u);
}

TEST(ReadingsCache, KeepsTheReasonAFileCannotBeRead) {
  TempDir dir;
  // The second reading has month 99, so the file exists and begins well but cannot be read
  // through.
  const std::string path = dir.write("bad.txt", test::Cp1251Lines({"Устройство - 21", "Значения температуры",
                                                                   " 05/03/2014 09:00 -     4.00",
                                                                   " 05/99/2014 09:30 -     4.00"}));
  ReadingsCache cache;
  const auto readings = cache.Get(path);
  // An unreadable file still gives an object, with the reason in `error`; null is what a missing
  // file gives.
  ASSERT_TRUE(readings);
  EXPECT_NE(readings->error.find("05/99/2014"), std::string::npos) << readings->error;

  // Headings without readings are no error: the result is simply empty, and the caller has to tell
  // the two apart by `error`.
  const std::string empty = dir.write("empty.txt", test::Cp1251Lines({"Устройство - 21", "Значения температуры"}));
  const auto none = cache.Get(empty);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->error.empty());
  EXPECT_TRUE(none->time.empty());
}

TEST(PreviewChart, IsTheReportsChartWithTheReadingsInRange) {
  TempDir dir;
  ProgramState state;
  const std::vector<std::string> files = {Logger(dir, "a.txt", 100), Logger(dir, "b.txt", 100, 8.0),
                                          Logger(dir, "c.txt", 100, -3.0)};
  PreviewInputs inputs = Inputs(state, files, WholeDay());
  inputs.title = "Склад";
  // Leaving out the middle row makes series and rows differ in number: row 3 becomes series 1. Its
  // name, colour and marker must follow the row, not the position in the chart.
  state.SeriesInclude[2] = 0;
  state.SeriesColor[3] = 0x0000FF;
  state.SeriesMarkerStyle[3] = 4;
  state.SeriesMarkerSize[3] = 9;
  // The setting is a text, and vertical lines belong to the time axis, hence the check of
  // xAxis.majorGridlines below.
  state.VerticalGridlines = "true";
  ReadingsCache cache;
  const PreviewChart chart = BuildPreviewChart(inputs, cache);
  ASSERT_TRUE(chart.chart) << chart.emptyText;
  // The model holds the points apart from the picture; FullChart gives the picture with all of
  // them filled in.
  const sheet::ChartPicture c = chart.FullChart();
  // Maps each drawn series back to its row: series 0 is row 1, series 1 is row 3.
  EXPECT_EQ(chart.seriesRows, (std::vector<int>{1, 3}));
  ASSERT_EQ(c.series.size(), 2u);
  EXPECT_EQ(c.series[0].name, "Ряд 1");
  EXPECT_EQ(c.series[1].name, "Ряд 3");
  EXPECT_EQ(c.series[1].lineColor, 0x0000FFu);
  EXPECT_EQ(c.series[1].marker, sheet::MarkerKind::Circle);
  EXPECT_EQ(c.series[1].markerSize, 9);
  // 9:00 .. 23:30 every half hour: 30 readings of the day.
  EXPECT_EQ(c.series[0].x.size(), 30u);
  EXPECT_DOUBLE_EQ(c.series[0].x.front(), kFirst);
  ASSERT_TRUE(c.title);
  EXPECT_EQ(*c.title, "Склад");
  EXPECT_EQ(c.xAxis.title.value_or(""), "Время");
  EXPECT_EQ(c.yAxis.title.value_or(""), "Температура, °С");
  // The axis spans the range asked for, not the readings: it starts at midnight although the first
  // reading is at 9:00. A missing bound becomes 0 and fails the check.
  EXPECT_DOUBLE_EQ(c.xAxis.minimum.value_or(0), 41703.0);
  // 23:59 is minute 1439 of the day. The end is compared with a tolerance because minutes are not
  // exact fractions of a day in binary.
  EXPECT_NEAR(c.xAxis.maximum.value_or(0), 41703.0 + 1439.0 / 1440, 1e-9);
  EXPECT_EQ(c.xAxis.numberFormat, "DD/MM/YY h:mm;@");
  EXPECT_TRUE(c.xAxis.majorGridlines);
  EXPECT_TRUE(c.legend);
  EXPECT_EQ(c.legendFont.size, 8);
  EXPECT_TRUE(chart.problems.empty());
  EXPECT_EQ(cache.FilesRead(), 2u);  // the excluded row's file is not read
}

TEST(PreviewChart, SaysWhyThereIsNothingToDraw) {
  TempDir dir;
  const std::string a = Logger(dir, "a.txt", 10);
  // `expected` need only occur somewhere in the text shown, so the last case can name just a part
  // of its message.
  struct Case {
    const char* what;
    RangeTexts range;
    bool include;
    std::string expected;
  } cases[] = {
      {"nothing included", WholeDay(), false, kPreviewNothingIncluded},
      {"no reading in range", {"06.03.2014", "0", "00", "06.03.2014", "23", "59"}, true, kPreviewNoReadings},
      {"range text no date", {"", "0", "00", "06.03.2014", "23", "59"}, true, "не является"},
  };
  for (const Case& c : cases) {
    ProgramState state;
    PreviewInputs inputs = Inputs(state, {a}, c.range);
    // Inputs ticks every row, so the tick is taken off afterwards.
    state.SeriesInclude[1] = c.include ? 1 : 0;
    ReadingsCache cache;
    const PreviewChart chart = BuildPreviewChart(inputs, cache);
    EXPECT_FALSE(chart.chart) << c.what;
    EXPECT_NE(chart.emptyText.find(c.expected), std::string::npos) << c.what << ": " << chart.emptyText;
  }
}

TEST(PreviewChart, AFileThatWentAwayDropsOutWithItsName) {
  TempDir dir;
  ProgramState state;
  const std::string a = Logger(dir, "a.txt", 10), b = Logger(dir, "b.txt", 10);
  PreviewInputs inputs = Inputs(state, {a, b}, WholeDay());
  ReadingsCache cache;
  // The first build reads both files into the cache; the second one below has to notice that one
  // of them has gone since.
  ASSERT_EQ(BuildPreviewChart(inputs, cache).chart->series.size(), 2u);
  std::filesystem::remove(b);
  const PreviewChart chart = BuildPreviewChart(inputs, cache);
  ASSERT_TRUE(chart.chart);
  // The remaining series keeps its row number, and the missing file is reported by its path
  // instead of emptying the whole chart.
  EXPECT_EQ(chart.seriesRows, std::vector<int>{1});
  EXPECT_EQ(chart.problems, std::vector<std::string>{kPreviewFileGone + b});
  // Still 2 after both builds: a.txt came from the cache the second time, and the missing file
  // does not count as read.
  EXPECT_EQ(cache.FilesRead(), 2u);
}

TEST(PreviewChart, ThinningKeepsEveryColumnsExtremes) {
  sheet::ChartPicture chart;
  chart.xAxis.minimum = 0;
  chart.xAxis.maximum = 100;
  sheet::SeriesPicture series;
  for (int i = 0; i < 10000; ++i) {
    series.x.push_back(i / 100.0);
    // One high and one low spike, each a single reading at x = 55.55 and x = 77.77. With 200
    // columns over 0..100 a column is 0.5 wide and holds about 50 readings, so plain sampling
    // could miss them.
    series.y.push_back(i == 5555 ? 50.0 : i == 7777 ? -50.0 : 1.0);
  }
  PreviewChart preview;
  preview.points.push_back({series.x, series.y});
  // The picture's own series is left without points, so those in the thinned chart can only have
  // come from preview.points.
  series.x.clear();
  series.y.clear();
  chart.series.push_back(series);
  preview.chart = chart;
  const sheet::ChartPicture thinned = ThinnedChart(preview, 200);
  const auto& y = thinned.series[0].y;
  // At most four points are kept for a column, here 800 of the 10000 readings.
  EXPECT_LE(y.size(), 4u * 200);
  EXPECT_EQ(*std::max_element(y.begin(), y.end()), 50.0);
  EXPECT_EQ(*std::min_element(y.begin(), y.end()), -50.0);
  // The first and last readings stay, so the thinned line is as long as the full one.
  EXPECT_EQ(thinned.series[0].x.front(), 0.0);
  EXPECT_EQ(thinned.series[0].x.back(), 99.99);

  // The memo gives the same points again, and follows when they change.
  ThinnedChartMemo memo;
  // The colour changes after `thinned` was made: the memo must take the looks from the chart it is
  // given while its points equal those of the plain thinning.
  preview.chart->series[0].lineColor = 0xFF;
  EXPECT_EQ(memo.Thinned(preview, 200).series[0].y, y);
  const sheet::ChartPicture again = memo.Thinned(preview, 200);
  EXPECT_EQ(again.series[0].y, y);
  EXPECT_EQ(again.series[0].lineColor, 0xFFu);
  // Changed in place, so the number of readings stays the same: a memo that only compared sizes
  // would give the old points.
  preview.points[0].y[3333] = 80;
  const sheet::ChartPicture changed = memo.Thinned(preview, 200);
  EXPECT_EQ(*std::max_element(changed.series[0].y.begin(), changed.series[0].y.end()), 80.0);
}

// Readings in time order are thinned by halving into runs and from their
// file's pyramid; the points kept must be those of the column thinning,
// spikes, repeated times and columns of one reading included.
TEST(ThinnedChart, TimeOrderedReadingsKeepThePointsOfTheColumnThinning) {
  // A fixed seed, so that a failure comes back on the next run.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> noise(-5, 5);
  PreviewChart preview;
  sheet::ChartPicture chart;
  chart.xAxis.minimum = 3;
  chart.xAxis.maximum = 1003;
  PreviewChart::Points source;
  double t = 3;
  for (int i = 0; i < 30000; ++i) {
    // Dense stretches, gaps of many columns, and readings sharing a time.
    t += i % 5000 < 4000 ? (i % 7 == 0 ? 0.0 : 0.013) : 1.7;
    // The times pass the axis maximum of 1003 within the first 5000 readings: the dense stretch
    // adds about 45 and the 1000 wide steps add 1700. Most readings thus lie beyond the axis, and
    // both ways of thinning must agree there too.
    source.x.push_back(t);
    // Rounding to quarters makes equal values common, so it also matters which of several equal
    // extremes is kept. Every 977th reading is a spike of 99.
    source.y.push_back(i % 977 == 0 ? 99.0 : std::round(noise(random) * 4) / 4);
  }
  chart.series.emplace_back();
  preview.chart = chart;
  // The same readings as points of their own, and as runs of a kept file
  // (thinned from its pyramid), the runs starting and ending anywhere.
  auto file = std::make_shared<FileReadings>();
  file->time = source.x;
  file->value = source.y;
  // Built from the values just stored, so it has to come after them; a pyramid of other values
  // would name the wrong extremes.
  file->extremes = ExtremesPyramid(file->value);
  // Each pair is a begin and an end, the end not included: {4099, 4100} is a single reading.
  const std::vector<std::pair<size_t, size_t>> runs = {{0, source.x.size()}, {17, 29999}, {4099, 4100}, {5, 23001}};
  for (const auto& [begin, end] : runs)
    for (int columns : {1, 37, 800, 1200}) {
      for (bool asRun : {false, true}) {
        SCOPED_TRACE(std::to_string(begin) + ".." + std::to_string(end) + ", " + std::to_string(columns) +
                     (asRun ? " columns, run" : " columns, points"));
        // Both are emptied each time, so that the series has its readings from one source only,
        // the points or the run.
        preview.points.assign(1, {});
        preview.runs.assign(1, {});
        if (asRun) {
          preview.runs[0] = {file, begin, end};
        } else {
          preview.points[0].x.assign(source.x.begin() + begin, source.x.begin() + end);
          preview.points[0].y.assign(source.y.begin() + begin, source.y.begin() + end);
        }
        std::vector<sheet::CurvePoint> kept;
        // The reference: columns start at the axis minimum 3 and share its span of 1000, so 800
        // columns are 1.25 wide. The points it keeps arrive through the callback.
        sheet::ColumnThinner thinner(3, 1000.0 / columns, [&](double x, double y) { kept.push_back({x, y}); });
        for (size_t i = begin; i < end; ++i) thinner.Add(source.x[i], source.y[i]);
        thinner.Finish();
        const sheet::SeriesPicture thinned = ThinnedChart(preview, columns).series[0];
        // Only the run of one reading comes here: the others have at least 22996 readings, against
        // a limit of 4 x 1200 = 4800 for the widest picture.
        if (end - begin <= 4u * columns) {  // few enough to keep all
          EXPECT_EQ(thinned.x.size(), end - begin);
          continue;
        }
        // Stops the test on a difference, since the loop below indexes both lists by the same
        // count.
        ASSERT_EQ(thinned.x.size(), kept.size());
        for (size_t i = 0; i < kept.size(); ++i) {
          // Exact equality is right here: thinning picks readings and computes none.
          ASSERT_EQ(thinned.x[i], kept[i].x) << i;
          ASSERT_EQ(thinned.y[i], kept[i].y) << i;
        }
      }
    }
}

// The window's line breaks where the record has a gap, thinned or not, as
// runs of a kept file or as points of their own; the limit lines do not.
TEST(ThinnedChart, TheLinesOfRowsBreakAtTheGapsOfTheirRecord) {
  constexpr double kTenMinutes = 10.0 / 1440;
  PreviewChart::Points source;
  double t = 41703.375;
  for (int i = 0; i < 30000; ++i) {
    // A day missing before readings 10000, 20000 and 25000.
    t += i == 10000 || i == 20000 || i == 25000 ? 1.0 : kTenMinutes;
    source.x.push_back(t);
    source.y.push_back(4 + std::sin(i * 0.1));
  }
  auto file = std::make_shared<FileReadings>();
  file->time = source.x;
  file->value = source.y;
  file->extremes = ExtremesPyramid(file->value);
  file->gaps = GapsInRecord(file->time.data(), file->time.size());
  // A gap is named by the last reading before it: the day missing before reading 10000 gives 9999.
  ASSERT_EQ(file->gaps, (std::vector<std::size_t>{9999, 19999, 24999}));
  PreviewChart preview;
  sheet::ChartPicture chart;
  chart.xAxis.minimum = source.x.front();
  chart.xAxis.maximum = source.x.back();
  chart.series.resize(2);  // the row's, and a limit line
  preview.chart = chart;
  // Only series 0 has a row. The second series has no entry here, which marks it as no row's line,
  // so it must stay unbroken.
  preview.seriesRows = {1};
  // The last number is how many gaps lie inside the run. {10000, 30000} begins right after the
  // first gap, so only two are left in it. Of the widths, 100000 columns allow 400000 points, so
  // nothing is thinned there.
  for (const auto& [begin, end, gaps] : std::vector<std::tuple<std::size_t, std::size_t, std::size_t>>{
           {0, 30000, 3}, {9990, 10010, 1}, {10000, 30000, 2}, {12000, 19000, 0}})
    for (int columns : {50, 1200, 100000})
      for (bool asRun : {false, true}) {
        SCOPED_TRACE(std::to_string(begin) + ".." + std::to_string(end) + ", " + std::to_string(columns) +
                     (asRun ? " columns, run" : " columns, points"));
        preview.points.assign(2, {});
        preview.runs.assign(2, {});
        if (asRun) {
          preview.runs[0] = {file, begin, end};
        } else {
          preview.points[0].x.assign(source.x.begin() + begin, source.x.begin() + end);
          preview.points[0].y.assign(source.y.begin() + begin, source.y.begin() + end);
        }
        // Two points more than 200 days apart: a line that looked for gaps in its own points would
        // break here.
        preview.points[1] = {{source.x.front(), source.x.back()}, {8, 8}};
        const sheet::ChartPicture thinned = ThinnedChart(preview, columns);
        const sheet::SeriesPicture& line = thinned.series[0];
        // At each break the line stops at the reading before the gap and
        // starts anew at the one after it.
        ASSERT_EQ(line.breaks.size(), gaps);
        for (const std::size_t b : line.breaks) {
          // A break is the index of the first point after the gap, so it can never be 0, and b - 1
          // below is the last point before it.
          ASSERT_GT(b, 0u);
          // The full day between the two points shows that thinning kept the readings on both
          // sides of the gap; had either been dropped, the distance would be greater.
          EXPECT_NEAR(line.x[b] - line.x[b - 1], 1.0, 1e-9) << b;
        }
        EXPECT_TRUE(thinned.series[1].breaks.empty());
        EXPECT_TRUE(preview.FullChart().series[0].breaks.empty()) << "the report's page joins every reading";
      }
}

// The readings are read as numbers, without the cells' texts: each must be
// the very number the data sheet's cell holds, which is its text read back.
TEST(ReadingsCache, ReadsTheNumbersTheDataSheetCellsHold) {
  // Takes a text the way a cell takes typed input. The check inside is an EXPECT because an ASSERT
  // cannot be used in a function that returns a value.
  const auto sheetNumber = [](const std::string& text) {
    const sheet::TypedInput input = sheet::ReadTypedInput(text);
    EXPECT_EQ(input.value.kind, sheet::CellValue::Kind::Number) << text;
    return input.value.number;
  };
  // Zeros of both signs, values on and beside a tie of the fifth decimal such as 0.000005, and
  // numbers long enough to meet the limit on digits.
  std::vector<double> values = {0.0, -0.0, 23.5, -7.25, 0.000004, -0.000005, 0.000005, 0.000015, 12.345675,
                                99999.999996, 99999.999995, 999.999995, 1234567.85, 12345678.5, 123456789.0,
                                1e-9, -3.14159265358979, 0.1, 0.09999999, 9999999.95, 5e-6, 2.5e-5};
  std::mt19937_64 random(11);
  // 18 magnitudes with 3000 values each, from 1e-8 up to 1e10, the signs alternating.
  for (int magnitude = -8; magnitude <= 9; ++magnitude) {
    std::uniform_real_distribution<double> mantissa(1, 10);
    for (int i = 0; i < 3000; ++i) {
      const double v = mantissa(random) * std::pow(10.0, magnitude);
      values.push_back(i % 2 ? v : -v);
    }
  }
  // Ties of the fifth decimal and of the eighth digit, and corrections as
  // the report makes them.
  for (int k = -20000; k <= 20000; ++k) {
    // With k = 0 this is 0.000005, halfway between 0.00000 and 0.00001.
    values.push_back((k + 0.5) / 1e5);
    // With k = 0 this is 1000.00005: eight digits are 1000.0000, and the 5 after them is the tie.
    values.push_back(1000 + (k + 0.5) / 1e4);
    // With k = 1000 the reading 10.00 becomes 10 x 1.002 - 0.15 = 9.87.
    values.push_back(CorrectReading(k / 100.0, 1.002, -0.15));
    values.push_back(CorrectReading(k / 100.0, 0.997, 0.013));
  }
  for (double v : values) {
    const double expected = sheetNumber(FormatCorrectedValue(v));
    const double got = CorrectedValueAsSheetNumber(v);
    // Compares the bytes because == takes 0.0 and -0.0 as equal. The 17 digits printed on failure
    // are enough to identify the double.
    ASSERT_EQ(std::memcmp(&expected, &got, sizeof got), 0) << std::setprecision(17) << v;
  }

  TempDir dir;
  bench::LoggerFileRecipe recipe;
  recipe.count = 5000;
  recipe.multiplier = "1.002";
  recipe.addend = "-0.15";
  // Runs through -30.00 .. 30.00 in hundredths, out of order: reading 0 is -30.00, reading 1 is
  // -10.82. As 7919 and 6001 share no factor, the 5000 readings all differ.
  recipe.temperature = [](long long i) { return (i * 7919 % 6001 - 3000) / 100.0; };
  const std::string path = dir.file("a.txt");
  bench::WriteLoggerFile(path, recipe);
  // Wide enough to leave no reading out, so the table and the readings match one to one.
  const RangeBounds everything{-1e300, 1e300};
  const ValueTable table = ReadValueTable(path, everything);
  const auto readings = ReadFileReadings(path);
  ASSERT_EQ(readings->time.size(), table.size());
  for (size_t i = 0; i < table.size(); ++i) {
    // The table holds texts, the time in column 0 and the corrected value in column 1; each is
    // turned into a number as its cell would do it.
    ASSERT_EQ(readings->time[i], sheetNumber(table[i][0])) << i;
    ASSERT_EQ(readings->value[i], sheetNumber(table[i][1])) << i;
  }
}

TEST(PlotPicking, ASpanBecomesWholeMinutesInsideTheLoadedRange) {
  const TDateTime loadedMin = kFirst, loadedMax = kFirst + 2;  // 05.03.2014 9:00 .. 07.03.2014 9:00
  const double minute = 1.0 / 1440;
  // The start is rounded down and the end up, so the span never loses what was dragged over:
  // 21:00:24 gives 21:00 and 9:00:36 gives 9:01. The ends may come in either order and are held to
  // the loaded range.
  struct Case {
    const char* what;
    double t1, t2;
    RangeTexts expected;
  } cases[] = {
      {"inside, ends widened to minutes", kFirst + 0.5 + 0.4 * minute, kFirst + 1 + 0.6 * minute,
       {"05.03.2014", "21", "00", "06.03.2014", "9", "01"}},
      {"dragged leftwards", kFirst + 1, kFirst + 0.5, {"05.03.2014", "21", "00", "06.03.2014", "9", "00"}},
      {"beyond both ends", kFirst - 3, kFirst + 5, {"05.03.2014", "9", "00", "07.03.2014", "9", "00"}},
      {"midnight", 41704.0, 41704.0 + 60 * minute, {"06.03.2014", "0", "00", "06.03.2014", "1", "00"}},
  };
  for (const Case& c : cases) {
    const RangeTexts texts = RangeForSpan(c.t1, c.t2, loadedMin, loadedMax);
    // Put into lists so that a failure prints all six texts side by side.
    EXPECT_EQ(std::vector<std::string>({texts.fromDate, texts.fromHour, texts.fromMinute, texts.toDate,
                                        texts.toHour, texts.toMinute}),
              std::vector<std::string>({c.expected.fromDate, c.expected.fromHour, c.expected.fromMinute,
                                        c.expected.toDate, c.expected.toHour, c.expected.toMinute}))
        << c.what;
  }
}

TEST(PlotPicking, NearestReadingAndItsStatusText) {
  sheet::ChartPicture chart;
  sheet::SeriesPicture a, b;
  a.name = "Камера 1";
  a.x = {0, 1, 2};
  a.y = {0, 0, 0};
  b.name = "Камера 2";
  b.x = {0, 1, 2};
  b.y = {10, 10, 10};
  chart.series = {a, b};
  sheet::PlotGeometry geometry;
  // 200 pixels for times 0..2 and 100 for values 0..10, so one unit of time is 100 pixels and one
  // degree is 10.
  geometry.plot = QRectF(0, 0, 200, 100);
  geometry.x = {0, 2, 1, 0.2};
  geometry.y = {0, 10, 5, 1};
  // Distance is measured in pixels, with y growing downwards: series 1 has its reading at (100,
  // 0), about 21 pixels away, and series 0 at (100, 100), about 80 away.
  const NearestReading near = FindNearestReading(chart, geometry, QPointF(95, 20));
  EXPECT_EQ(near.series, 1);
  EXPECT_EQ(near.x, 1.0);
  EXPECT_EQ(TimeAtX(geometry, 150), 1.5);

  // The hour has two digits here, 09:05, unlike the range texts, where it is 9; the decimal sign
  // is a comma.
  EXPECT_EQ(ReadingStatusText("Камера 1", kFirst + 5.0 / 1440, -17.25), "Камера 1   05.03.2014 09:05   -17,25 °С");
  // Two decimals, rounded as the statistics table rounds.
  EXPECT_EQ(ReadingStatusText("Камера 1", kFirst, 6.045), "Камера 1   05.03.2014 09:00   6,05 °С");
  EXPECT_EQ(ReadingStatusText("Камера 1", kFirst, 4), "Камера 1   05.03.2014 09:00   4,00 °С");
}

TEST(PreviewSettings, WindowPlaceIsAnOwnLineAfterTheFiles) {
  TempDir dir;
  ProgramState state;
  state.StartupDir = "/d/";
  state.SourceFiles = {"/d/a.txt"};
  state.PreviewWindowPlace = {10, -20, 900, 600, {}};
  const std::string bytes = SettingsFileBytes("/s", state);
  // The settings file is in code page 1251 with CRLF line ends, so the expected text is converted
  // before the bytes are compared.
  const std::string tail = *Utf8ToCp1251("Исходный файл=/d/a.txt\r\nОкно графика=10,-20,900,600\r\n");
  // Without this check a shorter file would make the unsigned subtraction below wrap round.
  ASSERT_GE(bytes.size(), tail.size());
  EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);

  // Read back; a value that is no place is ignored.
  for (const auto& [line, expected] : std::vector<std::pair<std::string, ProgramState::WindowPlace>>{
           {"Окно графика=10,-20,900,600", {10, -20, 900, 600, {}}},
           {"Окно графика=10,20,900", {}},
           {"Окно графика=a,b,c,d", {}},
           {"Окно графика=1,2,0,600", {}},
           {"Окно графика=AdnQywADAAAAAAAoAAAAMg==", {0, 0, 0, 0, "AdnQywADAAAAAAAoAAAAMg=="}},
           {"Окно графика=AdnQy%ADAAA", {}}}) {
    dir.write("Vexplot.ini", test::Cp1251Lines({"Директория сохранения=/s", line}));
    // A fresh state for each line, so that an ignored value shows as the default place and not as
    // what the line before it left.
    ProgramState read;
    std::string saveDir;
    ReadSettingsFile(dir.path(), saveDir, read);
    EXPECT_EQ(read.PreviewWindowPlace, expected) << line;
  }
  // Qt's saved geometry is written as it was read.
  state.PreviewWindowPlace.geometry = "AdnQywADAAAAAAAoAAAAMg==";
  // The four numbers are still set from above; the saved geometry is what goes into the line.
  EXPECT_NE(SettingsFileBytes("/s", state).find(*Utf8ToCp1251("Окно графика=AdnQywADAAAAAAAoAAAAMg==\r\n")),
            std::string::npos);
  // Without a known place no line is written.
  ProgramState fresh;
  EXPECT_EQ(SettingsFileBytes("/s", fresh).find("Окно графика"), std::string::npos);
}

}  // namespace
}  // namespace vx
