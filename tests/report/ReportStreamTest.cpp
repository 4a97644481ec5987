// The report streams every file's readings into the data sheet as numbers;
// the workbook is the one the report makes from the readings' texts, part for
// part, on files as loggers write them, on odd ones and on values that lie
// at a rounding's half-way point.
#include <gtest/gtest.h>

#include <QString>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <thread>

#include "bench/LoggerFileMaker.h"
#include "report/ReadAhead.h"
#include "report/ReportRun.h"
#include "tests/report/XlsxParts.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"
#include "zip/ZipReader.h"

namespace vx {
namespace {

using test::Cp1251Lines;

constexpr double kNine = 41703.375;  // 05/03/2014 09:00

class ReportStreamTest : public ::testing::Test {
 protected:
  ReportStreamTest() {
    request.state = &state;
    request.saveDir = dir.path();
    request.showWhenDone = false;
  }

  std::string Add(const std::string& name, const std::string& bytes) {
    const std::string path = dir.write(name, bytes);
    state.SourceFiles.push_back(path);
    const int r = state.StrokaSt++;
    state.SeriesInclude[r] = 1;
    request.seriesNames.push_back(name);
    return path;
  }
  void Add(const std::string& name, const bench::LoggerFileRecipe& recipe) {
    Add(name, bench::MakeLoggerFileText(recipe));
  }

  // The report made twice, streamed and from texts: every part alike but
  // the time the workbook was made, and the same figures.
  void ExpectTheWorkbookOfTexts() {
    ReportRequest texts = request;
    texts.cellsFromTexts = true;
    const ReportResult streamed = RunReport(request);
    const std::vector<std::string> streamedLog = dialogs.log;
    dialogs.log.clear();
    const ReportResult reference = RunReport(texts);
    EXPECT_EQ(streamedLog, dialogs.log);
    ASSERT_TRUE(streamed.completed);
    ASSERT_TRUE(reference.completed);
    EXPECT_EQ(streamed.chartedRows, reference.chartedRows);
    EXPECT_EQ(streamed.failedRows, reference.failedRows);
    const sheet::ZipReader a(streamed.workbookPath), b(reference.workbookPath);
    ASSERT_EQ(a.Entries().size(), b.Entries().size());
    for (size_t i = 0; i < a.Entries().size(); ++i) {
      const std::string& name = a.Entries()[i].name;
      ASSERT_EQ(name, b.Entries()[i].name);
      if (name == "docProps/core.xml") continue;
      const auto left = sheet::ReadZipEntry(streamed.workbookPath, name);
      const auto right = sheet::ReadZipEntry(reference.workbookPath, name);
      EXPECT_TRUE(left == right) << name << " differs";
    }
    ASSERT_EQ(streamed.statistics.size(), reference.statistics.size());
    for (size_t i = 0; i < streamed.statistics.size(); ++i) {
      const SeriesStatistics &s = streamed.statistics[i].stats, &t = reference.statistics[i].stats;
      EXPECT_EQ(s.readings, t.readings);
      EXPECT_EQ(s.mean, t.mean);
      EXPECT_EQ(s.min, t.min);
      EXPECT_EQ(s.maxTime, t.maxTime);
      EXPECT_EQ(s.mkt, t.mkt);
    }
  }

  test::TempDir dir;
  test::ScriptedDialogs dialogs;
  ProgramState state;
  ReportRequest request;
};

// Read-outs as the package writes them (Windows-1251 and CR LF, UTF-8 and
// LF, decimal commas, coefficients or none), one left out, one cut by the
// range, and one of many readings.
TEST_F(ReportStreamTest, LoggerFilesGiveTheWorkbookOfTexts) {
  bench::LoggerFileRecipe fridge;
  fridge.count = 700;
  Add("fridge-a.txt", fridge);
  bench::LoggerFileRecipe utf8 = fridge;
  utf8.utf8 = true;
  utf8.crlf = false;
  utf8.decimalComma = true;
  utf8.multiplier = "1,002";
  utf8.addend = "-0,15";
  Add("fridge-a-utf8.txt", utf8);
  bench::LoggerFileRecipe freezer;
  freezer.count = 1000;
  freezer.base = -18;
  freezer.stepMinutes = 10;
  freezer.multiplier = freezer.addend = "";
  Add("freezer-b.txt", freezer);
  bench::LoggerFileRecipe shop;
  shop.count = 30000;
  shop.stepMinutes = 1;
  shop.firstReading = kNine - 3;
  shop.multiplier = "0.998";
  shop.addend = "0.35";
  Add("shop-c.txt", shop);
  state.SeriesInclude[2] = 0;
  request.range = TextsForLoadedRange(kNine - 1, kNine + 6);
  request.statisticsSheet = true;
  state.UpperLimit = 6.5;
  ExpectTheWorkbookOfTexts();
}

// Date texts the sheet reads otherwise or keeps as text, signs, blank lines,
// values written in exponent form, a file failing after its first readings.
TEST_F(ReportStreamTest, OddFilesGiveTheWorkbookOfTexts) {
  Add("odd.txt", Cp1251Lines({"Устройство - 21", "Коэффициенты: Мультипликативный: 1.5; Аддитивный: -0.5;",
                              "Значения температуры", " 05/03/2014 09:00 -    20.0", " 05/03/2014 09:15x-    21.0",
                              " 05/03/2014 09:30\t-    22.0", " 05/03/2014 09:45Ж-   -23.5",
                              " 5/3/2014 10:00   -   1,25", " 05/03/2014 23:59 -  999999", "",
                              " 06/03/2014 00:00 -   -0.00", " 06/03/2014 00:15 -  0.0001",
                              " 06/03/2014 00:30 - 1e5", " 06/03/2014 00:45 -  12345678", ""}));
  Add("huge.txt", Cp1251Lines({"Коэффициенты: Мультипликативный: 123456.789; Аддитивный: 0.5;", "Значения температуры",
                               " 05/03/2014 09:00 -  999.99", " 05/03/2014 10:00 -   12345", " 05/03/2014 11:00 -   -9999",
                               " 05/03/2014 12:00 -    0.01"}));
  Add("tiny.txt", Cp1251Lines({"Коэффициенты: Мультипликативный: 0.0000001; Аддитивный: 0;", "Значения температуры",
                               " 05/03/2014 09:00 -    5.00", " 05/03/2014 10:00 -   -3.30", " 05/03/2014 11:00 -    0.01"}));
  // A bad line far after the first batches of readings were handed out.
  bench::LoggerFileRecipe failing;
  failing.count = 3 * ReadAhead::kBatchReadings;
  failing.stepMinutes = 1;
  Add("failing.txt", bench::MakeLoggerFileText(failing) + " 35/03/2014 09:00 -    1.00\r\n");
  Add("after.txt", bench::LoggerFileRecipe{});
  request.range = TextsForLoadedRange(kNine, kNine + 30);
  request.collectStatistics = true;
  ExpectTheWorkbookOfTexts();
  EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{"Ошибка файла - " + state.SourceFiles[3]});
}

// A read-out saved again in UTF-16 or with lines ended by CR alone is
// reported as the read-out itself: the same readings, corrected alike.
TEST_F(ReportStreamTest, FilesInUtf16OrWithCrAloneGiveTheReadingsOfTheirUsualTwin) {
  bench::LoggerFileRecipe recipe;
  recipe.count = 300;
  recipe.utf8 = true;
  recipe.multiplier = "1.02";
  recipe.addend = "-0.3";
  const std::string text = bench::MakeLoggerFileText(recipe);
  std::string crAlone = text;
  for (size_t at; (at = crAlone.find("\r\n")) != std::string::npos;) crAlone.erase(at + 1, 1);
  const QString wide = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  std::string utf16 = "\xFE\xFF";  // big-endian, with its mark
  for (const QChar c : wide) utf16 += {static_cast<char>(c.unicode() >> 8), static_cast<char>(c.unicode() & 0xFF)};
  Add("usual.txt", text);
  Add("utf16.txt", utf16);
  Add("cr.txt", crAlone);
  request.range = TextsForLoadedRange(kNine, kNine + 4);
  request.collectStatistics = true;
  ExpectTheWorkbookOfTexts();
  const ReportResult result = RunReport(request);
  ASSERT_EQ(result.statistics.size(), 3u);
  for (const NamedStatistics& row : result.statistics) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.stats.readings, 300);
    EXPECT_EQ(row.stats.mean, result.statistics[0].stats.mean);
    EXPECT_EQ(row.stats.maxTime, result.statistics[0].stats.maxTime);
  }
}

// Corrected values at and next to the half-way point of their last
// decimal, where the number and the text's rounding part ways unless the
// text's way is taken; and random values and coefficients besides.
TEST_F(ReportStreamTest, HalfWayValuesGiveTheWorkbookOfTexts) {
  const std::vector<std::pair<const char*, const char*>> coefficients = {
      {"1.0000005", "0"},        {"1.00000005", "0.000005"}, {"0.3333333", "0.0000015"}, {"1.000015", "-0.000005"},
      {"2.5", "0.000025"},      {"1", "0.123455"},          {"1.0000001", "0.0000049999"}, {"0.99999995", "0.00001"},
      {"1000.0005", "0.5"},     {"12.5", "-0.000125"},      {"0", "123456.125"},       {"0", "12345678.5"},
      {"1", "0.000005"},        {"0", "-0.000005"},         {"0.000001", "1234.56785"}};
  std::mt19937 random(20140305);
  for (size_t k = 0; k < coefficients.size(); ++k) {
    bench::LoggerFileRecipe recipe;
    recipe.count = 2000;
    recipe.multiplier = coefficients[k].first;
    recipe.addend = coefficients[k].second;
    recipe.temperature = [&random](long long i) {
      static const double kRound[] = {12.34, 20.0, -7.25, 0.05, 3.33, 99.99, -0.01, 1.0, 0.5, 123.45};
      return i % 2 ? kRound[i / 2 % 10] : std::uniform_real_distribution<double>(-40, 40)(random);
    };
    Add("half" + std::to_string(k) + ".txt", recipe);
  }
  for (int k = 0; k < 4; ++k) {
    bench::LoggerFileRecipe recipe;
    recipe.count = 3000;
    recipe.multiplier = std::to_string(std::uniform_real_distribution<double>(0.5, 1.5)(random));
    recipe.addend = std::to_string(std::uniform_real_distribution<double>(-2, 2)(random));
    recipe.base = 5.0 * k;
    Add("random" + std::to_string(k) + ".txt", recipe);
  }
  request.range = TextsForLoadedRange(kNine, kNine + 40);
  ExpectTheWorkbookOfTexts();
}

// Many files read side by side, failing in every way a row can (a file gone
// since loading, a bad line after many readings, no reading in the range,
// a name no cell holds), fail their own rows in row order, and the run goes
// on with the progress in order.
TEST_F(ReportStreamTest, FilesFailingAnywhereKeepTheirTurn) {
  std::vector<std::string> expected;
  for (int f = 0; f < 24; ++f) {
    bench::LoggerFileRecipe recipe;
    recipe.count = 3000 + 500 * (f % 5);
    recipe.stepMinutes = 1;
    recipe.base = f;
    std::string text = bench::MakeLoggerFileText(recipe);
    if (f % 6 == 1) text += " 35/03/2014 09:00 -    1.00\r\n";
    if (f % 6 == 3) recipe.firstReading = kNine + 400, text = bench::MakeLoggerFileText(recipe);
    const std::string path = Add("f" + std::to_string(f) + ".txt", text);
    if (f % 6 == 4) std::remove(path.c_str());
    if (f % 6 == 5) request.seriesNames.back() = std::string(40000, 'x');
    if (f % 6 == 1 || f % 6 == 3 || f % 6 == 4 || f % 6 == 5) expected.push_back("Ошибка файла - " + path);
  }
  state.SeriesInclude[3] = 0;  // left out: f2 reads fine, so nothing is said
  request.range = TextsForLoadedRange(kNine, kNine + 300);
  request.collectStatistics = true;
  std::vector<int> progress;
  const ReportResult result = RunReport(request, {[](int) {}, [&](int at) { progress.push_back(at); }});
  ASSERT_TRUE(result.completed);
  EXPECT_EQ(dialogs.Messages(), expected);
  // Every row in turn, but those whose file is gone.
  std::vector<int> inOrder{0};
  for (int r = 1; r <= 24; ++r)
    if ((r - 1) % 6 != 4) inOrder.push_back(r);
  EXPECT_EQ(progress, inOrder);
  EXPECT_EQ(result.chartedRows.size(), 24u - expected.size() - 1);
  dialogs.log.clear();
  ExpectTheWorkbookOfTexts();
}

// Files read on one thread and on several come out in their turn, each
// failure at its own file's.
TEST(ReadAhead, GivesEveryFileInItsTurnWithItsFailure) {
  for (const size_t threads : {1, 4}) {
    SCOPED_TRACE(threads);
    ReadAhead ahead(
        40,
        [](size_t i, ReadingsBudget&) {
          // Later files done sooner, so that they wait for their turn.
          std::this_thread::sleep_for(std::chrono::microseconds(200 * (40 - i) % 3000));
          if (i % 7 == 3) throw std::runtime_error("file " + std::to_string(i));
          ReadBlock block;
          block.rows = static_cast<int>(i) * 10;
          return block;
        },
        threads);
    for (size_t i = 0; i < 40; ++i) {
      if (i % 7 == 3) {
        try {
          ahead.Take(i);
          ADD_FAILURE() << i << " did not fail";
        } catch (const std::runtime_error& e) {
          EXPECT_EQ(std::string(e.what()), "file " + std::to_string(i));
        }
        continue;
      }
      EXPECT_EQ(ahead.Take(i).rows, static_cast<int>(i) * 10);
    }
  }
}

// The files being read hold no more than the budget beyond the earliest
// one, which never waits: every file comes to its end, in any order of
// their sizes; and a reading dropped half way stops its files.
TEST(ReadAhead, KeepsWithinItsBudgetAndAlwaysGoesOn) {
  constexpr size_t kBudget = 1 << 20, kPiece = 64 << 10;
  const auto bytesOf = [](size_t i) { return (i % 5 + 1) * 300 * 1024; };
  // A file takes whole pieces: its last one may go past its size.
  size_t largest = 0;
  for (size_t i = 0; i < 30; ++i) largest = std::max(largest, (bytesOf(i) + kPiece - 1) / kPiece * kPiece);
  ReadAhead ahead(
      30,
      [&](size_t i, ReadingsBudget& budget) {
        for (size_t taken = 0; taken < bytesOf(i); taken += kPiece) {
          if (!budget.Take(i, kPiece)) break;
          std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return ReadBlock{};
      },
      8, kBudget);
  for (size_t i = 0; i < 30; ++i) ahead.Take(i);
  EXPECT_LE(ahead.BudgetPeak(), kBudget + largest);
  EXPECT_GE(ahead.BudgetPeak(), kBudget / 2);

  std::atomic<int> started{0};
  {
    ReadAhead dropped(
        1000,
        [&](size_t i, ReadingsBudget& budget) {
          ++started;
          while (budget.Take(i, kPiece)) std::this_thread::sleep_for(std::chrono::microseconds(100));
          return ReadBlock{};
        },
        4, kBudget);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_LT(started.load(), 1000);
}

}  // namespace
}  // namespace vx
