// The report's statistics sheet, limit lines and the PDF's statistics page,
// checked in the saved files.
#include <gtest/gtest.h>

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "bench/LoggerFileMaker.h"
#include "report/ReportRun.h"
#include "report/ReportStatistics.h"
#include "report/StatisticsPage.h"
#include "tests/report/XlsxParts.h"
#include "tests/spreadsheet/XlsxTestSupport.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"

namespace vx {
namespace {

using test::Attribute;
using test::Elements;
using test::XlsxBook;
using test::XlsxCell;

constexpr double kNine = 41703.375;  // 05/03/2014 09:00

class ReportStatisticsTest : public ::testing::Test {
 protected:
  ReportStatisticsTest() {
    request.state = &state;
    request.saveDir = dir.path();
    request.showWhenDone = false;
    request.range = {"05.03.2014", "9", "00", "05.03.2014", "23", "59"};
  }

  // A grid row whose readings, every 15 minutes from 09:00, are `values`.
  int AddRow(const std::string& name, std::vector<double> values) {
    bench::LoggerFileRecipe recipe;
    recipe.count = static_cast<long long>(values.size());
    recipe.temperature = [values](long long i) { return values[static_cast<size_t>(i)]; };
    const std::string path = dir.file(name + ".txt");
    bench::WriteLoggerFile(path, recipe);
    state.SourceFiles.push_back(path);
    const int r = state.StrokaSt++;
    state.SeriesInclude[r] = 1;
    request.seriesNames.push_back(name);
    return r;
  }

  // Three rows, the middle one left out.
  void ThreeRows() {
    AddRow("Камера 1", {5, 9, 9, 7});
    AddRow("Камера 2", {1, 2});
    AddRow("Камера 3", {-1, 3});
    state.SeriesInclude[2] = 0;
  }

  ReportResult Run() {
    const ReportResult result = RunReport(request);
    EXPECT_TRUE(result.completed);
    EXPECT_TRUE(dialogs.log.empty());
    return result;
  }

  test::TempDir dir;
  test::ScriptedDialogs dialogs;
  ProgramState state;
  ReportRequest request;
};

std::vector<std::string> PartNames(const std::string& zip) {
  std::istringstream list(test::RunCommand("unzip -Z1 " + test::ShellQuote(zip)));
  std::vector<std::string> names;
  for (std::string line; std::getline(list, line);) names.push_back(line);
  return names;
}

double Number(const std::map<std::string, XlsxCell>& cells, const std::string& ref) {
  const auto it = cells.find(ref);
  if (it == cells.end() || it->second.type != "n") {
    ADD_FAILURE() << ref << " holds no number";
    return -1e300;
  }
  return std::stod(it->second.value);
}

std::string Text(const std::map<std::string, XlsxCell>& cells, const std::string& ref) {
  const auto it = cells.find(ref);
  return it == cells.end() || it->second.type != "s" ? "<no text>" : it->second.value;
}

// With the box unticked and no limit set the workbook is the standard one:
// the same parts, byte for byte, whether or not the figures were made.
TEST_F(ReportStatisticsTest, NothingAskedLeavesTheWorkbookAsItWas) {
  ThreeRows();
  const ReportResult plain = Run();
  request.collectStatistics = true;
  const ReportResult counted = Run();

  const XlsxBook book(plain.workbookPath);
  EXPECT_EQ(book.SheetNames(), (std::vector<std::string>{"График", "Данные", "Лист3"}));
  EXPECT_TRUE(book.Cells(3).empty());
  EXPECT_EQ(Elements(book.ChartXml(), "c:ser").size(), 2u);
  EXPECT_EQ(book.ChartXml().find("prstDash"), std::string::npos);
  EXPECT_TRUE(plain.statistics.empty());
  ASSERT_EQ(counted.statistics.size(), 2u);

  const std::vector<std::string> parts = PartNames(plain.workbookPath);
  EXPECT_EQ(parts, PartNames(counted.workbookPath));
  for (const std::string& part : parts) {
    if (part == "docProps/core.xml") continue;  // holds the time of saving
    SCOPED_TRACE(part);
    EXPECT_EQ(book.Part(part), XlsxBook(counted.workbookPath).Part(part));
  }
}

TEST_F(ReportStatisticsTest, StatisticsSheetHoldsOneRowPerSeriesInGridOrder) {
  ThreeRows();
  state.UpperLimit = 8;
  state.AlarmDelay = 30;
  state.AlarmTotalDelay = 60;
  request.statisticsSheet = true;
  const ReportResult result = Run();

  ASSERT_EQ(result.statistics.size(), 2u);
  EXPECT_EQ(result.statistics[0].row, 1);
  EXPECT_EQ(result.statistics[1].row, 3);
  EXPECT_TRUE(result.Alarm());  // 2 readings × 15 minutes above 8

  const XlsxBook book(result.workbookPath);
  EXPECT_EQ(book.SheetNames(),
            (std::vector<std::string>{"График", "Данные", "Статистика", "Пределы", "Отклонения"}));
  // The excursion log: the one excursion, 09:15 to 09:45, as long as the delay.
  const auto log = book.Cells(5);
  EXPECT_EQ(Text(log, "A1"), "Визуализируемый диапазон: 05.03.2014 09:00 - 05.03.2014 23:59");
  EXPECT_EQ(Text(log, "A3"), "Ряд");
  EXPECT_EQ(Text(log, "M3"), "Кто пояснил");
  EXPECT_EQ(Text(log, "A4"), "Камера 1");
  EXPECT_EQ(Text(log, "B4"), "Верхний предел");
  EXPECT_EQ(Text(log, "C4"), "выше 8,00 °С");
  EXPECT_NEAR(Number(log, "D4"), kNine + 15.0 / 1440, 1e-9);
  EXPECT_NEAR(Number(log, "E4"), kNine + 45.0 / 1440, 1e-9);
  EXPECT_EQ(book.NumberFormat(log.at("E4")), "DD/MM/YY h:mm;@");
  EXPECT_NEAR(Number(log, "F4"), 30.0 / 1440, 1e-12);
  EXPECT_EQ(Number(log, "G4"), 9);
  EXPECT_EQ(Text(log, "I4"), "тревога");
  EXPECT_EQ(log.count("A5"), 0u);
  const auto cells = book.Cells(3);
  // What the figures are for, above them; the range written as everywhere
  // else in the report, though the hour selector shows "9".
  EXPECT_EQ(Text(cells, "A1"), "Визуализируемый диапазон: 05.03.2014 09:00 - 05.03.2014 23:59");
  EXPECT_EQ(Text(cells, "A2"),
            "Пределы тревоги: верхний предел 8,00 °С, задержка тревоги 30 мин, суммарная задержка 60 мин");
  EXPECT_EQ(cells.count("A3"), 0u);
  EXPECT_EQ(Text(cells, "A4"), "Ряд");
  EXPECT_EQ(Text(cells, "F4"), "Пропусков");
  EXPECT_EQ(Text(cells, "O4"), "СКТ (ΔH = 83,144 кДж/моль), °С");
  EXPECT_EQ(Text(cells, "P4"), "Верхний предел, °С");
  EXPECT_EQ(Text(cells, "Q4"), "Выходов выше верхнего предела");
  EXPECT_EQ(Text(cells, "U4"), "Тревога (верхний)");
  EXPECT_EQ(Text(cells, "V4"), "Причина тревоги (верхний)");
  EXPECT_EQ(cells.count("W4"), 0u);  // no lower limit, no columns for it
  EXPECT_EQ(Text(cells, "A5"), "Камера 1");
  EXPECT_EQ(Text(cells, "A6"), "Камера 3");
  EXPECT_EQ(Number(cells, "B5"), 4);
  EXPECT_NEAR(Number(cells, "C5"), kNine, 1e-9);
  EXPECT_EQ(book.NumberFormat(cells.at("C5")), "DD/MM/YY h:mm;@");
  EXPECT_EQ(Number(cells, "E5"), 15);
  EXPECT_EQ(Number(cells, "F5"), 0);
  EXPECT_EQ(Number(cells, "I5"), 5);
  EXPECT_EQ(book.NumberFormat(cells.at("I5")), "0.00");
  EXPECT_EQ(Number(cells, "K5"), 9);
  EXPECT_NEAR(Number(cells, "L5"), kNine + 15.0 / 1440, 1e-9);
  EXPECT_EQ(Number(cells, "M5"), 7.5);
  EXPECT_EQ(Number(cells, "P5"), 8);
  EXPECT_EQ(Number(cells, "Q5"), 1);
  EXPECT_NEAR(Number(cells, "R5"), 30.0 / 1440, 1e-12);  // 0:30
  EXPECT_EQ(book.NumberFormat(cells.at("R5")), "[h]:mm");
  EXPECT_EQ(Text(cells, "U5"), "тревога");
  EXPECT_EQ(Text(cells, "V5"), "задержка");
  EXPECT_EQ(Number(cells, "Q6"), 0);
  EXPECT_EQ(Text(cells, "U6"), "нет");
  EXPECT_EQ(cells.at("T6").type, "");  // no excursion, no start: an empty bordered cell
  // The summary under the table, the figures as numbers.
  EXPECT_EQ(Text(cells, "A8"), "Самое высокое показание");
  EXPECT_EQ(Number(cells, "B8"), 9);
  EXPECT_EQ(book.NumberFormat(cells.at("B8")), "0.00");
  EXPECT_EQ(Text(cells, "C8"), "Камера 1");
  EXPECT_NEAR(Number(cells, "D8"), kNine + 15.0 / 1440, 1e-9);
  EXPECT_EQ(Text(cells, "A9"), "Самое низкое показание");
  EXPECT_EQ(Number(cells, "B9"), -1);
  EXPECT_EQ(Text(cells, "C9"), "Камера 3");
  EXPECT_EQ(Text(cells, "C10"), "Камера 1");  // the highest mean
  EXPECT_EQ(Text(cells, "C11"), "Камера 3");  // the lowest
  EXPECT_EQ(Text(cells, "A12"), "тревога: 1 из 2 рядов");

  // Captions bold with borders, as the data sheet's captions.
  const std::string styles = book.Part("xl/styles.xml");
  const std::vector<std::string> xfs = Elements(Elements(styles, "cellXfs").at(0), "xf");
  const std::string caption = xfs.at(static_cast<size_t>(cells.at("A4").style));
  const std::string dataCaption = xfs.at(static_cast<size_t>(book.Cells(2).at("B2").style));
  EXPECT_EQ(Attribute(caption, "fontId"), Attribute(dataCaption, "fontId"));
  EXPECT_EQ(Attribute(caption, "borderId"), Attribute(dataCaption, "borderId"));
}

// A freezer and a fridge in one report, each judged by its own band: one
// row by the common limits, two by their own, each set of lines drawn once.
TEST_F(ReportStatisticsTest, RowsWithTheirOwnLimitsBesideTheCommonOnes) {
  AddRow("Камера", {5, 9, 9, 7});
  AddRow("Морозильник", {-18, -16, -16, -18});
  AddRow("Ларь", {-25, -19, -25, -25});
  state.UpperLimit = 8;
  state.LowerLimit = 2;
  state.AlarmDelay = 30;
  state.SeriesColor[2] = 0x0000FF;
  state.SeriesColor[3] = 0xFF0000;
  state.SeriesLimits[2] = AlarmLimits{-17.0, -20.0, 0};
  state.SeriesLimits[3] = AlarmLimits{-17.0, -22.0, 15, 15};
  request.statisticsSheet = true;
  request.collectStatistics = true;
  const ReportResult result = Run();

  ASSERT_EQ(result.statistics.size(), 3u);
  EXPECT_FALSE(result.statistics[0].ownLimits);
  EXPECT_TRUE(result.statistics[1].ownLimits);
  EXPECT_EQ(result.statistics[1].limits, *state.SeriesLimits[2]);
  // Camera: 30 minutes above 8, as long as the delay. The freezer: 30
  // minutes above -17 with delay 0. The chest: 15, then 30 minutes below
  // -22, above -17 never: both the delay and the total delay are met.
  EXPECT_TRUE(result.statistics[0].stats.upper->singleAlarm);
  EXPECT_TRUE(result.statistics[1].stats.upper->singleAlarm);
  EXPECT_FALSE(result.statistics[1].stats.lower->Alarm());
  EXPECT_EQ(result.statistics[2].stats.lower->count, 2);
  EXPECT_EQ(result.statistics[2].stats.lower->totalMinutes, 45);
  EXPECT_TRUE(result.statistics[2].stats.lower->totalAlarm);
  EXPECT_FALSE(result.statistics[2].stats.upper->Alarm());

  const XlsxBook book(result.workbookPath);
  const auto points = book.Cells(4);
  EXPECT_EQ(Text(points, "B1"), "Верхний предел");
  EXPECT_EQ(Text(points, "C1"), "Нижний предел");
  // The freezer's and the chest's upper limit is one line; their lower ones two.
  EXPECT_EQ(Text(points, "D1"), "Морозильник, Ларь: верхний предел");
  EXPECT_EQ(Number(points, "D2"), -17);
  EXPECT_EQ(Text(points, "E1"), "Морозильник: нижний предел");
  EXPECT_EQ(Text(points, "F1"), "Ларь: нижний предел");
  EXPECT_EQ(Number(points, "F3"), -22);
  EXPECT_EQ(points.count("G1"), 0u);
  const std::vector<std::string> series = Elements(book.ChartXml(), "c:ser");
  ASSERT_EQ(series.size(), 8u);
  // Dark red and dark blue for the common lines; a darker shade of the
  // row's colour for its own (red 255 -> 153, blue 255 -> 153).
  const char* colours[] = {"C00000", "0000C0", "990000", "990000", "000099"};
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NE(series[3 + i].find("<a:prstDash val=\"dash\"/>"), std::string::npos);
    EXPECT_NE(series[3 + i].find(std::string("<a:srgbClr val=\"") + colours[i] + "\"/>"), std::string::npos)
        << series[3 + i];
  }

  const auto cells = book.Cells(3);
  EXPECT_EQ(Text(cells, "A2"), "Пределы тревоги: верхний предел 8,00 °С, нижний предел 2,00 °С, задержка тревоги 30 мин");
  EXPECT_EQ(Text(cells, "A3"), "Пределы ряда \"Морозильник\": верхний предел -17,00 °С, нижний предел -20,00 °С, "
                               "задержка тревоги 0 мин");
  EXPECT_EQ(Text(cells, "A4"), "Пределы ряда \"Ларь\": верхний предел -17,00 °С, нижний предел -22,00 °С, "
                               "задержка тревоги 15 мин, суммарная задержка 15 мин");
  // Each row shows the limits it was judged by.
  EXPECT_EQ(Text(cells, "P6"), "Верхний предел, °С");
  EXPECT_EQ(Number(cells, "P7"), 8);
  EXPECT_EQ(Number(cells, "P8"), -17);
  EXPECT_EQ(Text(cells, "W6"), "Нижний предел, °С");
  EXPECT_EQ(Number(cells, "W9"), -22);
  EXPECT_EQ(Text(cells, "AC9"), "обе задержки");
  EXPECT_EQ(Text(cells, "A15"), "тревога: 3 из 3 рядов");
}

// The figures are those of the range: an excursion it cuts begins at the
// range's first reading.
TEST_F(ReportStatisticsTest, RangeCutsAnExcursion) {
  AddRow("Камера", {9, 9, 9, 9, 5});  // above 8 from 09:00 to 09:45
  state.UpperLimit = 8;
  state.AlarmDelay = 45;
  request.collectStatistics = true;
  request.range = {"05.03.2014", "9", "15", "05.03.2014", "23", "59"};
  const ReportResult result = Run();
  ASSERT_EQ(result.statistics.size(), 1u);
  const SeriesStatistics& s = result.statistics[0].stats;
  EXPECT_EQ(s.readings, 4u);
  EXPECT_EQ(s.upper->count, 1);
  EXPECT_EQ(s.upper->totalMinutes, 45);
  EXPECT_NEAR(*s.upper->firstStart, kNine + 15.0 / 1440, 1e-9);
  EXPECT_TRUE(s.upper->singleAlarm);
}

// Means and deviations that lie exactly half-way between two hundredths: the
// sheet stores the number nearest the exact figure, and every text shows it
// rounded away from zero (the figures made from floating sums were a step
// below: 2.3049999999999997 shown as 2,30).
TEST_F(ReportStatisticsTest, HalfWayFiguresAreStoredAsTheNumberNearestThem) {
  AddRow("Пара", {2.29, 2.32});
  AddRow("Четыре", {15.20, 2.18, 17.47, 14.36});
  AddRow("Холод", {-5.14, -5.17});
  request.statisticsSheet = true;
  const ReportResult result = Run();
  const struct {
    const char* row;
    const char* mean;
    const char* meanText;
    const char* stdev;
    const char* stdevText;
  } cases[] = {
      {"4", "2.305", "2,31", "0.021213203435596427", "0,02"},
      {"5", "12.3025", "12,30", "6.875", "6,88"},
      {"6", "-5.155", "-5,16", "0.021213203435596427", "0,02"},
  };
  const auto cells = XlsxBook(result.workbookPath).Cells(3);
  ASSERT_EQ(result.statistics.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.mean);
    EXPECT_EQ(Number(cells, std::string("M") + c.row), std::stod(c.mean));
    EXPECT_EQ(Number(cells, std::string("N") + c.row), std::stod(c.stdev));
    const SeriesStatistics& s = result.statistics[i].stats;
    EXPECT_EQ(TemperatureText(s.mean), c.meanText);
    EXPECT_EQ(TemperatureText(*s.stdev), c.stdevText);
  }
  EXPECT_TRUE(StatisticsCsv(result.statistics, kNine, kNine + 1).find(",2.31,0.02,") != std::string::npos);
}

// A series whose only reading the sheet keeps as text is on the chart; with
// the statistics asked for it gets a row without figures, not a failure.
TEST_F(ReportStatisticsTest, SeriesWithoutReadableReadingsNeverFailsItsRow) {
  AddRow("Камера", {9, 9});
  const std::string path = dir.file("Текст.txt");
  {
    std::ofstream out(path, std::ios::binary);
    out << "Устройство - 21\r\nЗначения температуры\r\n 05/03/2014 09:15X-    23.50\r\n";
  }
  state.SourceFiles.push_back(path);
  state.SeriesInclude[state.StrokaSt++] = 1;
  request.seriesNames.push_back("Текст");
  state.UpperLimit = 8;
  request.statisticsSheet = true;
  const ReportResult result = Run();
  EXPECT_TRUE(result.failedRows.empty());
  EXPECT_EQ(result.chartedRows, (std::vector<int>{1, 2}));
  ASSERT_EQ(result.statistics.size(), 2u);
  EXPECT_EQ(result.statistics[1].stats.readings, 0u);
  EXPECT_FALSE(result.statistics[1].stats.Alarm());
  const auto cells = XlsxBook(result.workbookPath).Cells(3);
  EXPECT_EQ(Text(cells, "A6"), "Текст");
  EXPECT_EQ(Number(cells, "B6"), 0);
  EXPECT_EQ(cells.count("C6") ? cells.at("C6").type : "", "");
  EXPECT_EQ(Number(cells, "P6"), 8);
  EXPECT_EQ(Text(cells, "A12"), "тревога: 1 из 1 ряда");
}

TEST_F(ReportStatisticsTest, LimitLinesAreDashedTwoPointSeriesOnTheirOwnSheet) {
  ThreeRows();
  state.UpperLimit = 8.5;
  state.LowerLimit = -0.5;
  const ReportResult result = Run();

  const XlsxBook book(result.workbookPath);
  EXPECT_EQ(book.SheetNames(), (std::vector<std::string>{"График", "Данные", "Лист3", "Пределы"}));
  EXPECT_TRUE(book.Cells(3).empty());
  const auto points = book.Cells(4);
  EXPECT_EQ(Text(points, "B1"), "Верхний предел");
  EXPECT_EQ(Text(points, "C1"), "Нижний предел");
  EXPECT_NEAR(Number(points, "A2"), kNine, 1e-9);
  EXPECT_NEAR(Number(points, "A3"), kNine + (14 * 60 + 59) / 1440.0, 1e-9);
  EXPECT_EQ(Number(points, "B2"), 8.5);
  EXPECT_EQ(Number(points, "C3"), -0.5);

  const std::vector<std::string> series = Elements(book.ChartXml(), "c:ser");
  ASSERT_EQ(series.size(), 4u);
  const struct {
    const std::string& xml;
    const char* name;
    const char* y;
    const char* colour;
  } limits[] = {{series[2], "$B$1", "$B$2:$B$3", "C00000"}, {series[3], "$C$1", "$C$2:$C$3", "0000C0"}};
  for (const auto& l : limits) {
    SCOPED_TRACE(l.name);
    EXPECT_NE(l.xml.find(std::string("'Пределы'!") + l.name), std::string::npos) << l.xml;
    EXPECT_NE(l.xml.find("'Пределы'!$A$2:$A$3"), std::string::npos);
    EXPECT_NE(l.xml.find(std::string("'Пределы'!") + l.y), std::string::npos);
    EXPECT_NE(l.xml.find("<a:prstDash val=\"dash\"/>"), std::string::npos);
    EXPECT_NE(l.xml.find(std::string("<a:srgbClr val=\"") + l.colour + "\"/>"), std::string::npos);
  }
  EXPECT_EQ(series[0].find("prstDash"), std::string::npos);
  // A limit line is never taken for a series: no row's colour is the same.
  for (const TColor colour : kDefaultPalette) {
    EXPECT_NE(colour, kUpperLimitColor);
    EXPECT_NE(colour, kLowerLimitColor);
  }
}

// The table too wide for one page goes on over a page of its other
// columns, the names repeated; the summary comes under the last.
TEST_F(ReportStatisticsTest, PdfPagesAfterTheChartHoldTheTableUnderItsHeading) {
  if (test::RunCommand("command -v pdftotext").empty()) GTEST_SKIP() << "pdftotext is not installed";
  ThreeRows();
  state.UpperLimit = 8;
  request.statisticsSheet = true;
  request.pdf = true;
  request.title = "Склад А";
  const ReportResult result = Run();
  ASSERT_FALSE(result.pdfPath.empty());

  const std::string pdf = test::ShellQuote(result.pdfPath);
  const std::string info = test::RunCommand("pdfinfo " + pdf);
  const size_t pages = info.find("Pages:");
  ASSERT_NE(pages, std::string::npos) << info;
  EXPECT_EQ(std::stoi(info.substr(pages + 6)), 4) << info;
  const std::string page4 = test::RunCommand("pdftotext -f 4 -l 4 -layout " + pdf + " -");
  // Cells of two words may wrap: the words are looked for.
  for (const char* text : {"Журнал отклонений: Склад А", "Камера 1", "Верхний", "8,00", "09:15", "09:45", "0:30",
                           "тревога", "пояснил"})
    EXPECT_NE(page4.find(text), std::string::npos) << text << "\n" << page4;
  const std::string page1 = test::RunCommand("pdftotext -f 1 -l 1 " + pdf + " -");
  const std::string page2 = test::RunCommand("pdftotext -f 2 -l 2 -layout " + pdf + " -");
  const std::string page3 = test::RunCommand("pdftotext -f 3 -l 3 -layout " + pdf + " -");
  EXPECT_NE(page1.find("Время"), std::string::npos);  // the chart stays page one
  EXPECT_EQ(page1.find("Статистика"), std::string::npos);
  const struct {
    const std::string& text;
    std::vector<const char*> holds;
  } expected[] = {
      {page2,
       {"Статистика: Склад А", "Визуализируемый диапазон: 05.03.2014 09:00 - 05.03.2014 23:59",
        "Пределы тревоги: верхний предел 8,00 °С, задержка тревоги 0 мин", "Камера 1", "Камера 3", "05.03.2014",
        "7,50"}},
      {page3,
       {"Статистика: Склад А (продолжение)", "Камера 1", "Камера 3", "тревога", "0:30",
        "Самое высокое показание: 9,00 °С, Камера 1, 05.03.2014 09:15", "тревога: 1 из 2 рядов"}},
  };
  for (const auto& page : expected)
    for (const char* text : page.holds) {
      SCOPED_TRACE(text);
      EXPECT_NE(page.text.find(text), std::string::npos) << page.text;
    }
  EXPECT_LT(page2.find("Камера 1"), page2.find("Камера 3"));
  EXPECT_EQ(page2.find("Самое высокое показание"), std::string::npos);
  EXPECT_LT(page3.find("Камера 3"), page3.find("Самое высокое показание"));
}

// Whatever the number of lines and series, each goes on a page: the context
// lines first, the table with its captions on every page and in two parts
// of its columns, the summary kept together under it.
TEST(StatisticsPages, EverythingFindsAPage) {
  const AlarmLimits limits{8.0, std::nullopt, 0};
  NamedStatistics series{1, "Камера", limits, false, ComputeStatistics(std::vector<Reading>{{kNine, 9}}, limits)};
  const struct {
    size_t lines, series, pages;
  } cases[] = {
      {2, 2, 2},    // one page of rows, two of columns
      {1, 60, 8},   // 17, 18, 18 and 7 rows, each run on two pages; the summary under the last
      {40, 0, 2},   // lines over two pages; no series, no table and no summary
      {0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.lines) + " lines, " + std::to_string(c.series) + " series");
    StatisticsPageContent content;
    content.context.assign(c.lines, "Пределы ряда \"Камера\": верхний предел 8,00 °С");
    content.series.assign(c.series, series);
    const std::vector<sheet::PageDrawer> pages = StatisticsPages(content);
    EXPECT_EQ(pages.size(), c.pages);
    QImage page(842, 595, QImage::Format_RGB32);
    for (const sheet::PageDrawer& draw : pages) {
      QPainter painter(&page);
      draw(painter, 842, 595);
    }
  }
}

// However full the page above it, the summary is never split: it goes
// under the table where all its lines fit, else together on the next page.
// The context lines push the table and the summary down a line at a time,
// over every place on the page the summary can start.
TEST(StatisticsPages, TheSummaryStaysTogetherOnOnePage) {
  if (test::RunCommand("command -v pdftotext").empty()) GTEST_SKIP() << "pdftotext is not installed";
  const AlarmLimits limits{8.0, std::nullopt, 0};
  NamedStatistics series{1, "Камера", limits, false, ComputeStatistics(std::vector<Reading>{{kNine, 9}}, limits)};
  test::TempDir dir;
  const std::string path = dir.file("pages.pdf");
  for (size_t lines = 20; lines <= 40; ++lines) {
    SCOPED_TRACE(std::to_string(lines) + " lines");
    StatisticsPageContent content;
    content.context.assign(lines, "Пределы ряда \"Камера\": верхний предел 8,00 °С");
    content.series.assign(1, series);
    const std::vector<sheet::PageDrawer> pages = StatisticsPages(content);
    {
      QPdfWriter writer(QString::fromStdString(path));
      writer.setResolution(72);
      writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
      QPainter painter(&writer);
      for (size_t page = 0; page < pages.size(); ++page) {
        if (page > 0) writer.newPage();
        pages[page](painter, kReportPaperWidth, kReportPaperHeight);
      }
    }
    std::stringstream text(test::RunCommand("pdftotext -layout " + test::ShellQuote(path) + " -"));
    std::vector<std::string> holding;  // the pages with a summary line
    for (std::string page; std::getline(text, page, '\f');)
      if (page.find("Самое") != std::string::npos || page.find("тревога: ") != std::string::npos) holding.push_back(page);
    ASSERT_EQ(holding.size(), 1u);
    for (const char* line : {"Самое высокое показание", "Самое низкое показание", "Самое высокое среднее",
                             "Самое низкое среднее", "из 1 ряда"})
      EXPECT_NE(holding[0].find(line), std::string::npos) << line << "\n" << holding[0];
  }
}

// LibreOffice, as a real client, reads the statistics sheet back.
TEST_F(ReportStatisticsTest, LibreOfficeReadsTheStatisticsSheet) {
  if (test::RunCommand("command -v soffice").empty()) GTEST_SKIP() << "soffice is not installed";
  ThreeRows();
  state.LowerLimit = 0;
  request.statisticsSheet = true;
  const ReportResult result = Run();
  std::filesystem::copy_file(result.workbookPath, dir.file("lo.xlsx"));
  test::RunCommand("cd " + test::ShellQuote(dir.path()) + " && HOME=" + test::ShellQuote(dir.path()) +
                   " soffice --headless --norestore -env:UserInstallation=file://" + dir.path() +
                   "/profile --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,"
                   "true,false,false,3' --outdir " + test::ShellQuote(dir.path()) + " lo.xlsx >/dev/null 2>&1");
  std::ifstream in(dir.file("lo-Статистика.csv"));
  if (!in) in.open(dir.file("lo.csv"));
  std::stringstream csv;
  csv << in.rdbuf();
  ASSERT_FALSE(csv.str().empty()) << "LibreOffice wrote no CSV";
  EXPECT_NE(csv.str().find("Ряд,Показаний,Первое показание"), std::string::npos) << csv.str();
  EXPECT_NE(csv.str().find("Камера 1,4,05/03/14 9:00,05/03/14 9:45,15,0,0:00,0:00,5.00,05/03/14 9:00,9.00,"
                           "05/03/14 9:15,7.50,1.91,7.66,0.00,0,0:00,0:00,,нет"),
            std::string::npos)
      << csv.str();
  EXPECT_NE(csv.str().find("Камера 3,2,05/03/14 9:00,05/03/14 9:15,15,0,0:00,0:00,-1.00,05/03/14 9:00,3.00,"
                           "05/03/14 9:15,1.00,2.83,1.25,0.00,1,0:15,0:15,05/03/14 9:00,тревога,задержка"),
            std::string::npos)
      << csv.str();
}

}  // namespace
}  // namespace vx
