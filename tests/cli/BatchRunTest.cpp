/*
 * Takes a batch report through its steps on logger files written into a temporary folder: loading,
 * choosing the range, leaving out rows, styling series, then the whole run and the console's text.
 * LoadFiles fills a ProgramState and returns a LoadOutcome, and the range and style steps work
 * from these, so a test loads first. Two numberings run through the checks: a row counts the
 * loaded files from 1, while fileIndex is the place among the arguments, skipped files included.
 */
#include "cli/BatchRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "bench/LoggerFileMaker.h"
#include "tests/support/TempDir.h"

namespace vx::cli {
namespace {

using bench::LoggerFileRecipe;

// A day count with the time as its fraction: 0.375 of 24 hours is 09:00, so adding 1 or 2 moves a
// file by whole days.
constexpr TDateTime k05March0900 = 41703.375;

// A logger file of `count` quarter-hour readings from `first`.
std::string WriteLogger(const test::TempDir& dir, const std::string& name, TDateTime first,
                        long long count = 8) {
  LoggerFileRecipe recipe;
  recipe.firstReading = first;
  recipe.count = count;
  const std::string path = dir.file(name);
  bench::WriteLoggerFile(path, recipe);
  return path;
}

struct Captured {
  std::ostringstream out, err;
  // Must stay declared after the two streams: members are initialized in the order of declaration,
  // and the console is given both. With false no progress text mixes into the messages.
  Console console{out, err, false};
  // Reads the whole error text from its start at each call; the line end after the last message
  // adds no empty line.
  std::vector<std::string> ErrLines() const {
    std::vector<std::string> lines;
    std::istringstream in(err.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

TEST(BatchLoad, SkipsEachFailingFileWithItsReasonAndLoadsTheRest) {
  test::TempDir dir;
  const std::string first = WriteLogger(dir, "first.txt", k05March0900);
  // Only the device line differs from the recipe's defaults, which is enough to have the file
  // skipped.
  LoggerFileRecipe otherDevice;
  otherDevice.deviceLine = "Устройство - 3001, серийный номер 10004";
  bench::WriteLoggerFile(dir.file("other.txt"), otherDevice);
  // Its first readings lie a year earlier; the bad line after them makes the
  // file fail, and the year must not reach the loaded range.
  const std::string broken = dir.write(
      "broken.txt", test::Cp1251Lines({"Устройство - 21", "Значения температуры",
                                       " 05/03/2013 09:00 -     4.00", " 3x/03/2013 09:15 -     4.00"}));
  const std::string last = WriteLogger(dir, "last.txt", k05March0900 + 1);

  ProgramState state;
  Captured io;
  const LoadOutcome loaded = LoadFiles(
      {first, dir.file("other.txt"), dir.file("missing.txt"), broken, last}, state, io.console);

  ASSERT_EQ(loaded.rows.size(), 2u);
  EXPECT_EQ(loaded.skipped, 3);
  EXPECT_EQ(loaded.rows[0].row, 1);
  EXPECT_EQ(loaded.rows[0].fileIndex, 1);
  EXPECT_EQ(loaded.rows[0].seriesName, "first");
  EXPECT_EQ(loaded.rows[1].row, 2);
  // The fifth argument became the second row, since the three between the good files were skipped.
  EXPECT_EQ(loaded.rows[1].fileIndex, 5);
  // Eight readings are seven steps of 15 minutes, 105 in all, so a file begun at 09:00 ends at
  // 10:45.
  EXPECT_EQ(loaded.rows[1].interval, "06/03/2014 09:00 - 06/03/2014 10:45");
  EXPECT_EQ(state.SourceFiles, (std::vector<std::string>{first, last}));
  EXPECT_EQ(state.SeriesInclude[2], 1);
  EXPECT_DOUBLE_EQ(state.min, k05March0900);

  const auto lines = io.ErrLines();
  // Three skipped files give four lines, because the unreadable date adds one naming the file and
  // the line it stands on.
  ASSERT_EQ(lines.size(), 4u) << io.err.str();
  // rfind with position 0 matches at the start alone, so this compares the beginning and leaves
  // the rest of the message open.
  EXPECT_EQ(lines[0].rfind("Файл пропущен - " + dir.file("other.txt") + ": нет строки", 0), 0u);
  EXPECT_EQ(lines[1].rfind("Файл пропущен - " + dir.file("missing.txt") + ": ", 0), 0u);
  EXPECT_EQ(lines[2], "Файл пропущен - " + broken +
                          ": \"3x/03/2013 09:15\" не является допустимой датой и временем");
  EXPECT_EQ(lines[3], "Файл " + broken + ", строка 4");
  EXPECT_TRUE(io.out.str().empty());
}

TEST(BatchLoad, NamesAFileWhoseNameIsNotUtf8) {
  test::TempDir dir;
  const std::string cp1251Name = "\xD1\xEA\xEB\xE0\xE4";  // "Склад"
  const std::string path = WriteLogger(dir, cp1251Name + ".txt", k05March0900);
  const std::string missing = dir.file(cp1251Name + "-2.txt");

  ProgramState state;
  Captured io;
  const LoadOutcome loaded = LoadFiles({path, missing}, state, io.console);

  ASSERT_EQ(loaded.rows.size(), 1u);
  // The series name comes out as UTF-8, while the messages below show the same bytes escaped.
  EXPECT_EQ(loaded.rows[0].seriesName, "Склад");
  EXPECT_NE(io.err.str().find(PrintableText(missing)), std::string::npos) << io.err.str();
  EXPECT_NE(io.err.str().find("\\xD1\\xEA\\xEB\\xE0\\xE4-2.txt"), std::string::npos);
}

TEST(BatchRange, DefaultsToTheLoadedRangeAndLeavesOutRowsOutsideIt) {
  test::TempDir dir;
  const std::string early = WriteLogger(dir, "early.txt", k05March0900);       // 09:00..10:45
  const std::string late = WriteLogger(dir, "late.txt", k05March0900 + 2);     // 07.03
  ProgramState state;
  Captured io;
  LoadOutcome loaded = LoadFiles({early, late}, state, io.console);

  const RangeTexts whole = RangeFor(ParseArguments({"a"}), state);
  EXPECT_EQ(whole.fromDate + " " + whole.fromHour + ":" + whole.fromMinute, "05.03.2014 9:00");
  EXPECT_EQ(whole.toDate + " " + whole.toHour + ":" + whole.toMinute, "07.03.2014 10:45");
  EXPECT_EQ(LeaveOutRowsOutside(loaded, whole, state, io.console), 0);

  // A bound given alone keeps the other from the loaded range; a reading at
  // the bound keeps its file in.
  const RangeTexts fromLate =
      RangeFor(ParseArguments({"--from", "05.03.2014 10:46", "a"}), state);
  // Only the start was given, so the end is still the last reading of the later file.
  EXPECT_EQ(fromLate.toDate + " " + fromLate.toHour + ":" + fromLate.toMinute, "07.03.2014 10:45");
  // The early file's last reading is at 10:45, one minute before this start, so its row alone is
  // left out and its include flag cleared.
  EXPECT_EQ(LeaveOutRowsOutside(loaded, fromLate, state, io.console), 1);
  EXPECT_EQ(state.SeriesInclude[1], 0);
  EXPECT_EQ(state.SeriesInclude[2], 1);
  EXPECT_NE(io.err.str().find(early), std::string::npos);

  // The call before cleared this flag; set again, it lets the next check start with both rows
  // included.
  state.SeriesInclude[1] = 1;
  const RangeTexts touching = RangeFor(ParseArguments({"--from", "05.03.2014 10:45", "a"}), state);
  EXPECT_EQ(LeaveOutRowsOutside(loaded, touching, state, io.console), 0);
}

TEST(BatchStyles, FollowTheFileArgumentWhenAnEarlierFileWasSkipped) {
  test::TempDir dir;
  const std::string good = WriteLogger(dir, "good.txt", k05March0900);
  ProgramState state;
  Captured io;
  LoadOutcome loaded = LoadFiles({dir.file("missing.txt"), good}, state, io.console);
  // The 2 in the series option means the second file argument, which is row 1 here because the
  // first was skipped. The arguments x and y only give the option two files to count.
  ApplySeriesStyles(
      ParseArguments({"--series", "2:name=Камера,color=#00FF00,marker=star", "x", "y"}), loaded,
      state);
  ASSERT_EQ(loaded.rows.size(), 1u);
  EXPECT_EQ(loaded.rows[0].seriesName, "Камера");
  EXPECT_EQ(state.SeriesColor[1], 0x00FF00u);
  // The number the marker name star turns into; the 5 on the next line is a size and unrelated.
  EXPECT_EQ(state.SeriesMarkerStyle[1], 5);
  EXPECT_EQ(state.SeriesMarkerSize[1], 5);  // untouched default
}

TEST(BatchRun, WritesNothingWhenNoFileLoadsOrTheOutputDirIsUnusable) {
  test::TempDir dir;
  Captured io;
  EXPECT_EQ(RunBatch(ParseArguments({"-o", dir.path(), dir.file("missing.txt")}), io.console),
            kExitUsage);
  EXPECT_NE(io.err.str().find("Ни один файл не загружен"), std::string::npos);
  const std::string noReadings =
      dir.write("empty.txt", test::Cp1251Lines({"Устройство - 21", "Значения температуры"}));
  EXPECT_EQ(RunBatch(ParseArguments({"-o", dir.path(), "--from", "01.01.2014", noReadings}),
                     io.console),
            kExitUsage);
  EXPECT_NE(io.err.str().find("нет ни одного показания"), std::string::npos);
  // The file does not exist either, yet this throws instead of returning kExitUsage as the first
  // run did: the folder is checked before the lack of files is reported.
  EXPECT_THROW(
      RunBatch(ParseArguments({"-o", dir.file("no-such-dir"), dir.file("a.txt")}), io.console),
      UsageError);
  EXPECT_TRUE(io.out.str().empty());
  // The one entry is empty.txt, written above, so none of the runs left a workbook behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(Console, KeepsEveryNameOnOneReadableLine) {
  // Valid UTF-8 stays as it is; stray bytes and control characters become \x and two hex digits,
  // byte by byte. C2 9B is valid UTF-8 but encodes a control character, so it is escaped too. Its
  // literal is split because a hex escape would otherwise take in the digits 31.
  const struct {
    std::string text, shown;
  } cases[] = {
      {"Ошибка файла - /d/Склад.txt", "Ошибка файла - /d/Склад.txt"},
      {"/d/\xD1\xEA\xEB.txt", "/d/\\xD1\\xEA\\xEB.txt"},
      {"a\nb\rc\x1b[2Jd", "a\\x0Ab\\x0Dc\\x1B[2Jd"},
      {"\xC2\x9B" "31m", "\\xC2\\x9B31m"},
      {"\xE2\x82", "\\xE2\\x82"},  // cut short
  };
  for (const auto& c : cases) EXPECT_EQ(PrintableText(c.text), c.shown);

  std::ostringstream out, err;
  Console console(out, err, true);
  console.Progress(0, 3);
  // A total of 0 keeps the one given before, so the line still says 3.
  console.Progress(1, 0);
  console.Message("Ошибка файла - /d/a.txt");
  console.Path("/d/\xD1.xlsx");
  // Each progress text returns to the line's start and erases what is left after it, without a
  // line end; the message clears it first, so no remains of it stand beside the message.
  EXPECT_EQ(err.str(),
            "\rОтчет: файл 0 из 3\x1b[K\rОтчет: файл 1 из 3\x1b[K\r\x1b[KОшибка файла - /d/a.txt\n");
  EXPECT_EQ(out.str(), "/d/\xD1.xlsx\n");  // a script gets the bytes it can open
}

}  // namespace
}  // namespace vx::cli
