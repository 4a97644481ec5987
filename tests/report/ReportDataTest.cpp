#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>

#include "common/Convert.h"
#include "common/TextFile.h"
#include "report/ReportData.h"
#include "tests/support/TempDir.h"

namespace vx {
namespace {

using test::Cp1251Lines;
using test::TempDir;

// 05/03/2014 09:00 and the two readings after it, 15 minutes apart.
constexpr double kNine = 41703.375;
constexpr double kQuarter = 1.0 / 96;

RangeBounds Bounds(double from, double to) { return {from, to}; }
RangeBounds Everything() { return {0, 1e6}; }

std::string WithCoefficients(const char* multiplier, const char* addend) {
  return std::string("Коэффициенты: Мультипликативный: ") + multiplier + "; Аддитивный:" + addend + ";";
}

TEST(ReadValueTable, AppliesTheFilesCoefficients) {
  TempDir dir;
  const std::string path = dir.write(
      "a.txt", Cp1251Lines({"Устройство - 21", WithCoefficients("1.5", " -0.5"), "Значения температуры",
                            " 05/03/2014 09:00 -    20.0", " 05/03/2014 09:15 -   -3,5 "}));
  const ValueTable table = ReadValueTable(path, Everything());
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0], (std::vector<std::string>{"05.03.2014 09:00 ", "29,50000"}));
  EXPECT_EQ(table[1][1], "-5,75000");
}

TEST(ReadValueTable, AFileWithoutCoefficientLineIsTakenAsItStands) {
  TempDir dir;
  const std::string with = dir.write(
      "with.txt", Cp1251Lines({WithCoefficients("2", "10"), "Значения температуры", " 05/03/2014 09:00 -    20.0"}));
  const std::string without =
      dir.write("without.txt", Cp1251Lines({"Значения температуры", " 05/03/2014 09:00 -    20.0"}));
  EXPECT_EQ(ReadValueTable(with, Everything())[0][1], "50,00000");
  EXPECT_EQ(ReadValueTable(without, Everything())[0][1], "20,00000");
}

// The report's statistics and the chart window's figures are made from the
// readings as the sheet holds them; both ways of reading them agree bit for
// bit, times included.
TEST(ReadValueTable, GivesTheReadingsAsTheSheetHoldsThem) {
  TempDir dir;
  const std::string path = dir.write(
      "a.txt", Cp1251Lines({WithCoefficients("1.1", "0.03"), "Значения температуры",
                            " 05/03/2014 09:00 -    20.0", " 05/03/2014 23:59 -   -3,7 ",
                            " 06/03/2014 00:15 -    4.45"}));
  std::vector<Reading> fromTable;
  ReadValueTable(path, Everything(), 100, &fromTable);
  const std::vector<Reading> direct = ReadSheetReadings(path, Everything());
  ASSERT_EQ(fromTable.size(), 3u);
  ASSERT_EQ(direct.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(fromTable[i].time, direct[i].time) << i;
    EXPECT_EQ(fromTable[i].value, direct[i].value) << i;
  }
  EXPECT_EQ(fromTable[0].time, kNine);
  EXPECT_EQ(fromTable[0].value, 22.03);
}

TEST(ReadValueTable, KeepsReadingsOnBothBoundsOfTheRange) {
  TempDir dir;
  const std::string path = dir.write(
      "a.txt", Cp1251Lines({"Значения температуры", " 05/03/2014 08:45 -     1.0", " 05/03/2014 09:00 -     2.0",
                            "", " 05/03/2014 09:15 -     3.0", " 05/03/2014 09:30 -     4.0",
                            " 05/03/2014 09:45 -     5.0", ""}));
  const ValueTable table = ReadValueTable(path, Bounds(kNine, kNine + 2 * kQuarter));
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table[0][1], "2,00000");
  EXPECT_EQ(table[2][1], "4,00000");
  // More readings in the range than the sheet holds: refused before the cells are made.
  EXPECT_EQ(ReadValueTable(path, Bounds(kNine, kNine + 2 * kQuarter), 3).size(), 3u);
  EXPECT_THROW(ReadValueTable(path, Bounds(kNine, kNine + 2 * kQuarter), 2), std::length_error);
}

TEST(ReadValueTable, UnreadableContentFailsTheWholeFile) {
  TempDir dir;
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"bad date", Cp1251Lines({"Значения температуры", " 05/03/2014 09:00 -     1.0", " 35/03/2014 09:15 -     2.0"})},
      {"text in table", Cp1251Lines({"Значения температуры", " 05/03/2014 09:00 -     1.0", "Конец"})},
      {"bad temperature", Cp1251Lines({"Значения температуры", " 05/03/2014 09:00 -    abc"})},
      {"bad coefficient", Cp1251Lines({WithCoefficients("x", "0"), "Значения температуры", " 05/03/2014 09:00 -     1.0"})},
      {"no addend mark", Cp1251Lines({"Коэффициенты: Мультипликативный: 1.0;", "Значения температуры",
                                      " 05/03/2014 09:00 -     1.0"})},
  };
  for (const auto& c : cases) {
    const std::string path = dir.write("f.txt", c.text);
    EXPECT_THROW(ReadValueTable(path, Everything()), ConversionError) << c.name;
  }
}

// The report's own reading says why a file failed, and on which of its
// lines where one is to blame: the message a user is shown behind the row's.
TEST(SheetReadingReader, AFailureSaysWhyAndOnWhichLine) {
  TempDir dir;
  const struct {
    std::string text;
    std::size_t maxReadings;
    const char* reason;
  } cases[] = {
      {Cp1251Lines({"Значения температуры", " 05/03/2014 09:00 -     1.0", " 35/03/2014 09:15 -     2.0"}), 100,
       "\"35/03/2014 09:15\" не является допустимой датой и временем (строка 3)"},
      {Cp1251Lines({"Устройство - 21", "Значения температуры", " 05/03/2014 09:00 -     NaN"}), 100,
       "\"NaN\" не является допустимым числом с плавающей точкой (строка 3)"},
      {Cp1251Lines({"Устройство - 21", WithCoefficients("x", "0"), "Значения температуры"}), 100,
       "\"x\" не является допустимым числом с плавающей точкой (строка 2)"},
      {Cp1251Lines({WithCoefficients("1e308", "0"), "Значения температуры", "", " 05/03/2014 09:00 -    10.0"}), 100,
       "Исправленное показание вне допустимого диапазона (строка 4)"},
      {Cp1251Lines({"Значения температуры", " 05/03/2014 09:00 - 1", " 05/03/2014 09:15 - 2", " 05/03/2014 09:30 - 3"}),
       2, "Показаний внутри визуализируемого диапазона больше, чем вмещает лист: больше 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    SheetReadingReader reader(dir.write("f.txt", c.text), Everything(), c.maxReadings);
    ReadingBatch batch;
    try {
      while (reader.Read(batch, 100)) {
      }
      ADD_FAILURE() << "read to its end";
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), c.reason);
    }
  }
}

// However many readings a batch is asked for, the batches together hold the
// readings of the file in order, each date the sheet keeps as text beside
// its own reading, and a bad line after them fails the file only once every
// reading before it has come out.
TEST(SheetReadingReader, BatchesOfAnySizeTogetherHoldEveryReadingInOrder) {
  TempDir dir;
  std::vector<std::string> lines = {WithCoefficients("1.5", "-0.5"), "Значения температуры"};
  for (int i = 0; i < 3000; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, " %02d/03/2014 %02d:%02d%s-  %6.2f", 5 + i / 1440, i / 60 % 24, i % 60,
                  i % 7 == 3 ? "x" : " ", i * 0.01);
    lines.push_back(line);
  }
  lines.push_back(" 35/03/2014 09:00 -    1.00");
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  const std::string path = dir.write("f.txt", *Utf8ToCp1251(text));
  const RangeBounds range = Bounds(41703 + 1.0 / 24, 41705.5);  // 05/03/2014 01:00 .. 07/03/2014 12:00

  // Each reading as one text: its cells, and the date text it keeps.
  const auto read = [&](std::size_t count, std::string& failure) {
    std::vector<std::string> readings;
    SheetReadingReader reader(path, range);
    ReadingBatch batch;
    const auto take = [&] {
      std::size_t text = 0;
      for (std::size_t i = 0; i < batch.readings.size(); ++i) {
        const SheetReading& r = batch.readings[i];
        std::string kept;
        if (text < batch.dateTexts.size() && batch.dateTexts[text].first == i) kept = batch.dateTexts[text++].second;
        readings.push_back(std::to_string(r.date) + " " + std::to_string(r.value) + " " +
                           std::to_string(static_cast<int>(r.dateCell)) + " " + kept);
      }
      EXPECT_EQ(text, batch.dateTexts.size());
      batch.Clear();
    };
    try {
      for (bool more = true; more;) {
        more = reader.Read(batch, count);
        EXPECT_LE(batch.readings.size(), count);
        take();
      }
    } catch (const ConversionError& e) {
      failure = e.what();
      take();
    }
    return readings;
  };
  std::string failure;
  const std::vector<std::string> whole = read(SIZE_MAX, failure);
  EXPECT_EQ(failure, "\"35/03/2014 09:00\" не является допустимой датой и временем (строка 3003)");
  ASSERT_EQ(whole.size(), 3000u - 60);
  EXPECT_NE(whole[6].find(" 05.03.2014 01:06x"), std::string::npos) << whole[6];
  for (std::size_t count : {1, 7, 400, 1000, 2900, 2940}) {
    SCOPED_TRACE(count);
    std::string failed;
    EXPECT_EQ(read(count, failed), whole);
    EXPECT_EQ(failed, failure);
  }
}

TEST(ReadValueTable, FailsWhenNothingLiesInTheRangeOrTheFileIsGone) {
  TempDir dir;
  const std::string path =
      dir.write("a.txt", Cp1251Lines({"Значения температуры", " 05/03/2014 09:00 -     1.0"}));
  EXPECT_THROW(ReadValueTable(path, Bounds(kNine + kQuarter, kNine + 1)), std::runtime_error);
  EXPECT_THROW(ReadValueTable(path, Bounds(kNine + 1, kNine)), std::runtime_error);  // from after to
  EXPECT_THROW(ReadValueTable(dir.file("gone.txt"), Everything()), FileError);
}

TEST(ReadValueTable, ReadsUtf8FilesAndLfLineEnds) {
  TempDir dir;
  const std::string path = dir.write(
      "u.txt", WithCoefficients("1,0", "0,25") + "\nЗначения температуры\n 05/03/2014 09:00 -   -1.25\n");
  const ValueTable table = ReadValueTable(path, Everything());
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table[0][1], "-1,00000");
}

}  // namespace
}  // namespace vx
