#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/Convert.h"
#include "common/TextFile.h"
#include "loggerfile/FileReader.h"
#include "report/ReadingParts.h"
#include "report/ReportData.h"
#include "tests/support/TempDir.h"

namespace vx {
namespace {

using test::TempDir;

// Each reading as one text: its cells and the date text it keeps.
void Describe(const ReadingBatch& batch, std::vector<std::string>& out) {
  std::size_t text = 0;
  for (std::size_t i = 0; i < batch.readings.size(); ++i) {
    const SheetReading& r = batch.readings[i];
    std::string kept;
    if (text < batch.dateTexts.size() && batch.dateTexts[text].first == i) kept = batch.dateTexts[text++].second;
    out.push_back(std::to_string(r.date) + " " + std::to_string(r.value) + " " +
                  std::to_string(static_cast<int>(r.dateCell)) + " " + kept);
  }
}

struct Outcome {
  std::vector<std::string> readings;
  std::string failure;
  std::size_t kept = 0;
  bool operator==(const Outcome&) const = default;
};

// The file read whole by the report's reader, a small file being read on one thread.
Outcome ReadWhole(const std::string& path, const RangeBounds& bounds) {
  Outcome o;
  SheetReadingReader reader(path, bounds);
  ReadingBatch batch;
  try {
    for (bool more = true; more;) {
      more = reader.Read(batch, 5000);
      Describe(batch, o.readings);
      batch.Clear();
    }
  } catch (const std::exception& e) {
    Describe(batch, o.readings);
    o.failure = e.what();
  }
  o.kept = reader.Kept();
  return o;
}

// The header taken by a reader line by line, and the table (another file)
// read in parts beside it.
Outcome ReadInParts(const std::string& header, const std::string& table, const RangeBounds& bounds,
                    std::size_t helpers) {
  Outcome o;
  struct None final : ReadingsReader::Sink {
    void Take(const FileReading&) override {}
  } none;
  const std::unique_ptr<ReadingsReader> reader = LoggerFiles().Readings({});
  reader->Add(header, none);
  EXPECT_TRUE(reader->Continuation(0));
  FilePieces pieces(table, 100 << 10);
  ReadingParts parts(*reader, {}, pieces, bounds, helpers);
  for (ReadPart part; parts.Next(part);) {
    Describe(part.batch, o.readings);
    o.kept += part.kept;
    if (part.failure) {
      try {
        std::rethrow_exception(part.failure);
      } catch (const std::exception& e) {
        o.failure = e.what();
      }
      break;
    }
  }
  return o;
}

// A table of many parts read side by side gives what the file read from its
// first line to its last gives: the readings in order, with the dates the
// sheet keeps as text, the first bad line's failure on its own line number
// and the readings before it; on no helper and on several, a last line
// ended or not, a line far longer than any reading.
TEST(ReadingParts, GiveWhatTheWholeFileGives) {
  TempDir dir;
  const std::string header = *Utf8ToCp1251(
      "Устройство - 21\r\nКоэффициенты: Мультипликативный: 1.5; Аддитивный:-0.5;\r\nЗначения температуры\r\n");
  const auto table = [](int lines, int bad, const std::string& badLine, bool lastEnded) {
    std::string text;
    for (int i = 0; i < lines; ++i) {
      char line[64];
      std::snprintf(line, sizeof line, " %02d/03/2014 %02d:%02d%s-  %6.2f", 5 + i / 1440, i / 60 % 24, i % 60,
                    i % 7 == 3 ? "x" : " ", (i % 900) * 0.01);
      text += i == bad ? badLine : std::string(line);
      if (i + 1 < lines || lastEnded) text += "\r\n";
    }
    return text;
  };
  const struct {
    const char* name;
    std::string table;
    const char* failure;
  } cases[] = {
      {"good", table(30000, -1, "", true), ""},
      {"last line not ended", table(30000, -1, "", false), ""},
      {"bad time late", table(30000, 25000, " 35/03/2014 09:00 -    1.00", true), "(строка 25004)"},
      {"bad value", table(30000, 12345, " 10/03/2014 09:00 -    x1.0", true), "(строка 12349)"},
      {"long line", table(30000, 20000, std::string(300000, '7'), true), "(строка 20004)"},
  };
  const RangeBounds range{41703 + 1.0 / 24, 41720};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string whole = dir.write("whole.txt", header + c.table);
    const std::string rest = dir.write("table.txt", c.table);
    const Outcome expected = ReadWhole(whole, range);
    EXPECT_NE(expected.failure.find(c.failure), std::string::npos) << expected.failure;
    EXPECT_GT(expected.readings.size(), 10000u);
    for (std::size_t helpers : {0, 3}) {
      const Outcome parted = ReadInParts(header, rest, range, helpers);
      EXPECT_EQ(parted.readings, expected.readings) << helpers;
      EXPECT_EQ(parted.failure, expected.failure) << helpers;
      if (expected.failure.empty()) EXPECT_EQ(parted.kept, expected.kept) << helpers;
    }
  }
}

// A file large enough to be read in parts: the logger's device line and the
// readings next to the range, on either side of it in parts of their own,
// are found as in a file read from its first line to its last.
TEST(ReadingParts, ALargeFileFindsItsLoggerAndTheReadingsNextToTheRange) {
  TempDir dir;
  std::string text = *Utf8ToCp1251(
      "Устройство - 21 № 4711\r\nКоэффициенты: Мультипликативный: 1.5; Аддитивный:-0.5;\r\n"
      "Значения температуры\r\n");
  const int monthDays[] = {31, 28, 31, 30};
  const auto valueAt = [](int i) { return (i % 900) * 0.01; };
  int i = 0;
  for (int month = 0; month < 4; ++month)
    for (int day = 1; day <= monthDays[month]; ++day)
      for (int minute = 0; minute < 1440; ++minute, ++i) {
        char line[64];
        std::snprintf(line, sizeof line, " %02d/%02d/2014 %02d:%02d -  %6.2f\r\n", day, month + 1, minute / 60,
                      minute % 60, valueAt(i));
        text += line;
      }
  ASSERT_GT(text.size(), std::size_t{4} << 20);  // read in parts
  const std::string path = dir.write("large.txt", text);
  constexpr double kJan1 = 41640;  // 01/01/2014
  const RangeBounds range{kJan1 + 45.5, kJan1 + 50.5};  // 15/02 12:00 - 20/02 12:00
  const ReadingSurroundings found = ReadSurroundings(path, range);
  ASSERT_TRUE(found.deviceLine);
  EXPECT_EQ(*found.deviceLine, "Устройство - 21 № 4711");
  const int before = 45 * 1440 + 12 * 60 - 1, after = 50 * 1440 + 12 * 60 + 1;  // 11:59 and 12:01
  ASSERT_TRUE(found.neighbours.before && found.neighbours.after);
  EXPECT_NEAR(found.neighbours.before->time, kJan1 + before / 1440.0, 1e-9);
  EXPECT_NEAR(found.neighbours.before->value, 1.5 * valueAt(before) - 0.5, 1e-9);
  EXPECT_NEAR(found.neighbours.after->time, kJan1 + after / 1440.0, 1e-9);
  EXPECT_NEAR(found.neighbours.after->value, 1.5 * valueAt(after) - 0.5, 1e-9);
}

}  // namespace
}  // namespace vx
