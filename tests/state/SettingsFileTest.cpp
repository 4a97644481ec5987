/*
 * Checks that settings survive a write and a read, that unusable content falls back to defaults,
 * and that the file lands in the right directory. A typical test fills a ProgramState, compares
 * SettingsFileBytes with the exact expected lines, writes with WriteSettingsFile and reads back
 * through Read, which starts from recognisable defaults. Tests that read or write a settings file
 * set up a ConfigHome first, because the fallback location comes from the environment and could
 * otherwise be the real user's. The environment belongs to the whole process, so these tests must
 * not run on parallel threads.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "state/Session.h"
#include "state/SettingsFile.h"
#include "common/TextFile.h"
#include "tests/support/TempDir.h"

namespace vx {
namespace {

using test::Cp1251Lines;
using test::TempDir;

// Points the user's configuration directory at a test folder for one test.
class ConfigHome {
 public:
  explicit ConfigHome(const std::string& dir) {
    // The old value is copied, since setenv may invalidate the pointer that getenv returned.
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) old_ = old;
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  }
  // Runs even when a failed ASSERT leaves the test early, so the next test sees the original
  // environment. Tests declare this object after their temporary directories, so it is destroyed
  // first and the variable does not outlive the folder it names.
  ~ConfigHome() {
    if (old_) setenv("XDG_CONFIG_HOME", old_->c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
  }

 private:
  // Empty means the variable was not set at all, which differs from being set to an empty string:
  // the first is restored with unsetenv, the second with setenv.
  std::optional<std::string> old_;
};

// What one read produces. "/default/" is a marker: a test that still finds it knows that the file
// supplied no value, while "" means that the file supplied an empty one.
struct Settings {
  std::string saveDir = "/default/";
  ProgramState state;
};

// Prefills both directories with the marker before reading, because ReadSettingsFile changes only
// what it finds in the file. Exceptions pass through to the caller, which the test of the
// oversized file relies on.
Settings Read(const std::string& programDir) {
  Settings s;
  s.state.StartupDir = "/default/";
  ReadSettingsFile(programDir, s.saveDir, s.state);
  return s;
}

TEST(SettingsFile, WrittenLayoutIsExactWindows1251WithCrLf) {
  ProgramState state;
  state.StartupDir = "/home/user/Данные";
  EXPECT_EQ(SettingsFileBytes("/home/user/Отчёты/", state),
            Cp1251Lines({"#################################", "#Файл настроек программы Vexplot#",
                         "#################################", " ",
                         "Директория сохранения=/home/user/Отчёты/",
                         "Директория запуска=/home/user/Данные"}));

  // The repeated path is deliberate: the list is written one line per entry, in order and without
  // removing duplicates. The empty save directory below still gets its line, with nothing after
  // the equals sign.
  state.SourceFiles = {"/d/a.txt", "/d/b.txt", "/d/a.txt"};
  EXPECT_EQ(SettingsFileBytes("", state),
            Cp1251Lines({"#################################", "#Файл настроек программы Vexplot#",
                         "#################################", " ", "Директория сохранения=",
                         "Директория запуска=/home/user/Данные", "Исходный файл=/d/a.txt",
                         "Исходный файл=/d/b.txt", "Исходный файл=/d/a.txt"}));
}

// Uses values that a careless parser would trim, split or merge: an empty one, a long one, one
// with spaces and an equals sign, a trailing space and a duplicate.
TEST(SettingsFile, RoundTripKeepsEveryValueWhole) {
  TempDir dir, config;
  ConfigHome home(config.path());
  ProgramState state;
  state.StartupDir = "";
  // 6 + 190 + 4 = 200 characters, to show that a long line is not cut.
  const std::string longPath = "/data/" + std::string(190, 'x') + ".txt";
  state.SourceFiles = {longPath, "/d/с пробелом = и знаком.txt", "/d/dup.txt", "/d/dup.txt"};
  // Only the first character after the key separates it from the value, so the equals sign inside
  // "/save=dir/ " stays, and so does the space at the end.
  ASSERT_EQ(WriteSettingsFile(dir.path(), "/save=dir/ ", state), dir.file("Vexplot.ini"));

  // Written without a slash after the directory and read with one: both forms must lead to the
  // same file.
  const Settings s = Read(dir.path() + "/");
  EXPECT_EQ(s.saveDir, "/save=dir/ ");
  EXPECT_EQ(s.state.StartupDir, "");
  EXPECT_EQ(s.state.SourceFiles, state.SourceFiles);
}

// A path Windows-1251 cannot hold makes the whole file UTF-8, and it reads back.
TEST(SettingsFile, PathOutsideTheCodePageIsWrittenInUtf8) {
  TempDir dir, config;
  ConfigHome home(config.path());
  ProgramState state;
  // Windows-1251 has no ü, so this value alone already rules the code page out; the Japanese name
  // below does so again.
  state.StartupDir = "/Müller/Данные";
  state.SourceFiles = {"/Müller/日誌.txt", "/d/Склад.txt"};
  WriteSettingsFile(dir.path(), "/Отчёты", state);
  // Cyrillic in Windows-1251 would fail here. "Да" would be the bytes C4 E0, and in UTF-8 C4 must
  // be followed by a byte from 80 to BF.
  EXPECT_TRUE(IsValidUtf8(ReadFileBytes(dir.file("Vexplot.ini"))));

  const Settings s = Read(dir.path());
  EXPECT_EQ(s.saveDir, "/Отчёты");
  EXPECT_EQ(s.state.StartupDir, "/Müller/Данные");
  EXPECT_EQ(s.state.SourceFiles, state.SourceFiles);
}

// The reader's rules for keys, one case each. A key must start its line and match exactly,
// including case; one character after it is skipped, whatever it is, and the rest is the value.
// For a repeated directory the last line wins ("/one", then "/two", gives "/two"), while source
// files add up in order, duplicates included.
TEST(SettingsFile, HandEditedFilesReadByTheKeyRules) {
  // The file's bytes and the values expected from them. An expected "/default/" means that no line
  // matched the key, and what names the case in a failure message.
  struct Case {
    const char* what;
    std::string bytes;
    std::string saveDir, startupDir;
    std::vector<std::string> files;
  } cases[] = {
      {"keys in any order, repeated, among comments",
       Cp1251Lines({"Исходный файл=/a.txt", "; заметка", "Директория запуска=/one",
                    "Директория сохранения=/s1", "Исходный файл=/b.txt", "Директория запуска=/two",
                    "Исходный файл=/a.txt"}),
       "/s1", "/two", {"/a.txt", "/b.txt", "/a.txt"}},
      {"any character after the key is skipped",
       Cp1251Lines({"Директория сохранения:/s", "Директория запуска /st", "Исходный файлЖ/f"}),
       "/s", "/st", {"/f"}},
      {"key alone gives an empty value",
       Cp1251Lines({"Директория запуска", "Директория сохранения="}), "", "", {}},
      {"leading blank, other case or another word match no key",
       Cp1251Lines({" Директория запуска=/x", "директория запуска=/y", "Исходный=/z"}), "/default/",
       "/default/", {}},
      {"LF alone, no final line end",
       *Utf8ToCp1251("Директория запуска=/lf\nИсходный файл=/f.txt"), "/default/", "/lf",
       {"/f.txt"}},
      {"UTF-8 with byte-order mark",
       "\xEF\xBB\xBF" "Директория запуска=/utf\r\nИсходный файл=/ф.txt\r\n", "/default/", "/utf",
       {"/ф.txt"}},
      {"no line with a key", std::string("\0\xFF\r\n#", 4), "/default/", "/default/", {}},
  };
  for (const auto& c : cases) {
    // New directories for each case, so no file or fallback from an earlier case can supply a
    // value.
    TempDir dir, config;
    ConfigHome home(config.path());
    dir.write("Vexplot.ini", c.bytes);
    const Settings s = Read(dir.path());
    EXPECT_EQ(s.saveDir, c.saveDir) << c.what;
    EXPECT_EQ(s.state.StartupDir, c.startupDir) << c.what;
    EXPECT_EQ(s.state.SourceFiles, c.files) << c.what;
  }
}

TEST(SettingsFile, MissingFileLeavesTheDefaults) {
  TempDir dir, config;
  // The configuration directory is empty too, so neither the program's directory nor the fallback
  // has a file to read. That is a normal first start, not an error: Read must not throw.
  ConfigHome home(config.path());
  const Settings s = Read(dir.path());
  EXPECT_EQ(s.saveDir, "/default/");
  EXPECT_EQ(s.state.StartupDir, "/default/");
  EXPECT_TRUE(s.state.SourceFiles.empty());
}

// A file past 16 MB is none the program wrote: it is not read at all (not
// even its first lines), the message says so, and the defaults stay.
TEST(SettingsFile, AFileTooLargeIsRefusedWithAMessageKeepingTheDefaults) {
  TempDir dir, config;
  ConfigHome home(config.path());
  const std::string path = dir.write("Vexplot.ini", Cp1251Lines({"Директория сохранения=/big", "Исходный файл=/a.txt"}));
  // truncate lengthens the file here: its valid lines stay at the front and zero bytes fill it up
  // to one byte past the limit. If the size were checked only after parsing, "/big" would show up
  // in the results.
  ASSERT_EQ(::truncate(path.c_str(), kMaxSettingsFileBytes + 1), 0);
  try {
    Read(dir.path());
    // Reached only if Read did not throw, which would otherwise let the test pass unnoticed.
    ADD_FAILURE() << "read";
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()), "Файл настроек \"" + path + "\" больше 16 МБ и не прочитан: приняты настройки по умолчанию");
  }
  ProgramState state;
  // The same file through the call that does not throw: the refusal comes back as text in error,
  // and the save directory is the default passed as the last argument.
  const RememberedSettings remembered = ReadRememberedSettings(state, PlaceOfSettings(dir.path()), "/default/");
  EXPECT_EQ(remembered.saveDir, "/default/");
  EXPECT_TRUE(state.SourceFiles.empty());
  EXPECT_NE(remembered.error.find("больше 16 МБ"), std::string::npos) << remembered.error;

  // Exactly the limit is still accepted. The zero bytes come after the last line end, so they do
  // not become part of a value.
  ASSERT_EQ(::truncate(path.c_str(), kMaxSettingsFileBytes), 0);  // one that fits is read
  EXPECT_EQ(Read(dir.path()).saveDir, "/big");
}

TEST(SettingsFile, ReplacesTheOldFileWholeAndLeavesNoTemporaryFile) {
  TempDir dir, config;
  ConfigHome home(config.path());
  // Longer than the new contents, so writing over the old file without shortening it would leave a
  // tail of # characters and fail the byte comparison.
  dir.write("Vexplot.ini", std::string(5000, '#'));
  ProgramState state;
  state.StartupDir = "/st";
  WriteSettingsFile(dir.path(), "/s", state);
  EXPECT_EQ(ReadFileBytes(dir.file("Vexplot.ini")), SettingsFileBytes("/s", state));
  // Counts the directory's entries: the settings file must be the only one, so a temporary file
  // left behind would make it 2.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// When the program's directory cannot be written the settings go to the
// user's configuration directory, and are read from there next time.
TEST(SettingsFile, UnwritableProgramDirectoryKeepsItsSettingsInTheUserConfiguration) {
  TempDir config, dir;
  // The cfg folder does not exist yet, so the write has to create both it and the Vexplot folder
  // inside.
  ConfigHome home(config.path() + "/cfg");
  // Not a directory: nobody can create a file in it, not even root.
  const std::string programDir = dir.path() + "/not-a-directory";
  dir.write("not-a-directory", "");
  ProgramState state;
  state.StartupDir = "/st";
  state.SourceFiles = {"/f.txt"};
  const std::string fallback = config.path() + "/cfg/Vexplot/Vexplot.ini";
  EXPECT_EQ(FallbackSettingsFilePath(), fallback);
  // The returned path is the file actually written, which is how a caller learns that the fallback
  // was used.
  EXPECT_EQ(WriteSettingsFile(programDir, "/s", state), fallback);
  EXPECT_EQ(Read(programDir).state.SourceFiles, state.SourceFiles);
}

// The file in the configuration directory belongs to the program that cannot
// write its own directory: a copy in a writable directory neither reads nor
// writes it. A read-only directory is given as its place, since permission
// bits do not stop a test that runs as root.
TEST(SettingsFile, FallbackIsReadOnlyWhereTheProgramDirectoryCannotBeWritten) {
  TempDir config, writable, readOnly;
  ConfigHome home(config.path());
  ProgramState other;
  other.StartupDir = "/другая копия";
  other.SourceFiles = {"/other.txt"};
  const std::string fallback = config.path() + "/Vexplot/Vexplot.ini";
  // The true marks the place as one that cannot be written. The temporary directory itself could
  // be, so the next check shows that the flag decides and no write is attempted there.
  ASSERT_EQ(WriteSettingsFile(SettingsPlace{readOnly.path(), true}, "/s", other), fallback);
  EXPECT_FALSE(std::filesystem::exists(readOnly.file("Vexplot.ini")));

  // A fresh copy in a writable directory starts with the defaults.
  Settings fresh = Read(writable.path());
  // The fallback exists under the same configuration home at this point, so these defaults prove
  // that it was passed over, not that it was missing.
  EXPECT_EQ(fresh.saveDir, "/default/");
  EXPECT_EQ(fresh.state.StartupDir, "/default/");
  EXPECT_TRUE(fresh.state.SourceFiles.empty());

  // Its own file is read, however much newer the fallback is, and written
  // back beside it.
  writable.write("Vexplot.ini", Cp1251Lines({"Директория запуска=/own"}));
  // Makes the directory's own file an hour older than the fallback, so a reader that picked the
  // newer of the two would return the other copy's directory instead of "/own".
  std::filesystem::last_write_time(writable.file("Vexplot.ini"),
                                   std::filesystem::last_write_time(fallback) - std::chrono::hours(1));
  EXPECT_EQ(Read(writable.path()).state.StartupDir, "/own");
  ProgramState mine;
  EXPECT_EQ(WriteSettingsFile(writable.path(), "/mine", mine), writable.file("Vexplot.ini"));
  // The fallback still holds the other copy's bytes after the write above.
  EXPECT_EQ(ReadFileBytes(fallback), SettingsFileBytes("/s", other));

  // The read-only directory's program reads the fallback.
  Settings s;
  // Called directly because the helper Read takes only a directory name and cannot pass the flag.
  ReadSettingsFile(SettingsPlace{readOnly.path(), true}, s.saveDir, s.state);
  EXPECT_EQ(s.saveDir, "/s");
  EXPECT_EQ(s.state.StartupDir, "/другая копия");
  EXPECT_EQ(s.state.SourceFiles, other.SourceFiles);
}

TEST(SettingsFile, InstalledOrUnwritableProgramUsesTheUserFolders) {
  TempDir dir;
  // An ordinary writable directory keeps its files beside the program, with or without a slash at
  // the end.
  EXPECT_FALSE(ProgramUsesUserFolders(dir.path()));
  EXPECT_FALSE(ProgramUsesUserFolders(dir.path() + "/"));

  dir.write("file", "");
  // A regular file and a missing directory both count as places that cannot be written, so neither
  // leads to an error.
  EXPECT_TRUE(ProgramUsesUserFolders(dir.file("file")));
  EXPECT_TRUE(ProgramUsesUserFolders(dir.path() + "/missing"));

  // An installed program: bin/ beside share/applications/ with its entry,
  // whether or not this user may write bin/.
  std::filesystem::create_directories(dir.path() + "/usr/bin");
  // A folder called bin is not enough: the answer changes only once the program's own desktop
  // entry exists in share/applications beside it.
  EXPECT_FALSE(ProgramUsesUserFolders(dir.path() + "/usr/bin"));
  std::filesystem::create_directories(dir.path() + "/usr/share/applications");
  dir.write("usr/share/applications/" VX_APP_ID_FOR_TESTS ".desktop", "");
  EXPECT_TRUE(ProgramUsesUserFolders(dir.path() + "/usr/bin"));
  // The slash at the end must not upset the step from bin to the share folder beside it.
  EXPECT_TRUE(ProgramUsesUserFolders(dir.path() + "/usr/bin/"));
  // Another program's entry does not make this one installed.
  std::filesystem::create_directories(dir.path() + "/opt/bin");
  std::filesystem::create_directories(dir.path() + "/opt/share/applications");
  dir.write("opt/share/applications/other.desktop", "");
  EXPECT_FALSE(ProgramUsesUserFolders(dir.path() + "/opt/bin"));

  // Permission bits stop every user but root.
  const std::string locked = dir.path() + "/locked";
  std::filesystem::create_directory(locked);
  ::chmod(locked.c_str(), 0555);
  // Root may write despite mode 0555, so the expected answer depends on who runs the test.
  EXPECT_EQ(ProgramUsesUserFolders(locked), ::geteuid() != 0);
  ::chmod(locked.c_str(), 0755);
}

TEST(SettingsFile, NowhereToWriteReturnsEmptyWithoutThrowing) {
  TempDir dir;
  dir.write("file", "");
  // Both candidate places lie below a regular file, where no directory can be created even by
  // root, so the program's directory and the fallback fail alike.
  ConfigHome home(dir.file("file") + "/below-a-file");
  ProgramState state;
  // An empty path is the only sign of failure here, so callers have to check the result.
  EXPECT_EQ(WriteSettingsFile(dir.file("file") + "/x", "/s", state), "");
}

TEST(SettingsFile, FallbackPathFollowsXdgConfigHomeOrHome) {
  // The XDG rules accept absolute paths only, so a relative value is treated as unset and HOME
  // decides.
  ConfigHome home("relative/is/ignored");
  const char* oldHome = std::getenv("HOME");
  // Copied before HOME is changed; afterwards oldHome serves only to tell whether the variable was
  // set.
  const std::string saved = oldHome ? oldHome : "";
  setenv("HOME", "/home/tester", 1);
  EXPECT_EQ(FallbackSettingsFilePath(), "/home/tester/.config/Vexplot/Vexplot.ini");
  // Restored by hand, so the check above has to stay an EXPECT: a failed ASSERT would return early
  // and leave HOME changed for later tests.
  if (oldHome) setenv("HOME", saved.c_str(), 1);
  else unsetenv("HOME");
}


}  // namespace
}  // namespace vx

namespace vx {
namespace {

// The limits, the alarm delay and the statistics box follow the remembered
// files, each only where it differs from its default.
TEST(SettingsFile, LimitLinesFollowTheStandardOnesAndReadBack) {
  test::TempDir dir, config;
  ConfigHome home(config.path());
  ProgramState state;
  state.StartupDir = "/d/";
  state.SourceFiles = {"/d/a.txt"};
  state.UpperLimit = 8.5;
  state.LowerLimit = -2;
  state.AlarmDelay = 30;
  // A total delay of 0 is a value of its own, distinct from none, and is therefore written. For
  // AlarmDelay 0 is the default, so its line disappears further down.
  state.AlarmTotalDelay = 0;
  state.StatisticsSheet = true;
  state.SeriesLimits[1] = AlarmLimits{-17.0, -20.0, 0};  // not remembered here
  // Numbers are written with a decimal comma, 8.5 as "8,5", and a whole value without decimals, -2
  // as "-2".
  EXPECT_EQ(SettingsFileBytes("/s/", state),
            test::Cp1251Lines({"#################################", "#Файл настроек программы Vexplot#",
                               "#################################", " ", "Директория сохранения=/s/",
                               "Директория запуска=/d/", "Исходный файл=/d/a.txt",
                               "Верхний предел=8,5", "Нижний предел=-2", "Задержка тревоги=30",
                               "Суммарная задержка=0", "Лист статистики=true"}));
  ASSERT_FALSE(WriteSettingsFile(dir.path(), "/s/", state).empty());
  const Settings s = Read(dir.path());
  EXPECT_EQ(s.state.UpperLimit, 8.5);
  EXPECT_EQ(s.state.LowerLimit, -2);
  EXPECT_EQ(s.state.AlarmDelay, 30);
  EXPECT_EQ(s.state.AlarmTotalDelay, 0);
  EXPECT_TRUE(s.state.StatisticsSheet);

  // Back to the defaults for all but the upper limit: the lines must vanish rather than be written
  // with empty or default values.
  state.LowerLimit.reset();
  state.StatisticsSheet = false;
  state.AlarmDelay = 0;
  state.AlarmTotalDelay.reset();
  EXPECT_EQ(SettingsFileBytes("/s/", state),
            test::Cp1251Lines({"#################################", "#Файл настроек программы Vexplot#",
                               "#################################", " ", "Директория сохранения=/s/",
                               "Директория запуска=/d/", "Исходный файл=/d/a.txt",
                               "Верхний предел=8,5"}));
}

TEST(SettingsFile, DelaysPastTheLargestWholeNumberKeepTheDefaults) {
  test::TempDir dir, config;
  ConfigHome home(config.path());
  {
    // The inner block closes the stream, so the bytes are on disk before Read opens the file.
    std::ofstream out(dir.file("Vexplot.ini"), std::ios::binary);
    // 5000000000 fits no 32-bit integer; keeping only its low 32 bits would give 705032704, a
    // believable but wrong delay. The file has neither the title lines nor a byte-order mark, and
    // its keys must be recognised all the same.
    out << "Задержка тревоги=5000000000\r\nСуммарная задержка=5000000000\r\n";
  }
  const Settings s = Read(dir.path());
  EXPECT_EQ(s.state.AlarmDelay, 0);
  EXPECT_FALSE(s.state.AlarmTotalDelay);
}

TEST(SettingsFile, UnreadableLimitValuesKeepTheDefaults) {
  test::TempDir dir, config;
  ConfigHome home(config.path());
  {
    std::ofstream out(dir.file("Vexplot.ini"), std::ios::binary);
    // A decimal point is accepted on reading although the program writes a comma. The other three
    // lines hold a word, a negative count and a flag other than "true"; each is dropped alone,
    // without harming the value that reads.
    out << "Верхний предел=8.25\r\nНижний предел=холодно\r\nЗадержка тревоги=-5\r\n"
           "Лист статистики=да\r\n";
  }
  Settings s = Read(dir.path());
  EXPECT_EQ(s.state.UpperLimit, 8.25);
  EXPECT_FALSE(s.state.LowerLimit);
  EXPECT_EQ(s.state.AlarmDelay, 0);
  EXPECT_FALSE(s.state.StatisticsSheet);
  {
    std::ofstream out(dir.file("Vexplot.ini"), std::ios::binary);
    out << "Верхний предел=2\r\nНижний предел=5\r\n";  // no band: both dropped
  }
  // Read returns a new Settings each time, so 8.25 from the previous file cannot linger here.
  s = Read(dir.path());
  EXPECT_FALSE(s.state.UpperLimit);
  EXPECT_FALSE(s.state.LowerLimit);
  {
    std::ofstream out(dir.file("Vexplot.ini"), std::ios::binary);
    // Beyond what the settings dialog takes; a total delay that is no count.
    out << "Верхний предел=99999999999\r\nНижний предел=-2\r\nСуммарная задержка=-1\r\n";
  }
  s = Read(dir.path());
  EXPECT_FALSE(s.state.UpperLimit);
  // Only the out-of-range upper limit is dropped. Compare the crossed pair above, where each
  // number is readable but the two contradict each other, so both go.
  EXPECT_EQ(s.state.LowerLimit, -2);
  EXPECT_FALSE(s.state.AlarmTotalDelay);
}


// The report's facts box and the organisation follow the standard lines;
// a line break in the organisation never splits its line.
TEST(SettingsFile, ReportInfoAndOrganisationAreOurOwnLines) {
  test::TempDir dir, config;
  ConfigHome home(config.path());
  ProgramState state;
  state.StartupDir = "/d/";
  state.ReportInfo = true;
  // The line break becomes a single space. Left in, it would end the line, and "Склад" would stand
  // on a line of its own without a key.
  state.Organisation = "ООО «Холод»\nСклад";
  const std::string bytes = SettingsFileBytes("/s/", state);
  EXPECT_EQ(bytes, test::Cp1251Lines({"#################################", "#Файл настроек программы Vexplot#",
                                      "#################################", " ", "Директория сохранения=/s/",
                                      "Директория запуска=/d/", "Сведения об отчете=true",
                                      "Организация=ООО «Холод» Склад"}));
  ASSERT_FALSE(WriteSettingsFile(dir.path(), "/s/", state).empty());
  Settings s = Read(dir.path());
  EXPECT_TRUE(s.state.ReportInfo);
  // The text comes back with the space, not the line break: this value is changed by the round
  // trip on purpose.
  EXPECT_EQ(s.state.Organisation, "ООО «Холод» Склад");

  state.ReportInfo = false;
  state.Organisation = "Склад";
  EXPECT_EQ(SettingsFileBytes("/s/", state),
            test::Cp1251Lines({"#################################", "#Файл настроек программы Vexplot#",
                               "#################################", " ", "Директория сохранения=/s/",
                               "Директория запуска=/d/", "Организация=Склад"}));
  state.Organisation.clear();
  // The file written earlier still names an organisation, so the empty result below shows that it
  // was replaced, not added to.
  ASSERT_FALSE(WriteSettingsFile(dir.path(), "/s/", state).empty());
  s = Read(dir.path());
  EXPECT_FALSE(s.state.ReportInfo);
  EXPECT_EQ(s.state.Organisation, "");

  // The signer's certificate file, once chosen, follows them.
  state.SigningCertificate = "/home/u/Иванов.p12";
  EXPECT_EQ(SettingsFileBytes("/s/", state),
            test::Cp1251Lines({"#################################", "#Файл настроек программы Vexplot#",
                               "#################################", " ", "Директория сохранения=/s/",
                               "Директория запуска=/d/", "Сертификат подписи=/home/u/Иванов.p12"}));
  ASSERT_FALSE(WriteSettingsFile(dir.path(), "/s/", state).empty());
  EXPECT_EQ(Read(dir.path()).state.SigningCertificate, "/home/u/Иванов.p12");
}

// The journal's box and its times follow the standard lines, the times
// only where they are not the start and the end of the working day; a time
// that cannot be used keeps those.
TEST(SettingsFile, JournalLinesAreOurOwn) {
  test::TempDir dir, config;
  ConfigHome home(config.path());
  ProgramState state;
  state.StartupDir = "/d/";
  state.Journal = true;
  // Cp1251Lines ends each line with CR LF, the last one too, so further lines can simply be
  // appended to this text.
  const std::string standardLines =
      test::Cp1251Lines({"#################################", "#Файл настроек программы Vexplot#",
                         "#################################", " ", "Директория сохранения=/s/", "Директория запуска=/d/"});
  EXPECT_EQ(SettingsFileBytes("/s/", state), standardLines + test::Cp1251Lines({"Журнал температуры=true"}));
  // Times are minutes since midnight: 9 * 60 = 540 is written as 09:00 and 21 * 60 + 30 = 1290 as
  // 21:30.
  state.JournalTimes = {9 * 60, 21 * 60 + 30};
  EXPECT_EQ(SettingsFileBytes("/s/", state),
            standardLines + test::Cp1251Lines({"Журнал температуры=true", "Время журнала=09:00,21:30"}));
  ASSERT_FALSE(WriteSettingsFile(dir.path(), "/s/", state).empty());
  Settings s = Read(dir.path());
  EXPECT_TRUE(s.state.Journal);
  EXPECT_EQ(s.state.JournalTimes, state.JournalTimes);

  // The temporary stream is destroyed at the end of this statement, which closes the file before
  // the next read.
  std::ofstream(SettingsFilePath(dir.path()), std::ios::binary)
      << "Журнал температуры=да\r\nВремя журнала=25:00\r\n";
  s = Read(dir.path());
  EXPECT_FALSE(s.state.Journal);
  // 25:00 is no time of day, so the default times stay instead of an empty list.
  EXPECT_EQ(s.state.JournalTimes, kDefaultJournalTimes);
  // Writing what was just read must not carry the unusable values along. The startup directory is
  // the marker because the file had no line for it.
  EXPECT_EQ(SettingsFileBytes("/s/", s.state), test::Cp1251Lines({"#################################",
                                                                  "#Файл настроек программы Vexplot#",
                                                                  "#################################", " ",
                                                                  "Директория сохранения=/s/",
                                                                  "Директория запуска=/default/"}))
      << "no line of the journal";
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// Each limit's own delays, the zones and the energy follow the other lines
// of our own, each only where it is used, and read back; a zone line that
// does not read, and zones that clash, are left out.
TEST(SettingsFile, ZonesDelaysAndTheEnergyAreOurOwnLines) {
  test::TempDir dir, config;
  ConfigHome home(config.path());
  ProgramState state;
  state.StartupDir = "/d/";
  state.UpperLimit = 8;
  state.LowerLimit = 2;
  state.UpperAlarmDelay = 60;
  state.LowerAlarmDelay = 15;
  state.LowerTotalDelay = 120;
  // A zone is a name, whether it lies above its threshold, the threshold, its delay and its total
  // delay. In the file the name comes last, so the semicolon in "Действие; склад" needs no
  // escaping; a delay that is not set leaves its field empty, as in "ниже;-5;;90;Холод".
  state.AlarmZones = {{"Действие; склад", true, 30.5, 60, std::nullopt}, {"Холод", false, -5, std::nullopt, 90}};
  state.MktActivationEnergy = 90.5;
  EXPECT_EQ(SettingsFileBytes("/s/", state),
            test::Cp1251Lines({"#################################", "#Файл настроек программы Vexplot#",
                               "#################################", " ", "Директория сохранения=/s/",
                               "Директория запуска=/d/", "Верхний предел=8", "Нижний предел=2",
                               "Задержка верхнего предела=60", "Задержка нижнего предела=15",
                               "Общая задержка нижнего предела=120", "Зона тревоги=выше;30,5;60;;Действие; склад",
                               "Зона тревоги=ниже;-5;;90;Холод", "Энергия активации=90,5"}));
  ASSERT_FALSE(WriteSettingsFile(dir.path(), "/s/", state).empty());
  Settings s = Read(dir.path());
  EXPECT_EQ(s.state.CommonLimits(), state.CommonLimits());
  EXPECT_EQ(s.state.MktActivationEnergy, 90.5);

  {
    std::ofstream out(dir.file("Vexplot.ini"), std::ios::binary);
    // Three of the four zones fail in different fields: an unknown direction, a threshold that is
    // no number and a delay that is no number. They must not take the fourth with them.
    out << "Верхний предел=8\r\nЗона тревоги=вверх;30;;;А\r\nЗона тревоги=выше;тепло;;;Б\r\n"
           "Зона тревоги=выше;30;час;;В\r\nЗона тревоги=ниже;0;;;Г\r\nЭнергия активации=5\r\n"
           "Задержка нижнего предела=-1\r\n";
  }
  s = Read(dir.path());
  // Only the zone whose line reads; one without a rule has a delay of 0.
  EXPECT_EQ(s.state.AlarmZones, (std::vector<AlarmZone>{{"Г", false, 0, 0, std::nullopt}}));
  // An energy of 5 is a readable number but not an accepted one, so the default stays.
  EXPECT_EQ(s.state.MktActivationEnergy, kDefaultMktActivationEnergy);
  EXPECT_FALSE(s.state.LowerAlarmDelay);
  {
    std::ofstream out(dir.file("Vexplot.ini"), std::ios::binary);
    // The zone's threshold of 8 equals the upper limit, so the two clash.
    out << "Верхний предел=8\r\nЗона тревоги=выше;8;0;;Действие\r\n";  // at the upper limit's threshold
  }
  s = Read(dir.path());
  // The zone gives way and the limit stays, so a clash never costs the user the ordinary limit.
  EXPECT_TRUE(s.state.AlarmZones.empty());
  EXPECT_EQ(s.state.UpperLimit, 8);
}

}  // namespace
}  // namespace vx
