#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <optional>

#include "bench/LoggerFileMaker.h"
#include "report/ReportRun.h"
#include "tests/report/XlsxParts.h"
#include "tests/support/ResourceLimits.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"

namespace vx {
namespace {

using test::A1;
using test::Attribute;
using test::Elements;
using test::XlsxBook;

constexpr double kNine = 41703.375;  // 05/03/2014 09:00
constexpr double kMinute = 1.0 / 1440;

// A grid of logger files in a temporary folder, and the request the main
// window would make for them.
class ReportRunTest : public ::testing::Test {
 protected:
  ReportRunTest() {
    request.state = &state;
    request.saveDir = dir.path();
    request.showWhenDone = false;
    request.range = {"05.03.2014", "9", "00", "05.03.2014", "23", "59"};
  }

  // Appends a grid row for a new file; readings every 15 minutes from 09:00.
  int AddRow(const std::string& name, bench::LoggerFileRecipe recipe = {}) {
    const std::string path = dir.file(name + ".txt");
    bench::WriteLoggerFile(path, recipe);
    return AddRowFor(path, name);
  }
  int AddRowFor(const std::string& path, const std::string& name) {
    state.SourceFiles.push_back(path);
    const int r = state.StrokaSt++;
    state.SeriesInclude[r] = 1;
    request.seriesNames.push_back(name);
    return r;
  }

  static bench::LoggerFileRecipe Readings(std::vector<double> values, double first = kNine) {
    bench::LoggerFileRecipe recipe;
    recipe.firstReading = first;
    recipe.count = static_cast<long long>(values.size());
    recipe.temperature = [values](long long i) { return values[static_cast<size_t>(i)]; };
    return recipe;
  }

  ReportResult Run() { return RunReport(request, progress); }

  std::string RowMessage(int r) const { return "Ошибка файла - " + state.SourceFiles[r - 1]; }

  test::TempDir dir;
  test::ScriptedDialogs dialogs;
  ProgramState state;
  ReportRequest request;
  ReportProgress progress;
};

double Number(const std::map<std::string, test::XlsxCell>& cells, const std::string& ref) {
  const auto it = cells.find(ref);
  if (it == cells.end() || it->second.type != "n") {
    ADD_FAILURE() << ref << " holds no number";
    return -1e300;
  }
  return std::stod(it->second.value);
}

std::string Text(const std::map<std::string, test::XlsxCell>& cells, const std::string& ref) {
  const auto it = cells.find(ref);
  return it == cells.end() || it->second.type != "s" ? "<no text>" : it->second.value;
}

bool HasValue(const std::map<std::string, test::XlsxCell>& cells, const std::string& ref) {
  const auto it = cells.find(ref);
  return it != cells.end() && !it->second.type.empty();
}

// Chart formula without the quotes a sheet name may carry: Данные!$E$3:$E$6.
std::vector<std::string> SeriesFormulas(const std::string& chartXml, const std::string& part) {
  std::vector<std::string> formulas;
  for (const std::string& ser : Elements(chartXml, "c:ser"))
    for (const std::string& holder : Elements(ser, part))
      for (const std::string& f : Elements(holder, "c:f")) {
        std::string text = f.substr(f.find('>') + 1);
        text.resize(text.find("</c:f>"));
        std::erase(text, '\'');
        formulas.push_back(text);
      }
  return formulas;
}

TEST_F(ReportRunTest, ExcludedRowLeavesItsColumnsEmptyAndTheOthersKeepTheirOwn) {
  AddRow("Камера 1", Readings({20.0, 21.5, 22.25}));
  AddRow("Камера 2", Readings({5, 6}));
  AddRow("Камера 3", Readings({-7.25, -8}));
  state.SeriesInclude[2] = 0;
  request.showWhenDone = true;
  std::vector<int> positions;
  int maximum = -1;
  progress.setRange = [&](int m) { maximum = m; };
  progress.setPosition = [&](int p) { positions.push_back(p); };

  const ReportResult result = Run();

  EXPECT_TRUE(result.completed);
  EXPECT_EQ(dialogs.openedUrls, std::vector<std::string>{result.workbookPath});
  EXPECT_EQ(maximum, 3);
  EXPECT_EQ(positions, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(result.chartedRows, (std::vector<int>{1, 3}));
  EXPECT_EQ(std::filesystem::path(result.workbookPath).parent_path(), dir.path());
  EXPECT_TRUE(std::filesystem::path(result.workbookPath).filename().string().starts_with("Vexplot-"));

  XlsxBook book(result.workbookPath);
  EXPECT_EQ(book.SheetNames(), (std::vector<std::string>{"График", "Данные", "Лист3"}));
  const auto cells = book.Cells(2);
  EXPECT_EQ(Text(cells, "A1"), "Камера 1");
  EXPECT_EQ(Text(cells, "A2"), "Дата");
  EXPECT_EQ(Text(cells, "B2"), "Температура");
  EXPECT_EQ(Text(cells, "E1"), "Камера 3");
  EXPECT_NEAR(Number(cells, "A3"), kNine, 1e-9);
  EXPECT_NEAR(Number(cells, "A5"), kNine + 30 * kMinute, 1e-9);
  EXPECT_EQ(Number(cells, "B3"), 20.0);
  EXPECT_EQ(Number(cells, "B5"), 22.25);
  EXPECT_FALSE(HasValue(cells, "A6"));
  EXPECT_EQ(Number(cells, "F3"), -7.25);
  EXPECT_EQ(Number(cells, "F4"), -8);
  for (int row = 1; row <= 4; ++row)
    for (int col : {3, 4}) EXPECT_FALSE(HasValue(cells, A1(row, col))) << A1(row, col);
  EXPECT_EQ(book.NumberFormat(cells.at("A3")), "DD/MM/YY h:mm;@");
  EXPECT_EQ(book.NumberFormat(cells.at("A1")), "@");

  // The chart's series follow the renamed data sheet.
  const std::string chart = book.ChartXml();
  EXPECT_EQ(SeriesFormulas(chart, "c:xVal"),
            (std::vector<std::string>{"Данные!$A$3:$A$5", "Данные!$E$3:$E$4"}));
  EXPECT_EQ(SeriesFormulas(chart, "c:yVal"),
            (std::vector<std::string>{"Данные!$B$3:$B$5", "Данные!$F$3:$F$4"}));
  EXPECT_EQ(SeriesFormulas(chart, "c:tx"), (std::vector<std::string>{"Данные!$A$1", "Данные!$E$1"}));
  EXPECT_EQ(Attribute(Elements(chart, "c:autoTitleDeleted").at(0), "val"), "1");  // no title typed
}

TEST_F(ReportRunTest, ReadingsOnTheRangeBoundsAreTakenAndTheTimeAxisSpansTheRange) {
  AddRow("a", Readings({1, 2, 3, 4, 5}));  // 09:00 .. 10:00
  request.range = {"05.03.2014", "09", "15", "05.03.2014", "9", "45"};

  const ReportResult result = Run();

  ASSERT_TRUE(result.completed);
  const XlsxBook book(result.workbookPath);
  const auto cells = book.Cells(2);
  EXPECT_EQ(Number(cells, "B3"), 2);
  EXPECT_EQ(Number(cells, "B5"), 4);
  EXPECT_FALSE(HasValue(cells, "B6"));
  const std::string xAxis = Elements(book.ChartXml(), "c:valAx").at(0);
  EXPECT_NEAR(std::stod(Attribute(Elements(xAxis, "c:min").at(0), "val")), kNine + 15 * kMinute, 1e-9);
  EXPECT_NEAR(std::stod(Attribute(Elements(xAxis, "c:max").at(0), "val")), kNine + 45 * kMinute, 1e-9);
}

TEST_F(ReportRunTest, ReadingsOnTheRangeBoundsLieExactlyOnTheTimeAxisEnds) {
  // 01:34 and 02:04 are minutes whose date-time, composed from its parts
  // apart from the cell, ends a last bit away from the cell's value: a
  // reading there would fall just outside the axis and go undrawn.
  AddRow("a", Readings({1, 2, 3, 4, 5}, 41703 + 79 * kMinute));  // 01:19 .. 02:19
  request.range = {"05.03.2014", "1", "34", "05.03.2014", "2", "04"};

  const ReportResult result = Run();

  ASSERT_TRUE(result.completed);
  const XlsxBook book(result.workbookPath);
  const auto cells = book.Cells(2);
  EXPECT_EQ(Number(cells, "B3"), 2);
  EXPECT_EQ(Number(cells, "B5"), 4);
  const std::string xAxis = Elements(book.ChartXml(), "c:valAx").at(0);
  EXPECT_EQ(Attribute(Elements(xAxis, "c:min").at(0), "val"), cells.at("A3").value);
  EXPECT_EQ(Attribute(Elements(xAxis, "c:max").at(0), "val"), cells.at("A5").value);
}

TEST_F(ReportRunTest, AOneMinuteRangeChartsItsReadingWithAMinuteEitherSide) {
  AddRow("a", Readings({4.5}));  // one reading, 09:00
  request.range = {"05.03.2014", "9", "00", "05.03.2014", "9", "00"};

  const ReportResult result = Run();

  ASSERT_TRUE(result.completed);
  EXPECT_TRUE(dialogs.Messages().empty());
  EXPECT_EQ(result.chartedRows, std::vector<int>{1});
  const XlsxBook book(result.workbookPath);
  EXPECT_EQ(Number(book.Cells(2), "B3"), 4.5);
  const std::string xAxis = Elements(book.ChartXml(), "c:valAx").at(0);
  EXPECT_NEAR(std::stod(Attribute(Elements(xAxis, "c:min").at(0), "val")), kNine - kMinute, 1e-9);
  EXPECT_NEAR(std::stod(Attribute(Elements(xAxis, "c:max").at(0), "val")), kNine + kMinute, 1e-9);
}

TEST_F(ReportRunTest, AFailingRowIsReportedAndTheNextRowIsProcessed) {
  // Row 1: wholly outside the range; row 2: excluded and its file deleted;
  // row 3: a malformed date after good readings; row 4 is fine and so makes
  // the chart with its own columns.
  AddRow("outside", Readings({1, 2}, kNine - 2));
  const int deleted = AddRow("deleted", Readings({3}));
  std::filesystem::remove(state.SourceFiles[deleted - 1]);
  state.SeriesInclude[deleted] = 0;
  const std::string malformed = dir.write(
      "malformed.txt", test::Cp1251Lines({"Значения температуры", " 05/03/2014 09:00 -     1.0",
                                          " 05/13/2014 09:15 -     2.0"}));
  AddRowFor(malformed, "malformed");
  AddRow("good", Readings({4, 5}));

  const ReportResult result = Run();

  EXPECT_TRUE(result.completed);
  EXPECT_EQ(dialogs.Messages(), (std::vector<std::string>{RowMessage(1), RowMessage(2), RowMessage(3)}));
  EXPECT_EQ(result.failedRows, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(result.chartedRows, (std::vector<int>{4}));
  const XlsxBook book(result.workbookPath);
  const auto cells = book.Cells(2);
  EXPECT_EQ(Text(cells, "A1"), "outside");  // headers stay, no readings
  EXPECT_EQ(Text(cells, "B2"), "Температура");
  EXPECT_FALSE(HasValue(cells, "A3"));
  EXPECT_FALSE(HasValue(cells, "C1"));
  EXPECT_EQ(Text(cells, "E1"), "malformed");
  EXPECT_FALSE(HasValue(cells, "E3"));  // not even the good reading before the bad line
  EXPECT_FALSE(HasValue(cells, "F3"));
  EXPECT_EQ(Number(cells, "H4"), 5);
  EXPECT_EQ(SeriesFormulas(book.ChartXml(), "c:yVal"), std::vector<std::string>{"Данные!$H$3:$H$4"});
}

// Each failing row keeps the Part's message and says why behind it, with the
// line where there is one; the window's run then names every included row
// that did not enter the report in one message at its end.
TEST_F(ReportRunTest, AFailingRowSaysWhyAndTheEndNamesEveryRowLeftOut) {
  const auto file = [&](const std::string& name, std::initializer_list<std::string_view> lines) {
    return AddRowFor(dir.write(name + ".txt", test::Cp1251Lines(lines)), name);
  };
  const int nan = file("nan", {"Устройство - 21", "Значения температуры", " 05/03/2014 09:00 -     1.0",
                               " 05/03/2014 09:15 -     NaN", " 05/03/2014 09:30 -     1.0"});
  const int deleted = AddRow("deleted", Readings({3}));
  std::filesystem::remove(state.SourceFiles[deleted - 1]);
  state.SeriesInclude[deleted] = 0;
  const int malformed = file("malformed", {"Значения температуры", " 05/03/2014 09:00 -     1.0",
                                           " 05/13/2014 09:15 -     2.0"});
  const int header = file("header", {"Устройство - 21", "Значения температуры"});
  const int coefficient = file("coefficient", {"Коэффициенты: Мультипликативный: 1,2,3; Аддитивный: 0;",
                                               "Значения температуры", " 05/03/2014 09:00 -     1.0"});
  AddRow("good", Readings({4, 5}));
  request.nameRowsLeftOut = true;

  const ReportResult result = Run();

  ASSERT_TRUE(result.completed);
  EXPECT_EQ(result.failedRows, (std::vector<int>{nan, deleted, malformed, header, coefficient}));
  using Detailed = test::ScriptedDialogs::DetailedMessage;
  const std::vector<Detailed>& shown = dialogs.detailedMessages;
  ASSERT_EQ(shown.size(), 6u);
  const struct {
    int row;
    std::string reason;
  } rows[] = {
      {nan, "\"NaN\" не является допустимым числом с плавающей точкой (строка 4)"},
      {malformed, "\"05/13/2014 09:15\" не является допустимой датой и временем (строка 3)"},
      {header, "В файле нет показаний внутри визуализируемого диапазона"},
      {coefficient, "\"1,2,3\" не является допустимым числом с плавающей точкой (строка 1)"},
  };
  for (size_t i = 0, k = 0; i < 5; ++i) {
    if (static_cast<int>(i) + 1 == deleted) {
      EXPECT_EQ(shown[i].text, RowMessage(deleted));
      EXPECT_NE(shown[i].details.find("Не удается открыть файл"), std::string::npos) << shown[i].details;
      continue;
    }
    EXPECT_EQ(shown[i], (Detailed{RowMessage(rows[k].row), rows[k].reason}));
    ++k;
  }
  // The unticked row was never to enter; the four that failed among the five
  // ticked ones are named, each with its reason behind the message.
  std::string paths, reasons;
  for (const auto& r : rows) {
    paths += "\n" + state.SourceFiles[r.row - 1];
    reasons += (reasons.empty() ? "" : "\n") + state.SourceFiles[r.row - 1] + ": " + r.reason;
  }
  EXPECT_EQ(shown[5], (Detailed{"В отчет не вошли 4 из 5 файлов:" + paths, reasons}));
  EXPECT_EQ(dialogs.log.back(), "message: " + shown[5].text);
}

TEST_F(ReportRunTest, TheEndNamesRowsOnlyWhenATickedRowFailed) {
  AddRow("a", Readings({1}));
  AddRow("b", Readings({2}));
  const int gone = AddRow("gone", Readings({3}));
  std::filesystem::remove(state.SourceFiles[gone - 1]);
  state.SeriesInclude[gone] = 0;
  request.nameRowsLeftOut = true;
  ASSERT_TRUE(Run().completed);
  EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{RowMessage(gone)});

  // One file of one, in the right case: "из 1 файла".
  state.SeriesInclude[1] = 0;
  std::filesystem::remove(state.SourceFiles[1]);
  dialogs.log.clear();
  ASSERT_TRUE(Run().completed);
  EXPECT_EQ(dialogs.Messages().back(), "В отчет не вошли 1 из 1 файла:\n" + state.SourceFiles[1]);
}

// A row kept for a setup's file not found is never read, so no "Ошибка
// файла": its columns stay empty, and the end of the run names it among the
// rows meant for the report when the setup had it ticked.
TEST_F(ReportRunTest, RowsOfFilesNotFoundArePassedOverAndNamed) {
  AddRow("a", Readings({1, 2}));
  const int gone = AddRowFor(dir.file("нет.txt"), "gone");
  state.SeriesInclude[gone] = 0;
  state.SeriesMissingTick[gone] = true;
  const int away = AddRowFor(dir.file("нет2.txt"), "away");
  state.SeriesInclude[away] = 0;
  state.SeriesMissingTick[away] = false;  // the setup had it unticked
  AddRow("b", Readings({3, 4}));

  const ReportResult result = Run();

  ASSERT_TRUE(result.completed);
  EXPECT_TRUE(result.failedRows.empty());
  EXPECT_EQ(result.notFoundRows, std::vector<int>{gone});
  EXPECT_EQ(result.chartedRows, (std::vector<int>{1, 4}));
  EXPECT_EQ(dialogs.Messages(),
            std::vector<std::string>{"В отчет не вошли 1 из 3 файлов:\n" + dir.file("нет.txt") + " - файл не найден"});
  const auto cells = XlsxBook(result.workbookPath).Cells(2);
  EXPECT_FALSE(HasValue(cells, "C1"));
  EXPECT_FALSE(HasValue(cells, "E1"));
  EXPECT_EQ(Number(cells, "H4"), 4);
}

// Files that failed and files not found are named in the one message.
TEST_F(ReportRunTest, TheEndNamesFailedFilesAndFilesNotFoundInOneMessage) {
  AddRow("a", Readings({1}));
  const int outside = AddRow("outside", Readings({1}, kNine - 2));
  const int gone = AddRowFor(dir.file("нет.txt"), "gone");
  state.SeriesInclude[gone] = 0;
  state.SeriesMissingTick[gone] = true;
  request.nameRowsLeftOut = true;
  ASSERT_TRUE(Run().completed);
  ASSERT_EQ(dialogs.detailedMessages.size(), 2u);
  EXPECT_EQ(dialogs.detailedMessages[1].text, "В отчет не вошли 2 из 3 файлов:\n" + state.SourceFiles[outside - 1] +
                                                  "\n" + dir.file("нет.txt") + " - файл не найден");
  EXPECT_EQ(dialogs.detailedMessages[1].details,
            state.SourceFiles[outside - 1] + ": В файле нет показаний внутри визуализируемого диапазона\n" +
                dir.file("нет.txt") + ": файл не найден");
}

// Thirty series take sixty columns, past Z and AZ: every reading is read
// back from its own series' column, and each series' chart formulas name
// those columns.
TEST_F(ReportRunTest, ThirtySeriesEachKeepTheirReadingsInTheirOwnColumns) {
  constexpr int kSeries = 30;
  for (int r = 1; r <= kSeries; ++r) AddRow("Логгер " + std::to_string(r), Readings({r + 0.25, r + 0.5, r + 0.75}));

  const ReportResult result = Run();

  ASSERT_TRUE(result.completed);
  EXPECT_TRUE(result.failedRows.empty());
  // The columns' letters spelled out: A .. Z, AA .. AZ, BA .. BH.
  std::vector<std::string> letters;
  for (const std::string first : {"", "A", "B"})
    for (char second = 'A'; second <= 'Z'; ++second) letters.push_back(first + second);
  const XlsxBook book(result.workbookPath);
  const auto cells = book.Cells(2);
  const std::vector<std::string> xValues = SeriesFormulas(book.ChartXml(), "c:xVal");
  const std::vector<std::string> yValues = SeriesFormulas(book.ChartXml(), "c:yVal");
  ASSERT_EQ(yValues.size(), static_cast<size_t>(kSeries));
  ASSERT_EQ(xValues.size(), static_cast<size_t>(kSeries));
  for (int r = 1; r <= kSeries; ++r) {
    const std::string date = letters[2 * r - 2], temperature = letters[2 * r - 1];
    SCOPED_TRACE("series " + std::to_string(r) + " in " + date + ":" + temperature);
    EXPECT_EQ(Text(cells, date + "1"), "Логгер " + std::to_string(r));
    EXPECT_EQ(Text(cells, temperature + "2"), "Температура");
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(Number(cells, temperature + std::to_string(3 + i)), r + 0.25 * (i + 1));
      EXPECT_NEAR(Number(cells, date + std::to_string(3 + i)), kNine + i * 15 * kMinute, 1e-9);
    }
    EXPECT_FALSE(HasValue(cells, temperature + "6"));
    EXPECT_EQ(xValues[r - 1], "Данные!$" + date + "$3:$" + date + "$5");
    EXPECT_EQ(yValues[r - 1], "Данные!$" + temperature + "$3:$" + temperature + "$5");
  }
  EXPECT_EQ(cells.count("BI1") + cells.count("BI3"), 0u);
}

// Memory running out while a later row's file is read ahead on another
// thread fails that row alone, with the row's usual message; the rows
// around it are written.
TEST_F(ReportRunTest, AFailureWhileReadingAheadFailsOnlyItsRow) {
  AddRow("a", Readings({1, 2}));
  bench::LoggerFileRecipe large;  // the piece it is read in is more than the memory left
  large.count = 100000;
  const int failing = AddRow("large", large);
  AddRow("c", Readings({5, 6}));
  std::optional<test::AllocationLimit> limit;
  progress.setRange = [&](int) { limit.emplace(128 << 10); };
  progress.setPosition = [&](int position) {
    if (position == 3) limit.reset();
  };

  const ReportResult result = Run();

  limit.reset();
  EXPECT_TRUE(result.completed);
  EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{RowMessage(failing)});
  ASSERT_EQ(dialogs.detailedMessages.size(), 1u);
  EXPECT_EQ(dialogs.detailedMessages[0].details, "Недостаточно памяти");
  EXPECT_EQ(result.failedRows, std::vector<int>{failing});
  EXPECT_EQ(result.chartedRows, (std::vector<int>{1, 3}));
  const auto cells = XlsxBook(result.workbookPath).Cells(2);
  EXPECT_EQ(Number(cells, "B4"), 2);
  EXPECT_FALSE(HasValue(cells, "D3"));
  EXPECT_EQ(Number(cells, "F4"), 6);
}

TEST_F(ReportRunTest, AValueTheChartRefusesFailsOnlyItsRow) {
  AddRow("big marker", Readings({1, 2}));
  AddRow("next", Readings({3, 4}));
  state.SeriesMarkerStyle[1] = 4;
  state.SeriesMarkerSize[1] = 100;  // beyond the chart's 2..72
  request.title = "Заголовок";

  const ReportResult result = Run();

  EXPECT_TRUE(result.completed);
  EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{RowMessage(1)});
  EXPECT_EQ(result.chartedRows, std::vector<int>{2});
  const XlsxBook book(result.workbookPath);
  EXPECT_EQ(Number(book.Cells(2), "B4"), 2);  // its data stays on the sheet
  // The chart keeps the failed row's series and appends the next one; what
  // creating would have set after the refusal (the title) stays unset.
  const std::string chart = book.ChartXml();
  EXPECT_EQ(SeriesFormulas(chart, "c:yVal"),
            (std::vector<std::string>{"Данные!$B$3:$B$4", "Данные!$D$3:$D$4"}));
  EXPECT_EQ(chart.find("Заголовок"), std::string::npos);
}

TEST_F(ReportRunTest, ANameTooLongForACellFailsOnlyItsRow) {
  AddRow("long", Readings({1, 2}));
  AddRow("next", Readings({3, 4}));
  request.seriesNames[0] = std::string(32768, 'x');

  const ReportResult result = Run();

  EXPECT_TRUE(result.completed);
  EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{RowMessage(1)});
  EXPECT_EQ(result.chartedRows, std::vector<int>{2});
  EXPECT_EQ(Number(XlsxBook(result.workbookPath).Cells(2), "D4"), 4);
}

TEST_F(ReportRunTest, EachFileIsCorrectedWithItsOwnCoefficients) {
  bench::LoggerFileRecipe corrected = Readings({20.0});
  corrected.multiplier = "1.5";
  corrected.addend = "-0.5";
  AddRow("corrected", corrected);
  bench::LoggerFileRecipe plain = Readings({20.0});
  plain.multiplier.clear();
  plain.addend.clear();  // no coefficient line at all
  AddRow("plain", plain);

  const ReportResult result = Run();

  ASSERT_TRUE(result.completed);
  const auto cells = XlsxBook(result.workbookPath).Cells(2);
  EXPECT_EQ(Number(cells, "B3"), 29.5);
  EXPECT_EQ(Number(cells, "D3"), 20.0);
}

TEST_F(ReportRunTest, AMissingSaveDirectoryEndsTheRunInTheGeneralErrorBox) {
  AddRow("a", Readings({1}));
  request.saveDir = dir.file("no such folder");

  const ReportResult result = Run();

  EXPECT_FALSE(result.completed);
  EXPECT_TRUE(result.workbookPath.empty());
  ASSERT_EQ(dialogs.log.size(), 1u);
  EXPECT_TRUE(dialogs.log[0].starts_with("stop: ")) << dialogs.log[0];
  EXPECT_FALSE(std::filesystem::exists(request.saveDir));
}

TEST_F(ReportRunTest, PdfIsWrittenOnlyWhenAskedAndReportsNeverOverwriteEachOther) {
  AddRow("a", Readings({1, 2}));
  const ReportResult without = Run();
  request.pdf = true;
  const ReportResult with = Run();

  ASSERT_TRUE(without.completed && with.completed);
  EXPECT_NE(without.workbookPath, with.workbookPath);
  EXPECT_TRUE(std::filesystem::exists(without.workbookPath));
  EXPECT_TRUE(without.pdfPath.empty());
  int pdfs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) pdfs += entry.path().extension() == ".pdf";
  EXPECT_EQ(pdfs, 1);
  ASSERT_FALSE(with.pdfPath.empty());
  std::ifstream pdf(with.pdfPath, std::ios::binary);
  std::string head(5, '\0');
  pdf.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");
  EXPECT_EQ(std::filesystem::path(with.pdfPath).stem(), std::filesystem::path(with.workbookPath).stem());

  // The workbook opens on the chart sheet at 130 %, which prints on one
  // landscape A4 page with its margins.
  const std::string sheet = XlsxBook(with.workbookPath).SheetXml(1);
  EXPECT_EQ(Attribute(Elements(sheet, "sheetView").at(0), "zoomScale"), "130");
  EXPECT_EQ(Attribute(Elements(sheet, "sheetView").at(0), "tabSelected"), "1");
  const std::string setup = Elements(sheet, "pageSetup").at(0);
  EXPECT_EQ(Attribute(setup, "orientation"), "landscape");
  EXPECT_EQ(Attribute(setup, "paperSize"), "9");
  EXPECT_EQ(Attribute(Elements(sheet, "pageSetUpPr").at(0), "fitToPage"), "1");
  const std::string margins = Elements(sheet, "pageMargins").at(0);
  EXPECT_NEAR(std::stod(Attribute(margins, "left")), 52.0 / 72, 1e-6);
  EXPECT_NEAR(std::stod(Attribute(margins, "top")), 55.0 / 72, 1e-6);
  EXPECT_NEAR(std::stod(Attribute(margins, "header")), 53.0 / 72, 1e-6);
}

// No included row reached the chart: the PDF is refused as an empty sheet,
// "Ошибка создания PDF" is shown and the saved workbook stays.
TEST_F(ReportRunTest, NoPdfOfAnEmptyChartSheet) {
  AddRow("outside", Readings({1, 2}, kNine - 2));
  request.pdf = true;

  const ReportResult result = Run();

  EXPECT_TRUE(result.completed);
  EXPECT_TRUE(result.chartedRows.empty());
  EXPECT_TRUE(result.pdfPath.empty());
  EXPECT_EQ(dialogs.Messages(), (std::vector<std::string>{RowMessage(1), "Ошибка создания PDF"}));
  EXPECT_TRUE(std::filesystem::exists(result.workbookPath));
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    EXPECT_NE(entry.path().extension(), ".pdf") << entry.path();
}

// Where the desktop cannot open the finished report, the user is told where
// it was saved: the workbook, and the PDF when one was written.
TEST_F(ReportRunTest, AReportTheDesktopCannotOpenIsNamedInAMessage) {
  AddRow("a", Readings({1, 2}));
  request.showWhenDone = true;
  dialogs.openDocumentSucceeds = false;
  const ReportResult plain = Run();
  request.pdf = true;
  const ReportResult withPdf = Run();

  ASSERT_TRUE(plain.completed && withPdf.completed);
  ASSERT_FALSE(withPdf.pdfPath.empty());
  EXPECT_EQ(dialogs.openedUrls, (std::vector<std::string>{plain.workbookPath, withPdf.workbookPath}));
  // The message says first that the report was saved, and where.
  const std::string notOpened = "\nОткрыть его не удалось: не найдена программа для таких файлов.";
  EXPECT_EQ(dialogs.Messages(),
            (std::vector<std::string>{
                "Отчет сохранен в файле:\n" + plain.workbookPath + notOpened,
                "Отчет сохранен в файле:\n" + withPdf.workbookPath + "\nКопия в формате PDF:\n" +
                    withPdf.pdfPath + notOpened}));
}

// A range that cannot be read, or that ends before it starts, is one message
// naming the bound at fault; no workbook is made and no file is blamed.
TEST_F(ReportRunTest, AWrongRangeIsToldOnceAndMakesNoWorkbook) {
  AddRow("a", Readings({1, 2}));
  AddRow("b", Readings({3, 4}));
  const struct {
    RangeTexts range;
    const char* message;
  } cases[] = {
      {{"05.03.2014", "9x", "00", "05.03.2014", "23", "59"},
       "Неверно задано начало визуализируемого диапазона: \"9x\" не является допустимым значением часа"},
      {{"05.03.2014", "9", "00", "35.03.2014", "23", "59"},
       "Неверно задан конец визуализируемого диапазона: \"35.03.2014\" не является допустимой датой"},
      {{"05.03.2014", "9", "00", "05.03.2014", "8", "59"},
       "Неверно задан визуализируемый диапазон: его начало (05.03.2014 9:00) позже его конца "
       "(05.03.2014 8:59)"},
  };
  for (const auto& c : cases) {
    dialogs.log.clear();
    request.range = c.range;
    const ReportResult result = Run();
    EXPECT_FALSE(result.completed);
    EXPECT_TRUE(result.workbookPath.empty());
    EXPECT_EQ(dialogs.log, std::vector<std::string>{std::string("message: ") + c.message});
  }
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    EXPECT_EQ(entry.path().extension(), ".txt") << entry.path();
}

// Every marker kind of the marker dialog, as the symbol of its series in the
// written chart: a swap of two kinds shows here.
TEST_F(ReportRunTest, EveryMarkerKindBecomesItsChartSymbol) {
  const char* const symbols[] = {"square", "diamond", "triangle", "circle", "star",
                                 "dot",    "dash",    "x",        "plus"};
  for (int kind = 1; kind <= 9; ++kind) {
    const int r = AddRow("kind" + std::to_string(kind), Readings({1, 2}));
    state.SeriesMarkerStyle[r] = kind;
  }

  const ReportResult result = Run();

  ASSERT_TRUE(result.completed);
  EXPECT_EQ(result.chartedRows.size(), 9u);
  const std::string chart = XlsxBook(result.workbookPath).ChartXml();
  // Series in row order: row r's temperatures are column 2r.
  EXPECT_EQ(SeriesFormulas(chart, "c:yVal"),
            (std::vector<std::string>{"Данные!$B$3:$B$4", "Данные!$D$3:$D$4", "Данные!$F$3:$F$4",
                                      "Данные!$H$3:$H$4", "Данные!$J$3:$J$4", "Данные!$L$3:$L$4",
                                      "Данные!$N$3:$N$4", "Данные!$P$3:$P$4", "Данные!$R$3:$R$4"}));
  const std::vector<std::string> series = Elements(chart, "c:ser");
  ASSERT_EQ(series.size(), 9u);
  for (int kind = 1; kind <= 9; ++kind) {
    const std::string& ser = series[kind - 1];
    const auto symbol = Elements(ser, "c:symbol");
    ASSERT_EQ(symbol.size(), 1u) << kind;
    EXPECT_EQ(Attribute(symbol[0], "val"), symbols[kind - 1]) << "kind " << kind;
  }
}

TEST_F(ReportRunTest, MarkersColoursAndAxisSettingsReachTheChart) {
  AddRow("circle", Readings({1, 2}));
  AddRow("plain", Readings({3, 4}));
  AddRow("x", Readings({5, 6}));
  state.SeriesColor[1] = 0x0000FF;  // red
  state.SeriesMarkerStyle[1] = 4;
  state.SeriesMarkerForeColor[1] = 0x00FF00;
  state.SeriesMarkerBackColor[1] = 0xFF0000;
  state.SeriesMarkerSize[1] = 7;
  state.SeriesMarkerStyle[2] = 0;
  state.SeriesMarkerSize[2] = 100;  // no marker: its size is never handed over
  state.SeriesMarkerStyle[3] = 8;
  state.VerticalGridlines = "true";
  state.TempAxisStep = 5;
  state.TempAxisMin = -10;
  state.TempAxisMax = 40;
  state.TimeAxisStep = 1.0 / 24;
  request.title = "Склад А, камера 2";

  const ReportResult result = Run();

  ASSERT_TRUE(result.completed);
  EXPECT_TRUE(dialogs.log.empty());
  const std::string chart = XlsxBook(result.workbookPath).ChartXml();
  EXPECT_EQ(Attribute(Elements(chart, "c:scatterStyle").at(0), "val"), "smoothMarker");
  const std::vector<std::string> series = Elements(chart, "c:ser");
  ASSERT_EQ(series.size(), 3u);
  auto symbol = [](const std::string& ser) {
    const auto symbols = Elements(ser, "c:symbol");
    return symbols.empty() ? std::string("<none>") : Attribute(symbols[0], "val");
  };
  EXPECT_EQ(symbol(series[0]), "circle");
  EXPECT_EQ(symbol(series[1]), "none");
  EXPECT_EQ(symbol(series[2]), "x");
  EXPECT_EQ(Attribute(Elements(Elements(series[0], "c:marker").at(0), "c:size").at(0), "val"), "7");
  EXPECT_NE(series[0].find("<a:srgbClr val=\"FF0000\"/>"), std::string::npos);  // line
  EXPECT_NE(series[0].find("<a:srgbClr val=\"0000FF\"/>"), std::string::npos);  // marker fill
  EXPECT_NE(series[0].find("<a:srgbClr val=\"00FF00\"/>"), std::string::npos);  // marker outline
  EXPECT_NE(series[1].find("<a:srgbClr val=\"FF00FF\"/>"), std::string::npos);  // row 2's palette colour

  const std::vector<std::string> axes = Elements(chart, "c:valAx");
  ASSERT_EQ(axes.size(), 2u);
  const std::string& time = axes[0];
  const std::string& temperature = axes[1];
  EXPECT_FALSE(Elements(time, "c:majorGridlines").empty());
  EXPECT_FALSE(Elements(time, "c:minorGridlines").empty());
  EXPECT_TRUE(Elements(temperature, "c:majorGridlines").empty());
  EXPECT_FALSE(Elements(temperature, "c:minorGridlines").empty());
  EXPECT_EQ(Attribute(Elements(time, "c:tickLblPos").at(0), "val"), "low");
  EXPECT_NEAR(std::stod(Attribute(Elements(time, "c:majorUnit").at(0), "val")), 1.0 / 24, 1e-9);
  EXPECT_EQ(std::stod(Attribute(Elements(temperature, "c:majorUnit").at(0), "val")), 5);
  EXPECT_EQ(std::stod(Attribute(Elements(temperature, "c:min").at(0), "val")), -10);
  EXPECT_EQ(std::stod(Attribute(Elements(temperature, "c:max").at(0), "val")), 40);
  EXPECT_NE(time.find("Время"), std::string::npos);
  EXPECT_NE(temperature.find("Температура, °С"), std::string::npos);
  EXPECT_NE(chart.find("Склад А, камера 2"), std::string::npos);
  EXPECT_EQ(Attribute(Elements(chart, "c:legendPos").at(0), "val"), "b");
}

// The chart stands at its place on its sheet, 670 x 490 points from (1, 1):
// the page and the PDF are laid out for that size. In EMU (12,700 to the
// point) over the sheet's default columns and rows.
TEST_F(ReportRunTest, TheChartTakesItsPlaceAndSizeOnItsSheet) {
  AddRow("a", Readings({1, 2, 3}));
  const ReportResult result = Run();
  ASSERT_TRUE(result.completed);
  const std::string drawing = XlsxBook(result.workbookPath).Part("xl/drawings/drawing1.xml");
  for (const std::string corner :
       {"<xdr:from><xdr:col>0</xdr:col><xdr:colOff>12700</xdr:colOff><xdr:row>0</xdr:row><xdr:rowOff>12700</xdr:rowOff></xdr:from>",
        "<xdr:to><xdr:col>13</xdr:col><xdr:colOff>596900</xdr:colOff><xdr:row>32</xdr:row><xdr:rowOff>139700</xdr:rowOff></xdr:to>"})
    EXPECT_NE(drawing.find(corner), std::string::npos) << corner << "\n" << drawing;
}

TEST_F(ReportRunTest, ARunUnderARussianNumericLocaleStillWritesAValidWorkbook) {
  AddRow("a", Readings({-3.5, 20.25}));
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "ru_RU.UTF-8")) GTEST_SKIP() << "no ru_RU.UTF-8 locale";
  const ReportResult result = Run();
  std::setlocale(LC_ALL, previous.c_str());
  std::setlocale(LC_NUMERIC, "C");

  ASSERT_TRUE(result.completed);
  const XlsxBook book(result.workbookPath);
  const auto cells = book.Cells(2);
  EXPECT_EQ(Number(cells, "B3"), -3.5);
  EXPECT_EQ(Number(cells, "B4"), 20.25);
  EXPECT_NEAR(Number(cells, "A4"), kNine + 15 * kMinute, 1e-9);
  const std::string xAxis = Elements(book.ChartXml(), "c:valAx").at(0);
  EXPECT_EQ(Attribute(Elements(xAxis, "c:min").at(0), "val").find(','), std::string::npos);
  EXPECT_EQ(std::system(("unzip -tq '" + result.workbookPath + "' >/dev/null").c_str()), 0);
}

}  // namespace
}  // namespace vx
