#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/LoggerFileMaker.h"
#include "common/Convert.h"
#include "common/TextFile.h"
#include "loggerfile/CoefficientLine.h"
#include "loggerfile/DeviceTest.h"
#include "loggerfile/LabelBlock.h"
#include "loggerfile/LineKinds.h"
#include "loggerfile/ReadingLine.h"
#include "loggerfile/SeriesName.h"
#include "loggerfile/StatedFacts.h"
#include "loggerfile/SummaryReader.h"
#include "tests/support/ResourceLimits.h"
#include "tests/support/TempDir.h"

namespace vx {
namespace {

using test::Cp1251Lines;
using test::TempDir;

constexpr double kMinute = 1.0 / 1440;
const double k05Mar2014 = 41703;  // 05/03/2014 00:00

// The header every fixture shares up to its readings table.
std::vector<std::string> Header(const std::string& label = "Камера 1") {
  return {"Отчёт о считывании данных", "Устройство - 21, серийный номер 10001", "Ярлык", label,
          "Данные считаны: 06.03.2014 11:00",
          "Коэффициенты: Мультипликативный: 1,02; Аддитивный: -0,3;", "", "Значения температуры"};
}

std::string Join(const std::vector<std::string>& lines, const std::string& eol) {
  std::string text;
  for (const auto& line : lines) text += line + eol;
  return text;
}

std::string Cp1251(const std::vector<std::string>& lines, const std::string& eol = "\r\n") {
  return *Utf8ToCp1251(Join(lines, eol));
}

std::vector<std::string> With(std::vector<std::string> lines,
                              std::initializer_list<std::string> more) {
  lines.insert(lines.end(), more);
  return lines;
}

// The summary, with its earliest, latest and last reading time at hand.
struct Loaded {
  FileSummary summary;
  TDateTime min = 0, m = 0, a = 0;
};

Loaded Summarize(const TempDir& dir, const std::string& bytes) {
  Loaded r;
  r.summary = ReadSummary(dir.write("f.txt", bytes));
  if (r.summary.extent) {
    r.min = r.summary.extent->earliest;
    r.m = r.summary.extent->latest;
  }
  r.a = r.summary.lastTime;
  return r;
}

TEST(SummaryReader, TakesLabelReadingTextsAndWidensTheLoadedRange) {
  TempDir dir;
  const Loaded r = Summarize(dir, Cp1251(With(Header(), {" 05/03/2014 09:00 -    4.08",
                                                         " 05/03/2014 09:15 -    3.89",
                                                         " 12/03/2014 17:30 -    3.31"})));
  EXPECT_EQ(r.summary.label, "Камера 1");
  EXPECT_EQ(r.summary.firstText, "05/03/2014 09:00");
  EXPECT_EQ(r.summary.lastText, "12/03/2014 17:30");
  EXPECT_EQ(MakeIntervalText(r.summary), "05/03/2014 09:00 - 12/03/2014 17:30");
  EXPECT_DOUBLE_EQ(r.min, k05Mar2014 + 9.0 / 24);
  EXPECT_DOUBLE_EQ(r.m, k05Mar2014 + 7 + 17.5 / 24);
  EXPECT_DOUBLE_EQ(r.a, r.m);
  EXPECT_TRUE(r.summary.extent);
}

// The same file in every encoding and line end a logger file comes in.
TEST(SummaryReader, ReadsWindows1251AndUtf8WithCrLfOrLf) {
  const auto lines = With(Header("Витрина «Молоко» №2"), {" 31/12/2013 23:45 -  -17,73"});
  const std::string texts[] = {Cp1251(lines), Cp1251(lines, "\n"), Join(lines, "\n"),
                               Join(lines, "\r\n"), "\xEF\xBB\xBF" + Join(lines, "\r\n")};
  for (const auto& bytes : texts) {
    TempDir dir;
    const Loaded r = Summarize(dir, bytes);
    EXPECT_EQ(r.summary.label, "Витрина «Молоко» №2");
    EXPECT_EQ(r.summary.firstText, "31/12/2013 23:45");
    EXPECT_DOUBLE_EQ(r.min, 41639 + 23.75 / 24);  // 31 December 2013, never a month 31
  }
}

// The file is UTF-8 only when all of it is: one Windows-1251 byte far down
// the readings makes the whole file Windows-1251.
TEST(SummaryReader, EncodingIsDecidedByTheWholeFile) {
  std::string bytes = Join(Header("Камера"), "\n");
  for (int i = 0; i < 500; ++i) bytes += " 05/03/2014 09:00 -    4.08\n";
  TempDir dir;
  EXPECT_EQ(Summarize(dir, bytes).summary.label, "Камера");
  bytes += " 05/03/2014 09:10 -    4.08 \xB0\n";  // a degree sign in Windows-1251
  EXPECT_EQ(Summarize(dir, bytes).summary.label, Cp1251ToUtf8("Камера"));
}

TEST(SummaryReader, LineOrderRulesOfLabelsAndTable) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::string label;
  } cases[] = {
      {"second label line wins",
       {"Ярлык", "первый", "Ярлык", "второй", "Значения температуры"},
       "второй"},
      {"line after a label line is the label even when it is one",
       {"Ярлык", "Ярлык 2", "потом"},
       "потом"},
      {"label line as the last line", {"Ярлык", "первый", "Ярлык"}, "первый"},
      {"no label line", {"Устройство - 21", "Значения температуры"}, ""},
      {"table start line itself is no reading",
       {"Ярлык", "Значения температуры", " 05/03/2014 00:00 - 1"},
       "Значения температуры"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    EXPECT_EQ(Summarize(dir, Cp1251(c.lines)).summary.label, c.label) << c.what;
  }
}

TEST(SummaryReader, EmptyLinesInTheTableAreSkipped) {
  TempDir dir;
  const Loaded r = Summarize(
      dir, Cp1251(With(Header(), {"", " 05/03/2014 09:00 - 1", "", " 05/03/2014 10:00 - 2", ""})));
  EXPECT_EQ(r.summary.lastText, "05/03/2014 10:00");
  EXPECT_DOUBLE_EQ(r.m, k05Mar2014 + 10.0 / 24);
}

TEST(SummaryReader, ReadingsOutOfOrderGiveEarliestAndLatestButFirstAndLastTexts) {
  TempDir dir;
  const Loaded r = Summarize(dir, Cp1251(With(Header(), {" 06/03/2014 12:00 - 1",
                                                         " 05/03/2014 00:00 - 2",
                                                         " 07/03/2014 08:30 - 3",
                                                         " 06/03/2014 13:00 - 4"})));
  EXPECT_EQ(r.summary.firstText, "06/03/2014 12:00");
  EXPECT_EQ(r.summary.lastText, "06/03/2014 13:00");
  EXPECT_EQ(r.min, k05Mar2014);  // midnight: no fraction at all
  EXPECT_DOUBLE_EQ(r.m, k05Mar2014 + 2 + 8.5 / 24);
  EXPECT_DOUBLE_EQ(r.a, k05Mar2014 + 1 + 13.0 / 24);
}

TEST(SummaryReader, FileWithoutTableOrReadingsHasNoExtent) {
  for (const auto& lines :
       {std::vector<std::string>{"Устройство - 21", "Ярлык", "метка"}, Header()}) {
    TempDir dir;
    const Loaded r = Summarize(dir, Cp1251(lines));
    EXPECT_FALSE(r.summary.extent);
    EXPECT_EQ(r.summary.firstText, "");
    EXPECT_EQ(r.summary.lastText, "");
  }
}

TEST(SummaryReader, ReadingWithoutDashHasEmptyTextButItsTimeIsRead) {
  TempDir dir;
  const Loaded r = Summarize(dir, Cp1251(With(Header(), {" 05/03/2014 09:00   4.08"})));
  EXPECT_EQ(r.summary.firstText, "");
  EXPECT_DOUBLE_EQ(r.m, k05Mar2014 + 9.0 / 24);
}

// A line whose time cannot be read fails the file.
TEST(SummaryReader, UnreadableReadingTimeFailsNamingTheText) {
  const std::string bad[] = {"Ярлык",                      // a label line inside the table
                              " 05/03/2014",                // cut short after the date
                              " 05/03/2014 09",             // cut short in the hour
                              " 31/02/2014 09:00 - 1",      // no such day
                              " 05/03/2014 24:00 - 1",      // no such hour
                              "x",
                              // a NUL must not cut the message short
                              std::string(" 05/03/2014 \0" "09:00 - 1", 22)};
  for (const std::string& line : bad) {
    TempDir dir;
    const std::string path =
        dir.write("f.txt", Cp1251(With(Header(), {" 01/03/2014 00:30 - 1", line})));
    try {
      ReadSummary(path);
      ADD_FAILURE() << "accepted: " << line;
    } catch (const ConversionError& e) {
      // The conversion error as it stands, then where the text is: the file
      // and the line (the header's 8 lines, one good reading, this one).
      const std::string message = e.what();
      const size_t lineEnd = message.find('\n');
      ASSERT_NE(lineEnd, std::string::npos) << message;
      EXPECT_EQ(message.rfind("\"", 0), 0u) << message;
      EXPECT_NE(message.substr(0, lineEnd).find("\" не является допустимой датой и временем"),
                std::string::npos)
          << message;
      EXPECT_EQ(message.substr(lineEnd + 1), "Файл " + path + ", строка 10");
    }
  }
}

TEST(SummaryReader, MissingFileFailsWithFileError) {
  TempDir dir;
  EXPECT_THROW(ReadSummary(dir.file("nothing.txt")), FileError);
  EXPECT_THROW(ReadSummary(dir.path()), FileError);
}

// Whatever bytes a file holds, the readers end with a summary or a clear
// failure: never a crash or a read past the data.
TEST(SummaryReader, HostileContentEndsCleanly) {
  const std::string megabyteLine(1 << 20, 'x');
  const std::string inputs[] = {
      "",
      std::string("\0\0\0\n\0", 5),
      std::string("\xFF\xFE\x00\x01\r\r\n\x80", 8),
      Cp1251(Header()) + megabyteLine,
      Cp1251({"Ярлык"}) + megabyteLine + "\r\n",
      Cp1251(Header()) + std::string(" 05/03/2014 09:00 -\0\0\0", 23),
      Cp1251(Header()) + " 0",
      Cp1251(Header()) + "\r\n\r\n\n\r",
  };
  for (const auto& bytes : inputs) {
    TempDir dir;
    const std::string path = dir.write("f.txt", bytes);
    try {
      ReadSummary(path);
    } catch (const ConversionError&) {
    }
    EXPECT_NO_THROW(PassesDeviceTest(path));
    EXPECT_NO_THROW(ReadLabelBlock(path));
  }
}

// What reading a summary gives, as one text for comparing and for showing a
// difference: the summary with its times, or the error.
std::string Describe(const std::function<FileSummary()>& read) {
  try {
    const FileSummary s = read();
    char times[80];
    std::snprintf(times, sizeof times, " %d %.17g %.17g %.17g", s.extent.has_value(),
                  s.extent ? s.extent->earliest : 0, s.extent ? s.extent->latest : 0, s.lastTime);
    return "[" + s.label + "][" + s.firstText + "][" + s.lastText + "]" + times;
  } catch (const ConversionError& e) {
    return e.what();
  }
}

// What `reader` finishes with after `bytes` went in as pieces ending at `ends`.
template <class Reader>
auto FedInPieces(Reader& reader, std::string_view bytes, const std::vector<size_t>& ends) {
  size_t start = 0;
  for (size_t end : ends) {
    reader.Add(bytes.substr(start, end - start));
    start = end;
  }
  reader.Add(bytes.substr(start));
  return reader.Finish();
}

std::string SummaryInPieces(std::string_view bytes, const std::vector<size_t>& ends) {
  return Describe([&] {
    SummaryReader reader("f.txt");
    return FedInPieces(reader, bytes, ends);
  });
}

// Read in pieces, a file gives what it gives whole, wherever the pieces end:
// inside a key, between CR and LF, inside a character or a byte-order mark,
// inside the label or a reading held past a piece's end.
TEST(SummaryReader, PiecesEndingAnywhereGiveWhatTheWholeFileGives) {
  const std::string longLine(60, 'w');
  const struct {
    std::string bytes, shows;
  } files[] = {
      {Cp1251({longLine}) + Cp1251(With(Header(), {" 05/03/2014 09:00 -    4.08",
                                                    " 05/03/2014 09:15" + std::string(50, ' ') + "- 1",
                                                    " 12/03/2014 17:30 -    3.31"})),
       "[Камера 1][05/03/2014 09:00][12/03/2014 17:30]"},
      {"\xEF\xBB\xBF" + Join(With(Header("Витрина «Молоко» №2"), {" 31/12/2013 23:45 -  -17,73"}), "\r\n"),
       "[Витрина «Молоко» №2][31/12/2013 23:45][31/12/2013 23:45]"},
      {Join(With(Header(), {" 05/03/2014 09:00 - 1", " 05/03/2014 10:00 - 2"}), "\n") + " 05/03/2014 11:00 - 3\r",
       "[Камера 1][05/03/2014 09:00][05/03/2014 11:00]"},
      {Join(With(Header("ё" + longLine), {" 05/03/2014 09:00 - 1"}), "\n") + " 05/03/2014 10:00 - 2 \xB0\n",
       "[" + Cp1251ToUtf8("ё") + longLine + "]"},  // UTF-8 but for its last line
      {Cp1251(With(Header(), {" 05/03/2014 09:00 - 1", " 31/02/2014 09:00 - 1", " 05/03/2014 10:00 - 1"})),
       "\"31/02/2014 09:00\" не является допустимой датой и временем\nФайл f.txt, строка 10"},
      {Cp1251({"Устройство - 21", "Ярлык", "метка"}, "\r\n"), "[метка][][] 0 "},
  };
  for (const auto& file : files) {
    const std::string bytes = file.bytes;
    const std::string expected = SummaryInPieces(bytes, {});
    SCOPED_TRACE(expected);
    EXPECT_NE(expected.find(file.shows), std::string::npos);
    std::vector<size_t> everyByte(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) everyByte[i] = i;
    EXPECT_EQ(SummaryInPieces(bytes, everyByte), expected);
    for (size_t end = 0; end <= bytes.size(); ++end)
      ASSERT_EQ(SummaryInPieces(bytes, {end}), expected) << "piece ends at " << end;
  }
}

// A file of many pieces is read in the memory of a piece, and gives what its
// whole bytes give.
TEST(SummaryReader, AFileOfManyPiecesGivesWhatItsWholeBytesGive) {
  TempDir dir;
  bench::LoggerFileRecipe recipe;
  recipe.count = 100000;
  const std::string logger = bench::MakeLoggerFileText(recipe);
  // The label line crosses the end of the third piece.
  const size_t label = logger.find(*Utf8ToCp1251("Ярлык\r\n")) + 7;
  // Before it, lines nearly as long as a line may be, which no reader needs.
  std::string filler;
  for (size_t left = (3u << 20) - 7 - label + 2; left > 0;) {
    const size_t line = left <= 60002 ? left : left < 60004 ? 30000 : 60002;  // every line at least its CR LF
    filler += std::string(line - 2, 'x') + "\r\n";
    left -= line;
  }
  const std::string path = dir.write("big.txt", filler + logger);
  const std::string bytes = ReadFileBytes(path);

  std::string inPieces;
  LabelBlock block;
  {
    const test::AllocationLimit limit(2 << 20);
    inPieces = Describe([&] { return ReadSummary(path); });
    block = ReadLabelBlock(path);
  }
  EXPECT_EQ(inPieces, SummaryInPieces(bytes, {}));
  EXPECT_NE(inPieces.find("[Холодильная камера 2, склад А]"), std::string::npos) << inPieces;
  EXPECT_EQ(block.lines, LabelBlockOf(bytes).lines);
  EXPECT_EQ(block.deviceLine, LabelBlockOf(bytes).deviceLine);
}

TEST(DeviceTest, AcceptsOnlyLinesBeginningWithDevice21) {
  struct Case {
    std::string line;
    bool passes;
  } cases[] = {
      {"Устройство - 21, серийный номер 10003", true},
      {"Устройство - 21", true},
      {"Устройство - 2107, серийный номер 10002", true},  // further digits pass
      {"Устройство - 3001, серийный номер 10004", false},
      {"Устройство - 12", false},
      {" Устройство - 21", false},
      {"устройство - 21", false},
      {"Устройство -21", false},
      {"Отчёт: Устройство - 21", false},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const auto lines = std::vector<std::string>{"Отчёт о считывании данных", c.line, "Ярлык"};
    EXPECT_EQ(PassesDeviceTest(dir.write("a.txt", Cp1251(lines))), c.passes) << c.line;
    EXPECT_EQ(PassesDeviceTest(dir.write("u.txt", Join(lines, "\n"))), c.passes) << c.line;
  }
  TempDir dir;
  EXPECT_THROW(PassesDeviceTest(dir.file("missing.txt")), FileError);
}

// A file that opens but whose reading fails (a disk error, a file on a
// network that went away) is a read error in every reader, never "another
// device" or an empty file. Reading this process's memory from its start
// fails so.
TEST(ReadErrors, AFileWhoseReadingFailsIsAReadErrorInEveryReader) {
  const std::string path = "/proc/self/mem";
  const std::pair<const char*, std::function<void()>> readers[] = {
      {"device test", [&] { PassesDeviceTest(path); }},
      {"summary", [&] { ReadSummary(path); }},
      {"label block", [&] { ReadLabelBlock(path); }},
  };
  for (const auto& [what, read] : readers) {
    SCOPED_TRACE(what);
    try {
      read();
      ADD_FAILURE() << "read without an error";
    } catch (const FileError& e) {
      EXPECT_EQ(std::string(e.what()), "Ошибка чтения файла \"" + path + "\". Ошибка ввода-вывода");
    }
  }
}

// The test reads a file in pieces: a device line is found wherever a piece
// ends, and a device text inside a long line is not taken for one.
TEST(DeviceTest, FindsTheDeviceLineAcrossTheEndsOfThePiecesItReads) {
  const std::string utf8Key = "Устройство - 21";
  const std::string cpKey = *Utf8ToCp1251(utf8Key);
  TempDir dir;
  for (const std::string& key : {cpKey, utf8Key}) {
    for (size_t lineStart : {65536u, 65535u, 65530u, 65536u - 14, 65536u - 15, 65536u - 27,
                             65536u + 1, 200000u}) {
      const std::string bytes = std::string(lineStart - 2, 'x') + "\r\n" + key + "\r\n";
      EXPECT_TRUE(PassesDeviceTest(dir.write("a.txt", bytes))) << lineStart;
      EXPECT_TRUE(PassesDeviceTest(dir.write("b.txt", bytes.substr(0, bytes.size() - 2))))
          << lineStart;
      EXPECT_FALSE(PassesDeviceTest(dir.write("c.txt", std::string(lineStart, 'x') + key)))
          << lineStart;
    }
  }
  EXPECT_TRUE(PassesDeviceTest(dir.write("bom.txt", "\xEF\xBB\xBF" + utf8Key)));
  EXPECT_FALSE(PassesDeviceTest(dir.write("short.txt", "Устр")));
}

TEST(LabelBlockReader, CollectsFromLabelThroughDataReadLineAndKeepsLastDeviceLine) {
  TempDir dir;
  const LabelBlock block = ReadLabelBlock(dir.write(
      "f.txt", Cp1251({"Устройство - 21, номер 1", "Ярлык", "Камера 1", "Ответственный: Иванов",
                       "Данные считаны: 06.03.2014", "Коэффициенты: x", "Устройство - 21, номер 2",
                       "Значения температуры", " 05/03/2014 09:00 - 1"})));
  EXPECT_EQ(block.lines, (std::vector<std::string>{"Камера 1", "Ответственный: Иванов",
                                                   "Данные считаны: 06.03.2014"}));
  EXPECT_EQ(block.deviceLine, "Устройство - 21, номер 2");
}

TEST(LabelBlockReader, BlockWithoutEndRunsToTheFileEnd) {
  TempDir dir;
  const LabelBlock block =
      ReadLabelBlock(dir.write("f.txt", Join({"Ярлык", "Камера", "", " 05/03/2014"}, "\n")));
  EXPECT_EQ(block.lines, (std::vector<std::string>{"Камера", "", " 05/03/2014"}));
  EXPECT_FALSE(block.deviceLine.has_value());
}

// The facts as one text, for comparing and for showing a difference.
std::string Describe(const StatedFacts& facts) {
  std::string text;
  for (const std::string& line : facts.block.lines) text += "[" + line + "]";
  text += facts.block.cut ? " cut" : "";
  text += " device=" + facts.block.deviceLine.value_or("none");
  if (facts.coefficients) text += " coefficients=" + facts.coefficients->multiplier + ";" + facts.coefficients->addend;
  return text;
}

// The facts the plain way, from all of a file at once: its lines, each text
// decoded as the whole file decodes, a label block cut to the limits by its
// UTF-8 lines.
StatedFacts Plainly(std::string_view bytes, LabelBlockLimits limits) {
  const bool utf8 = IsValidUtf8(bytes);
  const auto decode = [&](std::string_view raw) { return utf8 ? std::string(raw) : Cp1251ToUtf8(raw); };
  StatedFacts facts;
  bool collecting = false, inTable = false;
  std::size_t text = 0;
  ForEachLine(bytes, [&](std::string_view line) {
    if (collecting && !facts.block.cut) {
      std::string kept = decode(line);
      if (facts.block.lines.size() == limits.lines || text + kept.size() > limits.text) {
        facts.block.cut = true;
      } else {
        text += kept.size();
        facts.block.lines.push_back(std::move(kept));
      }
    }
    if (LineBeginsWith(line, kLabelLineKey)) collecting = true;
    if (LineBeginsWith(line, kLabelBlockEndKey)) collecting = false;
    if (LineBeginsWith(line, kDeviceLineKey)) facts.block.deviceLine = decode(line);
    if (!inTable && LineBeginsWith(line, kCoefficientLineKey)) facts.coefficients = CutCoefficientLine(decode(line));
    if (LineBeginsWith(line, kTableStartKey)) inTable = true;
  });
  return facts;
}

StatedFacts ReadInPieces(std::string_view bytes, LabelBlockLimits limits, const std::vector<size_t>& ends) {
  StatedFactsReader reader(limits);
  return FedInPieces(reader, bytes, ends);
}

// Read in pieces, a file gives what it gives whole, wherever the pieces end:
// inside a key, between CR and LF, inside a character, inside a byte-order
// mark or a line longer than is held; the limits cut the block as its UTF-8
// lines count, even where a Windows-1251 line is shorter in the file.
TEST(StatedFactsReader, PiecesEndingAnywhereGiveWhatTheWholeFileGives) {
  const std::string longLine(150, 'w');
  const std::vector<std::string> block = {"Устройство - 21, номер 1", "Ярлык", "Камера холодильная", longLine,
                                          "Ответственный: Иванов", "Данные считаны: 06.03.2014",
                                          "Коэффициенты: Мультипликативный: 1,02; Аддитивный: -0,3;"};
  const std::vector<std::string> rest = {"Ярлык", "вторая", "Данные считаны: 07", "Значения температуры",
                                         " 05/03/2014 09:00 - 1", "Коэффициенты: Мультипликативный: 9; Аддитивный: 9;",
                                         "Устройство - 21, номер 2, " + longLine};
  std::vector<std::string> lines = block;
  lines.insert(lines.end(), rest.begin(), rest.end());
  const std::string files[] = {
      Cp1251(lines),
      "\xEF\xBB\xBFЯрлык\n" + Join(lines, "\n"),
      Join(lines, "\r\n") + "Ярлык\r",                    // a last line without its end
      Join(lines, "\n") + Cp1251({"Ярлык"}, ""),           // UTF-8 keys, but not all of it is UTF-8
      Join(lines, "\n") + "\xD0",                          // a character cut by the file's end
      Join({"Ярлык", "ё", longLine + "ё", "ё"}, "\r\n"),    // no end of the block, no device line
      Cp1251({"Отчёт", "Значения температуры", " 05/03/2014 09:00 - 1"}),  // no block at all
  };
  for (const std::string& bytes : files) {
    const StatedFacts whole = Plainly(bytes, {});
    EXPECT_EQ(Describe({LabelBlockOf(bytes), StatedCoefficients(bytes)}), Describe(whole));
    std::size_t firstTwo = 0;  // UTF-8 bytes of the block's first two lines
    for (size_t i = 0; i < std::min<size_t>(2, whole.block.lines.size()); ++i) firstTwo += whole.block.lines[i].size();
    const LabelBlockLimits limitsList[] = {{}, {2, SIZE_MAX}, {40, 8000}, {40, firstTwo}, {40, firstTwo - 1}, {40, 10}};
    std::vector<size_t> everyByte(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) everyByte[i] = i;
    for (const LabelBlockLimits& limits : limitsList) {
      const std::string expected = Describe(Plainly(bytes, limits));
      SCOPED_TRACE(expected);
      EXPECT_EQ(Describe(ReadInPieces(bytes, limits, everyByte)), expected);
      for (size_t end = 0; end <= bytes.size(); ++end)
        ASSERT_EQ(Describe(ReadInPieces(bytes, limits, {end})), expected) << "piece ends at " << end;
    }
  }
}

TEST(ReadingLineFields, CutAtTheirPositionsAndNeverPastTheLine) {
  struct Case {
    std::string line, time, dateTime, temperature;
  } cases[] = {
      {" 06/03/2014 12:30 -  -17,73", "06/03/2014 12:30", "06/03/2014 12:30 ", "  -17,73"},
      {" 06/03/2014 12:30 - -3.5 trailing text", "06/03/2014 12:30", "06/03/2014 12:30 ",
       " -3.5 tr"},
      {" 06/03/2014 12:30 - 4", "06/03/2014 12:30", "06/03/2014 12:30 ", " 4"},
      {" 06/03/2014 12:30 -", "06/03/2014 12:30", "06/03/2014 12:30 ", ""},
      {" 06/03", "06/03", "06/03", ""},
      {" ", "", "", ""},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadingTimeField(c.line), c.time) << c.line;
    EXPECT_EQ(ReadingDateTimeText(c.line), c.dateTime) << c.line;
    EXPECT_EQ(TemperatureField(c.line), c.temperature) << c.line;
  }
  TDateTime t = 0;
  EXPECT_TRUE(TryReadingTime(" 06/03/2014 12:30 - 1", t));
  EXPECT_DOUBLE_EQ(t, k05Mar2014 + 1 + 12.5 / 24);
  EXPECT_FALSE(TryReadingTime(" 06/03/2014", t));
}

// Reading times and range bounds go through one composition, so a reading
// at 09:05 equals the bound 09:05 read from other texts.
TEST(ReadingLineFields, TimesComposeLikeTheRangeBounds) {
  TDateTime fixed = 0, general = 0;
  ASSERT_TRUE(TryReadingTime(" 05/03/2014 09:05 - 1", fixed));
  ASSERT_TRUE(TryParseReadingTime("5/3/2014 9:05", general));
  EXPECT_EQ(fixed, general);
  EXPECT_EQ(fixed, ComposeDateTime(k05Mar2014, 9, 5));
}

TEST(CoefficientLine, CutsBothTextsAsTheReportConvertsThem) {
  struct Case {
    std::string line, multiplier, addend;
  } cases[] = {
      {"Коэффициенты: Мультипликативный: 1,02; Аддитивный: -0,3;", "1,02", "-0,3"},
      {"Коэффициенты: Мультипликативный: 1.000; Аддитивный: 0.000;", "1,000", "0,000"},
      {"Коэффициенты: Мультипликативный: + 1 .5 ; Аддитивный:  - 2.25 ;", "+1,5", "-2,25"},
      {"Коэффициенты: Мультипликативный:\t0,5; Аддитивный:1;", "0,5", "1"},
      {"Коэффициенты: Мультипликативный: 1,02; Аддитивный: -0,3", "1,02", "-0,"},
      {"Коэффициенты: Мультипликативный: 1,02", "", ""},
      {"Коэффициенты: Аддитивный: 1; Мультипликативный: 2", "", ""},
      {"Коэффициенты:", "", ""},
      {"Коэффициенты: Мультипликативный:; Аддитивный:;", "", ""},
  };
  for (const auto& c : cases) {
    const CoefficientTexts texts = ParseCoefficientLine(c.line);
    EXPECT_EQ(texts.multiplier, c.multiplier) << c.line;
    EXPECT_EQ(texts.addend, c.addend) << c.line;
  }
}

TEST(SeriesName, DropsDirectoryAndFirstOccurrenceOfTheExtension) {
  struct Case {
    const char* path;
    const char* name;
  } cases[] = {
      {"/data/fridge-a.txt", "fridge-a"},
      {"/data/report.txt.txt", "report.txt"},
      {"/data/a.txt.TXT", "a.txt"},
      {"/data/no-extension", "no-extension"},
      {"/data.d/file", "file"},
      {"/data/Склад 1.txt", "Склад 1"},
      {"plain.txt", "plain"},
  };
  for (const auto& c : cases) EXPECT_EQ(SeriesNameFromPath(c.path), c.name) << c.path;
}

TEST(LoggerFileMaker, GeneratedFilesReadBackInEveryEncoding) {
  for (bool utf8 : {false, true}) {
    for (bool crlf : {false, true}) {
      bench::LoggerFileRecipe recipe;
      recipe.utf8 = utf8;
      recipe.crlf = crlf;
      recipe.count = 200;
      recipe.firstReading = k05Mar2014 + 23.0 / 24;
      TempDir dir;
      const std::string path = dir.file("gen.txt");
      bench::WriteLoggerFile(path, recipe);
      const FileSummary s = ReadSummary(path);
      EXPECT_TRUE(PassesDeviceTest(path));
      EXPECT_EQ(s.label, "Холодильная камера 2, склад А");
      EXPECT_EQ(s.firstText, "05/03/2014 23:00");
      EXPECT_EQ(s.lastText, "08/03/2014 00:45");
      ASSERT_TRUE(s.extent);
      EXPECT_NEAR(s.extent->latest - s.extent->earliest, 199 * 15 * kMinute, 1e-9);
    }
  }
}

}  // namespace
}  // namespace vx
