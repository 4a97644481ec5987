// The alarm rules a site's procedure writes, through vexplot-report as a
// user runs it: the fridge procedure, an old setup that reports as before,
// and explanations kept in a setup shown in the report's log.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "bench/LoggerFileMaker.h"
#include "tests/cli/ExeRun.h"

#ifdef VX_REPORT_EXE

namespace vx::cli {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The names of the package's parts, in its order.
std::vector<std::string> PartNames(const std::string& workbook) {
  QProcess unzip;
  unzip.start("unzip", {"-Z1", QString::fromStdString(workbook)});
  if (!unzip.waitForFinished(30000)) return {};
  return Lines(unzip.readAllStandardOutput().toStdString());
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteAll(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

const std::string kOldSetup = std::string(VX_TEST_DATA_DIR) + "/cli/old-setup";

class AlarmRulesExe : public ReportExe {
 protected:
  // The old setup's folder copied: its setup, its two logger files (the
  // fridge of serial number 10001 freezes from 05:00 to 05:40 on the 5th
  // and is warm from 16:40 to 17:30, and from 09:20 to 10:30 on the 6th).
  std::string CopyOldSetup() {
    for (const char* name : {"old.vxsetup", "fridge.txt", "freezer.txt"})
      fs::copy_file(kOldSetup + "/" + name, in.file(name));
    return in.file("old.vxsetup");
  }
};

// Above 8 °С for 60 minutes, below 2 °С for 15: a record with a 40-minute
// freeze and a 50-minute warm spell raises the alarm for the freeze alone,
// and the log lists both excursions.
TEST_F(AlarmRulesExe, TheFridgeProcedureGivesItsAlarmAndTheLogListsBothExcursions) {
  bench::LoggerFileRecipe recipe;
  recipe.firstReading = 41703.375;  // 05.03.2014 09:00
  recipe.stepMinutes = 10;
  recipe.count = 27;
  recipe.temperature = [](long long i) {
    if (i >= 6 && i < 10) return 1.5;   // 10:00 - 10:30
    if (i >= 16 && i < 21) return 9.0;  // 11:40 - 12:20
    return 5.0;
  };
  const std::string fridge = in.file("fridge.txt");
  bench::WriteLoggerFile(fridge, recipe);
  const std::string log = out + "/log.csv";
  const ExeRun run = RunReportExe({"-q", "-o", out, "--upper", "8", "--lower", "2", "--upper-delay", "60", "--lower-delay",
                          "15", "--fail-on-alarm", "--excursions-csv", log, fridge});
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_TRUE(Has(run.err, "Тревога - fridge")) << run.err;
  EXPECT_EQ(Lines(run.out).back(), log);
  EXPECT_EQ(ReadAll(log),
            "series,logger,zone,direction,limit,start,end,minutes,extreme,extreme_time,alarm,range_cut,cause,action,"
            "who,kind\n"
            "fridge,10001,Нижний предел,below,2.00,2014-03-05 10:00,2014-03-05 10:40,40,1.50,2014-03-05 10:00,yes,,,,,"
            "excursion\n"
            "fridge,10001,Верхний предел,above,8.00,2014-03-05 11:40,2014-03-05 12:30,50,9.00,2014-03-05 11:40,no,,,,,"
            "excursion\n");
  // One delay of 60 minutes for both: no alarm at all.
  EXPECT_EQ(RunReportExe({"-q", "-o", out, "--upper", "8", "--lower", "2", "--alarm-delay", "60", "--fail-on-alarm", fridge})
                .status,
            0);
}

// A setup an earlier version saved opens as it did and makes the same
// workbook, part for part, but for the time it was made.
TEST_F(AlarmRulesExe, AnOldSetupReportsByteForByteAsBefore) {
  const std::string setup = CopyOldSetup();
  const ExeRun run = RunReportExe({"-q", "--setup", setup, "-o", out});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string made = Lines(run.out).at(0);
  const std::string before = kOldSetup + "/report.xlsx";
  const std::vector<std::string> parts = PartNames(before);
  ASSERT_GT(parts.size(), 10u);
  EXPECT_EQ(PartNames(made), parts);
  for (const std::string& part : parts) {
    if (part == "docProps/core.xml") continue;  // the time of the report
    SCOPED_TRACE(part);
    EXPECT_EQ(WorkbookXml(made, part), WorkbookXml(before, part));
  }
  // Saved again, it says what it said.
  const std::string again = in.file("again.vxsetup");
  ASSERT_EQ(RunReportExe({"--setup", setup, "--save-setup", again}).status, 0);
  const auto json = [](const std::string& path) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(ReadAll(path))).object();
  };
  EXPECT_EQ(json(again), json(setup));
}

// Explanations kept in the setup appear in the log of a report made from
// the command line, a later read-out of the same logger included; once the
// file no longer holds the excursion, its explanation is listed apart.
TEST_F(AlarmRulesExe, ExplanationsFromTheSetupInTheLogAndApartOnceTheFileChanged) {
  std::string setup = ReadAll(CopyOldSetup());
  setup.insert(setup.rfind('}'), R"(,
    "explanations": [
        {"logger": "10001", "zone": "Нижний предел", "direction": "below", "threshold": 2,
         "start": "05.03.2014 05:00", "cause": "Разморозка, дверь открыта", "action": "Товар перенесен",
         "who": "Иванов И. И."}
    ])");
  const std::string path = in.file("explained.vxsetup");
  WriteAll(path, setup);

  const std::string line = "fridge,10001,Нижний предел,below,2.00,2014-03-05 05:00,2014-03-05 05:40,40,1.50,"
                           "2014-03-05 05:00,yes,,\"Разморозка, дверь открыта\",Товар перенесен,Иванов И. И.,"
                           "excursion\n";
  ExeRun run = RunReportExe({"-q", "--setup", path, "--stats", "--excursions-csv", "-", "-o", out});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Has(run.out, line)) << run.out;
  std::string workbook = Lines(run.err).back();
  EXPECT_TRUE(Has(WorkbookXml(workbook), "Товар перенесен"));

  // A later read-out of the same logger under another name.
  fs::copy_file(in.file("fridge.txt"), in.file("fridge-later.txt"));
  run = RunReportExe({"-q", "--setup", path, "--excursions-csv", "-", "-o", out, in.file("fridge-later.txt")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Has(run.out, "fridge-later,10001,Нижний предел,below,2.00,2014-03-05 05:00,")) << run.out;
  EXPECT_TRUE(Has(run.out, "Иванов И. И.,excursion\n")) << run.out;

  // The freeze taken out of the file: the explanation stays in the report.
  std::string fridge = ReadAll(in.file("fridge.txt"));
  for (const char* time : {"05:00", "05:10", "05:20", "05:30"}) {
    const size_t at = fridge.find(std::string("05/03/2014 ") + time + " -");
    ASSERT_NE(at, std::string::npos);
    fridge.replace(at + 18, 8, "    5.00");
  }
  WriteAll(in.file("fridge.txt"), fridge);
  run = RunReportExe({"-q", "--setup", path, "--stats", "--excursions-csv", "-", "-o", out});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(Has(run.out, line)) << run.out;
  EXPECT_TRUE(Has(run.out, "fridge,10001,Нижний предел,below,2.00,2014-03-05 05:00,,,,,,,\"Разморозка, дверь "
                           "открыта\",Товар перенесен,Иванов И. И.,explanation_not_in_record\n"))
      << run.out;
  workbook = Lines(run.err).back();
  EXPECT_TRUE(Has(WorkbookXml(workbook), "Пояснения к отклонениям, которых нет в записи"));
}

}  // namespace
}  // namespace vx::cli

#endif  // VX_REPORT_EXE
