// Tables of other loggers through vexplot-report --import: each fixture's
// readings on the data sheet and in the statistics, the undecidable one
// refused with what is in doubt.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "common/DateTime.h"
#include "tests/cli/ExeRun.h"
#include "tests/support/TableFixtures.h"
#include "tests/support/TempDir.h"

#ifdef VX_REPORT_EXE

namespace vx::cli {
namespace {

// "dd.mm.yyyy hh:mm:ss" as the statistics CSV writes a time: "yyyy-mm-dd hh:mm".
std::string CsvTime(const std::string& t) {
  return t.substr(6, 4) + "-" + t.substr(3, 2) + "-" + t.substr(0, 2) + " " + t.substr(11, 5);
}

std::string SheetNumber(double v) {
  std::ostringstream text;
  text << v;
  return "<v>" + text.str() + "</v>";
}

TEST_F(ReportExe, EachTableLayoutGivesItsReadingsToTheSheetAndTheStatistics) {
  for (const test::TableFixture& table :
       {test::SemicolonTable(), test::IsoCommaTable(), test::FahrenheitTabTable(), test::Utf16Table(),
        test::DateAndTimeApartTable(), test::BadLinesTable()}) {
    const std::string path = in.write(table.name, table.bytes);
    for (const std::string& layout : {std::string("auto"), table.layout}) {
      const ExeRun run = RunReportExe({"-o", out, "-q", "--import", layout, "--stats-csv", "-", path});
      ASSERT_EQ(run.status, 0) << table.name << " " << layout << ": " << run.err;
      const std::string series = table.name.substr(0, table.name.rfind('.'));
      const std::string row = series + "," + std::to_string(table.readings.size()) + "," +
                              CsvTime(table.readings.front().first) + "," + CsvTime(table.readings.back().first) + ",";
      EXPECT_TRUE(Has(run.out, "\n" + row)) << table.name << "\n" << run.out;
      const std::vector<std::string> files = FilesIn(out);
      ASSERT_EQ(files.size(), 1u);
      const std::string xml = WorkbookXml(out + "/" + files[0]);
      for (const auto& [time, value] : table.readings) EXPECT_TRUE(Has(xml, SheetNumber(value))) << table.name << value;
      if (table.name == "shelf.csv") {
        EXPECT_TRUE(Has(run.err, "строк не прочитано: 3, первая - строка 3")) << run.err;
      }
      for (const std::string& file : FilesIn(out)) std::filesystem::remove(out + "/" + file);
    }
  }
}

TEST_F(ReportExe, ATableWhoseDayAndMonthCannotBeToldApartIsRefusedUnlessItsLayoutIsGiven) {
  const test::TableFixture table = test::UndecidableTable();
  const std::string path = in.write(table.name, table.bytes);
  ExeRun run = RunReportExe({"-o", out, "-q", "--import", "auto", path});
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(Has(run.err, "не определен порядок дня и месяца")) << run.err;
  EXPECT_TRUE(FilesIn(out).empty());
  run = RunReportExe({"-o", out, "-q", "--import", "delimiter=comma,dates=mm/dd/yyyy,decimal=point,temp=2", path});
  EXPECT_EQ(run.status, 0) << run.err;
  // Without --import a table is left out, named with why.
  for (const std::string& file : FilesIn(out)) std::filesystem::remove(out + "/" + file);
  run = RunReportExe({"-o", out, "-q", path});
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(Has(run.err, "формат не подтвержден")) << run.err;
  run = RunReportExe({"-o", out, "--import", "delimiter=;,temp=0", path});
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(Has(run.err, "\"temp=0\"")) << run.err;
}

// A setup keeps each table's layout: its run reads the table with it, with
// no --import, and the logger file beside it as ever.
TEST_F(ReportExe, ASetupsLayoutReadsItsTable) {
  const test::TableFixture table = test::UndecidableTable();
  const std::string path = in.write(table.name, table.bytes);
  const std::string setup = in.write("tables.vxsetup", R"({"format": 1, "files": [{"path": ")" + path +
                                                             R"(", "layout": "delimiter=comma,dates=mm/dd/yyyy,decimal=point,temp=2"}]})");
  const ExeRun run = RunReportExe({"-o", out, "-q", "--setup", setup, "--stats-csv", "-"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string series = table.name.substr(0, table.name.rfind('.'));
  EXPECT_TRUE(Has(run.out, "\n" + series + "," + std::to_string(table.readings.size()) + ",")) << run.out;
  ASSERT_EQ(FilesIn(out).size(), 1u);
  const std::string xml = WorkbookXml(out + "/" + FilesIn(out)[0]);
  for (const auto& [time, value] : table.readings) EXPECT_TRUE(Has(xml, SheetNumber(value))) << value;
}

// A report of a table and a logger file names the table's layout beside its
// hash, on the sheet "Сведения" and on the PDF's last pages; --verify checks
// the table as it checks any source.
TEST_F(ReportExe, TheFactsNameATablesLayoutAndVerifyChecksIt) {
  const test::TableFixture table = test::SemicolonTable();
  const std::string path = in.write(table.name, table.bytes);
  const std::string logger = WriteNumbered(in, "b.txt", EncodeDateTime({2024, 3, 5, 9, 0, 0}));
  const ExeRun made = RunReportExe({"--info", "--pdf", "--import", "auto", "-o", out, path, logger});
  ASSERT_EQ(made.status, 0) << made.err;
  ASSERT_EQ(made.OutLines().size(), 2u) << made.out;
  const std::string report = made.OutLines()[0], pdf = made.OutLines()[1];
  const std::string xml = WorkbookXml(report);
  EXPECT_TRUE(Has(xml, "Разметка таблицы")) << xml;
  EXPECT_TRUE(Has(xml, table.layout)) << xml;
  EXPECT_TRUE(Has(xml, "нет в файле, принят 1"));
  for (const std::string& file : {report, pdf}) {
    const ExeRun run = RunReportExe({"--verify", file});
    EXPECT_EQ(run.status, 0) << file << ": " << run.err;
    EXPECT_EQ(run.OutLines(), (std::vector<std::string>{"совпадает: fridge - " + path, "совпадает: b - " + logger}));
  }
  in.write(table.name, table.bytes + "05.03.2024 09:40:00;5,5\r\n");
  const ExeRun changed = RunReportExe({"--verify", report});
  EXPECT_EQ(changed.status, 1) << changed.err;
  EXPECT_TRUE(Has(changed.out, "изменен: fridge - " + path)) << changed.out;

  // A report of logger files alone keeps the columns it always had.
  for (const std::string& file : FilesIn(out)) std::filesystem::remove(out + "/" + file);
  const ExeRun loggers = RunReportExe({"--info", "-o", out, logger});
  ASSERT_EQ(loggers.status, 0) << loggers.err;
  EXPECT_FALSE(Has(WorkbookXml(loggers.OutLines()[0]), "Разметка таблицы"));
}

}  // namespace
}  // namespace vx::cli

#endif
