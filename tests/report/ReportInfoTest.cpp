// The sheet "Сведения", the PDF's last pages and the document properties of
// a report, read back from the files written.
#include <gtest/gtest.h>

#include <QXmlStreamReader>

#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>

#include "bench/LoggerFileMaker.h"
#include "common/DateTime.h"
#include "common/Version.h"
#include "loggerfile/LabelBlock.h"
#include "loggerfile/StatedFacts.h"
#include "report/InfoPage.h"
#include "report/ReportInfo.h"
#include "report/ReportRun.h"
#include "report/SourceCheck.h"
#include "tests/report/PdfText.h"
#include "tests/report/XlsxParts.h"
#include "tests/spreadsheet/XlsxTestSupport.h"
#include "tests/support/ResourceLimits.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"
#include "xlsx/XlsxReader.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using test::HavePoppler;
using test::RunCommand;
using test::ShellQuote;

int PdfPages(const std::string& pdf) { return test::PdfPageCount(pdf); }
std::string PageText(const std::string& pdf, int page) { return test::PdfPageText(pdf, page); }

constexpr double kNine = 41703.375;  // 05/03/2014 09:00

// SHA-256 as a program other than ours computes it.
std::string Sha256Sum(const std::string& path) {
  return RunCommand("sha256sum " + ShellQuote(path)).substr(0, 64);
}

// "Key:   value" of pdfinfo's output.
std::string PdfInfoField(const std::string& info, const std::string& key) {
  std::smatch match;
  if (!std::regex_search(info, match, std::regex("(^|\n)" + key + ":\\s*([^\n]*)"))) return "<none>";
  return match[2];
}

// The text of <tag> in an XML part.
std::string ElementText(const std::string& xml, const std::string& tag) {
  const std::vector<std::string> found = test::Elements(xml, tag);
  if (found.empty()) return "<none>";
  const std::string& e = found.front();
  const size_t open = e.find('>') + 1;
  return e.substr(open, e.rfind("</") - open);
}

class ReportInfoTest : public ::testing::Test {
 protected:
  ReportInfoTest() {
    request.state = &state;
    request.saveDir = dir.path();
    request.showWhenDone = false;
    request.range = {"05.03.2014", "9", "00", "05.03.2014", "23", "59"};
  }

  int AddRowFor(const std::string& path, const std::string& name, bench::LoggerFileRecipe recipe = {}) {
    fs::create_directories(fs::path(path).parent_path());
    bench::WriteLoggerFile(path, recipe);
    state.SourceFiles.push_back(path);
    const int r = state.StrokaSt++;
    state.SeriesInclude[r] = 1;
    request.seriesNames.push_back(name);
    return r;
  }

  static bench::LoggerFileRecipe Readings(long long count, long long firstAt = 0) {
    bench::LoggerFileRecipe recipe;
    recipe.firstReading = kNine + firstAt * 15.0 / 1440;
    recipe.count = count;
    return recipe;
  }

  // Two sources: one under a Cyrillic folder with its own coefficients, one
  // without a coefficient line, reaching past the end of the range.
  void TwoSources() {
    bench::LoggerFileRecipe first = Readings(8);
    first.multiplier = "1.5";
    first.addend = " -0.5";
    first.deviceLine = "Устройство - 21, серийный номер 40017";
    AddRowFor(dir.path() + "/Склад №1/Камера 1.txt", "Камера 1", first);
    bench::LoggerFileRecipe second = Readings(100, 4);
    second.multiplier.clear();
    second.addend.clear();
    second.label.reset();
    AddRowFor(dir.path() + "/Морозильник.txt", "Морозильник", second);
  }

  ReportResult Run() { return RunReport(request); }

  test::TempDir dir;
  test::ScriptedDialogs dialogs;
  ProgramState state;
  ReportRequest request;
};

TEST_F(ReportInfoTest, SheetDescribesEachSourceAsTheFileStatesIt) {
  TwoSources();
  state.Organisation = "ООО «Холод»";
  state.UpperLimit = 8;
  state.LowerLimit = 2;
  state.AlarmDelay = 30;
  state.AlarmTotalDelay = 120;
  request.title = "Склад А";
  request.infoSheet = true;
  const ReportResult result = Run();
  ASSERT_TRUE(result.completed);
  EXPECT_EQ(result.chartedRows, (std::vector<int>{1, 2}));

  // Read with our reader and the same cells checked against unzip's bytes below.
  sheet::XlsxReader workbook(result.workbookPath);
  EXPECT_EQ(workbook.SheetNames(), (std::vector<std::string>{"График", "Данные", "Лист3", "Пределы", "Сведения"}));
  const sheet::SheetTexts cells = *workbook.Sheet("Сведения", 100, 20);
  const auto at = [&](int row, int column) {
    const auto found = cells.find({row, column});
    return found == cells.end() ? std::string("<empty>") : found->second;
  };
  // Every fact in its place, each from its own input (the four limits and
  // delays differ, so that none can stand for another).
  std::vector<std::pair<std::string, std::string>> facts;
  for (int row = 3; at(row, 1) != "<empty>"; ++row) facts.emplace_back(at(row, 1), at(row, 2));
  ASSERT_EQ(facts.size(), 11u);
  const std::string moment = facts[3].second;
  EXPECT_EQ(facts, (std::vector<std::pair<std::string, std::string>>{
                       {"Организация", "ООО «Холод»"},
                       {"Заголовок графика", "Склад А"},
                       {"Визуализируемый диапазон", "05.03.2014 09:00 - 05.03.2014 23:59"},
                       {"Дата и время отчета", moment},
                       {"Программа", ProgramNameAndVersion()},
                       {"Пользователь", LoginName()},
                       {"Компьютер", ComputerName()},
                       {"Верхний предел, °С", "8"},
                       {"Нижний предел, °С", "2"},
                       {"Задержка тревоги, мин", "30"},
                       {"Суммарная задержка, мин", "120"},
                   }));
  EXPECT_FALSE(LoginName().empty());
  // The report's moment is the one its file is named for.
  const std::string stamp = fs::path(result.workbookPath).stem().string().substr(8);  // ddmmyy_hhmmss
  const DateParts made = DecodeDateTime(std::stod(moment));
  char expected[16];
  std::snprintf(expected, sizeof expected, "%02d%02d%02d_%02d%02d%02d", made.day, made.month, made.year % 100,
                made.hour, made.minute, made.second);
  EXPECT_EQ(stamp, expected);

  int captions = 0;
  for (int row = 1; row <= 30 && !captions; ++row)
    if (at(row, 13) == "SHA-256") captions = row;
  ASSERT_GT(captions, 0);
  EXPECT_EQ(at(captions, 1), "Ряд");
  EXPECT_EQ(at(captions, 3), "Полный путь");
  EXPECT_EQ(at(captions - 1, 1), "Источники");

  const std::string path1 = dir.path() + "/Склад №1/Камера 1.txt", path2 = dir.path() + "/Морозильник.txt";
  const int r1 = captions + 1, r2 = captions + 2;
  EXPECT_EQ(at(r1, 1), "Камера 1");
  EXPECT_EQ(at(r1, 2), "Камера 1.txt");
  EXPECT_EQ(at(r1, 3), path1);
  EXPECT_EQ(at(r1, 4), "Устройство - 21, серийный номер 40017");
  EXPECT_EQ(at(r1, 5),
            "Холодильная камера 2, склад А\nОтветственный: кладовщик смены\nИнтервал регистрации: 15 мин\n"
            "Данные считаны: 13.03.2014 11:00");
  EXPECT_EQ(at(r1, 6), "1.5");  // as written, not as read
  EXPECT_EQ(at(r1, 7), "-0.5");
  EXPECT_EQ(at(r1, 8), "8");
  EXPECT_DOUBLE_EQ(std::stod(at(r1, 9)), kNine);
  EXPECT_DOUBLE_EQ(std::stod(at(r1, 10)), kNine + 7 * 15.0 / 1440);
  EXPECT_EQ(at(r1, 11), std::to_string(fs::file_size(path1)));
  EXPECT_EQ(at(r1, 13), Sha256Sum(path1));

  EXPECT_EQ(at(r2, 1), "Морозильник");
  EXPECT_EQ(at(r2, 3), path2);
  EXPECT_EQ(at(r2, 5), "");  // no label line
  EXPECT_EQ(at(r2, 6), "нет в файле, принят 1");
  EXPECT_EQ(at(r2, 7), "нет в файле, принят 0");
  // 09:00 + 4 × 15 min up to 23:59 of the same day: 56 of the 100 readings.
  EXPECT_EQ(at(r2, 8), "56");
  EXPECT_DOUBLE_EQ(std::stod(at(r2, 9)), kNine + 4 * 15.0 / 1440);
  EXPECT_EQ(at(r2, 13), Sha256Sum(path2));
  EXPECT_EQ(at(r2 + 1, 1), "<empty>");

  struct stat st {};
  ASSERT_EQ(::stat(path2.c_str(), &st), 0);
  std::tm local{};
  localtime_r(&st.st_mtim.tv_sec, &local);
  const DateParts modified = DecodeDateTime(std::stod(at(r2, 12)));
  EXPECT_EQ(modified.hour * 3600 + modified.minute * 60 + modified.second,
            local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);

  // The same cells as unzip reads them, with their formats.
  const test::XlsxBook book(result.workbookPath);
  const auto raw = book.Cells(5);
  EXPECT_EQ(raw.at(test::A1(r1, 13)).value, Sha256Sum(path1));
  EXPECT_EQ(book.NumberFormat(raw.at(test::A1(r1, 12))), "DD.MM.YYYY hh:mm:ss");
  EXPECT_EQ(book.NumberFormat(raw.at(test::A1(r1, 6))), "@");
}

// The general facts as the sheet and the PDF show them, each taken from its
// own input, and the words for what is not set.
TEST(ReportFacts, EachGeneralFactShowsItsOwnInput) {
  ReportFacts facts;
  facts.organisation = "ООО «Холод»";
  facts.title = "Склад";
  facts.range = "05.03.2014 09:00 - 05.03.2014 23:59";
  facts.madeAt = 0;
  facts.program = "Vexplot 9.9";
  facts.user = "kladovshchik";
  facts.computer = "sklad-1";
  const struct {
    AlarmLimits limits;
    std::vector<std::string> texts;  // the last four facts
  } cases[] = {
      {{8.0, -2.5, 30, 120}, {"8,00", "-2,50", "30", "120"}},
      {{std::nullopt, 2.0, 15, std::nullopt}, {"не задан", "2,00", "15", "не задана"}},
      {{}, {"не задан", "не задан", "0", "не задана"}},
  };
  for (const auto& c : cases) {
    facts.limits = c.limits;
    std::vector<std::string> texts;
    for (const InfoFact& fact : GeneralFacts(facts)) texts.push_back(fact.caption + ": " + InfoCellText(fact.value));
    ASSERT_EQ(texts.size(), 11u);
    const std::vector<std::string> expected = {"Организация: ООО «Холод»",
                                               "Заголовок графика: Склад",
                                               "Визуализируемый диапазон: 05.03.2014 09:00 - 05.03.2014 23:59",
                                               texts[3],
                                               "Программа: Vexplot 9.9",
                                               "Пользователь: kladovshchik",
                                               "Компьютер: sklad-1",
                                               "Верхний предел, °С: " + c.texts[0],
                                               "Нижний предел, °С: " + c.texts[1],
                                               "Задержка тревоги, мин: " + c.texts[2],
                                               "Суммарная задержка, мин: " + c.texts[3]};
    EXPECT_EQ(texts, expected);
  }
}

TEST_F(ReportInfoTest, DocumentPropertiesNameTheReportInBothFiles) {
  if (!HavePoppler()) GTEST_SKIP() << "poppler-utils are not installed";
  TwoSources();
  state.Organisation = "ООО «Холод»";
  request.title = "Склад А (холод)";
  request.pdf = true;
  const ReportResult result = Run();
  ASSERT_FALSE(result.pdfPath.empty());

  const test::XlsxBook book(result.workbookPath);
  const std::string core = book.Part("docProps/core.xml");
  EXPECT_EQ(ElementText(core, "dc:title"), "Склад А (холод)");
  EXPECT_EQ(ElementText(core, "dc:creator"), ProgramNameAndVersion());
  EXPECT_EQ(ElementText(core, "dc:subject"), "05.03.2014 09:00 - 05.03.2014 23:59");
  EXPECT_EQ(ElementText(book.Part("docProps/app.xml"), "Company"), "ООО «Холод»");
  const std::string created = ElementText(core, "dcterms:created");  // UTC
  ASSERT_EQ(created.size(), 20u) << created;

  const std::string info = RunCommand("pdfinfo -isodates " + ShellQuote(result.pdfPath));
  EXPECT_EQ(PdfInfoField(info, "Title"), "Склад А (холод)");
  EXPECT_EQ(PdfInfoField(info, "Author"), "ООО «Холод»");
  EXPECT_EQ(PdfInfoField(info, "Subject"), "05.03.2014 09:00 - 05.03.2014 23:59");
  EXPECT_EQ(PdfInfoField(info, "Creator"), ProgramNameAndVersion());
  // The same moment as the workbook's, given with the local offset.
  const std::string pdfCreated = PdfInfoField(info, "CreationDate");
  std::tm utc{};
  ASSERT_TRUE(strptime(created.c_str(), "%Y-%m-%dT%H:%M:%SZ", &utc));
  const std::time_t moment = timegm(&utc);
  std::tm local{};
  localtime_r(&moment, &local);
  char expected[32];
  std::strftime(expected, sizeof expected, "%Y-%m-%dT%H:%M:%S", &local);
  EXPECT_TRUE(pdfCreated.starts_with(expected)) << pdfCreated << " vs " << expected;
  EXPECT_EQ(PdfPages(result.pdfPath), 1);
  // The XMP packet says the same.
  // The XMP packet says the same, each text in the form its property takes:
  // title and subject a language alternative, the author an ordered list.
  const std::string meta = std::regex_replace(RunCommand("pdfinfo -meta " + ShellQuote(result.pdfPath)),
                                              std::regex(">\\s+<"), "><");
  for (const std::string& property :
       {std::string("<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Склад А (холод)</rdf:li></rdf:Alt></dc:title>"),
        std::string("<dc:creator><rdf:Seq><rdf:li>ООО «Холод»</rdf:li></rdf:Seq></dc:creator>"),
        std::string("<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">05.03.2014 09:00 - 05.03.2014 23:59"
                    "</rdf:li></rdf:Alt></dc:description>"),
        "<xmp:CreatorTool>" + ProgramNameAndVersion() + "</xmp:CreatorTool>"})
    EXPECT_NE(meta.find(property), std::string::npos) << property << "\n" << meta;
}

// A title or an organisation's name may hold characters XML forbids (pasted,
// or a hand-edited settings file): they are left out, and both the workbook's
// properties and the PDF's packet stay readable.
TEST_F(ReportInfoTest, CharactersXmlForbidsLeaveThePropertiesReadable) {
  AddRowFor(dir.file("a.txt"), "a", Readings(4));
  state.Organisation = "ООО\x01 «Холод» & <Ко>";
  request.title = "Склад\x0B А \xEF\xBF\xBE<1>";
  request.pdf = true;
  const ReportResult result = Run();
  ASSERT_TRUE(result.completed);
  const test::XlsxBook book(result.workbookPath);
  // Each part's first element of that name, as an XML reader takes it.
  const auto read = [](const std::string& xml, const QString& name) {
    QXmlStreamReader reader(QByteArray::fromStdString(xml));
    QString text = "<none>";
    while (!reader.atEnd())
      if (reader.readNext() == QXmlStreamReader::StartElement && reader.qualifiedName() == name && text == "<none>")
        text = reader.readElementText();
    return reader.hasError() ? "<unreadable: " + reader.errorString().toStdString() + ">" : text.toStdString();
  };
  EXPECT_EQ(read(book.Part("docProps/core.xml"), "dc:title"), "Склад А <1>");
  EXPECT_EQ(read(book.Part("docProps/app.xml"), "Company"), "ООО «Холод» & <Ко>");
  if (!HavePoppler()) return;
  ASSERT_FALSE(result.pdfPath.empty());
  const std::string meta = RunCommand("pdfinfo -meta " + ShellQuote(result.pdfPath));
  const size_t packet = meta.find("<x:xmpmeta");
  ASSERT_NE(packet, std::string::npos) << meta;
  EXPECT_EQ(read(meta.substr(packet, meta.find("</x:xmpmeta>") + 12 - packet), "rdf:li"), "Склад А <1>");
}

// Without a title the program names the documents; without an organisation
// nobody is named as author.
TEST_F(ReportInfoTest, UntitledReportIsNamedForTheProgram) {
  if (!HavePoppler()) GTEST_SKIP() << "poppler-utils are not installed";
  AddRowFor(dir.file("a.txt"), "a", Readings(4));
  request.pdf = true;
  const ReportResult result = Run();
  ASSERT_FALSE(result.pdfPath.empty());
  const std::string info = RunCommand("pdfinfo " + ShellQuote(result.pdfPath));
  EXPECT_EQ(PdfInfoField(info, "Title"), "Vexplot");
  EXPECT_EQ(PdfInfoField(info, "Author"), "<none>");
  const test::XlsxBook book(result.workbookPath);
  EXPECT_EQ(ElementText(book.Part("docProps/core.xml"), "dc:title"), "Vexplot");
  EXPECT_EQ(ElementText(book.Part("docProps/app.xml"), "Company"), "");
}

TEST_F(ReportInfoTest, PdfEndsWithTheFactsAndTheLinesToSign) {
  if (!HavePoppler()) GTEST_SKIP() << "poppler-utils are not installed";
  TwoSources();
  state.Organisation = "ООО «Холод»";
  request.infoSheet = true;
  request.statisticsSheet = true;
  request.pdf = true;
  const ReportResult result = Run();
  ASSERT_FALSE(result.pdfPath.empty());
  ASSERT_EQ(PdfPages(result.pdfPath), 3);  // chart, statistics, facts

  EXPECT_NE(PageText(result.pdfPath, 1).find("Время"), std::string::npos);  // the chart stays page one
  EXPECT_EQ(PageText(result.pdfPath, 1).find("Сведения"), std::string::npos);
  EXPECT_NE(PageText(result.pdfPath, 2).find("Статистика"), std::string::npos);
  const std::string last = PageText(result.pdfPath, 3);
  const std::string path1 = dir.path() + "/Склад №1/Камера 1.txt";
  for (const std::string& text :
       {std::string("Сведения об отчете"), std::string("Организация: ООО «Холод»"),
        "Программа: " + ProgramNameAndVersion(), std::string("1. Камера 1"), std::string("2. Морозильник"),
        std::string("Мультипликативный коэффициент: 1.5"), std::string("Показаний в диапазоне: 56"),
        std::string("Устройство - 21, серийный номер 40017"), std::string("Данные считаны: 13.03.2014 11:00"),
        std::string("Составил: ______________ (Ф.И.О., подпись, дата)"),
        std::string("Проверил: ______________ (Ф.И.О., подпись, дата)")}) {
    SCOPED_TRACE(text);
    EXPECT_NE(last.find(text), std::string::npos) << last;
  }
  EXPECT_EQ(last.find("Устройство: Устройство"), std::string::npos) << last;
  // A hash or path too long for a line wraps; joined again it is whole.
  std::string joined = std::regex_replace(last, std::regex("\n"), "");
  EXPECT_NE(joined.find(Sha256Sum(path1)), std::string::npos) << last;
  EXPECT_LT(last.find("Камера 1"), last.find("Морозильник"));
  EXPECT_LT(last.find("Морозильник"), last.find("Составил"));
}

// A record read out newest first, and two read-outs joined: the sources
// table gives their earliest and latest reading, as the statistics do, not
// the first and the last line.
TEST_F(ReportInfoTest, SourcesGiveTheEarliestAndTheLatestReadingAsTheStatisticsDo) {
  const auto write = [&](const std::string& name, std::initializer_list<std::string_view> lines) {
    state.SourceFiles.push_back(dir.write(name + ".txt", test::Cp1251Lines(lines)));
    state.SeriesInclude[state.StrokaSt++] = 1;
    request.seriesNames.push_back(name);
  };
  write("newest first", {"Устройство - 21", "Значения температуры", " 05/03/2014 11:00 - 3", " 05/03/2014 10:00 - 2",
                         " 05/03/2014 09:00 - 1"});
  write("joined", {"Устройство - 21", "Значения температуры", " 05/03/2014 09:30 - 1", " 05/03/2014 12:00 - 2",
                   " 05/03/2014 09:15 - 3", " 05/03/2014 10:00 - 4"});
  request.infoSheet = true;
  request.collectStatistics = true;
  const ReportResult result = Run();
  ASSERT_TRUE(result.completed);
  ASSERT_EQ(result.statistics.size(), 2u);

  const sheet::SheetTexts cells = *sheet::XlsxReader(result.workbookPath).Sheet("Сведения", 100, 20);
  int captions = 0;
  for (const auto& [at, text] : cells)
    if (text == "SHA-256" && !captions) captions = at.first;
  ASSERT_GT(captions, 0);
  const struct {
    double earliest, latest;  // hours after midnight
  } expected[] = {{9, 11}, {9.25, 12}};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const double first = std::stod(cells.at({captions + 1 + i, 9})), last = std::stod(cells.at({captions + 1 + i, 10}));
    EXPECT_NEAR(first, 41703 + expected[i].earliest / 24, 1e-9);
    EXPECT_NEAR(last, 41703 + expected[i].latest / 24, 1e-9);
    EXPECT_EQ(first, result.statistics[i].stats.first);
    EXPECT_EQ(last, result.statistics[i].stats.last);
  }
}

// A ticked row that failed is no source, but the facts name it as left out
// of the report with its reason, on the sheet after the sources (which a
// check of the sources reads alone) and on the PDF's facts page.
TEST_F(ReportInfoTest, RowsLeftOutAreNamedWithTheirReason) {
  TwoSources();
  const int outside = AddRowFor(dir.path() + "/Ларь.txt", "Ларь", Readings(4, -80));  // the day before
  const int unticked = AddRowFor(dir.path() + "/Не отмечен.txt", "Не отмечен", Readings(4, -80));
  state.SeriesInclude[unticked] = 0;
  request.infoSheet = true;
  request.pdf = true;
  const ReportResult result = Run();
  ASSERT_TRUE(result.completed);
  EXPECT_EQ(result.failedRows, std::vector<int>{outside});

  const sheet::SheetTexts cells = *sheet::XlsxReader(result.workbookPath).Sheet("Сведения", 100, 20);
  const auto at = [&](int row, int column) {
    const auto found = cells.find({row, column});
    return found == cells.end() ? std::string("<empty>") : found->second;
  };
  int heading = 0;
  for (int row = 1; row <= 60 && !heading; ++row)
    if (at(row, 1) == "Не вошли в отчет") heading = row;
  ASSERT_GT(heading, 0);
  EXPECT_EQ(at(heading - 1, 1), "<empty>");
  EXPECT_EQ(at(heading - 2, 1), "Морозильник");  // the last source
  EXPECT_EQ(at(heading + 1, 1), "Ряд");
  EXPECT_EQ(at(heading + 1, 4), "Причина");
  EXPECT_EQ(at(heading + 2, 1), "Ларь");
  EXPECT_EQ(at(heading + 2, 2), "Ларь.txt");
  EXPECT_EQ(at(heading + 2, 3), dir.path() + "/Ларь.txt");
  EXPECT_EQ(at(heading + 2, 4), "В файле нет показаний внутри визуализируемого диапазона");
  EXPECT_EQ(at(heading + 3, 1), "<empty>");  // the unticked row was never to enter
  const std::vector<RecordedSource> recorded = ReadRecordedSources(result.workbookPath);
  ASSERT_EQ(recorded.size(), 2u);
  EXPECT_EQ(recorded[1].seriesName, "Морозильник");

  if (!HavePoppler()) return;
  const std::string facts = PageText(result.pdfPath, PdfPages(result.pdfPath));
  for (const std::string text : {"Не вошли в отчет", "1. Ларь", "Файл: Ларь.txt",
                                 "Причина: В файле нет показаний внутри визуализируемого диапазона"}) {
    SCOPED_TRACE(text);
    EXPECT_NE(facts.find(text), std::string::npos) << facts;
  }
  EXPECT_LT(facts.find("2. Морозильник"), facts.find("Не вошли в отчет"));
  EXPECT_LT(facts.find("Не вошли в отчет"), facts.find("Составил"));
  EXPECT_EQ(facts.find("Не отмечен"), std::string::npos);
}

// Many sources go on over pages, each counted in its running head; the
// lines to sign come last.
TEST_F(ReportInfoTest, ManySourcesGoOnOverPagesAndTheSignaturesComeLast) {
  if (!HavePoppler()) GTEST_SKIP() << "poppler-utils are not installed";
  for (int i = 1; i <= 14; ++i) AddRowFor(dir.file("k" + std::to_string(i) + ".txt"), "Камера " + std::to_string(i), Readings(3));
  request.infoSheet = true;
  request.pdf = true;
  const ReportResult result = Run();
  ASSERT_FALSE(result.pdfPath.empty());
  const int pages = PdfPages(result.pdfPath);
  ASSERT_GE(pages, 3);
  std::string all;
  for (int page = 2; page <= pages; ++page) {
    const std::string text = PageText(result.pdfPath, page);
    EXPECT_NE(text.find(page == 2 ? "Сведения об отчете\n" : "Сведения об отчете (продолжение)"), std::string::npos)
        << text;
    EXPECT_NE(text.find("стр. " + std::to_string(page) + " из " + std::to_string(pages)), std::string::npos) << text;
    all += text;
  }
  for (int i = 1; i <= 14; ++i) EXPECT_NE(all.find(std::to_string(i) + ". Камера " + std::to_string(i)), std::string::npos) << i;
  EXPECT_NE(PageText(result.pdfPath, pages).find("Проверил:"), std::string::npos);
  EXPECT_GT(all.find("Составил:"), all.find("14. Камера 14"));
}

// With the box off the workbook and the PDF are what they were: no sheet
// "Сведения", the chart alone in the PDF.
TEST_F(ReportInfoTest, WithoutTheBoxNothingIsAdded) {
  TwoSources();
  request.pdf = true;
  const ReportResult result = Run();
  ASSERT_TRUE(result.completed);
  const test::XlsxBook book(result.workbookPath);
  EXPECT_EQ(book.SheetNames(), (std::vector<std::string>{"График", "Данные", "Лист3"}));
  if (HavePoppler()) {
    EXPECT_EQ(PdfPages(result.pdfPath), 1);
  }
}

// A file whose label block never ends shows the block's beginning.
TEST(SourceFacts, LabelBlockWithoutItsEndIsCutShort) {
  test::TempDir dir;
  const std::string path = dir.file("a.txt");
  std::string text = "Устройство - 21\nЯрлык\n";
  for (int i = 0; i < 500; ++i) text += "строка " + std::to_string(i) + "\n";
  std::ofstream(path) << text;
  const SourceFacts facts = ReadSourceFacts(path, "a", {});
  EXPECT_TRUE(facts.labelBlockCut);
  EXPECT_EQ(facts.labelBlock.size(), 40u);
  EXPECT_EQ(facts.labelBlock.front(), "строка 0");
  EXPECT_FALSE(facts.coefficients);
  EXPECT_EQ(facts.sha256, Sha256Sum(path));
  EXPECT_EQ(FileSha256(path), facts.sha256);
}

// A file of many pieces is read piece by piece, never whole, and gives the
// size, the hash and the header its whole bytes give, also where the label
// block crosses a piece's end.
TEST(SourceFacts, AFileOfManyPiecesGivesWhatItsWholeBytesGive) {
  test::TempDir dir;
  const std::string path = dir.file("big.txt");
  bench::LoggerFileRecipe recipe;
  recipe.count = 100000;
  const std::string logger = bench::MakeLoggerFileText(recipe);
  const size_t label = logger.find(*Utf8ToCp1251("Ярлык\r\n")) + 7;
  const size_t filler = (1u << 20) - 5 - label;
  std::ofstream(path, std::ios::binary) << std::string(filler - 2, 'x') + "\r\n" + logger;
  const std::string bytes = ReadFileBytes(path);
  ASSERT_GT(bytes.size(), 3u << 20);

  std::optional<SourceFacts> facts;
  {
    const test::AllocationLimit limit(2 << 20);
    facts = ReadSourceFacts(path, "a", {});
  }
  EXPECT_EQ(facts->size, bytes.size());
  EXPECT_EQ(facts->sha256, FileSha256(path));
  const LabelBlock block = LabelBlockOf(bytes);
  EXPECT_EQ(facts->labelBlock, block.lines);
  EXPECT_EQ(facts->labelBlock.front(), "Холодильная камера 2, склад А");
  EXPECT_FALSE(facts->labelBlockCut);
  EXPECT_EQ(facts->deviceLine, block.deviceLine);
  ASSERT_TRUE(facts->coefficients);
  EXPECT_EQ(facts->coefficients->multiplier, StatedCoefficients(bytes)->multiplier);
  EXPECT_EQ(facts->coefficients->addend, StatedCoefficients(bytes)->addend);
}

}  // namespace
}  // namespace vx
