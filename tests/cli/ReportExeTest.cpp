// vexplot-report run as a user runs it: arguments in, exit status, standard
// output and error out, and the saved workbook checked inside.
#include <gtest/gtest.h>

#include <QProcess>
#include <filesystem>
#include <algorithm>
#include <functional>
#include <fstream>
#include <sstream>
#include <regex>

#include "bench/LoggerFileMaker.h"
#include "tests/cli/ExeRun.h"
#include "tests/support/TempDir.h"
#include "zip/ZipWriter.h"

#ifdef VX_REPORT_EXE

namespace vx::cli {
namespace {

namespace fs = std::filesystem;
using bench::LoggerFileRecipe;

TEST_F(ReportExe, TwoFilesGiveOneWorkbookWithBothSeries) {
  const std::string a = WriteNumbered(in, "камера-1.txt", k05March0900);
  const std::string b = WriteNumbered(in, "b.txt", k05March0900, -20.5);
  const ExeRun run = RunReportExe({"-o", out, "--title", "Склад А", "--series",
                                "2:name=Морозильник, ларь 2", a, b});

  ASSERT_EQ(run.status, 0) << run.err;
  const auto lines = run.OutLines();
  ASSERT_EQ(lines.size(), 1u) << run.out;
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(out + "/Vexplot-\\d{6}_\\d{6}\\.xlsx")))
      << lines[0];
  EXPECT_EQ(FilesIn(out), std::vector<std::string>{fs::path(lines[0]).filename().string()});

  const std::string xml = WorkbookXml(lines[0]);
  EXPECT_TRUE(Has(WorkbookXml(lines[0], "xl/workbook.xml"), "Данные"));
  for (const char* text : {"камера-1", "Морозильник, ларь 2", "Склад А", "Температура"})
    EXPECT_TRUE(Has(xml, text)) << text;
  for (const char* value : {"<v>100.25</v>", "<v>111.25</v>", "<v>-20.5</v>", "<v>-9.5</v>"})
    EXPECT_TRUE(Has(xml, value)) << value;
  EXPECT_TRUE(Has(xml, "<c:ser>")) << "no chart series";
}

TEST_F(ReportExe, RangeOptionsKeepOnlyTheReadingsInsideAndLeaveOutFilesOutside) {
  const std::string a = WriteNumbered(in, "a.txt", k05March0900);        // 09:00 .. 11:45
  const std::string late = WriteNumbered(in, "late.txt", k05March0900 + 1, 500.25);
  const ExeRun run = RunReportExe(
      {"--output-dir=" + out, "--from", "05.03.2014 10:00", "--to", "05.03.2014 11:00", a, late});

  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_TRUE(Has(run.err, late)) << run.err;
  EXPECT_FALSE(Has(run.err, "\r")) << "progress written where no terminal reads it";
  ASSERT_EQ(run.OutLines().size(), 1u) << run.out << run.err;
  const std::string xml = WorkbookXml(run.OutLines()[0]);
  // 10:00 is reading 4, 11:00 reading 8: both bounds are inside.
  for (const char* value : {"<v>104.25</v>", "<v>108.25</v>"}) EXPECT_TRUE(Has(xml, value)) << value;
  for (const char* value : {"<v>103.25</v>", "<v>109.25</v>", "<v>500.25</v>"})
    EXPECT_FALSE(Has(xml, value)) << value;
}

TEST_F(ReportExe, AFailingFileIsNamedAndTheOthersMakeTheReport) {
  const std::string a = WriteNumbered(in, "a.txt", k05March0900);
  const std::string broken = in.write(
      "broken.txt", test::Cp1251Lines({"Устройство - 21", "Значения температуры",
                                       " 05/03/2014 09:00 -     4.00", " 05/13/2014 09:15 -     4.00"}));
  const std::string missing = in.file("missing.txt");
  const ExeRun run = RunReportExe({"-q", "-o", out, missing, broken, a});

  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_TRUE(Has(run.err, "Файл пропущен - " + missing)) << run.err;
  EXPECT_TRUE(Has(run.err, "Файл пропущен - " + broken)) << run.err;
  ASSERT_EQ(run.OutLines().size(), 1u) << run.out;
  EXPECT_TRUE(Has(WorkbookXml(run.OutLines()[0]), "<v>100.25</v>"));
}

TEST_F(ReportExe, ARowTheReportCannotUseIsNamedAsTheWindowNamesItWithTheReason) {
  // Passes the device test and loads, but has no reading the report can use.
  const std::string empty =
      in.write("empty.txt", test::Cp1251Lines({"Устройство - 21", "Значения температуры"}));
  const std::string nan = in.write("nan.txt", test::Cp1251Lines({"Устройство - 21", "Значения температуры",
                                                                 " 05/03/2014 09:00 -     NaN"}));
  const std::string a = WriteNumbered(in, "a.txt", k05March0900);
  const ExeRun run = RunReportExe({"-o", out, empty, nan, a});

  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_TRUE(Has(run.err, "Ошибка файла - " + empty + ": В файле нет показаний внутри визуализируемого диапазона\n"))
      << run.err;
  EXPECT_TRUE(Has(run.err, "Ошибка файла - " + nan +
                               ": \"NaN\" не является допустимым числом с плавающей точкой (строка 3)\n"))
      << run.err;
  EXPECT_FALSE(Has(run.err, "В отчет не вошли")) << run.err;
  EXPECT_EQ(run.OutLines().size(), 1u) << run.out;
}

TEST_F(ReportExe, BadArgumentsStopBeforeAnythingIsWritten) {
  const std::string a = WriteNumbered(in, "a.txt", k05March0900);
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--colour", a}, "Неизвестный параметр: --colour"},
      {{"--from", "32.03.2014 10:00", a}, "Неверные дата и время для --from"},
      {{"--temp-min", "10", "--temp-max", "5", a}, "должен быть меньше"},
      {{"--series", "1:marker=circle,marker-size=100", a}, "Неверный размер маркера"},
      {{"-o", in.file("nowhere"), a}, "Папка для сохранения не найдена"},
      {{"--from", "01.04.2014", a}, "позже его конца"},
      {{"--journal", "--journal-times", "08:00,25:00", a},
       "Неверный параметр --journal-times: \"25:00\" не является временем"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"-o", out};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ExeRun run = RunReportExe(args);
    SCOPED_TRACE(c.message);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_TRUE(Has(run.err, c.message)) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
  EXPECT_TRUE(FilesIn(out).empty());

  const ExeRun missing = RunReportExe({"-o", out, in.file("missing.txt")});
  EXPECT_EQ(missing.status, 2) << missing.err;
  EXPECT_TRUE(Has(missing.err, in.file("missing.txt")));
  EXPECT_TRUE(FilesIn(out).empty());
}

// Range options that leave out every file: each is named, and nothing is
// written.
TEST_F(ReportExe, ARangeThatLeavesOutEveryFileWritesNothing) {
  const std::string a = WriteNumbered(in, "a.txt", k05March0900);        // 05.03 09:00 .. 11:45
  const std::string b = WriteNumbered(in, "b.txt", k05March0900 + 1);    // 06.03 09:00 .. 11:45
  const ExeRun run =
      RunReportExe({"-q", "-o", out, "--from", "07.03.2014", "--to", "08.03.2014", a, b});

  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_TRUE(Has(run.err, "Файл вне диапазона, в отчет не входит - " + a)) << run.err;
  EXPECT_TRUE(Has(run.err, "Файл вне диапазона, в отчет не входит - " + b)) << run.err;
  EXPECT_TRUE(Has(run.err, "Ни один файл не попадает в диапазон, отчет не записан")) << run.err;
  EXPECT_TRUE(run.out.empty()) << run.out;
  EXPECT_TRUE(FilesIn(out).empty());
}

// A report whose workbook cannot be saved (as on a full disk) is no report:
// exit status 2 and no file of it left behind, not even a partial one.
TEST_F(ReportExe, AReportThatCannotBeWrittenLeavesNothing) {
  const std::string a = WriteNumbered(in, "a.txt", k05March0900);
  const ExeRun run = RunReportExe({"-q", "-o", out, a}, "", 4);

  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_TRUE(Has(run.err, "Не удается сохранить книгу")) << run.err;
  EXPECT_TRUE(Has(run.err, "Отчет не записан")) << run.err;
  EXPECT_TRUE(run.out.empty()) << run.out;
  EXPECT_TRUE(FilesIn(out).empty());
}

// With --pdf and no file that reached the chart, the chart sheet is empty:
// the PDF is refused and said so, the workbook is still written.
TEST_F(ReportExe, NoPdfWhenNoFileReachedTheChart) {
  const std::string letters = in.write(
      "letters.txt", test::Cp1251Lines({"Устройство - 21", "Значения температуры",
                                        " 05/03/2014 09:00 -   abc", " 05/03/2014 09:15 -   abc"}));
  const ExeRun run = RunReportExe({"-q", "--pdf", "-o", out, letters});

  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_TRUE(Has(run.err, "Ошибка файла - " + letters)) << run.err;
  EXPECT_TRUE(Has(run.err, "Ошибка создания PDF")) << run.err;
  const auto lines = run.OutLines();
  ASSERT_EQ(lines.size(), 1u) << run.out;
  EXPECT_EQ(fs::path(lines[0]).extension(), ".xlsx");
  EXPECT_EQ(FilesIn(out), std::vector<std::string>{fs::path(lines[0]).filename().string()});
}

// A usage error is the message and one line pointing to the help, also when
// it is found only as the run starts (the output directory); the whole help
// would push the message off the screen.
TEST_F(ReportExe, UsageErrorPointsToTheHelpAndHelpPrintsIt) {
  const std::string a = WriteNumbered(in, "a.txt", k05March0900);
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{}, "Не заданы файлы данных"},
      {{"--colour", a}, "Неизвестный параметр: --colour"},
      {{"-o", in.file("нет"), a}, "Папка для сохранения не найдена: \"" + in.file("нет") + "\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const ExeRun bad = RunReportExe(c.args);
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err, "vexplot-report: " + c.message + "\nПодробнее: vexplot-report --help\n");
    EXPECT_TRUE(bad.out.empty()) << bad.out;
  }

  const ExeRun help = RunReportExe({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(Has(help.out, "Использование: vexplot-report"));
  EXPECT_TRUE(help.err.empty());

  const ExeRun version = RunReportExe({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(Has(version.out, "vexplot-report "));
}

TEST_F(ReportExe, PdfIsWrittenBesideTheWorkbook) {
  const std::string a = WriteNumbered(in, "a.txt", k05March0900);
  // An output directory given relative to where the program runs.
  const ExeRun run = RunReportExe({"--pdf", "-o", "out", a}, in.path());
  ASSERT_EQ(run.status, 0) << run.err;
  const auto lines = run.OutLines();
  ASSERT_EQ(lines.size(), 2u) << run.out;
  EXPECT_EQ(fs::path(lines[0]).parent_path(), fs::path(out).lexically_normal());
  EXPECT_EQ(fs::path(lines[1]).replace_extension(".xlsx"), fs::path(lines[0]));
  std::ifstream pdf(lines[1], std::ios::binary);
  std::string head(5, '\0');
  pdf.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");
}

// Whatever a file holds, the run names it and ends with the report of the
// files it could use: no crash, no hang, no report lost to one bad file.
TEST_F(ReportExe, HostileFilesAmongGoodOnesLeaveTheReportOfTheGoodOnes) {
  const std::string header =
      test::Cp1251Lines({"Устройство - 21", "Ярлык", "Камера", "Значения температуры"});
  const std::string good = " 05/03/2014 09:00 -    4.00\r\n";
  const std::string hostile[] = {
      header + std::string("\0\xFF\x01\x80 05/03/2014\0\r\n\0", 19),   // binary and NUL bytes
      header + " 05/03/2014 09:00 - " + std::string(2 << 20, '9') + "\r\n",  // a 2 MB reading line
      header + " 05/03/2014 09:00 -   abc\r\n",                              // letters for a value
      header + " 05/03/2014 09:00 - 9e307\r\n 05/03/2014 09:15 - -9e307\r\n",  // huge values
      header + " 05/03/2014 09:00 -",                                          // cut short
      header + " 31/12/9999 23:59 -    1.00\r\n" + good,                    // the last year there is
      "\xEF\xBB\xBF" + header + good,                                       // byte-order mark
      "\xD3\xF1\xF2\xF0\xEE\xE9\xF1\xF2\xE2\xEE - 21\r" + good,     // CR alone
      header,
      "",
  };
  std::vector<std::string> args{"-q", "--pdf", "-o", out};
  for (size_t i = 0; i < std::size(hostile); ++i)
    args.push_back(in.write("h" + std::to_string(i) + ".txt", hostile[i]));
  args.push_back(WriteNumbered(in, "a.txt", k05March0900));

  const ExeRun run = RunReportExe(args);

  EXPECT_EQ(run.status, 1) << run.err;
  // A sanitized build ends with status 1 too when it finds a fault.
  EXPECT_FALSE(Has(run.err, "Sanitizer") || Has(run.err, "runtime error:")) << run.err;
  EXPECT_TRUE(Has(run.err, "Ошибка файла - " + args[6])) << run.err;  // letters for a value
  const auto lines = run.OutLines();
  ASSERT_EQ(lines.size(), 2u) << run.out << run.err;
  EXPECT_TRUE(Has(WorkbookXml(lines[0]), "<v>100.25</v>"));
  EXPECT_TRUE(fs::exists(lines[1]));
}

// The statistics as CSV on standard output or in a file, the sheet, and the
// alarm's exit status after everything was written.
TEST_F(ReportExe, StatisticsCsvAndFailOnAlarm) {
  const std::string a = WriteNumbered(in, "a.txt", k05March0900);           // 100.25 .. 111.25
  const std::string b = WriteNumbered(in, "b.txt", k05March0900, -20.5);    // -20.5 .. -9.5
  ExeRun run = RunReportExe({"-o", out, "-q", "--upper", "110", "--alarm-delay", "30", "--stats",
                             "--stats-csv", "-", "--fail-on-alarm", a, b});
  EXPECT_EQ(run.status, 3) << run.err;
  const std::string header =
      "series,readings,first,last,interval_min,min,min_time,max,max_time,mean,stdev,mkt,"
      "upper_excursions,upper_minutes,upper_longest_min,upper_first,upper_alarm,"
      "lower_excursions,lower_minutes,lower_longest_min,lower_first,lower_alarm,"
      "upper_limit,lower_limit,gaps,gap_minutes,longest_gap_min,upper_alarm_reason,lower_alarm_reason,"
      "range_from,range_to,mkt_24h_max,mkt_24h_start,mkt_30d_max,mkt_30d_start,mkt_dh\n";
  // a: 110.25 and 111.25 above 110, two quarter hours in a row from 11:30.
  EXPECT_EQ(run.out, header +
                         "a,12,2014-03-05 09:00,2014-03-05 11:45,15,100.25,2014-03-05 09:00,111.25,"
                         "2014-03-05 11:45,105.75,3.61,106.13,1,30,30,2014-03-05 11:30,yes,,,,,,"
                         "110.00,,0,0,0,single,,2014-03-05 09:00,2014-03-05 11:45,,,,,83.144\n"
                         "b,12,2014-03-05 09:00,2014-03-05 11:45,15,-20.50,2014-03-05 09:00,-9.50,"
                         "2014-03-05 11:45,-15.00,3.61,-14.18,0,0,0,,no,,,,,,"
                         "110.00,,0,0,0,,,2014-03-05 09:00,2014-03-05 11:45,,,,,83.144\n");
  EXPECT_TRUE(Has(run.err, "Тревога - a")) << run.err;
  EXPECT_TRUE(Has(run.err, out + "/Vexplot-")) << run.err;  // the path steps aside
  const std::vector<std::string> files = FilesIn(out);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(Has(WorkbookXml(out + "/" + files[0], "xl/workbook.xml"), "Статистика"));

  // A longer delay: no alarm, the CSV goes to its file, whose path is printed.
  const std::string csv = out + "/stats.csv";
  run = RunReportExe({"-o", out, "-q", "--upper", "110", "--alarm-delay", "31", "--stats-csv", csv,
                      "--fail-on-alarm", a});
  EXPECT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(run.OutLines().size(), 2u) << run.out;
  EXPECT_EQ(run.OutLines()[1], csv);
  std::ifstream file(csv);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_TRUE(text.str().starts_with(header));
  EXPECT_TRUE(Has(text.str(), ",1,30,30,2014-03-05 11:30,no,")) << text.str();
}

// A filed report checked against its sources as they are changed, moved
// into a folder and deleted, one after the other.
TEST_F(ReportExe, VerifyTellsUnchangedChangedMovedAndDeletedSources) {
  fs::create_directory(in.path() + "/Склад №1");
  const std::string a = WriteNumbered(in, "Склад №1/Камера 1.txt", k05March0900);
  const std::string b = WriteNumbered(in, "b.txt", k05March0900, -20.5);
  const ExeRun made = RunReportExe({"--info", "--pdf", "--organisation", "ООО «Холод»", "-o", out, a, b});
  ASSERT_EQ(made.status, 0) << made.err;
  ASSERT_EQ(made.OutLines().size(), 2u) << made.out;
  const std::string report = made.OutLines()[0];
  EXPECT_TRUE(Has(WorkbookXml(report, "xl/workbook.xml"), "Сведения"));
  QProcess pdfinfo;
  pdfinfo.start("pdfinfo", {QString::fromStdString(made.OutLines()[1])});
  if (pdfinfo.waitForFinished(30000)) {
    EXPECT_TRUE(Has(pdfinfo.readAllStandardOutput().toStdString(), "ООО «Холод»"));
  }

  ExeRun run = RunReportExe({"--verify", report});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.OutLines(), (std::vector<std::string>{"совпадает: Камера 1 - " + a, "совпадает: b - " + b}));

  // One byte of one file changed.
  std::string bytes;
  {
    std::ifstream file(b, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(file), {});
  }
  std::string changed = bytes;
  changed[changed.size() - 4] = changed[changed.size() - 4] == '5' ? '6' : '5';
  std::ofstream(b, std::ios::binary | std::ios::trunc) << changed;
  run = RunReportExe({"--verify", report});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.OutLines(), (std::vector<std::string>{"совпадает: Камера 1 - " + a, "изменен: b - " + b}));
  std::ofstream(b, std::ios::binary | std::ios::trunc) << bytes;

  // Moved into a folder: found there by its name when the folder is given.
  const std::string archive = in.path() + "/архив";
  fs::create_directory(archive);
  fs::rename(a, archive + "/Камера 1.txt");
  run = RunReportExe({"--verify", report});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.OutLines().at(0), "не найден: Камера 1 - " + a);
  run = RunReportExe({"--verify", report, archive});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.OutLines(),
            (std::vector<std::string>{"совпадает: Камера 1 - " + archive + "/Камера 1.txt", "совпадает: b - " + b}));

  // Deleted.
  fs::remove(b);
  run = RunReportExe({"--verify", report, archive});
  EXPECT_EQ(run.status, 1) << run.err;
  ASSERT_EQ(run.OutLines().size(), 2u);
  EXPECT_TRUE(run.OutLines()[1].starts_with("не найден: b - " + b)) << run.out;
  EXPECT_TRUE(Has(run.err, "изменено: 0, не найдено: 1")) << run.err;
}

// What is no report with its sources is refused with status 2 and a reason.
TEST_F(ReportExe, VerifyRefusesWhatIsNoReportWithSources) {
  const std::string a = WriteNumbered(in, "a.txt", k05March0900);
  const ExeRun plain = RunReportExe({"-o", out, a});
  ASSERT_EQ(plain.status, 0) << plain.err;
  const std::string withoutInfo = plain.OutLines().at(0);

  std::string bytes;
  {
    std::ifstream file(withoutInfo, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(file), {});
  }
  const std::string cut = in.file("cut.xlsx");
  std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  const std::string text = in.file("text.xlsx");
  std::ofstream(text) << "Устройство - 21\n";
  // A workbook another program wrote: one sheet of its own, shared texts.
  const std::string other = in.file("other.xlsx");
  {
    sheet::ZipWriter zip(other);
    const std::pair<const char*, const char*> parts[] = {
        {"[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
        {"xl/workbook.xml",
         "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
         "<sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships><Relationship Id=\"rId1\" Type=\"x/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
         "</Relationships>"},
        {"xl/worksheets/sheet1.xml", "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"
                                     "</sheetData></worksheet>"},
        {"xl/sharedStrings.xml", "<sst><si><t>SHA-256</t></si></sst>"}};
    for (const auto& [name, xml] : parts) {
      sheet::ZipEntryInfo info;
      info.name = name;
      zip.AddDeflatedEntry(info, xml);
    }
    zip.Close();
  }
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--verify", withoutInfo}, "нет листа \"Сведения\""},
      {{"--verify", other}, "нет листа \"Сведения\""},
      {{"--verify", text}, "не является книгой .xlsx"},
      {{"--verify", cut}, "не является книгой .xlsx"},
      {{"--verify", in.file("missing.xlsx")}, "Не удается открыть файл"},
      {{"--verify", withoutInfo, in.file("nowhere")}, "Папка для поиска файлов не найдена"},
      {{"--verify", withoutInfo, in.path(), in.path()}, "допускается одна папка"},
      {{"--pdf", "--verify", withoutInfo}, "не сочетается с --pdf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    const ExeRun run = RunReportExe(c.args);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_TRUE(Has(run.err, c.message)) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
}

// The file's text with its reading lines in another order.
void RewriteReadings(const std::string& path, const std::function<void(std::vector<std::string>&)>& change) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string text = bytes.str();
  const size_t table = text.find("\r\n", text.find("\xC7\xED\xE0\xF7")) + 2;  // after "Значения температуры"
  std::vector<std::string> lines;
  for (size_t at = table; at < text.size();) {
    const size_t end = std::min(text.find("\r\n", at), text.size());
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  change(lines);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text.substr(0, table);
  for (const std::string& line : lines) out << line << "\r\n";
}

// Twelve readings 15 minutes apart, three hours above 8: listed newest
// first, or each twice, they are the same three hours, and an alarm.
TEST_F(ReportExe, ReversedOrRepeatedRecordGivesTheSameFiguresAndTheAlarm) {
  LoggerFileRecipe recipe;
  recipe.count = 12;
  recipe.temperature = [](long long i) { return 9 + 0.25 * static_cast<double>(i % 3); };
  const std::string ordered = in.file("ordered.txt"), reversed = in.file("reversed.txt"), twice = in.file("twice.txt");
  for (const std::string& path : {ordered, reversed, twice}) bench::WriteLoggerFile(path, recipe);
  RewriteReadings(reversed, [](std::vector<std::string>& lines) { std::reverse(lines.begin(), lines.end()); });
  RewriteReadings(twice, [](std::vector<std::string>& lines) {
    std::vector<std::string> doubled;
    for (const std::string& line : lines) doubled.insert(doubled.end(), {line, line});
    lines = doubled;
  });
  std::vector<std::string> rows;
  for (const std::string& path : {ordered, reversed, twice}) {
    SCOPED_TRACE(path);
    const ExeRun run = RunReportExe({"-o", out, "-q", "--upper", "8", "--alarm-delay", "30", "--fail-on-alarm",
                                     "--stats-csv", "-", path});
    EXPECT_EQ(run.status, 3) << run.err;
    const size_t line = run.out.find('\n') + 1;
    ASSERT_NE(line, 0u) << run.out;
    rows.push_back(run.out.substr(run.out.find(',', line)));  // without the name
  }
  EXPECT_EQ(rows[0],
            ",12,2014-03-05 09:00,2014-03-05 11:45,15,9.00,2014-03-05 09:00,9.50,2014-03-05 09:30,9.25,0.21,9.25,"
            "1,180,180,2014-03-05 09:00,yes,,,,,,8.00,,0,0,0,single,,2014-03-05 09:00,2014-03-05 11:45,,,,,83.144\n");
  EXPECT_EQ(rows[1], rows[0]);
  EXPECT_EQ(rows[2].substr(rows[2].find(',', 1)), rows[0].substr(rows[0].find(',', 1)));  // but 24 readings
  EXPECT_TRUE(rows[2].starts_with(",24,"));
}

// The limit lines reach the chart whichever row has them: the one file of a
// report, or only the last of two by its own limits.
TEST_F(ReportExe, LimitLinesAreChartedForTheOnlyFileAndForTheLastRowAlone) {
  const std::string a = WriteNumbered(in, "a.txt", k05March0900);
  const std::string b = WriteNumbered(in, "b.txt", k05March0900, -20.5);
  const struct {
    std::vector<std::string> args;
    std::string line;  // the limit series' name
  } cases[] = {
      {{"--upper", "8", a}, "Верхний предел"},
      {{"--series", "2:lower=-30", a, b}, "b: нижний предел"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    fs::remove_all(out);
    fs::create_directory(out);
    std::vector<std::string> args = {"-q", "-o", out};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ExeRun run = RunReportExe(args);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.OutLines().size(), 1u) << run.out;
    EXPECT_TRUE(Has(WorkbookXml(run.OutLines()[0], "xl/workbook.xml"), "name=\"Пределы\""));
    const std::string chart = WorkbookXml(run.OutLines()[0], "xl/charts/chart1.xml");
    EXPECT_TRUE(Has(chart, "Пределы")) << chart;
    EXPECT_TRUE(Has(chart, "prstDash")) << chart;
    EXPECT_TRUE(Has(WorkbookXml(run.OutLines()[0]), c.line));
  }
}

// Two read-outs joined in one file: 01.03 - 10.03 with an excursion on
// 05.03, then 01.03 - 03.03 again. Its first and last lines end on 03.03,
// its readings do not: the file is in the range 05.03 - 06.03, and so is
// its alarm.
TEST_F(ReportExe, AFileIsInTheRangeByItsEarliestAndLatestReadingNotItsFirstAndLastLine) {
  LoggerFileRecipe whole;
  whole.firstReading = k05March0900 - 4 - 9.0 / 24;  // 01.03.2014 00:00
  whole.count = 10 * 96;
  whole.temperature = [](long long i) { return i >= 4 * 96 + 48 && i < 4 * 96 + 52 ? 9.5 : 4.0; };
  const std::string joined = in.file("joined.txt");
  bench::WriteLoggerFile(joined, whole);
  LoggerFileRecipe again = whole;
  again.count = 2 * 96 + 48;
  RewriteReadings(joined, [&](std::vector<std::string>& lines) {
    const std::string text = bench::MakeLoggerFileText(again);
    const size_t table = text.find("\r\n", text.find("\xC7\xED\xE0\xF7")) + 2;
    for (size_t at = table; at < text.size(); at = text.find("\r\n", at) + 2)
      lines.push_back(text.substr(at, text.find("\r\n", at) - at));
  });
  const std::string other = WriteNumbered(in, "other.txt", k05March0900, 3);

  const ExeRun run = RunReportExe({"-o", out, "-q", "--from", "05.03.2014", "--to", "06.03.2014", "--upper", "8",
                                   "--fail-on-alarm", "--stats-csv", "-", joined, other});
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_FALSE(Has(run.err, "вне диапазона")) << run.err;
  EXPECT_TRUE(Has(run.err, "Тревога - joined")) << run.err;
  // 96 readings of 05.03 and 96 of 06.03, the hour from 12:00 above 8.
  EXPECT_TRUE(Has(run.out, "\njoined,192,2014-03-05 00:00,2014-03-06 23:45,15,4.00,")) << run.out;
  EXPECT_TRUE(Has(run.out, ",1,60,60,2014-03-05 12:00,yes,")) << run.out;

  // Outside the range by both ends the file is left out, named with the
  // earliest and latest reading.
  const std::string later = WriteNumbered(in, "later.txt", k05March0900 + 7);
  const ExeRun late = RunReportExe({"-o", out, "-q", "--from", "11.03.2014", joined, later});
  EXPECT_EQ(late.status, 1) << late.err;
  EXPECT_TRUE(Has(late.err, "Файл вне диапазона, в отчет не входит - " + joined +
                                " (01/03/2014 00:00 - 10/03/2014 23:45)"))
      << late.err;
}

}  // namespace
}  // namespace vx::cli

#endif  // VX_REPORT_EXE
