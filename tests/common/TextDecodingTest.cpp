// Files in UTF-16 or with lines ended by CR alone read exactly as their twin
// in the usual form, wherever the pieces they come in end; any other file
// passes unchanged.
#include <gtest/gtest.h>

#include <QString>

#include "common/TextDecoding.h"
#include "common/TextFile.h"

namespace vx {
namespace {

std::string Utf16(const std::string& utf8, bool littleEndian, bool marked) {
  const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  std::string bytes = marked ? (littleEndian ? "\xFF\xFE" : "\xFE\xFF") : "";
  for (const QChar c : text) {
    const char16_t unit = c.unicode();
    const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
    bytes += littleEndian ? std::string{low, high} : std::string{high, low};
  }
  return bytes;
}

std::string InPieces(std::string_view bytes, const std::vector<size_t>& ends) {
  TextDecoder decoder;
  std::string text;
  const TextDecoder::Emit append = [&](std::string_view piece) { text.append(piece); };
  size_t start = 0;
  for (size_t end : ends) {
    decoder.Add(bytes.substr(start, end - start), append);
    start = end;
  }
  decoder.Add(bytes.substr(start), append);
  decoder.Finish(append);
  return text;
}

std::vector<std::string> Lines(const std::string& bytes) { return SplitLines(DecodeText(bytes)); }

// A logger file's lines (Cyrillic, a character outside the BMP, an empty
// line, no end after the last line) in each form: the same lines, whole and
// in pieces ending anywhere.
TEST(TextDecoder, EveryFormReadsAsItsUsualTwin) {
  const std::string utf8 = "Устройство - 21\r\nЯрлык\r\nКамера «Молоко» 𝄞\r\n\r\n 05/03/2014 09:00 -  -17,73";
  std::string crAlone = utf8;
  for (size_t at; (at = crAlone.find("\r\n")) != std::string::npos;) crAlone.erase(at + 1, 1);
  const std::vector<std::string> expected = Lines(utf8);
  const struct {
    const char* name;
    std::string bytes;
  } forms[] = {
      {"UTF-16 LE with its mark", Utf16(utf8, true, true)},
      {"UTF-16 BE with its mark", Utf16(utf8, false, true)},
      {"UTF-16 LE without a mark", Utf16(utf8, true, false)},
      {"UTF-16 BE without a mark", Utf16(utf8, false, false)},
      {"CR alone", crAlone},
      {"UTF-16 with CR alone", Utf16(crAlone, true, true)},
  };
  for (const auto& form : forms) {
    SCOPED_TRACE(form.name);
    const std::string whole = TextDecoder::Decode(form.bytes);
    EXPECT_EQ(Lines(whole), expected);
    std::vector<size_t> everyByte(form.bytes.size());
    for (size_t i = 0; i < everyByte.size(); ++i) everyByte[i] = i;
    EXPECT_EQ(InPieces(form.bytes, everyByte), whole);
    for (size_t end = 0; end <= form.bytes.size(); ++end)
      ASSERT_EQ(InPieces(form.bytes, {end}), whole) << "piece ends at " << end;
  }
  EXPECT_EQ(Lines(TextDecoder::Decode(*Utf8ToCp1251("Ярлык\rКамера\r"))), (std::vector<std::string>{"Ярлык", "Камера"}));
}

// The usual forms pass unchanged, and a stray CR inside a line of a CR LF
// file stays inside its line; in a file of CR alone a CR LF is one line end.
TEST(TextDecoder, UsualFilesPassAsTheyAre) {
  for (const std::string& bytes : {std::string("a\r\nb\rc\r\n"), std::string("a\nb\rc"), std::string("\xEF\xBB\xBF" "a\r\n"),
                                  std::string("без конца строки"), std::string("a\r"), std::string()}) {
    EXPECT_EQ(TextDecoder::Decode(bytes), bytes);
    TextDecoder decoder;
    std::string text;
    decoder.Add(bytes, [&](std::string_view piece) { text.append(piece); });
    decoder.Finish([&](std::string_view piece) { text.append(piece); });
    EXPECT_EQ(Lines(text), Lines(bytes));
  }
  EXPECT_EQ(TextDecoder::Decode("a\rb\r\nc\r"), "a\nb\nc\n");
}

// What UTF-16 cannot say in UTF-8 (half a pair, a byte cut off at the end)
// becomes U+FFFD, never bytes that are no UTF-8.
TEST(TextDecoder, BrokenUtf16BecomesReplacementCharacters) {
  // A mark, "a", a high surrogate followed by "b", a low one alone, and
  // one byte of a unit.
  const std::string broken{'\xFF', '\xFE', 'a', 0, 0, '\xD8', 'b', 0, 0, '\xDC', 'c'};
  const std::string text = TextDecoder::Decode(broken);
  EXPECT_EQ(text, "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "\xEF\xBF\xBD");
  EXPECT_TRUE(IsValidUtf8(text));
}

}  // namespace
}  // namespace vx
