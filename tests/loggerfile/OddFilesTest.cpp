// Logger files in forms the read-out package does not write but users bring:
// saved again in UTF-16 or with lines ended by CR alone (read as their usual
// twin), with a line longer than any logger file's (a bad line, read past in
// the memory of a piece), or in UTF-8 ending inside no line end.
#include <gtest/gtest.h>

#include <QString>
#include <cstdio>

#include "bench/LoggerFileMaker.h"
#include "common/Convert.h"
#include "common/TextFile.h"
#include "loggerfile/DeviceTest.h"
#include "loggerfile/LabelBlock.h"
#include "loggerfile/StatedFacts.h"
#include "loggerfile/SummaryReader.h"
#include "tests/support/ResourceLimits.h"
#include "tests/support/TempDir.h"

namespace vx {
namespace {

using test::TempDir;

std::string Utf16Le(const std::string& utf8) {
  const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  std::string bytes = "\xFF\xFE";
  for (const QChar c : text) bytes += {static_cast<char>(c.unicode() & 0xFF), static_cast<char>(c.unicode() >> 8)};
  return bytes;
}

std::string WithCrAlone(std::string text) {
  for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at + 1, 1);
  return text;
}

// Everything the loader and the grid take from a file, as one text.
std::string AllTheReadersSay(const std::string& path) {
  std::string text;
  try {
    const FileSummary s = ReadSummary(path);
    char times[80];
    std::snprintf(times, sizeof times, " %.17g %.17g %.17g", s.extent ? s.extent->earliest : -1,
                  s.extent ? s.extent->latest : -1, s.lastTime);
    text = "[" + s.label + "][" + s.firstText + "][" + s.lastText + "]" + times;
  } catch (const ConversionError& e) {
    text = e.what();
  }
  const LabelBlock block = ReadLabelBlock(path);
  for (const std::string& line : block.lines) text += " [" + line + "]";
  text += " device=" + block.deviceLine.value_or("none");
  text += PassesDeviceTest(path) ? " passes" : " fails";
  return text;
}

// The read-out's file saved again as UTF-16 (with or without its mark) or
// with its lines ended by CR alone, in either code page: every reader gives
// what it gives for the file as the package wrote it.
TEST(OddFiles, Utf16AndCrAloneReadAsTheUsualTwin) {
  TempDir dir;
  bench::LoggerFileRecipe recipe;
  recipe.count = 40;
  recipe.utf8 = true;
  const std::string utf8 = bench::MakeLoggerFileText(recipe);
  const std::string usual = AllTheReadersSay(dir.write("usual.txt", utf8));
  ASSERT_NE(usual.find("[Холодильная камера 2, склад А][05/03/2014 09:00][05/03/2014 18:45]"), std::string::npos)
      << usual;
  const std::string withoutMark = Utf16Le(utf8).substr(2);
  for (const std::string& bytes : {Utf16Le(utf8), withoutMark, WithCrAlone(utf8), *Utf8ToCp1251(WithCrAlone(utf8)),
                                   Utf16Le(WithCrAlone(utf8))})
    EXPECT_EQ(AllTheReadersSay(dir.write("odd.txt", bytes)), usual);
}

// A line longer than any line of a logger file (64 KB) is a bad line with
// its number, wherever it stands: the label, a reading without its dash, a
// line nobody reads; it is passed over in the memory of a piece, and the
// label window and the device test read past it. One just short of the
// limit is an ordinary line.
TEST(OddFiles, ALineLongerThanAnyLoggerLineIsABadLineWithItsNumber) {
  TempDir dir;
  bench::LoggerFileRecipe recipe;
  recipe.count = 4;
  const std::string text = bench::MakeLoggerFileText(recipe);
  const std::string longLine(8 << 20, '7');
  const size_t label = text.find(*Utf8ToCp1251("Холодильная"));
  const size_t reading = text.find(" 05/03/2014 09:15");
  const struct {
    std::string bytes;
    int line;
  } files[] = {
      {text.substr(0, label) + longLine + text.substr(text.find('\r', label)), 5},
      {text.substr(0, reading) + " 05/03/2014 09:15 " + longLine + "\r\n" + text.substr(reading), 13},
      {longLine + "\r\n" + text, 1},
  };
  for (const auto& file : files) {
    const std::string path = dir.write("long.txt", file.bytes);
    std::string failure;
    LabelBlock block;
    bool passes = false;
    {
      const test::AllocationLimit limit(2 << 20);
      try {
        ReadSummary(path);
      } catch (const ConversionError& e) {
        failure = e.what();
      }
      block = ReadLabelBlock(path);
      passes = PassesDeviceTest(path);
    }
    EXPECT_EQ(failure, "Строка длиннее 65536 байт\nФайл " + path + ", строка " + std::to_string(file.line));
    EXPECT_EQ(block.deviceLine, "Устройство - 21, серийный номер 10001");
    EXPECT_TRUE(passes);
  }
  // The longest line there may be, whole and across pieces of 4 KB.
  const std::string longest(kMaxLineBytes, 'w');
  const std::string bytes = text.substr(0, label) + longest + text.substr(text.find('\r', label));
  EXPECT_EQ(ReadSummary(dir.write("longest.txt", bytes)).label, longest);
  SummaryReader pieces("longest.txt");
  for (size_t at = 0; at < bytes.size(); at += 4096) pieces.Add(std::string_view(bytes).substr(at, 4096));
  EXPECT_EQ(pieces.Finish().label, longest);
}

// A device line of 8 MB is kept only as far as a line may go: the label
// window and the report's facts read such a file in the memory of a piece.
TEST(OddFiles, AnEndlessDeviceLineIsHeldNoFurtherThanALineMayGo) {
  TempDir dir;
  const std::string path = dir.write("device.txt", *Utf8ToCp1251("Устройство - 21 ") + std::string(8 << 20, 'x') +
                                                       "\r\n" + *Utf8ToCp1251("Ярлык\r\nКамера\r\n"));
  const test::AllocationLimit limit(2 << 20);
  const LabelBlock block = ReadLabelBlock(path);
  ASSERT_TRUE(block.deviceLine);
  EXPECT_EQ(block.deviceLine->size(), kMaxLineBytes + 10);  // "Устройство" takes ten bytes more in UTF-8
  EXPECT_EQ(block.lines, std::vector<std::string>{"Камера"});
}

// A UTF-8 file whose last byte completes a Cyrillic letter, with no line end
// after it, is UTF-8 all through: the label, the device line and the
// coefficients read right, whole and in pieces ending anywhere.
TEST(OddFiles, AUtf8FileEndingInACyrillicLetterIsReadAsUtf8) {
  const std::string bytes =
      "Устройство - 21, серийный номер 7\r\nКоэффициенты: Мультипликативный: 1.02; Аддитивный: -0.3;\r\n"
      "Ярлык\r\nКамера";
  std::vector<std::vector<size_t>> splits = {{}};
  for (size_t end = 1; end < bytes.size(); ++end) splits.push_back({end});
  for (const auto& ends : splits) {
    SummaryReader summary("f.txt");
    StatedFactsReader facts;
    size_t start = 0;
    for (size_t end : ends) {
      summary.Add(std::string_view(bytes).substr(start, end - start));
      facts.Add(std::string_view(bytes).substr(start, end - start));
      start = end;
    }
    summary.Add(std::string_view(bytes).substr(start));
    facts.Add(std::string_view(bytes).substr(start));
    const StatedFacts stated = facts.Finish();
    SCOPED_TRACE(ends.empty() ? "whole" : "piece ends at " + std::to_string(ends[0]));
    EXPECT_EQ(summary.Finish().label, "Камера");
    EXPECT_EQ(stated.block.deviceLine, "Устройство - 21, серийный номер 7");
    EXPECT_EQ(stated.block.lines, std::vector<std::string>{"Камера"});
    ASSERT_TRUE(stated.coefficients);
    EXPECT_EQ(stated.coefficients->multiplier, "1.02");
    EXPECT_EQ(stated.coefficients->addend, "-0.3");
  }
}

}  // namespace
}  // namespace vx
