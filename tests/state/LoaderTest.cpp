#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/Loader.h"
#include "state/SettingsFile.h"
#include "bench/LoggerFileMaker.h"
#include "common/TextFile.h"
#include "loggerfile/TableLayout.h"
#include "state/TableLayoutStore.h"
#include "tests/support/TableFixtures.h"
#include "tests/support/TempDir.h"

namespace vx {
namespace {

using test::TempDir;

const double k05Mar2014 = 41703;

// A logger file of `count` readings every 10 minutes from `first`.
std::string Logger(const TempDir& dir, const std::string& name, TDateTime first, int count = 6,
                   const std::string& device = "Устройство - 21, серийный номер 10001",
                   const std::string& label = "Камера") {
  bench::LoggerFileRecipe recipe;
  recipe.deviceLine = device;
  recipe.label = label;
  recipe.firstReading = first;
  recipe.stepMinutes = 10;
  recipe.count = count;
  const std::string path = dir.file(name);
  bench::WriteLoggerFile(path, recipe);
  return path;
}

// A file that passes the device test and breaks off in its readings.
std::string Broken(const TempDir& dir, const std::string& name) {
  bench::LoggerFileRecipe recipe;
  recipe.firstReading = k05Mar2014 - 30;  // would widen the range by a month
  recipe.count = 3;
  return dir.write(name, bench::MakeLoggerFileText(recipe) + *Utf8ToCp1251("Ярлык\r\n"));
}

std::vector<std::string> Names(const LoadResult& r) {
  std::vector<std::string> names;
  for (const auto& row : r.rows) names.push_back(row.name);
  return names;
}

TEST(InteractiveLoad, AdmitsFilesPassingTheDeviceTestInDialogOrder) {
  TempDir dir;
  const std::string a = Logger(dir, "a.txt", k05Mar2014 + 0.5, 6, "Устройство - 21", "Склад");
  const std::string b = Logger(dir, "b.txt", k05Mar2014, 6, "Устройство - 3001");
  const std::string c = Logger(dir, "report.txt.txt", k05Mar2014 + 2);
  ProgramState state;
  state.SeriesInclude[1] = 0;
  const LoadResult r = LoadChosenFiles(state, {a, b, c});

  EXPECT_EQ(r.admitted, 2);
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.notLoaded, 0);
  ASSERT_EQ(r.rows.size(), 2u);
  EXPECT_EQ(Names(r), (std::vector<std::string>{"a", "report.txt"}));
  EXPECT_EQ(r.rows[0].path, a);
  EXPECT_EQ(r.rows[0].label, "Склад");
  EXPECT_EQ(r.rows[0].interval, "05/03/2014 12:00 - 05/03/2014 12:50");
  EXPECT_EQ(state.SourceFiles, (std::vector<std::string>{a, c}));
  EXPECT_EQ(state.StrokaSt, 3);
  EXPECT_EQ(state.SeriesInclude[1], 1);
  EXPECT_EQ(state.SeriesInclude[2], 1);
  EXPECT_EQ(state.StartupDir, dir.path());
  EXPECT_DOUBLE_EQ(state.min, k05Mar2014 + 0.5);
  EXPECT_DOUBLE_EQ(state.m, k05Mar2014 + 2 + 50.0 / 1440);

  // A later load appends: same file again, a new row with row 3's colour.
  const LoadResult again = LoadChosenFiles(state, {a});
  ASSERT_EQ(again.rows.size(), 1u);
  EXPECT_EQ(again.rows[0].interval, r.rows[0].interval);
  EXPECT_EQ(state.SourceFiles, (std::vector<std::string>{a, c, a}));
  EXPECT_EQ(state.StrokaSt, 4);
  EXPECT_EQ(state.SeriesColor[3], 0x00FFFFu);
}

TEST(InteractiveLoad, NothingAdmittedChangesNothing) {
  TempDir dir;
  ProgramState state;
  state.StartupDir = "/start/";
  const LoadResult r =
      LoadChosenFiles(state, {Logger(dir, "x.txt", k05Mar2014, 3, "Устройство - 12")});
  EXPECT_EQ(r.admitted, 0);
  EXPECT_TRUE(r.rows.empty());
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(state.StartupDir, "/start/");
  EXPECT_EQ(state.StrokaSt, 1);
  EXPECT_EQ(state.min, 0);
}

// The file whose readings cannot be read stops the load: it gets no row and
// its readings stretch no date list; rows before it stay.
TEST(InteractiveLoad, FailingFileStopsTheLoadAndLeavesNoTrace) {
  TempDir dir;
  const std::string good = Logger(dir, "good.txt", k05Mar2014);
  const std::string broken = Broken(dir, "broken.txt");
  const std::string later = Logger(dir, "later.txt", k05Mar2014 + 5);
  ProgramState state;
  const LoadResult r = LoadChosenFiles(state, {good, broken, later});

  EXPECT_EQ(Names(r), std::vector<std::string>{"good"});
  EXPECT_NE(r.error.find("не является допустимой датой"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find("\nФайл " + broken + ", строка "), std::string::npos) << r.error;
  EXPECT_EQ(state.SourceFiles, std::vector<std::string>{good});
  EXPECT_EQ(state.StrokaSt, 2);
  EXPECT_DOUBLE_EQ(state.min, k05Mar2014);
  EXPECT_DOUBLE_EQ(state.m, k05Mar2014 + 50.0 / 1440);
}

TEST(InteractiveLoad, UnreadableFileIsReportedAndFilesBeforeItLoad) {
  TempDir dir;
  const std::string good = Logger(dir, "good.txt", k05Mar2014);
  ProgramState state;
  const LoadResult r = LoadChosenFiles(state, {good, dir.file("gone.txt"), good});
  EXPECT_EQ(Names(r), std::vector<std::string>{"good"});
  EXPECT_NE(r.error.find("gone.txt"), std::string::npos) << r.error;
  EXPECT_EQ(state.SourceFiles.size(), 1u);
}

TEST(InteractiveLoad, StopsAtOneHundredRowsAndCountsTheRest) {
  TempDir dir;
  const std::string file = Logger(dir, "f.txt", k05Mar2014, 2);
  ProgramState state;
  const LoadResult first = LoadChosenFiles(state, std::vector<std::string>(98, file));
  EXPECT_EQ(first.rows.size(), 98u);
  const LoadResult r = LoadChosenFiles(state, std::vector<std::string>(5, file));
  EXPECT_EQ(r.rows.size(), 2u);
  EXPECT_EQ(r.notLoaded, 3);
  EXPECT_EQ(state.StrokaSt, 101);
  EXPECT_EQ(state.SourceFiles.size(), 100u);
  EXPECT_EQ(CapacityMessage(3), "Файлы не загружены: 3. Список вмещает не более 100 файлов.");
  EXPECT_EQ(CapacityMessage(0), "");
}

// A remembered file that fails gets no row; rows and SourceFiles stay in
// step, and the settings file written at exit still names it in its place.
TEST(StartupReload, SkipsFailingFilesSilentlyButRemembersThem) {
  TempDir dir;
  const std::string a = Logger(dir, "a.txt", k05Mar2014);
  const std::string c = Logger(dir, "c.txt", k05Mar2014 + 1, 6, "Устройство - 3001");
  const std::string missing = dir.file("unmounted/b.txt");
  const std::string broken = Broken(dir, "d.txt");
  ProgramState state;
  state.StartupDir = "/remembered";
  state.SourceFiles = {missing, a, broken, c};

  const LoadResult r = ReloadRememberedFiles(state);
  EXPECT_EQ(Names(r), (std::vector<std::string>{"a", "c"}));  // no device test
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(state.SourceFiles, (std::vector<std::string>{a, c}));
  EXPECT_EQ(state.StrokaSt, 3);
  EXPECT_EQ(state.SeriesInclude[2], 1);
  EXPECT_EQ(state.StartupDir, "/remembered");
  EXPECT_DOUBLE_EQ(state.min, k05Mar2014);

  const std::vector<std::string> written = SplitLines(DecodeText(SettingsFileBytes("/s", state)));
  EXPECT_EQ(std::vector<std::string>(written.begin() + 6, written.end()),
            (std::vector<std::string>{"Исходный файл=" + missing, "Исходный файл=" + a,
                                      "Исходный файл=" + broken, "Исходный файл=" + c}));

  // Reset forgets them too.
  state.Reset();
  EXPECT_EQ(SplitLines(DecodeText(SettingsFileBytes("/s", state))).size(), 6u);
}

// A table among the remembered files comes back at the next start read with
// its layout, never passed over as a file of another device; one remembered
// without its layout is read with the layout of its header. The layouts go
// round the settings file in lines after the standard ones.
TEST(StartupReload, TablesComeBackWithTheirLayouts) {
  TempDir dir;
  const test::TableFixture semicolons = test::SemicolonTable(), iso = test::IsoCommaTable();
  const std::string a = Logger(dir, "a.txt", k05Mar2014);
  const std::string fridge = dir.write(semicolons.name, semicolons.bytes);
  const std::string van = dir.write(iso.name, iso.bytes);
  const std::string gone = dir.file("unmounted/" + semicolons.name);
  ProgramState before;
  before.SourceFiles = {a, fridge, van};
  before.SeriesLayout[2] = semicolons.layout;
  before.SeriesLayout[3] = iso.layout;
  before.UnloadedRememberedFiles = {{3, gone, semicolons.layout}};
  before.TableLayouts["Timestamp | Temperature (°C) | Humidity (%RH)"] = iso.layout;
  const std::string bytes = SettingsFileBytes("/s", before);
  const std::vector<std::string> lines = SplitLines(DecodeText(bytes));
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 6, lines.begin() + 10),
            (std::vector<std::string>{"Исходный файл=" + a, "Исходный файл=" + fridge, "Исходный файл=" + van,
                                      "Исходный файл=" + gone}));
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 10, lines.end()),
            (std::vector<std::string>{"Разметка файла=" + semicolons.layout + "\t" + fridge,
                                      "Разметка файла=" + iso.layout + "\t" + van,
                                      "Разметка файла=" + semicolons.layout + "\t" + gone,
                                      "Разметка таблицы=" + iso.layout + "\tTimestamp | Temperature (°C) | Humidity (%RH)"}));

  dir.write(kSettingsFileName, bytes);
  ProgramState state;
  std::string saveDir;
  ReadSettingsFile(SettingsPlace{dir.path(), false}, saveDir, state);
  state.RememberedLayouts.erase(van);  // an older settings file: the header's layout reads it
  const LoadResult r = ReloadRememberedFiles(state);
  ASSERT_EQ(r.rows.size(), 3u);
  EXPECT_EQ(r.rows[1].label, "Регистратор ТХ-5 Серийный номер 1234 Холодильник 2");
  EXPECT_EQ(state.SeriesLayout[2], semicolons.layout);
  EXPECT_EQ(state.SeriesLayout[3], iso.layout);
  EXPECT_EQ(state.SeriesExtent[3]->latest, EncodeDateTime({2024, 3, 6, 0, 0, 0}));
  ASSERT_EQ(state.UnloadedRememberedFiles.size(), 1u);
  EXPECT_EQ(state.UnloadedRememberedFiles[0].layout, semicolons.layout);
  EXPECT_EQ(SettingsFileBytes("/s", state), bytes);

  // A line whose layout does not read is passed over.
  ProgramState edited;
  EXPECT_TRUE(ReadLayoutLine(kTableLayoutKey, "dates=someday\tTime | Temp", edited));
  EXPECT_TRUE(ReadLayoutLine(kTableLayoutKey, "delimiter=;", edited));
  EXPECT_FALSE(ReadLayoutLine("Исходный файл", "delimiter=;\tx", edited));
  EXPECT_TRUE(edited.TableLayouts.empty());
}

TEST(StartupReload, KeepsFilesPastTheCapacityForLaterRuns) {
  TempDir dir;
  const std::string file = Logger(dir, "f.txt", k05Mar2014, 2);
  ProgramState state;
  state.SourceFiles.assign(103, file);
  const LoadResult r = ReloadRememberedFiles(state);
  EXPECT_EQ(r.rows.size(), 100u);
  EXPECT_EQ(r.notLoaded, 3);
  EXPECT_EQ(state.SourceFiles.size(), 100u);
  EXPECT_EQ(SplitLines(DecodeText(SettingsFileBytes("/s", state))).size(), 6u + 103u);
}

// A file's readings as the lines of its table, after a header that passes
// the device test.
std::string Readings(const TempDir& dir, const std::string& name, std::initializer_list<std::string_view> lines) {
  std::string text = test::Cp1251Lines({"Устройство - 21", "Значения температуры"});
  for (std::string_view line : lines) text += std::string(line) + "\r\n";
  return dir.write(name, text);
}

// The loaded range and each row's extent come from the earliest and the
// latest reading, whatever their order in the file and whatever their time:
// a reading at 30.12.1899 00:00 is a time like any other, not "nothing yet".
TEST(InteractiveLoad, ExtentAndLoadedRangeAreTheEarliestAndLatestReadings) {
  TempDir dir;
  const TDateTime k01Mar = k05Mar2014 - 4, k10Mar2345 = k05Mar2014 + 5 + 23.75 / 24;
  // Two read-outs joined: 01.03 - 10.03, then again 01.03 - 03.03.
  const std::string joined = Readings(dir, "joined.txt", {" 01/03/2014 00:00 - 1", " 10/03/2014 23:45 - 2",
                                                          " 01/03/2014 00:15 - 3", " 03/03/2014 12:00 - 4"});
  const std::string zero = Readings(dir, "zero.txt", {" 30/12/1899 00:00 - 1", " 05/03/2014 09:00 - 2"});
  const std::string zeroAlone = Readings(dir, "zero-alone.txt", {" 30/12/1899 00:00 - 1"});
  const std::string later = Logger(dir, "later.txt", k05Mar2014);
  const std::string header = Readings(dir, "header.txt", {});
  const struct {
    const char* what;
    std::vector<std::string> files;
    TDateTime min, m;
  } cases[] = {
      {"joined read-outs", {joined}, k01Mar, k10Mar2345},
      {"a reading at 30.12.1899 00:00, then others", {zero, joined}, 0, k10Mar2345},
      {"only a reading at 30.12.1899 00:00, then a file", {zeroAlone, later}, 0, k05Mar2014 + 50.0 / 1440},
      {"the other way round", {later, zeroAlone}, 0, k05Mar2014 + 50.0 / 1440},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramState state;
    const LoadResult r = LoadChosenFiles(state, c.files);
    ASSERT_EQ(r.rows.size(), c.files.size());
    EXPECT_TRUE(state.AnyReadingLoaded);
    EXPECT_EQ(state.min, c.min);
    EXPECT_DOUBLE_EQ(state.m, c.m);
  }

  ProgramState state;
  const LoadResult r = LoadChosenFiles(state, {joined, zeroAlone, header});
  ASSERT_EQ(r.rows.size(), 3u);
  // The interval text keeps the file's order; the extent does not.
  EXPECT_EQ(r.rows[0].interval, "01/03/2014 00:00 - 03/03/2014 12:00");
  ASSERT_TRUE(state.SeriesExtent[1]);
  EXPECT_EQ(state.SeriesExtent[1]->earliest, k01Mar);
  EXPECT_DOUBLE_EQ(state.SeriesExtent[1]->latest, k10Mar2345);
  EXPECT_EQ(state.SeriesExtent[2], (ReadingExtent{0, 0}));
  EXPECT_FALSE(state.SeriesExtent[3]);  // no readings at all

  // A table without readings widens nothing; Reset forgets the range.
  ProgramState empty;
  LoadChosenFiles(empty, {header});
  EXPECT_FALSE(empty.AnyReadingLoaded);
  state.Reset();
  EXPECT_FALSE(state.AnyReadingLoaded);
  EXPECT_EQ(state.min, 0);
}

TEST(StartupReload, NothingRememberedLoadsNothing) {
  ProgramState state;
  const LoadResult r = ReloadRememberedFiles(state);
  EXPECT_TRUE(r.rows.empty());
  EXPECT_EQ(state.StrokaSt, 1);
}

}  // namespace
}  // namespace vx
