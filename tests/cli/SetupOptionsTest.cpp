// --setup, --save-setup and --range: a setup's values under the command line's.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "bench/LoggerFileMaker.h"
#include "cli/BatchRun.h"
#include "cli/CliOptions.h"
#include "cli/SetupOptions.h"
#include "state/ReportSetup.h"
#include "tests/support/TempDir.h"

namespace vx::cli {
namespace {

constexpr TDateTime k05March0900 = 41703.375;

// Writes a short logger file of eight readings into the test's folder and returns its full path;
// `name` may lead into a subfolder, which the caller creates first.
std::string WriteLogger(const test::TempDir& dir, const std::string& name, TDateTime first) {
  bench::LoggerFileRecipe recipe;
  recipe.firstReading = first;
  recipe.count = 8;
  const std::string path = dir.file(name);
  bench::WriteLoggerFile(path, recipe);
  return path;
}

// Row 1 has limits of its own (upper 6, delay 10) that differ from the common ones in "chart" (8
// and 30), so a mix-up of the two shows. Row 2 is unticked and has neither color nor limits. The
// paths and saveDir are relative, to be resolved against the setup's folder.
const char* const kSetup = R"({"format": 1,
  "files": [
    {"path": "Камера 1.txt", "name": "Холодильник", "color": "#FF0000", "marker": "circle",
     "markerSize": 9, "limits": {"upperLimit": 6, "alarmDelay": 10}},
    {"path": "sub/Камера 2.txt", "name": "Морозильник", "include": false}],
  "range": {"kind": "fixed", "from": "05.03.2014 09:00", "to": "06.03.2014 18:30"},
  "chart": {"title": "Склад", "organisation": "ООО «Холод»", "tempMin": -25, "tempMax": 15,
            "tempStep": 5, "timeStep": "2d", "verticalGridlines": true, "upperLimit": 8,
            "lowerLimit": 2, "alarmDelay": 30, "alarmTotal": 90},
  "statisticsSheet": true, "reportInfo": true, "pdf": true, "saveDir": "out"})";

TEST(SetupOptions, SetupGivesTheOptionsAndTheCommandLineWins) {
  test::TempDir dir;
  const std::string setup = dir.write("month.vxsetup", kSetup);

  const CliOptions o = ParseArguments({"--setup", setup});
  EXPECT_EQ(o.files, (std::vector<std::string>{dir.file("Камера 1.txt"), dir.file("sub/Камера 2.txt")}));
  // Rows are keyed from 1 in the order of the files, not from 0.
  EXPECT_EQ(o.series.at(1).name, "Холодильник");
  // The color is kept with red in the lowest byte: "#FF0000" is read as 0x0000FF.
  EXPECT_EQ(o.series.at(1).color, 0x0000FFu);
  EXPECT_EQ(o.series.at(1).marker, 4);
  EXPECT_EQ(o.series.at(1).markerSize, 9);
  EXPECT_EQ(o.series.at(2).include, false);
  // What a row leaves out stays unset instead of getting a default, so later steps can still tell
  // "not given" from a chosen value.
  EXPECT_FALSE(o.series.at(2).color);
  EXPECT_EQ(o.from->Value(), k05March0900);
  EXPECT_EQ(o.to->hour, 18);
  EXPECT_EQ(o.title, "Склад");
  EXPECT_TRUE(o.pdf && o.grid && o.stats && o.info);
  EXPECT_EQ(o.organisation, "ООО «Холод»");
  EXPECT_EQ(o.tempMin, -25);
  EXPECT_EQ(o.tempStep, 5);
  // The one text "2d" of the setup is split into two options, a mode and a count of steps.
  EXPECT_EQ(o.timeAxisMode, 2);
  EXPECT_EQ(o.timeStepCount, 2);
  EXPECT_EQ(o.lower, 2);
  EXPECT_EQ(o.alarmDelay, 30);
  EXPECT_EQ(o.alarmTotal, 90);
  // In the order upper, lower, delay, total. The two the row leaves out stay empty here and are
  // not filled with the common 2 and 90.
  const AlarmLimits ownLimits{6, std::nullopt, 10, std::nullopt};
  EXPECT_EQ(o.series.at(1).limits, ownLimits);
  EXPECT_FALSE(o.series.at(2).limits);
  // The relative "out" is taken from the setup's own folder, not from the directory the program
  // was started in.
  EXPECT_EQ(o.outputDir, dir.file("out"));

  // Options beside it win; a --series key changes one key of the row's look.
  const CliOptions over = ParseArguments({"--title", "Другой", "--organisation", "ИП Иванов", "--upper", "10",
                                          "--range", "last-month", "--series", "1:color=#00FF00,lower=1",
                                          "--alarm-total", "45", "-o", "/tmp", "--setup", setup});
  // --setup stands last in these arguments and still loses, so precedence does not depend on the
  // order in which options are typed.
  EXPECT_EQ(over.title, "Другой");
  EXPECT_EQ(over.organisation, "ИП Иванов");
  EXPECT_EQ(over.upper, 10);
  // Only --upper was given, so the lower limit of 2 still comes from the setup: the common limits
  // are laid over one by one, not as a block.
  EXPECT_EQ(over.lower, 2);
  // A rule on the command line clears the setup's fixed bounds; left in place, they would compete
  // with the rule for the same range.
  EXPECT_FALSE(over.from || over.to);
  EXPECT_EQ(over.range->kind, RangeKind::LastMonth);
  EXPECT_EQ(over.series.at(1).color, 0x00FF00u);
  EXPECT_EQ(over.series.at(1).name, "Холодильник");
  EXPECT_EQ(over.alarmTotal, 45);
  // A limit key changes the row's own limits of the setup, not the common ones.
  EXPECT_EQ(over.series.at(1).limits, (AlarmLimits{6, 1, 10, std::nullopt}));
  EXPECT_EQ(over.outputDir, "/tmp");

  // Files beside it replace its files; looks go by file name.
  const CliOptions files =
      ParseArguments({"--setup", setup, "/new/Камера 2.txt", "/new/Камера 3.txt", "/new/Камера 1.txt"});
  EXPECT_EQ(files.files.size(), 3u);
  // "/new/Камера 2.txt" takes the look of "sub/Камера 2.txt" although the folder differs, and is
  // row 1 now because it is the first file given.
  EXPECT_EQ(files.series.at(1).name, "Морозильник");
  // The setup knows no "Камера 3.txt", so row 2 gets no entry at all, not the look of the setup's
  // second row.
  EXPECT_EQ(files.series.count(2), 0u);
  EXPECT_EQ(files.series.at(3).name, "Холодильник");

  // Limits that form no band once laid over the setup's are refused.
  EXPECT_THROW(ParseArguments({"--setup", setup, "--upper", "1"}), UsageError);
}

// A bound given beside a setup replaces that bound alone: the setup's other
// one stays, whether the setup keeps fixed bounds or a rule.
TEST(SetupOptions, OneBoundBesideASetupKeepsTheSetupsOther) {
  test::TempDir dir;
  const std::string fixed = dir.write("fixed.vxsetup", kSetup);
  const std::string rule = dir.write(
      "rule.vxsetup", R"({"format": 1, "files": [{"path": "a.txt"}], "range": {"kind": "last-days", "days": 7}})");
  ProgramState state;  // loaded files far from every bound below
  // These days lie in 2009 and 2023, while the cases below expect 2014 or 2024, so a bound wrongly
  // taken from the loaded files would be seen at once.
  state.WidenLoadedRange({40000, 45000});
  // A fixed day makes the rules repeatable: seven days that end on 31 March, that day included,
  // start on 25 March.
  const CalendarDay today{2024, 3, 31};
  const struct {
    std::vector<std::string> args;
    const char* range;
  } cases[] = {
      {{"--setup", fixed, "--from", "06.03.2014 00:00"}, "06.03.2014 0:00 - 06.03.2014 18:30"},
      {{"--setup", fixed, "--to", "05.03.2014 12:00"}, "05.03.2014 9:00 - 05.03.2014 12:00"},
      {{"--setup", fixed}, "05.03.2014 9:00 - 06.03.2014 18:30"},
      {{"--setup", rule, "--to", "30.03.2024 12:00"}, "25.03.2024 00:00 - 30.03.2024 12:00"},
      {{"--setup", rule, "--from", "01.03.2024"}, "01.03.2024 0:00 - 31.03.2024 23:59"},
      {{"--setup", fixed, "--range", "last-days=7"}, "25.03.2024 00:00 - 31.03.2024 23:59"},
  };
  // A bound kept or typed as a date shows its hour without a leading zero ("9:00", "0:00"), one
  // worked out from a rule with it ("00:00"). The expected texts rely on this, so a mixed range
  // shows which side came from where.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range);
    const RangeTexts t = RangeFor(ParseArguments(c.args), state, today);
    EXPECT_EQ(t.fromDate + " " + t.fromHour + ":" + t.fromMinute + " - " + t.toDate + " " + t.toHour + ":" +
                  t.toMinute,
              c.range);
  }
  // A bound past the setup's other one is refused as two given so would be.
  EXPECT_THROW(ParseArguments({"--setup", fixed, "--from", "07.03.2014"}), UsageError);
  // Saved again, the setup keeps its other bound too.
  const ReportSetup saved = SetupFromOptions(
      ParseArguments({"--save-setup", dir.file("new.vxsetup"), "--setup", fixed, "--from", "06.03.2014 00:00"}),
      dir.path());
  // Replacing one bound leaves the range fixed; it is saved with both ends, not as a rule.
  EXPECT_EQ(saved.range.kind, RangeKind::Fixed);
  // 9:00 on 5 March plus 15 hours is midnight on 6 March, the bound given on the command line.
  EXPECT_EQ(saved.range.from, k05March0900 + 15.0 / 24);
  // One day and 9.5 hours after 9:00 on 5 March is 18:30 on 6 March, the setup's own end. The
  // fraction 9.5/24 has no exact binary form, hence the comparison with a tolerance.
  EXPECT_DOUBLE_EQ(saved.range.to, k05March0900 + 1 + 9.5 / 24);
}

TEST(SetupOptions, WrongSetupIsAUsageErrorNamingFileAndField) {
  test::TempDir dir;
  const std::string bad = dir.write("bad.vxsetup", R"({"format": 1, "files": [{"path": "a", "markerSize": 100}]})");
  // The exception is caught by hand because its text is checked too; ADD_FAILURE covers the case
  // where nothing is thrown.
  try {
    ParseArguments({"--setup", bad});
    ADD_FAILURE();
  } catch (const UsageError& e) {
    const std::string text = e.what();
    EXPECT_NE(text.find(bad), std::string::npos) << text;
    // The field's path counts rows from 1, as --series does, so the only row is files[1].
    EXPECT_NE(text.find("files[1].markerSize"), std::string::npos) << text;
  }
  EXPECT_THROW(ParseArguments({"--setup", dir.file("none.vxsetup")}), UsageError);
  // A setup without files is valid in itself: it is refused only when the command line names no
  // file either.
  const std::string empty = dir.write("empty.vxsetup", R"({"format": 1})");
  EXPECT_THROW(ParseArguments({"--setup", empty}), UsageError);
  EXPECT_NO_THROW(ParseArguments({"--setup", empty, "a.txt"}));
}

TEST(SetupOptions, RangeRules) {
  EXPECT_EQ(ParseArguments({"--range", "last-days=7", "a"}).range->days, 7);
  EXPECT_EQ(ParseArguments({"--range=this-month", "a"}).range->kind, RangeKind::ThisMonth);
  EXPECT_EQ(ParseArguments({"--range", "Last-Month", "a"}).range->kind, RangeKind::LastMonth);
  EXPECT_EQ(ParseArguments({"--range", "loaded", "a"}).range->kind, RangeKind::WholeLoaded);
  // Both ends of the allowed count of days are tried from outside (0 and 3661), then a missing
  // count, a count that is no number, an unknown rule and an empty text.
  for (const char* bad : {"last-days=0", "last-days=3661", "last-days", "last-days=x", "yesterday", ""})
    EXPECT_THROW(ParseArguments({"--range", bad, "a"}), UsageError) << bad;
  // Beside a setup a bound replaces one side of its range, but a rule and a bound typed on the
  // same command line contradict each other and are refused.
  EXPECT_THROW(ParseArguments({"--range", "last-month", "--from", "01.03.2014", "a"}), UsageError);

  // Taken on the day the run starts.
  ProgramState state;
  // 31 March is a hard day for "last month", as February has no 31st; 2024 is a leap year, so the
  // month must end on the 29th.
  const RangeTexts march =
      RangeFor(ParseArguments({"--range", "last-month", "a"}), state, CalendarDay{2024, 3, 31});
  EXPECT_EQ(march.fromDate + " " + march.toDate + " " + march.toHour + ":" + march.toMinute,
            "01.02.2024 29.02.2024 23:59");
}

TEST(SetupOptions, SaveSetupWritesWhatTheOptionsDescribe) {
  test::TempDir dir;
  std::ostringstream out, err;
  Console console(out, err, false);
  const std::string path = dir.file("new.vxsetup");
  const CliOptions o = ParseArguments(
      {"--save-setup", path, "--range", "last-days=14", "--info", "--organisation", "ООО", "--upper", "8",
       "--pdf", "--title", "Т", "--series", "2:name=Второй,marker=x,upper=5", "--alarm-total", "60",
       "--journal-times", "09:00", "-o", dir.path(), dir.file("a.txt"), dir.file("b.txt")});
  // Neither a.txt nor b.txt exists, yet the run succeeds: saving a setup only describes the files
  // and does not read them. Standard output gets the setup's path alone.
  EXPECT_EQ(RunBatch(o, console), kExitAllIn);
  EXPECT_EQ(out.str(), path + "\n");
  const ReportSetup setup = ReadSetupFile(path);
  ASSERT_EQ(setup.rows.size(), 2u);
  EXPECT_EQ(setup.rows[0].path, dir.file("a.txt"));
  // Without a name of its own a row is called after its file, less the extension.
  EXPECT_EQ(setup.rows[0].name, "a");
  EXPECT_FALSE(setup.rows[0].color);
  EXPECT_EQ(setup.rows[1].name, "Второй");
  EXPECT_EQ(setup.rows[1].marker, 8);
  EXPECT_EQ(setup.range.kind, RangeKind::LastDays);
  EXPECT_EQ(setup.range.days, 14);
  EXPECT_EQ(setup.limits, (AlarmLimits{8, std::nullopt, 0, 60}));
  EXPECT_FALSE(setup.rows[0].limits);
  // The row's upper=5 is laid over the common limits and the whole set is saved, so the total of
  // 60 comes along; row 1 gave no limit and stores none.
  EXPECT_EQ(setup.rows[1].limits, (AlarmLimits{5, std::nullopt, 0, 60}));
  EXPECT_TRUE(setup.pdf);
  EXPECT_EQ(setup.title, "Т");
  EXPECT_TRUE(setup.reportInfo);
  EXPECT_EQ(setup.organisation, "ООО");
  EXPECT_EQ(setup.saveDir, dir.path());  // the setup's own folder, written "."
  EXPECT_TRUE(setup.journal);
  // Journal times are minutes since midnight: 09:00 is 9 * 60 = 540.
  EXPECT_EQ(setup.journalTimes, (std::vector<JournalTime>{540}));
  EXPECT_EQ(ParseArguments({"--setup", path}).journalTimes, setup.journalTimes);

  // A setup saved again through the command line with nothing changed is the same setup.
  const std::string again = dir.file("again.vxsetup");
  EXPECT_EQ(RunBatch(ParseArguments({"--setup", path, "--save-setup", again}), console), kExitAllIn);
  // Comparing whole setups also covers fields not checked one by one above: a field lost in
  // reading or in writing breaks the equality.
  EXPECT_EQ(ReadSetupFile(again), setup);

  // A setup keeps a whole range, and no option of a run only.
  EXPECT_THROW(ParseArguments({"--save-setup", path, "--from", "01.03.2014", "a"}), UsageError);
  EXPECT_THROW(ParseArguments({"--save-setup", path, "--fail-on-alarm", "a"}), UsageError);
  // A folder that does not exist: a message, no file.
  EXPECT_EQ(RunBatch(ParseArguments({"--save-setup", dir.file("no/such.vxsetup"), "a"}), console),
            kExitUsage);
  EXPECT_NE(err.str().find("no/such.vxsetup"), std::string::npos);
}

// Rows a setup leaves unticked are its choice: the run is complete without them.
TEST(SetupOptions, RunOfASetupWithAnUntickedRow) {
  test::TempDir dir;
  WriteLogger(dir, "Камера 1.txt", k05March0900);
  // The subfolder must be there before the second logger file is written into it, and "out" before
  // the run saves its report there.
  std::filesystem::create_directories(dir.file("sub"));
  WriteLogger(dir, "sub/Камера 2.txt", k05March0900);
  std::filesystem::create_directories(dir.file("out"));
  const std::string setup = dir.write("month.vxsetup", kSetup);
  std::ostringstream out, err;
  Console console(out, err, false);
  EXPECT_EQ(RunBatch(ParseArguments({"--setup", setup}), console), kExitAllIn) << err.str();
  // The report lands in the setup's saveDir, resolved against the setup's folder, and its path is
  // printed on standard output.
  EXPECT_NE(out.str().find(dir.file("out") + "/Vexplot-"), std::string::npos) << out.str();
}

}  // namespace
}  // namespace vx::cli
