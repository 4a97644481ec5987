// Reference texts in formulas: parsed into sheet objects and corners, and
// written back with the sheet's current name.
#include <cctype>
#include <string_view>

#include "spreadsheet/EngineInternal.h"

namespace vx::sheet {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

bool ReadInt(std::string_view s, size_t& pos, int& value) {
  const size_t start = pos;
  // The value stops growing once it passes the bound, so a long run of digits cannot overflow. The
  // digits left over stay at pos, and ParseReference refuses a text that is not used up.
  long long v = 0;
  while (pos < s.size() && IsDigit(s[pos]) && v <= kMaxColumns * 100LL) v = v * 10 + (s[pos++] - '0');
  value = static_cast<int>(v);
  return pos > start;
}

// "R3C5" (absolute R1C1) or "$E$3"/"E3" (A1), at pos.
bool ReadCell(std::string_view s, size_t& pos, int& row, int& col) {
  const size_t start = pos;
  // R1C1 is tried first, and pos goes back if it does not fit. "R5" has no C part, so it is read
  // again as A1: column R, which is 18, row 5.
  if (pos < s.size() && (s[pos] == 'R' || s[pos] == 'r')) {
    ++pos;
    if (ReadInt(s, pos, row) && pos < s.size() && (s[pos] == 'C' || s[pos] == 'c')) {
      ++pos;
      if (ReadInt(s, pos, col)) return true;
    }
    pos = start;
  }
  if (pos < s.size() && s[pos] == '$') ++pos;
  col = 0;
  int letters = 0;
  while (pos < s.size() && (IsUpper(s[pos]) || (s[pos] >= 'a' && s[pos] <= 'z')) && letters < 3) {
    // Clearing bit 0x20 makes the letter upper case. The digits run from 1 to 26 without a zero,
    // so "AB" is 1 * 26 + 2 = 28.
    col = col * 26 + ((s[pos] & ~0x20) - 'A' + 1);
    ++pos;
    ++letters;
  }
  if (letters == 0) { pos = start; return false; }
  if (pos < s.size() && s[pos] == '$') ++pos;
  if (!ReadInt(s, pos, row)) { pos = start; return false; }
  return true;
}

bool InSheet(int row, int col) { return row >= 1 && row <= kMaxRows && col >= 1 && col <= kMaxColumns; }

}  // namespace

// Bytes from 0x80 up count as letters, so Cyrillic names in UTF-8 stay unquoted. Other names are
// quoted with inner apostrophes doubled: a'b becomes 'a''b'.
std::string FormulaSheetName(const std::string& name) {
  bool plain = !name.empty() && !IsDigit(name[0]);
  for (unsigned char c : name)
    if (!(std::isalnum(c) || c == '_' || c == '.' || c >= 0x80)) plain = false;
  if (plain) return name;
  std::string quoted = "'";
  for (char c : name) {
    if (c == '\'') quoted += '\'';
    quoted += c;
  }
  return quoted + "'";
}

// Returns nullopt for a text that is not one cell or rectangle with a sheet name, and throws
// SheetError when the form is right but the sheet does not exist. Callers have to handle both.
std::optional<CellRef> ParseReference(const Workbook& workbook, const std::string& formula) {
  std::string_view s = formula;
  if (s.empty() || s.front() != '=') return std::nullopt;
  s.remove_prefix(1);
  std::string sheetName;
  if (!s.empty() && s.front() == '\'') {
    size_t i = 1;
    for (; i < s.size(); ++i) {
      if (s[i] == '\'') {
        if (i + 1 < s.size() && s[i + 1] == '\'') { sheetName += '\''; ++i; continue; }
        break;
      }
      sheetName += s[i];
    }
    // i stands on the closing quote, or at the end of the text if the quote was never closed; both
    // cases need a '!' next.
    if (i + 1 >= s.size() || s[i + 1] != '!') return std::nullopt;
    s.remove_prefix(i + 2);
  } else {
    const size_t bang = s.find('!');
    if (bang == std::string_view::npos || bang == 0) return std::nullopt;
    sheetName = std::string(s.substr(0, bang));
    s.remove_prefix(bang + 1);
  }
  CellRef ref;
  size_t pos = 0;
  if (!ReadCell(s, pos, ref.row1, ref.col1)) return std::nullopt;
  ref.row2 = ref.row1;
  ref.col2 = ref.col1;
  if (pos < s.size() && s[pos] == ':') {
    ++pos;
    if (!ReadCell(s, pos, ref.row2, ref.col2)) return std::nullopt;
  }
  if (pos != s.size() || !InSheet(ref.row1, ref.col1) || !InSheet(ref.row2, ref.col2))
    return std::nullopt;
  // Corners may come in any order: "B5:A2" ends up as rows 2 to 5 and columns 1 to 2.
  if (ref.row2 < ref.row1) std::swap(ref.row1, ref.row2);
  if (ref.col2 < ref.col1) std::swap(ref.col1, ref.col2);
  ref.sheet = workbook.FindSheet(sheetName);
  if (!ref.sheet) throw SheetError("Ссылка \"" + formula + "\" указывает на несуществующий лист \"" + sheetName + "\"");
  return ref;
}

// Both corners are written even for a single cell, as in "=Sheet!R3C5:R3C5", a form that
// ParseReference reads back.
std::string CellRef::FormulaR1C1() const {
  const auto cell = [](int r, int c) {
    std::string text(1, 'R');
    text += std::to_string(r);
    text += 'C';
    text += std::to_string(c);
    return text;
  };
  return "=" + FormulaSheetName(sheet ? sheet->Name() : std::string()) + "!" + cell(row1, col1) + ":" +
         cell(row2, col2);
}

}  // namespace vx::sheet
