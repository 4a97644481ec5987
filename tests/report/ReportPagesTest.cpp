// The PDF's pages after the chart as a reader holds them: the statistics
// table in parts of its columns at a readable size, every row once, the
// running head on every page, the signature lines never alone; and the
// sheets "Статистика" and "Сведения" as LibreOffice shows them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "bench/LoggerFileMaker.h"
#include "report/ColumnParts.h"
#include "report/InfoPage.h"
#include "report/ReportInfo.h"
#include "report/ReportRun.h"
#include "stats/JournalTable.h"
#include "stats/StatisticsTable.h"
#include "tests/report/PdfText.h"
#include "tests/spreadsheet/XlsxTestSupport.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"

namespace vx {
namespace {

using test::PdfWord;

constexpr double kNine = 41703.375;  // 05/03/2014 09:00

TEST(ColumnParts, GroupsStayTogetherAndTheKeyBeginsEveryPart) {
  using Parts = std::vector<std::vector<size_t>>;
  const struct {
    const char* what;
    std::vector<double> widths;
    std::vector<std::string> groups;
    double room;
    Parts parts;
  } cases[] = {
      {"all fit", {10, 10, 10}, {"", "", ""}, 100, {{0, 1, 2}}},
      {"a group goes whole to the next part", {10, 30, 20, 20}, {"", "", "g", "g"}, 60, {{0, 1}, {0, 2, 3}}},
      {"neighbours of one group only", {10, 20, 20, 20}, {"", "g", "h", "g"}, 50, {{0, 1, 2}, {0, 3}}},
      {"a group wider than a part fills parts", {10, 30, 30, 30, 5}, {"", "g", "g", "g", ""}, 50,
       {{0, 1}, {0, 2}, {0, 3, 4}}},
      {"a column wider than a part stands alone", {10, 80, 5}, {"", "", ""}, 50, {{0, 1}, {0, 2}}},
      {"the key alone", {10}, {""}, 50, {{0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SplitIntoColumnParts(c.widths, c.groups, 1, c.room), c.parts);
  }
}

class ReportPagesTest : public ::testing::Test {
 protected:
  ReportPagesTest() {
    request.state = &state;
    request.saveDir = dir.path();
    request.showWhenDone = false;
    request.range = {"05.03.2014", "9", "00", "05.03.2014", "23", "59"};
  }

  // A grid row whose readings, every 15 minutes from 09:00, go above 8 and below 2.
  void AddRow(const std::string& name, const std::string& label = "Холодильная камера 2, склад А") {
    bench::LoggerFileRecipe recipe;
    recipe.count = 4;
    recipe.label = label;
    recipe.temperature = [](long long i) { return std::vector<double>{5, 9, 1, 5}[static_cast<size_t>(i)]; };
    const std::string path = dir.file(std::to_string(state.StrokaSt) + ".txt");
    bench::WriteLoggerFile(path, recipe);
    state.SourceFiles.push_back(path);
    state.SeriesInclude[state.StrokaSt++] = 1;
    request.seriesNames.push_back(name);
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

std::string Name(int i) { return "Камера_" + std::string(i < 10 ? "0" : "") + std::to_string(i); }

// Thirty series judged by both limits: a table of 29 columns over several
// pages of rows, each in parts of its columns. Nothing is set smaller than
// 7 pt, and each row is printed once in each part: never twice across a
// page break, never lost.
TEST_F(ReportPagesTest, AWideLongTableGoesOverPagesEveryRowOnceAtAReadableSize) {
  if (!test::HavePoppler()) GTEST_SKIP() << "poppler-utils are not installed";
  constexpr int kSeries = 30;
  for (int i = 1; i <= kSeries; ++i) AddRow(Name(i));
  state.UpperLimit = 8;
  state.LowerLimit = 2;
  request.statisticsSheet = true;
  request.pdf = true;
  const ReportResult result = Run();
  ASSERT_FALSE(result.pdfPath.empty());
  const int pages = test::PdfPageCount(result.pdfPath);
  const std::vector<PdfWord> words = test::PdfWords(result.pdfPath, 2);

  std::map<std::string, std::set<int>> pagesOf;
  std::map<std::string, int> printed;
  for (const PdfWord& word : words) {
    EXPECT_GE(word.Size(), 6.95) << "\"" << word.text << "\" on page " << word.page;
    pagesOf[word.text].insert(word.page);
    ++printed[word.text];
  }
  // The summary under the table ends some lines with a series' name.
  std::map<std::string, int> inSummary;
  for (const auto& line : StatisticsSummary(result.statistics)) {
    const std::string text = SummaryLineText(line);
    ++inSummary[text.substr(text.rfind(' ') + 1)];
  }
  const size_t parts = pagesOf[Name(kSeries)].size();
  EXPECT_GE(parts, 2u);
  EXPECT_GE(static_cast<size_t>(pages - 1), 2 * parts);  // the rows went over a page break
  for (int i = 1; i <= kSeries; ++i) {
    SCOPED_TRACE(Name(i));
    EXPECT_EQ(printed[Name(i)], static_cast<int>(parts) + inSummary[Name(i)]);
    if (inSummary[Name(i)] == 0) {
      EXPECT_EQ(pagesOf[Name(i)].size(), parts);
    }
  }
  // Every caption's every word, whole.
  for (const std::string& caption : StatisticsCaptions(LimitColumnsFor(result.statistics)))
    for (size_t start = 0; start < caption.size();) {
      const size_t end = std::min(caption.find(' ', start), caption.size());
      const std::string word = caption.substr(start, end - start);
      if (!word.empty()) {
        EXPECT_TRUE(printed.count(word)) << word << " of " << caption;
      }
      start = end + 1;
    }
}

// "Vexplot-191225_090507" was made on 19.12.2025 at 09:05.
std::string DateOfReport(const std::string& workbookPath) {
  const std::string stamp = std::filesystem::path(workbookPath).stem().string().substr(8, 13);
  return stamp.substr(0, 2) + "." + stamp.substr(2, 2) + ".20" + stamp.substr(4, 2) + " " + stamp.substr(7, 2) + ":" +
         stamp.substr(9, 2);
}

// The chart page as it was; each page after it names the report (its title
// and file), its date and its place among all the pages.
TEST_F(ReportPagesTest, EveryPageAfterTheChartNamesTheReportItsDateAndItsPage) {
  if (!test::HavePoppler()) GTEST_SKIP() << "poppler-utils are not installed";
  for (int i = 1; i <= 3; ++i) AddRow(Name(i));
  state.UpperLimit = 8;
  request.title = "Склад А";
  request.statisticsSheet = true;
  request.infoSheet = true;
  request.pdf = true;
  const ReportResult result = Run();
  ASSERT_FALSE(result.pdfPath.empty());
  const int pages = test::PdfPageCount(result.pdfPath);
  ASSERT_GE(pages, 4);  // the chart, the table in two parts, the facts
  EXPECT_EQ(test::PdfPageText(result.pdfPath, 1).find("стр."), std::string::npos);
  const std::string name = "Склад А — " + std::filesystem::path(result.workbookPath).stem().string();
  for (int page = 2; page <= pages; ++page) {
    SCOPED_TRACE(page);
    const std::string text = test::PdfPageText(result.pdfPath, page);
    EXPECT_NE(text.find(name), std::string::npos) << text;
    EXPECT_NE(text.find(DateOfReport(result.workbookPath)), std::string::npos) << text;
    EXPECT_NE(text.find("стр. " + std::to_string(page) + " из " + std::to_string(pages)), std::string::npos) << text;
  }
}

// A name of thousands of characters keeps within the margins of every
// page: cut short in the table, the lines under it and its heading.
TEST_F(ReportPagesTest, AVeryLongNameStaysWithinThePages) {
  if (!test::HavePoppler()) GTEST_SKIP() << "poppler-utils are not installed";
  std::string name;
  for (int i = 0; i < 400; ++i) name += "Оченьдлинноеимя ";
  AddRow(name);
  AddRow("Камера 2");
  request.statisticsSheet = true;
  request.infoSheet = true;
  request.pdf = true;
  const ReportResult result = Run();
  ASSERT_FALSE(result.pdfPath.empty());
  for (const PdfWord& word : test::PdfWords(result.pdfPath, 2)) {
    SCOPED_TRACE("\"" + word.text + "\" on page " + std::to_string(word.page));
    EXPECT_GE(word.xMin, kPageMargin - 1);
    EXPECT_LE(word.xMax, kReportPaperWidth - kPageMargin + 1);
    EXPECT_LE(word.yMax, kReportPaperHeight - kPageMargin + 1);
  }
}

SourceFacts Source(int number, int labelLines, int labelWidth) {
  SourceFacts s;
  s.seriesName = "Камера " + std::to_string(number);
  s.fileName = s.seriesName + ".txt";
  s.path = "/data/" + s.fileName;
  s.deviceLine = "Устройство - 21, серийный номер 1000" + std::to_string(number);
  for (int line = 1; line <= labelLines; ++line)
    s.labelBlock.push_back("Метка " + std::to_string(number) + "." + std::to_string(line) + " " +
                           std::string(static_cast<size_t>(labelWidth), 'x'));
  s.readings = {56, "05.03.2014 09:00", "05.03.2014 22:45", std::nullopt, std::nullopt};
  s.sha256 = std::string(64, 'a');
  return s;
}

// Whatever the number and the size of the sources, the page of the lines to
// sign holds the last lines of the facts: the last source's whole block
// where it fits one page beside them, its last lines where it runs on.
TEST(InfoPages, TheSignatureLinesNeverStandAlone) {
  struct Case {
    int sources, labelLines, labelWidth;
  };
  std::vector<Case> cases;
  for (int sources = 1; sources <= 12; ++sources) cases.push_back({sources, 5, 10});
  for (int lines : {25, 30, 35, 40}) cases.push_back({1, lines, 10});  // one block near a page's height
  for (int lines = 20; lines <= 40; lines += 2)                        // a block over pages
    for (int width : {120, 200}) cases.push_back({1, lines, width});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.sources) + " sources of " + std::to_string(c.labelLines) + " label lines");
    ReportFacts facts;
    facts.program = "Vexplot 1.0";
    for (int i = 1; i <= c.sources; ++i) facts.sources.push_back(Source(i, c.labelLines, c.labelWidth));
    const std::vector<std::vector<std::string>> pages = InfoPageTexts(facts);
    const auto signed_ = std::find_if(pages.begin(), pages.end(), [](const std::vector<std::string>& page) {
      return std::find(page.begin(), page.end(), kSignatureLines[0]) != page.end();
    });
    ASSERT_NE(signed_, pages.end());
    EXPECT_EQ(signed_ + 1, pages.end());
    EXPECT_NE(std::find(signed_->begin(), signed_->end(), kSignatureLines[1]), signed_->end());
    const std::string lastLabel = "Метка " + std::to_string(c.sources) + "." + std::to_string(c.labelLines) + " ";
    EXPECT_TRUE(std::any_of(signed_->begin(), signed_->end(),
                            [&](const std::string& text) { return text.starts_with(lastLabel); }))
        << pages.size() << " pages";
  }
}

std::vector<std::string> WordsOf(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Text drawn over text: boxes that overlap other than as the words of one
// line, or of two lines of one cell `lineStep` apart, do.
bool DrawnOver(const PdfWord& a, const PdfWord& b, double lineStep) {
  const double width = std::min(a.xMax, b.xMax) - std::max(a.xMin, b.xMin);
  const double height = std::min(a.yMax, b.yMax) - std::max(a.yMin, b.yMin);
  const double step = std::abs(a.yMin - b.yMin);
  return a.page == b.page && width > 1 && height > 1 && step > 0.5 && std::abs(step - lineStep) > 0.5;
}

const PdfWord& Find(const std::vector<PdfWord>& words, const std::string& text) {
  static const PdfWord none{"<none>"};
  const auto found = std::find_if(words.begin(), words.end(), [&](const PdfWord& w) { return w.text == text; });
  return found == words.end() ? none : *found;
}

// LibreOffice, as a user opens the report, prints the sheets "Статистика"
// and "Сведения" with every caption whole (never cut at its column's
// edge), every number shown, and each wrapped cell within its row, never
// running over the cells below.
TEST_F(ReportPagesTest, LibreOfficeShowsEveryCaptionWholeAndEachWrappedCellInItsRow) {
  if (test::RunCommand("command -v soffice").empty()) GTEST_SKIP() << "soffice is not installed";
  if (!test::HavePoppler()) GTEST_SKIP() << "poppler-utils are not installed";
  // The sheets' default font is Calibri; LibreOffice shows Carlito, its
  // metric twin, where Calibri is missing, and another font would set the
  // texts wider than their columns.
  const std::string font = test::RunCommand("fc-match -f '%{family}' Calibri 2>/dev/null");
  if (font.find("Carlito") == std::string::npos && font.find("Calibri") == std::string::npos)
    GTEST_SKIP() << "neither Calibri nor Carlito (fonts-crosextra-carlito) is installed";
  AddRow("Холодильная камера номер один склада готовой продукции", "Метка-А1\r\nМетка-А2\r\nМетка-А3");
  AddRow("Камера 2", "Метка-Б1\r\nМетка-Б2");
  state.UpperLimit = 8;
  state.LowerLimit = 2;
  state.AlarmTotalDelay = 60;
  request.statisticsSheet = true;
  request.infoSheet = true;
  request.journal = true;
  const ReportResult result = Run();
  std::filesystem::copy_file(result.workbookPath, dir.file("lo.xlsx"));
  test::RunCommand("cd " + test::ShellQuote(dir.path()) + " && HOME=" + test::ShellQuote(dir.path()) +
                   " soffice --headless --norestore -env:UserInstallation=file://" + dir.path() +
                   "/profile --convert-to pdf --outdir " + test::ShellQuote(dir.path()) + " lo.xlsx >/dev/null 2>&1");
  ASSERT_TRUE(std::filesystem::exists(dir.file("lo.pdf"))) << "LibreOffice did not open the workbook";
  const std::vector<PdfWord> words = test::PdfWords(dir.file("lo.pdf"), 2);  // the chart page left out

  // Each word of each caption is printed whole as often as the sheets hold
  // it: a caption cut at its column's edge loses a word.
  std::map<std::string, int> written, printed;
  const auto write = [&](const std::string& text) {
    for (const std::string& word : WordsOf(text)) ++written[word];
  };
  for (const std::string& caption : StatisticsCaptions(LimitColumnsFor(result.statistics))) write(caption);
  for (const auto& line : StatisticsSummary(result.statistics)) write(line.front().text);
  for (const std::string& caption : SourceCaptions()) write(caption);
  for (const InfoFact& fact : GeneralFacts(ReportFacts{})) write(fact.caption);
  // The journal's table once for each of its two series.
  for (int series = 0; series < 2; ++series)
    for (const std::string& caption : JournalCaptions({kDefaultJournalTimes, true, true})) write(caption);
  for (const PdfWord& word : words) {
    ++printed[word.text];
    EXPECT_EQ(word.text.find("###"), std::string::npos) << "a number too wide for its column on page " << word.page;
  }
  for (const auto& [word, times] : written) EXPECT_GE(printed[word], times) << word;
  // Lines of a wrapped cell are one step apart: the first lines of a label.
  const double lineStep = Find(words, "Метка-А2").yMin - Find(words, "Метка-А1").yMin;
  ASSERT_GT(lineStep, 5);
  for (size_t i = 0; i < words.size(); ++i)
    for (size_t j = i + 1; j < words.size(); ++j)
      EXPECT_FALSE(DrawnOver(words[i], words[j], lineStep))
          << "\"" << words[i].text << "\" and \"" << words[j].text << "\" drawn over each other on page " << words[i].page;
}

}  // namespace
}  // namespace vx
