// The report's statistics sheet, limit lines and the PDF's statistics page,
// checked in the saved files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "bench/LoggerFileMaker.h"
#include "report/ReportRun.h"
#include "report/ReportStatistics.h"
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

// With the box unticked and no limit set the workbook is the specified one:
// the same parts, byte for byte, whether or not the figures were made.
TEST_F(ReportStatisticsTest, NothingAskedLeavesTheWorkbookAsSpecified) {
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
  request.statisticsSheet = true;
  const ReportResult result = Run();

  ASSERT_EQ(result.statistics.size(), 2u);
  EXPECT_EQ(result.statistics[0].row, 1);
  EXPECT_EQ(result.statistics[1].row, 3);
  EXPECT_TRUE(result.Alarm());  // 2 readings × 15 minutes above 8

  const XlsxBook book(result.workbookPath);
  EXPECT_EQ(book.SheetNames(), (std::vector<std::string>{"График", "Данные", "Статистика", "Пределы"}));
  const auto cells = book.Cells(3);
  EXPECT_EQ(Text(cells, "A1"), "Ряд");
  EXPECT_EQ(Text(cells, "L1"), "Ср. кинетическая, °С");
  EXPECT_EQ(Text(cells, "M1"), "Выходов выше верхнего предела");
  EXPECT_EQ(Text(cells, "Q1"), "Тревога (верхний)");
  EXPECT_EQ(cells.count("R1"), 0u);  // no lower limit, no columns for it
  EXPECT_EQ(Text(cells, "A2"), "Камера 1");
  EXPECT_EQ(Text(cells, "A3"), "Камера 3");
  EXPECT_EQ(Number(cells, "B2"), 4);
  EXPECT_NEAR(Number(cells, "C2"), kNine, 1e-9);
  EXPECT_EQ(book.NumberFormat(cells.at("C2")), "DD/MM/YY h:mm;@");
  EXPECT_EQ(Number(cells, "E2"), 15);
  EXPECT_EQ(Number(cells, "F2"), 5);
  EXPECT_EQ(book.NumberFormat(cells.at("F2")), "0.00");
  EXPECT_EQ(Number(cells, "H2"), 9);
  EXPECT_NEAR(Number(cells, "I2"), kNine + 15.0 / 1440, 1e-9);
  EXPECT_EQ(Number(cells, "J2"), 7.5);
  EXPECT_EQ(Number(cells, "M2"), 1);
  EXPECT_NEAR(Number(cells, "N2"), 30.0 / 1440, 1e-12);  // 0:30
  EXPECT_EQ(book.NumberFormat(cells.at("N2")), "[h]:mm");
  EXPECT_EQ(Text(cells, "Q2"), "тревога");
  EXPECT_EQ(Number(cells, "M3"), 0);
  EXPECT_EQ(Text(cells, "Q3"), "нет");
  EXPECT_EQ(cells.at("P3").type, "");  // no excursion, no start: an empty bordered cell

  // Captions bold with borders, as the data sheet's captions.
  const std::string styles = book.Part("xl/styles.xml");
  const std::vector<std::string> xfs = Elements(Elements(styles, "cellXfs").at(0), "xf");
  const std::string caption = xfs.at(static_cast<size_t>(cells.at("A1").style));
  const std::string dataCaption = xfs.at(static_cast<size_t>(book.Cells(2).at("B2").style));
  EXPECT_EQ(Attribute(caption, "fontId"), Attribute(dataCaption, "fontId"));
  EXPECT_EQ(Attribute(caption, "borderId"), Attribute(dataCaption, "borderId"));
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
  } limits[] = {{series[2], "$B$1", "$B$2:$B$3", "FF0000"}, {series[3], "$C$1", "$C$2:$C$3", "0000FF"}};
  for (const auto& l : limits) {
    SCOPED_TRACE(l.name);
    EXPECT_NE(l.xml.find(std::string("'Пределы'!") + l.name), std::string::npos) << l.xml;
    EXPECT_NE(l.xml.find("'Пределы'!$A$2:$A$3"), std::string::npos);
    EXPECT_NE(l.xml.find(std::string("'Пределы'!") + l.y), std::string::npos);
    EXPECT_NE(l.xml.find("<a:prstDash val=\"dash\"/>"), std::string::npos);
    EXPECT_NE(l.xml.find(std::string("<a:srgbClr val=\"") + l.colour + "\"/>"), std::string::npos);
  }
  EXPECT_EQ(series[0].find("prstDash"), std::string::npos);
}

TEST_F(ReportStatisticsTest, PdfSecondPageHoldsTheTableUnderItsHeading) {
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
  EXPECT_EQ(std::stoi(info.substr(pages + 6)), 2) << info;
  const std::string page1 = test::RunCommand("pdftotext -f 1 -l 1 " + pdf + " -");
  const std::string page2 = test::RunCommand("pdftotext -f 2 -l 2 -layout " + pdf + " -");
  EXPECT_NE(page1.find("Время"), std::string::npos);  // the chart stays page one
  EXPECT_EQ(page1.find("Статистика"), std::string::npos);
  for (const char* text : {"Статистика: Склад А", "Визуализируемый диапазон: 05.03.2014 9:00 - 05.03.2014 23:59",
                           "Пределы тревоги: верхний предел 8,00 °С", "Камера 1", "Камера 3", "тревога",
                           "05.03.2014", "7,50", "0:30"}) {
    SCOPED_TRACE(text);
    EXPECT_NE(page2.find(text), std::string::npos) << page2;
  }
  EXPECT_LT(page2.find("Камера 1"), page2.find("Камера 3"));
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
  EXPECT_NE(csv.str().find("Камера 1,4,05/03/14 9:00,05/03/14 9:45,15,5.00,05/03/14 9:00,9.00,"
                           "05/03/14 9:15,7.50,1.91,7.66,0,0:00,0:00,,нет"),
            std::string::npos)
      << csv.str();
  EXPECT_NE(csv.str().find("Камера 3,2,05/03/14 9:00,05/03/14 9:15,15,-1.00,05/03/14 9:00,3.00,"
                           "05/03/14 9:15,1.00,2.83,1.25,1,0:15,0:15,05/03/14 9:00,тревога"),
            std::string::npos)
      << csv.str();
}

}  // namespace
}  // namespace vx
