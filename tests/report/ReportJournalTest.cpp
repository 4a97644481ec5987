// The journal in the saved report: the sheet "Журнал" read back from the
// workbook, the journal pages of the PDF through pdftotext and as pictures.
#include <gtest/gtest.h>

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>

#include "bench/LoggerFileMaker.h"
#include "report/JournalPage.h"
#include "report/ReportRun.h"
#include "tests/report/PdfText.h"
#include "tests/report/XlsxParts.h"
#include "tests/spreadsheet/XlsxTestSupport.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"

namespace vx {
namespace {

using test::XlsxBook;
using test::XlsxCell;

constexpr TDateTime kMarch5 = 41703;  // 05.03.2014 00:00
constexpr double kMinute = 1.0 / 1440;

class ReportJournalTest : public ::testing::Test {
 protected:
  ReportJournalTest() {
    request.state = &state;
    request.saveDir = dir.path();
    request.showWhenDone = false;
    request.journal = true;
    request.range = {"05.03.2014", "12", "00", "07.03.2014", "23", "59"};
  }

  // A row of readings every 15 minutes from `first`, at `value(i)`, the
  // lines of the times in `missing` ("07/03/2014 08:00") left out.
  void AddRow(const std::string& name, const std::string& label, TDateTime first, long long count,
              std::function<double(long long)> value, const std::vector<std::string>& missing = {},
              bool newestFirst = false) {
    bench::LoggerFileRecipe recipe;
    recipe.firstReading = first;
    recipe.count = count;
    recipe.label = label;
    recipe.temperature = std::move(value);
    std::string text = bench::MakeLoggerFileText(recipe);
    for (const std::string& time : missing) {
      const size_t at = text.find(" " + time + " ");
      ASSERT_NE(at, std::string::npos) << time;
      text.erase(at, text.find('\n', at) + 1 - at);
    }
    if (newestFirst) {
      // The reading lines in the other order, the header as it was.
      const size_t table = text.find('\n', text.find(*Utf8ToCp1251("Значения температуры"))) + 1;
      std::vector<std::string> lines;
      for (size_t at = table; at < text.size();) {
        const size_t end = text.find('\n', at) + 1;
        lines.push_back(text.substr(at, end - at));
        at = end;
      }
      text.erase(table);
      for (auto line = lines.rbegin(); line != lines.rend(); ++line) text += *line;
    }
    const std::string path = dir.file(name + ".txt");
    std::ofstream(path, std::ios::binary) << text;
    state.SourceFiles.push_back(path);
    state.SeriesInclude[state.StrokaSt++] = 1;
    request.seriesNames.push_back(name);
    request.seriesLabels.push_back(label);
  }

  // The three days worked by hand in the journal's own tests: from noon of
  // 05.03, an excursion above 8 on 06.03 from 10:00 to 10:30, no reading at
  // 08:00 on 07.03 and none from 19:45 to 20:15.
  void ThreeDays(bool newestFirst = false) {
    AddRow(newestFirst ? "Камера 2" : "Камера 1", "Холодильник, склад А", kMarch5 + 0.5, 240, [](long long i) {
      const long long minute = (i * 15 + 12 * 60) % 1440, day = (i * 15 + 12 * 60) / 1440;
      if (day == 1 && minute >= 600 && minute <= 630) return 9.0;
      if (day == 2 && minute == 465) return 3.5;
      if (day == 2 && minute == 495) return 4.5;
      return 4.0;
    }, {"07/03/2014 08:00", "07/03/2014 19:45", "07/03/2014 20:00", "07/03/2014 20:15"}, newestFirst);
  }

  ReportResult Run() {
    const ReportResult result = RunReport(request);
    EXPECT_TRUE(result.completed);
    EXPECT_TRUE(dialogs.log.empty()) << dialogs.log.front();
    return result;
  }

  test::TempDir dir;
  test::ScriptedDialogs dialogs;
  ProgramState state;
  ReportRequest request;
};

std::string Shown(const std::map<std::string, XlsxCell>& cells, const std::string& ref) {
  const auto it = cells.find(ref);
  return it == cells.end() ? "" : it->second.value;
}

// The rows of the sheet whose column A holds `text` or, with `prefix`, begins with it; in order.
std::vector<int> RowsOf(const std::map<std::string, XlsxCell>& cells, const std::string& text, bool prefix = false) {
  std::vector<int> rows;
  for (const auto& [ref, cell] : cells)
    if (ref[0] == 'A' && std::isdigit(static_cast<unsigned char>(ref[1])) &&
        (prefix ? cell.value.rfind(text, 0) == 0 : cell.value == text))
      rows.push_back(std::stoi(ref.substr(1)));
  std::sort(rows.begin(), rows.end());
  return rows;
}

TEST_F(ReportJournalTest, TheSheetReadBackFromTheWorkbook) {
  ThreeDays();
  state.UpperLimit = 8;
  state.AlarmDelay = 30;
  state.Organisation = "ООО «Холод»";
  request.infoSheet = true;
  const ReportResult result = Run();
  const XlsxBook book(result.workbookPath);
  // The journal after the limit lines' points, the facts last.
  EXPECT_EQ(book.SheetNames(),
            (std::vector<std::string>{"График", "Данные", "Лист3", "Пределы", "Журнал", "Сведения"}));
  const auto cells = book.Cells(5);
  EXPECT_EQ(Shown(cells, "A1"), "Журнал регистрации температуры");
  EXPECT_EQ(Shown(cells, "A2"), "Организация: ООО «Холод»");
  EXPECT_EQ(Shown(cells, "A3"), "Визуализируемый диапазон: 05.03.2014 12:00 - 07.03.2014 23:59");
  EXPECT_EQ(Shown(cells, "A5"), "Ряд: Камера 1");
  EXPECT_EQ(Shown(cells, "A6"), "Ярлык: Холодильник, склад А");
  EXPECT_EQ(Shown(cells, "A7"), "Месяц: март 2014");
  EXPECT_EQ(Shown(cells, "A8"), "Пределы тревоги: верхний предел 8,00 °С, задержка тревоги 30 мин");
  const std::vector<std::string> captions = {"Дата",      "08:00, °С",   "20:00, °С",   "Мин., °С",
                                             "Время мин.", "Макс., °С",  "Время макс.", "Среднее, °С",
                                             "Выше верхнего, мин", "Примечание", "Подпись"};
  for (size_t c = 0; c < captions.size(); ++c) EXPECT_EQ(Shown(cells, test::A1(9, static_cast<int>(c) + 1)), captions[c]);
  // Numbers as numbers in their formats, texts where a reading is not of its minute.
  const struct {
    const char* ref;
    const char* type;
    const char* value;
    const char* format;
  } expected[] = {
      {"A10", "n", "41703", "DD.MM.YYYY"},   {"B10", "s", "вне диапазона", ""},
      {"C10", "n", "4", "0.00"},             {"J10", "s", "неполный день", ""},
      {"F11", "n", "9", "0.00"},             {"I11", "n", "45", "0"},
      {"J11", "s", "тревога", ""},           {"B12", "s", "3,50 (07:45)", ""},
      {"C12", "s", "нет показания", ""},     {"D12", "n", "3.5", "0.00"},
      {"H11", "n", "4.15625", "0.00"},       {"A13", "", "", ""},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.ref);
    const auto it = cells.find(e.ref);
    if (!*e.type) {
      EXPECT_TRUE(it == cells.end() || it->second.value.empty());
      continue;
    }
    ASSERT_NE(it, cells.end());
    EXPECT_EQ(it->second.type, e.type);
    EXPECT_EQ(it->second.value, e.value);
    if (*e.format) {
      EXPECT_EQ(book.NumberFormat(it->second), e.format);
    }
  }
  const XlsxCell& minTime = cells.at("E12");
  EXPECT_EQ(book.NumberFormat(minTime), "hh:mm");
  EXPECT_NEAR(std::stod(minTime.value), kMarch5 + 2 + 465 * kMinute, 1e-9);
}

// The fridge procedure beside the excursion log: above 8 °С for 60 minutes,
// below 2 °С for 15. A warm spell of 45 minutes on 06.03 raises no alarm, a
// freeze of 30 minutes on 07.03 does: the journal marks that day alone, as
// the log marks that excursion alone, and follows the log's sheet.
TEST_F(ReportJournalTest, AlarmDaysByEachLimitsOwnDelaysBesideTheExcursionLog) {
  AddRow("Камера 1", "Холодильник", kMarch5 + 0.5, 240, [](long long i) {
    const long long minute = (i * 15 + 12 * 60) % 1440, day = (i * 15 + 12 * 60) / 1440;
    if (day == 1 && minute >= 600 && minute < 645) return 9.0;
    if (day == 2 && minute >= 180 && minute < 210) return 1.0;
    return 5.0;
  });
  state.UpperLimit = 8;
  state.LowerLimit = 2;
  state.UpperAlarmDelay = 60;
  state.LowerAlarmDelay = 15;
  request.statisticsSheet = true;
  const ReportResult result = Run();
  const XlsxBook book(result.workbookPath);
  EXPECT_EQ(book.SheetNames(),
            (std::vector<std::string>{"График", "Данные", "Статистика", "Пределы", "Отклонения", "Журнал"}));
  ASSERT_EQ(result.excursions.entries.size(), 2u);
  EXPECT_FALSE(result.excursions.entries[0].excursion.alarm);
  EXPECT_TRUE(result.excursions.entries[1].excursion.alarm);
  const auto cells = book.Cells(6);
  const std::vector<int> limits = RowsOf(cells, "Пределы тревоги: ", true);
  ASSERT_EQ(limits.size(), 1u);
  EXPECT_EQ(Shown(cells, test::A1(limits[0], 1)),
            "Пределы тревоги: верхний предел 8,00 °С: задержка тревоги 60 мин; нижний предел 2,00 °С: задержка "
            "тревоги 15 мин");
  std::vector<bool> alarms;
  for (int row = limits[0] + 2; row <= limits[0] + 4; ++row) {
    bool alarm = false;
    for (int column = 1; column <= 12; ++column) alarm = alarm || Shown(cells, test::A1(row, column)) == "тревога";
    alarms.push_back(alarm);
  }
  EXPECT_EQ(alarms, (std::vector<bool>{false, false, true}));
  EXPECT_EQ(result.excursions.entries[0].logger, "10001") << "the serial number of the file's device line";
  EXPECT_FALSE(result.excursions.entries[0].excursion.startCut);

  // A range that starts inside the warm spell cuts it there: the reading
  // before the range is beyond the limit too.
  request.range = {"06.03.2014", "10", "15", "07.03.2014", "23", "59"};
  const ReportResult cut = Run();
  ASSERT_EQ(cut.excursions.entries.size(), 2u);
  EXPECT_TRUE(cut.excursions.entries[0].excursion.startCut);
  EXPECT_FALSE(cut.excursions.entries[1].excursion.startCut || cut.excursions.entries[1].excursion.endCut);
}

// A file read out newest first: its journal, made from its readings put in
// time order, is that of the file in time order, with and without the
// statistics beside it.
TEST_F(ReportJournalTest, ANewestFirstFileGivesTheSameJournal) {
  ThreeDays();
  ThreeDays(true);
  state.UpperLimit = 8;
  for (const bool statistics : {false, true}) {
    SCOPED_TRACE(statistics ? "with the statistics" : "alone");
    request.collectStatistics = statistics;
    const XlsxBook book(Run().workbookPath);
    const auto cells = book.Cells(static_cast<int>(book.SheetNames().size()));
    const std::vector<int> tables = RowsOf(cells, "Месяц: ", true);
    ASSERT_EQ(tables.size(), 2u);
    for (int line = 2; line <= 5; ++line)
      for (int column = 1; column <= 11; ++column) {
        const std::string ref = test::A1(tables[0] + line, column);
        EXPECT_EQ(Shown(cells, ref), Shown(cells, test::A1(tables[1] + line, column))) << ref;
      }
    EXPECT_EQ(Shown(cells, test::A1(tables[1] + 5, 2)), "3,50 (07:45)");
  }
}

// Two series over two months: a table for each month of each, in grid order.
TEST_F(ReportJournalTest, ATablePerMonthAndSeries) {
  request.range = {"30.03.2014", "0", "00", "01.04.2014", "23", "59"};
  for (const char* name : {"Камера 1", "Камера 2"})
    AddRow(name, "", kMarch5 + 25, 3 * 96, [](long long) { return 5.0; });
  state.SeriesLimits[2] = AlarmLimits{6.0, std::nullopt, 0};
  const ReportResult result = Run();
  const XlsxBook book(result.workbookPath);
  ASSERT_EQ(book.SheetNames().back(), "Журнал");
  const auto cells = book.Cells(static_cast<int>(book.SheetNames().size()));
  const std::vector<int> tables = RowsOf(cells, "Месяц: ", true);
  ASSERT_EQ(tables.size(), 4u);
  EXPECT_EQ(RowsOf(cells, "Ряд: Камера 1"), (std::vector<int>{tables[0] - 2, tables[1] - 2}));
  EXPECT_EQ(Shown(cells, "A" + std::to_string(tables[0])), "Месяц: март 2014");
  EXPECT_EQ(Shown(cells, "A" + std::to_string(tables[1])), "Месяц: апрель 2014");
  // March holds two days and April one, each table followed by an empty row.
  EXPECT_EQ(tables[1] - tables[0], 4 + 1 + 2 + 1);
  EXPECT_EQ(Shown(cells, "A" + std::to_string(tables[2] - 2)), "Ряд: Камера 2");
  EXPECT_EQ(Shown(cells, "A" + std::to_string(tables[2] + 1)), "Пределы ряда: верхний предел 6,00 °С, задержка тревоги 0 мин");
  // The limit column of the second series; the first has no limit and leaves it empty.
  EXPECT_EQ(Shown(cells, test::A1(tables[0] + 2, 9)), "Выше верхнего, мин");
  EXPECT_EQ(Shown(cells, test::A1(tables[0] + 3, 9)), "");
  EXPECT_EQ(Shown(cells, test::A1(tables[2] + 3, 9)), "0");
}

// An absurd range would make a sheet of millions of lines: the journal is
// left out with a message, and the rest of the report is made.
TEST_F(ReportJournalTest, ARangeTooLongForAJournalLeavesItOut) {
  ThreeDays();
  request.range = {"01.01.2004", "0", "00", "07.03.2014", "23", "59"};
  const ReportResult result = RunReport(request);
  EXPECT_TRUE(result.completed);
  EXPECT_TRUE(result.journalLeftOut);
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0],
            "Журнал не составлен: дней в диапазоне 3719, а журнал составляется не более чем за 3660 дней");
  EXPECT_EQ(XlsxBook(result.workbookPath).SheetNames(), (std::vector<std::string>{"График", "Данные", "Лист3"}));
}

// In the PDF after the chart and the statistics: an upright page for each
// month of each series, with its header and the line to sign, nothing
// smaller than 7 pt; the facts still last.
TEST_F(ReportJournalTest, ThePdfPagesOneAMonthAndSeries) {
  if (!test::HavePoppler()) GTEST_SKIP() << "poppler-utils are not installed";
  request.range = {"30.03.2014", "0", "00", "01.04.2014", "23", "59"};
  AddRow("Камера 1", "Холодильник, склад А", kMarch5 + 25, 3 * 96, [](long long i) { return i == 100 ? 9.0 : 5.0; });
  AddRow("Камера 2", "Морозильник", kMarch5 + 25, 3 * 96, [](long long) { return -18.0; });
  state.UpperLimit = 8;
  state.Organisation = "ООО «Холод»";
  request.pdf = true;
  request.statisticsSheet = true;
  request.infoSheet = true;
  const ReportResult result = Run();
  ASSERT_FALSE(result.pdfPath.empty());
  const int pages = test::PdfPageCount(result.pdfPath);
  const std::string info = test::RunCommand("pdfinfo -f 1 -l " + std::to_string(pages) + " " +
                                            test::ShellQuote(result.pdfPath));
  std::vector<std::string> journal;
  for (int page = 1; page <= pages; ++page) {
    const std::string text = test::PdfPageText(result.pdfPath, page);
    const bool upright =
        std::regex_search(info, std::regex("Page +" + std::to_string(page) + " size: +595(\\.[0-9]+)? x 842"));
    EXPECT_EQ(upright, text.find("Журнал регистрации температуры") != std::string::npos) << page << "\n" << text;
    if (upright) journal.push_back(text);
  }
  ASSERT_EQ(journal.size(), 4u);
  EXPECT_NE(test::PdfPageText(result.pdfPath, 2).find("Статистика"), std::string::npos);
  EXPECT_NE(test::PdfPageText(result.pdfPath, pages).find("Сведения об отчете"), std::string::npos);
  const char* months[] = {"Месяц: март 2014", "Месяц: апрель 2014", "Месяц: март 2014", "Месяц: апрель 2014"};
  for (size_t i = 0; i < journal.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string& text = journal[i];
    EXPECT_NE(text.find("Организация: ООО «Холод»"), std::string::npos) << text;
    EXPECT_NE(text.find(i < 2 ? "Ряд: Камера 1" : "Ряд: Камера 2"), std::string::npos);
    EXPECT_NE(text.find(i < 2 ? "Ярлык: Холодильник, склад А" : "Ярлык: Морозильник"), std::string::npos);
    EXPECT_NE(text.find(months[i]), std::string::npos);
    EXPECT_NE(text.find("Пределы тревоги: верхний предел 8,00 °С, задержка тревоги 0 мин"), std::string::npos);
    EXPECT_NE(text.find("Ответственный: ______________ (Ф.И.О., подпись)"), std::string::npos);
    EXPECT_NE(text.find("стр. "), std::string::npos) << "the running head";
  }
  EXPECT_NE(journal[0].find("тревога"), std::string::npos);
  EXPECT_NE(journal[0].find("31.03.2014"), std::string::npos);
  EXPECT_EQ(journal[1].find("31.03.2014"), std::string::npos);
  for (const test::PdfWord& word : test::PdfWords(result.pdfPath, 2))
    EXPECT_GE(word.Size(), kSmallestPrintedSize - 0.3) << word.text << " on page " << word.page;
}

// The widest table a journal has, four set times and both limits, every
// set time taken from a reading of another minute and every day with a
// note: a month of 31 days goes on one page.
TEST(JournalPages, AMonthOf31DaysFitsOnePage) {
  std::vector<Reading> readings;
  for (int i = 0; i < 31 * 96; ++i) readings.push_back({kMarch5 - 4 + (i * 15 + 7) * kMinute, i % 96 == 50 ? -25.5 : -12.25});
  JournalPageContent content;
  content.organisation = std::string(200, 'x');
  const AlarmLimits limits{-10.0, -20.0, 15, 60};
  NamedJournal series{1, std::string(400, 'n'), std::string(400, 'l'), true,
                      MakeJournal(readings, limits, {{6 * 60, 12 * 60, 18 * 60, 23 * 60}, kMarch5 - 4, kMarch5 + 27 - 0.5})};
  ASSERT_EQ(series.journal.days.size(), 31u);
  content.series = {series};
  const std::vector<sheet::PageDrawer> pages = JournalPages(content);
  EXPECT_EQ(pages.size(), 1u);
  ASSERT_FALSE(pages.empty());
  EXPECT_TRUE(pages[0].Portrait());
  QImage page(595, 842, QImage::Format_RGB32);
  page.fill(Qt::white);
  QPainter painter(&page);
  pages[0](painter, 595.28, 841.89);
}

// A month on paper too short for it goes on over pages: every day once, the
// captions on each page, the later pages "(продолжение)", the line to sign
// once, under the last day.
TEST(JournalPages, AMonthTooLongForItsPageGoesOnOverTheNext) {
  if (!test::HavePoppler()) GTEST_SKIP() << "poppler-utils are not installed";
  JournalPageContent content;
  content.series = {{1, "Камера", "", false, MakeJournal({}, {}, {kDefaultJournalTimes, kMarch5 - 4, kMarch5 + 26.99})}};
  const double width = 595.28, height = 400;
  const std::vector<sheet::PageDrawer> pages = JournalPages(content, width, height);
  ASSERT_GE(pages.size(), 3u);
  test::TempDir dir;
  const std::string pdf = dir.file("pages.pdf");
  {
    QPdfWriter writer(QString::fromStdString(pdf));
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(QSizeF(width, height), QPageSize::Point), QPageLayout::Portrait,
                                     QMarginsF()));
    QPainter painter(&writer);
    for (size_t i = 0; i < pages.size(); ++i) {
      if (i > 0) writer.newPage();
      pages[i](painter, width, height);
    }
  }
  std::map<std::string, int> days;
  int signatures = 0;
  for (int page = 1; page <= static_cast<int>(pages.size()); ++page) {
    const std::string text = test::PdfPageText(pdf, page);
    EXPECT_NE(text.find("Примечание"), std::string::npos) << page;
    EXPECT_EQ(text.find("(продолжение)") != std::string::npos, page > 1) << page;
    const std::regex date("[0-9]{2}\\.03\\.2014");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), date); it != std::sregex_iterator(); ++it)
      ++days[it->str()];
    if (text.find(kJournalSignatureLine) != std::string::npos) {
      ++signatures;
      EXPECT_EQ(page, static_cast<int>(pages.size()));
    }
  }
  EXPECT_EQ(days.size(), 31u);
  for (const auto& [day, times] : days) EXPECT_EQ(times, 1) << day;
  EXPECT_EQ(signatures, 1);
}

}  // namespace
}  // namespace vx
