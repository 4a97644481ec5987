// The load a user starts: each file on its own, the files loaded again asked
// about once, one message naming every file not loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/LoggerFileMaker.h"
#include "state/LoadFlow.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"

namespace vx {
namespace {

using test::ScriptedDialogs;
using test::TempDir;

const double k05Mar2014 = 41703;

std::string Logger(const TempDir& dir, const std::string& name, TDateTime first,
                   const std::string& device = "Устройство - 21, серийный номер 10001") {
  bench::LoggerFileRecipe recipe;
  recipe.deviceLine = device;
  recipe.firstReading = first;
  recipe.stepMinutes = 10;
  recipe.count = 6;
  const std::string path = dir.file(name);
  bench::WriteLoggerFile(path, recipe);
  return path;
}

std::vector<std::string> Names(const FilesLoad& load) {
  std::vector<std::string> names;
  for (const LoadedRow& row : load.rows) names.push_back(row.name);
  return names;
}

FileLoadOutcome Fault(const std::string& path, LoadFault kind, const std::string& text = {}) {
  FileLoadOutcome file;
  file.path = path;
  file.kind = kind;
  file.fault = text;
  return file;
}

// A file that cannot be loaded stops none after it; the range spans the
// files loaded only.
TEST(LoadFlow, EachFileLoadsOnItsOwn) {
  TempDir dir;
  ScriptedDialogs dialogs;
  const std::string bad = dir.write("bad.txt", test::Cp1251Lines({"Устройство - 21", "Значения температуры",
                                                                  " 01/01/2000 10:00 -     4.00",
                                                                  " 32/13/2024 10:00 -     4.00"}));
  const std::string a = Logger(dir, "a.txt", k05Mar2014);
  const std::string other = Logger(dir, "other.txt", k05Mar2014 + 1, "Устройство - 3001");
  const std::string b = Logger(dir, "b.txt", k05Mar2014 + 2);
  ProgramState state;
  const FilesLoad load = LoadGivenFiles(state, {bad, a, other, dir.file("нет.txt"), b});

  EXPECT_EQ(Names(load), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(state.SourceFiles, (std::vector<std::string>{a, b}));
  EXPECT_EQ(state.StrokaSt, 3);
  EXPECT_TRUE(load.admitted);
  EXPECT_EQ(load.given, 5u);
  ASSERT_EQ(load.notLoaded.size(), 3u);
  EXPECT_EQ(load.notLoaded[0].kind, LoadFault::Unreadable);
  EXPECT_EQ(load.notLoaded[1].kind, LoadFault::OtherDevice);
  EXPECT_EQ(load.notLoaded[2].kind, LoadFault::Unreadable);
  EXPECT_DOUBLE_EQ(state.min, k05Mar2014);
  EXPECT_EQ(state.SeriesExtent[2], (ProgramState::ReadingExtent{k05Mar2014 + 2, k05Mar2014 + 2 + 50.0 / 1440}));
  EXPECT_EQ(state.StartupDir, dir.path());
  EXPECT_TRUE(dialogs.log.empty());

  // Nothing that passes the device test: the list's header stays.
  EXPECT_FALSE(LoadGivenFiles(state, {other}).admitted);
}

// A file the list holds, or given twice, is asked about once for all; No
// (the button preselected) leaves them out, Yes loads them again.
TEST(LoadFlow, FilesLoadedAgainAreAskedAboutOnce) {
  TempDir dir;
  ScriptedDialogs dialogs;
  const std::string a = Logger(dir, "a.txt", k05Mar2014);
  const std::string b = Logger(dir, "b.txt", k05Mar2014);
  std::filesystem::create_symlink(a, dir.file("link.txt"));
  std::filesystem::create_directory(dir.file("sub"));

  EXPECT_EQ(WantedFiles({}, {a, b}), (std::vector<bool>{true, true}));
  EXPECT_TRUE(dialogs.log.empty());

  dialogs.yesNoAnswers = {false};
  EXPECT_EQ(WantedFiles({a}, {dir.file("sub/../a.txt"), b, dir.file("link.txt"), b}),
            (std::vector<bool>{false, true, false, false}));
  ASSERT_EQ(dialogs.log.size(), 1u);
  EXPECT_EQ(dialogs.log[0], "question: Файлы уже в списке: 2.\n" + dir.file("sub/../a.txt") + "\n" + b +
                                "\nДобавить еще раз?");
  EXPECT_EQ(dialogs.preselected, std::vector<DialogLayer::Preselected>{DialogLayer::Preselected::No});

  ProgramState state;
  LoadGivenFiles(state, {a});
  dialogs.yesNoAnswers = {true};
  const FilesLoad again = LoadGivenFiles(state, {a});
  EXPECT_EQ(dialogs.log.back(), "question: Файл уже в списке: " + a + ". Добавить еще раз?");
  EXPECT_EQ(state.SourceFiles, (std::vector<std::string>{a, a}));
  EXPECT_EQ(again.given, 1u);

  dialogs.yesNoAnswers = {false};
  const FilesLoad declined = LoadGivenFiles(state, {a});
  EXPECT_EQ(declined.given, 0u);
  EXPECT_TRUE(declined.notLoaded.empty());
  EXPECT_EQ(NoticeOfLoad(declined).text, "");
}

TEST(LoadFlow, NoticeNamesEveryFileNotLoaded) {
  const std::string open = "Не удается открыть файл \"/d/x.txt\". Не удается найти указанный файл";
  const std::string time = "\"32/13/2024 10:00\" не является допустимой датой и временем\nФайл /d/y.txt, строка 4";
  struct Case {
    const char* what;
    std::vector<FileLoadOutcome> notLoaded;
    std::size_t given;
    std::string text;
    bool error;
  };
  const Case cases[] = {
      {"one file that cannot be read: its error alone, as always",
       {Fault("/d/x.txt", LoadFault::Unreadable, open)}, 1, open, true},
      {"one file of another device",
       {Fault("/d/o.txt", LoadFault::OtherDevice)}, 1, "Файл не загружен.\n/d/o.txt - файл другого устройства", false},
      {"the row limit alone: its own message",
       {Fault("/d/1.txt", LoadFault::ListFull), Fault("/d/2.txt", LoadFault::ListFull)}, 5,
       CapacityMessage(2), false},
      {"several reasons, a reading's error on one line",
       {Fault("/d/y.txt", LoadFault::Unreadable, time), Fault("/d/o.txt", LoadFault::OtherDevice),
        Fault("/d/n.txt", LoadFault::NotFound), Fault("/d/1.txt", LoadFault::ListFull)},
       7,
       "Не загружены файлы: 4 из 7.\n\"32/13/2024 10:00\" не является допустимой датой и временем; Файл "
       "/d/y.txt, строка 4\n/d/o.txt - файл другого устройства\n/d/n.txt - файл не найден\n"
       "Не вошли в список (он вмещает не более 100 файлов): 1.",
       true},
      {"nothing to say", {}, 3, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FilesLoad load;
    load.notLoaded = c.notLoaded;
    load.given = c.given;
    const LoadNotice notice = NoticeOfLoad(load);
    EXPECT_EQ(notice.text, c.text);
    EXPECT_EQ(notice.error, c.error);
  }

  // A message box no taller than the screen: past 20 files the rest are counted.
  std::vector<FileLoadOutcome> many;
  for (int i = 0; i < 23; ++i) many.push_back(Fault("/d/" + std::to_string(i), LoadFault::OtherDevice));
  const std::string lines = NotLoadedLines(many);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 20);
  EXPECT_NE(lines.find("/d/19 - "), std::string::npos);
  EXPECT_EQ(lines.find("/d/20 - "), std::string::npos);
  EXPECT_EQ(lines.substr(lines.rfind('\n') + 1), "… и еще 3");
}

// The message keeps the first 20 files; its details name every file not
// loaded with its reason, those the row limit left out too, and the box keeps
// its kind.
TEST(LoadFlow, TheNoticeDetailsNameEveryFileWhereItsTextCannot) {
  ScriptedDialogs dialogs;
  FilesLoad load;
  for (int i = 0; i < 22; ++i) load.notLoaded.push_back(Fault("/d/" + std::to_string(i), LoadFault::OtherDevice));
  load.notLoaded.push_back(Fault("/d/y.txt", LoadFault::Unreadable, "\"x\" не является числом\nФайл /d/y.txt, строка 4"));
  load.notLoaded.push_back(Fault("/d/full.txt", LoadFault::ListFull));
  load.given = 30;
  ShowNotice(NoticeOfLoad(load));
  ASSERT_EQ(dialogs.detailedMessages.size(), 1u);
  const ScriptedDialogs::DetailedMessage& shown = dialogs.detailedMessages[0];
  EXPECT_TRUE(shown.error) << "a file that cannot be read puts the message in the error box";
  EXPECT_TRUE(shown.text.starts_with("Не загружены файлы: 24 из 30.\n/d/0 - файл другого устройства\n")) << shown.text;
  EXPECT_NE(shown.text.find("\n… и еще 3\n"), std::string::npos) << shown.text;
  std::vector<std::string> lines;
  for (std::size_t from = 0; from <= shown.details.size();) {
    const std::size_t end = std::min(shown.details.find('\n', from), shown.details.size());
    lines.push_back(shown.details.substr(from, end - from));
    from = end + 1;
  }
  ASSERT_EQ(lines.size(), 24u) << shown.details;
  EXPECT_EQ(lines[21], "/d/21 - файл другого устройства");
  EXPECT_EQ(lines[22], "\"x\" не является числом; Файл /d/y.txt, строка 4");
  EXPECT_EQ(lines[23], "/d/full.txt - список вмещает не более 100 файлов");

  // A list the text names whole has no details, and the box is as ever.
  load.notLoaded.resize(3);
  load.given = 3;
  EXPECT_EQ(NoticeOfLoad(load).details, "");
  ShowNotice(NoticeOfLoad(load));
  EXPECT_EQ(dialogs.detailedMessages.size(), 1u);
  EXPECT_EQ(dialogs.log.back(), "message: " + NoticeOfLoad(load).text);
}

// A row kept for a setup's file not found loads the file pointed to into its
// place with the tick the setup gave it; a file that will not load changes
// nothing of the row.
TEST(LoadFlow, FilePointedToLoadsIntoItsRow) {
  TempDir dir;
  ScriptedDialogs dialogs;
  ProgramState state;
  const std::string a = Logger(dir, "a.txt", k05Mar2014);
  LoadGivenFiles(state, {a});
  state.SourceFiles.push_back(dir.file("gone.txt"));
  state.StrokaSt = 3;
  state.SeriesMissingTick[2] = true;
  state.SeriesColor[2] = 0x123456;

  const std::string other = Logger(dir, "other.txt", k05Mar2014 - 5, "Устройство - 3001");
  const FilesLoad refused = LoadIntoMissingRow(state, 2, other);
  EXPECT_TRUE(refused.rows.empty());
  EXPECT_EQ(NoticeOfLoad(refused).text, "Файл не загружен.\n" + other + " - файл другого устройства");
  EXPECT_TRUE(state.FileMissing(2));
  EXPECT_EQ(state.SourceFiles[1], dir.file("gone.txt"));

  // The file of another row is asked about; No leaves the row as it is.
  dialogs.yesNoAnswers = {false};
  EXPECT_TRUE(LoadIntoMissingRow(state, 2, a).rows.empty());
  EXPECT_TRUE(state.FileMissing(2));

  const std::string found = Logger(dir, "found.txt", k05Mar2014 - 1);
  const FilesLoad load = LoadIntoMissingRow(state, 2, found);
  ASSERT_EQ(load.rows.size(), 1u);
  EXPECT_FALSE(state.FileMissing(2));
  EXPECT_EQ(state.SourceFiles, (std::vector<std::string>{a, found}));
  EXPECT_EQ(state.StrokaSt, 3);
  EXPECT_EQ(state.SeriesInclude[2], 1);
  EXPECT_EQ(state.SeriesColor[2], 0x123456u);
  EXPECT_DOUBLE_EQ(state.min, k05Mar2014 - 1);
  EXPECT_TRUE(state.SeriesExtent[2]);
  // A row whose file was found is pointed to nothing more.
  EXPECT_TRUE(LoadIntoMissingRow(state, 2, found).rows.empty());
}

}  // namespace
}  // namespace vx
