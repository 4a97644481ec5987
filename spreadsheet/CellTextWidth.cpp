#include "spreadsheet/CellTextWidth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vx::sheet {
namespace {

// Advance widths of Calibri in thousandths of its size.
constexpr std::uint16_t kAscii[95] = {
    226, 326, 401, 498, 507, 715, 682, 221, 303, 303, 498, 498, 250, 306, 252, 386,  // ' ' .. '/'
    507, 507, 507, 507, 507, 507, 507, 507, 507, 507, 268, 268, 498, 498, 498, 463,  // '0' .. '?'
    894, 579, 544, 533, 615, 488, 459, 631, 623, 252, 319, 520, 420, 855, 646, 662,  // '@' .. 'O'
    517, 673, 543, 459, 487, 642, 567, 890, 519, 487, 468, 307, 386, 307, 498, 498,  // 'P' .. '_'
    291, 479, 525, 423, 525, 498, 305, 471, 525, 229, 239, 455, 229, 799, 525, 527,  // '`' .. 'o'
    525, 525, 349, 391, 335, 525, 452, 715, 433, 453, 395, 314, 460, 314, 498,       // 'p' .. '~'
};
// А .. Я, then а .. я.
constexpr std::uint16_t kCyrillic[64] = {
    579, 544, 544, 420, 600, 488, 823, 470, 652, 652, 520, 592, 855, 623, 662, 623,
    517, 533, 487, 532, 720, 519, 640, 580, 880, 900, 620, 780, 530, 540, 900, 550,
    479, 525, 470, 375, 520, 498, 680, 410, 530, 530, 455, 500, 650, 520, 527, 520,
    525, 423, 400, 453, 690, 433, 535, 480, 760, 775, 520, 690, 470, 425, 720, 480,
};

constexpr double kFontSize = 11;        // points
constexpr double kDigitPixels = 7;      // a column unit at 96 dots per inch
constexpr double kPixelsPerPoint = 96.0 / 72.0;
// Room for the estimate's error and for a font that sets a little wider.
constexpr double kSlack = 1.08;
constexpr double kLineHeight = 15;  // points, a row of one line

// The next code point of UTF-8 text; a broken sequence counts as one character.
char32_t NextCodePoint(std::string_view s, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = byte(i);
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  char32_t cp = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : extra == 1 ? c & 0x1F : c;
  ++i;
  while (extra-- > 0 && i < s.size() && (byte(i) & 0xC0) == 0x80) cp = (cp << 6) | (byte(i++) & 0x3F);
  return cp;
}

double Advance(char32_t c, bool bold) {
  double width;
  if (c >= 0x20 && c <= 0x7E) width = kAscii[c - 0x20];
  else if (c >= 0x410 && c <= 0x44F) width = kCyrillic[c - 0x410];
  else if (c == 0x401) width = 488;  // Ё
  else if (c == 0x451) width = 498;  // ё
  else if (c == 0x2026 || c == 0x2116 || c == 0x2014) width = 1000;  // … № —
  else if (c >= 0x2E80) width = 1000;  // wide scripts
  else width = 550;
  // Bold letters run a little wider; the digits keep their width.
  if (bold && !(c >= '0' && c <= '9')) width *= 1.06;
  return width;
}

double Units(double thousandths) { return thousandths / 1000.0 * kFontSize * kPixelsPerPoint / kDigitPixels * kSlack; }

// Words of one line with the blank before each.
struct Word {
  double width = 0;
  double blankBefore = 0;
};

std::vector<std::vector<Word>> Lines(std::string_view s, bool bold) {
  std::vector<std::vector<Word>> lines(1);
  double blank = 0;
  bool inWord = false;
  for (size_t i = 0; i < s.size();) {
    const char32_t c = NextCodePoint(s, i);
    if (c == '\n') {
      lines.emplace_back();
      blank = 0;
      inWord = false;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      if (c != '\r') blank += Units(Advance(' ', bold));
      inWord = false;
    } else {
      if (!inWord) lines.back().push_back({0, blank});
      lines.back().back().width += Units(Advance(c, bold));
      blank = 0;
      inWord = true;
    }
  }
  return lines;
}

}  // namespace

double CellTextWidth(std::string_view utf8, bool bold) {
  double widest = 0;
  for (const auto& line : Lines(utf8, bold)) {
    double width = 0;
    for (size_t i = 0; i < line.size(); ++i) width += (i ? line[i].blankBefore : 0) + line[i].width;
    widest = std::max(widest, width);
  }
  return widest;
}

double CellWidestWord(std::string_view utf8, bool bold) {
  double widest = 0;
  for (const auto& line : Lines(utf8, bold))
    for (const Word& word : line) widest = std::max(widest, word.width);
  return widest;
}

int CellTextLines(std::string_view utf8, double columnWidth, bool bold) {
  const double room = std::max(columnWidth, 1.0);
  int count = 0;
  for (const auto& line : Lines(utf8, bold)) {
    int lines = 1;
    double used = 0;
    for (const Word& word : line) {
      if (used > 0 && used + word.blankBefore + word.width <= room) {
        used += word.blankBefore + word.width;
        continue;
      }
      if (used > 0) ++lines;
      // A word wider than the column fills lines of its own.
      const double pieces = std::ceil(word.width / room);
      lines += static_cast<int>(std::max(pieces, 1.0)) - 1;
      used = word.width - (pieces - 1) * room;
    }
    count += lines;
  }
  return count;
}

double RowHeightForLines(int lines) { return kLineHeight * std::max(lines, 1); }

}  // namespace vx::sheet
