#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench/LoggerFileMaker.h"
#include "state/Session.h"
#include "tests/support/TempDir.h"

namespace vx {
namespace {

using test::TempDir;

TEST(ProgramFolders, HomeIsTheProgramsDirectoryOrTheUsersDocuments) {
  TempDir documents, home;
  const std::string missing = documents.file("gone");
  struct Case {
    ProgramFolders folders;
    std::string home, folderDialog;
  };
  const Case cases[] = {
      // Run from its own folder: everything starts there; the folder dialog
      // gets the directory without its trailing "/".
      {{"/opt/vexplot", false, documents.path(), home.path()}, "/opt/vexplot/", "/opt/vexplot"},
      {{"/usr/bin", true, documents.path(), home.path()}, documents.path() + "/",
       documents.path() + "/"},
      {{"/usr/bin", true, documents.path() + "/", home.path()}, documents.path() + "/",
       documents.path() + "/"},
      // No documents folder: the home folder.
      {{"/usr/bin", true, missing, home.path()}, home.path() + "/", home.path() + "/"},
      {{"/usr/bin", true, "", home.path() + "/"}, home.path() + "/", home.path() + "/"},
      {{"/usr/bin", true, "", ""}, "/", "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folders.programDir + " " + c.folders.documentsDir);
    EXPECT_EQ(c.folders.Home(), c.home);
    // A save directory that is not there (or none) starts it there too; one
    // that is there starts it in itself.
    EXPECT_EQ(c.folders.FolderDialogStart(missing), c.folderDialog);
    EXPECT_EQ(c.folders.FolderDialogStart(""), c.folderDialog);
    EXPECT_EQ(c.folders.FolderDialogStart(home.path()), home.path());
    EXPECT_EQ(c.folders.Settings().userConfig, c.folders.userFolders);
  }
}

// The register lies where the settings file does: beside a program run
// from its folder, in the user's data folder for one installed; a register
// named in the environment wins.
TEST(ProgramFolders, TheRegisterLiesBesideTheProgramOrInTheUsersDataFolder) {
  struct Variable {
    const char* name;
    std::optional<std::string> value, old;
  };
  std::vector<Variable> saved = {{"VEXPLOT_REGISTER", {}, {}}, {"XDG_DATA_HOME", {}, {}}, {"HOME", {}, {}}};
  for (Variable& v : saved)
    if (const char* old = std::getenv(v.name)) v.old = old;
  const auto set = [](const char* name, const std::optional<std::string>& value) {
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  };
  struct Case {
    bool userFolders;
    std::optional<std::string> named, dataHome, home;
    std::string path;
  };
  const Case cases[] = {
      {false, {}, "/data", "/home/u", "/opt/vexplot/register.jsonl"},
      {true, {}, "/data", "/home/u", "/data/Vexplot/register.jsonl"},
      {true, {}, {}, "/home/u", "/home/u/.local/share/Vexplot/register.jsonl"},
      {true, {}, "relative", "/home/u", "/home/u/.local/share/Vexplot/register.jsonl"},
      {true, {}, {}, {}, ""},
      {false, "/srv/shared/register.jsonl", "/data", "/home/u", "/srv/shared/register.jsonl"},
  };
  for (const Case& c : cases) {
    set("VEXPLOT_REGISTER", c.named);
    set("XDG_DATA_HOME", c.dataHome);
    set("HOME", c.home);
    ProgramFolders folders;
    folders.programDir = "/opt/vexplot";
    folders.userFolders = c.userFolders;
    EXPECT_EQ(folders.RegisterPath(), c.path) << c.userFolders << " " << c.dataHome.value_or("-");
  }
  for (const Variable& v : saved) set(v.name, v.old);
}

TEST(Session, StartForgetsTheFilesButNotTheWatchersChoices) {
  ProgramState state;
  state.SourceFiles = {"/d/a.txt"};
  state.UnloadedRememberedFiles = {{0, "/mnt/b.txt", ""}};
  state.StrokaSt = 2;
  state.SeriesColor[1] = 0x123456;
  state.TempAxisMin = -5;
  state.UpperLimit = 8;
  state.StatisticsSheet = true;
  StartProgramState(state, "/home/u/Документы/");
  EXPECT_EQ(state.StartupDir, "/home/u/Документы/");
  EXPECT_TRUE(state.SourceFiles.empty());
  EXPECT_TRUE(state.UnloadedRememberedFiles.empty());
  EXPECT_EQ(state.StrokaSt, 1);
  EXPECT_EQ(state.SeriesColor[1], kDefaultPalette[0]);
  EXPECT_EQ(state.TempAxisMin, AxisAuto);
  EXPECT_EQ(state.UpperLimit, 8.0);
  EXPECT_TRUE(state.StatisticsSheet);
}

// A run that closes, and the next one that starts from what it remembered.
TEST(Session, CloseRemembersAndTheNextStartReadsAndReloadsQuietly) {
  TempDir program, data;
  bench::LoggerFileRecipe recipe;
  recipe.firstReading = 41703.5;
  recipe.count = 4;
  const std::string kept = data.file("a.txt");
  bench::WriteLoggerFile(kept, recipe);
  const std::string gone = data.file("gone.txt");
  const SettingsPlace place{program.path(), false};

  // Nothing remembered yet: the defaults stay, and nothing is reloaded.
  ProgramState first;
  StartProgramState(first, program.path() + "/");
  RememberedSettings none = ReadRememberedSettings(first, place, program.path() + "/");
  EXPECT_EQ(none.saveDir, program.path() + "/");
  EXPECT_EQ(none.chartWindowPlace, std::nullopt);
  EXPECT_EQ(none.error, "");
  EXPECT_TRUE(ReloadRememberedQuietly(first).rows.empty());

  first.SourceFiles = {gone, kept};
  first.StartupDir = data.path();
  EXPECT_EQ(RememberAtClose(first, place, "/srv/Отчёты", std::nullopt), "");

  // The chart window was never opened: no place is remembered for it.
  ProgramState second;
  StartProgramState(second, program.path() + "/");
  const RememberedSettings remembered = ReadRememberedSettings(second, place, "/default/");
  EXPECT_EQ(remembered.saveDir, "/srv/Отчёты");
  EXPECT_EQ(remembered.chartWindowPlace, std::nullopt);
  EXPECT_EQ(second.StartupDir, data.path());
  const LoadResult reloaded = ReloadRememberedQuietly(second);
  ASSERT_EQ(reloaded.rows.size(), 1u);
  EXPECT_EQ(reloaded.rows[0].path, kept);
  EXPECT_EQ(reloaded.error, "");
  EXPECT_EQ(second.SourceFiles, (std::vector<std::string>{kept}));
  // The file that did not load is kept for a later start.
  ASSERT_EQ(second.UnloadedRememberedFiles.size(), 1u);
  EXPECT_EQ(second.UnloadedRememberedFiles[0].path, gone);

  // Opened this time: its place is remembered, and comes back next time.
  const ProgramState::WindowPlace chart{0, 0, 0, 0, "AdnQywADAAAAAAAoAAAAMg=="};
  EXPECT_EQ(RememberAtClose(second, place, remembered.saveDir, chart), "");
  ProgramState third;
  StartProgramState(third, program.path() + "/");
  EXPECT_EQ(ReadRememberedSettings(third, place, "/default/").chartWindowPlace, chart);
  // Not opened in the third run: the place it has stays remembered.
  EXPECT_EQ(RememberAtClose(third, place, "/srv/Отчёты", std::nullopt), "");
  ProgramState fourth;
  EXPECT_EQ(ReadRememberedSettings(fourth, place, "/default/").chartWindowPlace, chart);
}

TEST(Session, CloseThatCannotWriteSaysSo) {
  TempDir program;
  ProgramState state;
  const SettingsPlace nowhere{program.file("missing/dir"), false};
  EXPECT_EQ(RememberAtClose(state, nowhere, "/srv", std::nullopt),
            "Не удалось сохранить файл настроек Vexplot.ini");
  EXPECT_FALSE(std::filesystem::exists(program.file("missing")));
}

}  // namespace
}  // namespace vx
