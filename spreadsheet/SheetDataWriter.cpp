/*
 * Turns a worksheet's column-wise cell storage into the row and cell elements of an .xlsx sheet.
 * The constructor scans the storage once for the used rectangle, the number of written cells and
 * the total text length, and Dimension, SizeBound and Write rely on those figures. Write walks the
 * rows and hands the XML on in pieces through a callback. It turns the cells' style ids into file
 * indexes through the table given to the constructor, while StylesInWritingOrder lists the ids in
 * the order Write first meets them.
 */
#include "spreadsheet/SheetDataWriter.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>

#include "spreadsheet/EngineInternal.h"
#include "spreadsheet/XmlText.h"

namespace vx::sheet {
namespace {

using Kind = CellValue::Kind;

// An empty cell with a style still counts, or its formatting would be missing from the file.
// rowIndex is zero-based and must be below Rows().
bool IsWritten(const Worksheet::Impl::Column& c, int rowIndex) {
  return c.kind[rowIndex] != static_cast<std::uint8_t>(Kind::Empty) || c.style[rowIndex] != 0;
}

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Longest cell XML apart from text: <c r="XFD1048576" s="4294967295" t="inlineStr"><v>-1.2345678901234567e-308</v></c>
constexpr std::uint64_t kMaxCellBytes = 96;
constexpr std::uint64_t kMaxRowTagBytes = 32;

// Appends to a std::string through a raw pointer, with room made per row:
// the cells are most of the save's work.
class Output {
 public:
  explicit Output(std::string& s) : s_(s) {}
  void Reserve(size_t more) {
    // Growing to at least double keeps the per-row calls from reallocating each time. Appending
    // grows the string anyway, so a low estimate costs time, not correctness.
    if (s_.capacity() - s_.size() < more) s_.reserve(std::max(s_.capacity() * 2, s_.size() + more));
  }
  void Append(const char* p, size_t n) { s_.append(p, n); }
  void Append(std::string_view v) { s_.append(v.data(), v.size()); }
  template <size_t N>
  void Literal(const char (&text)[N]) { s_.append(text, N - 1); }
  void Number(double v) {
    char buf[32];
    // Gives the shortest digits that read back as the same double, with a decimal point whatever
    // the locale. The longest takes 24 characters, so the buffer suffices.
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    s_.append(buf, static_cast<size_t>(res.ptr - buf));
  }
 private:
  std::string& s_;
};

}  // namespace

std::string ColumnLetters(int column) {
  std::string letters;
  // There is no zero digit, hence the c - 1. For 28, 27 % 26 = 1 gives "B", then 27 / 26 = 1 gives
  // "A" in front: "AB".
  for (int c = column; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
  return letters;
}

std::string EscapeCellText(const std::string& text, bool& preserve) {
  const std::string escaped = CellTextEscapes(text);
  // Without the preserve mark a reader may drop white space at either end of the text.
  preserve = !escaped.empty() && (IsXmlSpace(escaped.front()) || IsXmlSpace(escaped.back()));
  std::string out;
  out.reserve(escaped.size());
  for (char c : escaped) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

SheetDataWriter::SheetDataWriter(const Worksheet& sheet, std::vector<std::uint32_t> xfIndexes)
    : sheet_(sheet), xfIndexes_(std::move(xfIndexes)) {
  const auto& columns = sheet.Storage().columns;
  const auto widen = [&](int row, int col) {
    // Rows count from 1, so 0 means that no cell has been found yet.
    if (lastRow_ == 0) {
      firstRow_ = lastRow_ = row;
      firstColumn_ = lastColumn_ = col;
      return;
    }
    firstRow_ = std::min(firstRow_, row);
    lastRow_ = std::max(lastRow_, row);
    firstColumn_ = std::min(firstColumn_, col);
    lastColumn_ = std::max(lastColumn_, col);
  };
  for (int col = 1; col <= static_cast<int>(columns.size()); ++col) {
    const auto& c = columns[col - 1];
    int first = 0, last = 0;
    for (int r = 0; r < c.Rows(); ++r)
      if (IsWritten(c, r)) {
        if (!first) first = r + 1;
        last = r + 1;
        ++cells_;
      }
    if (first) {
      widen(first, col);
      widen(last, col);
    }
    for (const auto& [row, text] : c.text) textBytes_ += text.size();
  }
  if (lastRow_ == 0) return;  // a sheet without cells keeps what the library wrote
  // A merge can reach past the last written cell. Rows added this way pass through Write without
  // output.
  for (const auto& m : sheet.Merges()) widen(m.row2, m.col2);
}

std::string SheetDataWriter::Dimension() const {
  if (lastRow_ == 0) return "A1";
  const std::string first = ColumnLetters(firstColumn_) + std::to_string(firstRow_);
  const std::string last = ColumnLetters(lastColumn_) + std::to_string(lastRow_);
  return first == last ? first : first + ":" + last;
}

// An upper bound, not the exact size. The longest cell markup is a styled inline string with the
// preserve attribute, 88 bytes without its text, and a row's two tags take at most 23.
std::uint64_t SheetDataWriter::SizeBound() const {
  // Escaping makes a text byte at most seven ("_x0001_", "_x005F_").
  return cells_ * kMaxCellBytes + static_cast<std::uint64_t>(lastRow_) * kMaxRowTagBytes + textBytes_ * 7 + 64;
}

void SheetDataWriter::Write(const std::function<void(std::string&& piece)>& emit, size_t pieceSize) const {
  const auto& columns = sheet_.Storage().columns;
  const int columnCount = static_cast<int>(columns.size());
  // Per column: `<c r="AB`; per style: `" s="12"`.
  std::vector<std::string> cellStarts(columnCount + 1);
  // The quote stays open: the row number follows, and the style attribute closes it. Column 28,
  // row 3, index 12 gives <c r="AB3" s="12", and index 0 adds the closing quote alone.
  for (int col = 1; col <= columnCount; ++col) cellStarts[col] = "<c r=\"" + ColumnLetters(col);
  std::vector<std::string> styleAttributes(xfIndexes_.size());
  for (size_t i = 0; i < xfIndexes_.size(); ++i)
    styleAttributes[i] = xfIndexes_[i] ? "\" s=\"" + std::to_string(xfIndexes_[i]) + "\"" : "\"";
  // Columns that reach each row, so that rows past a column's end skip it.
  std::vector<int> liveColumns;
  for (int col = 1; col <= columnCount; ++col)
    if (columns[col - 1].Rows() > 0) liveColumns.push_back(col);

  std::string piece;
  piece.reserve(pieceSize + 4096);
  Output out(piece);
  char rowText[16];
  for (int row = firstRow_; row <= lastRow_; ++row) {
    const int ri = row - 1;
    const auto rowEnd = std::to_chars(rowText, rowText + sizeof rowText, row).ptr;
    const std::string_view rowNumber(rowText, static_cast<size_t>(rowEnd - rowText));
    bool open = false;
    out.Reserve(liveColumns.size() * kMaxCellBytes + kMaxRowTagBytes);
    for (const int col : liveColumns) {
      const auto& c = columns[col - 1];
      // The length test must come first, since columns differ in length and IsWritten indexes
      // without a check.
      if (ri >= c.Rows() || !IsWritten(c, ri)) continue;
      // The row tag waits for the first written cell, so a row without one leaves nothing in the
      // output.
      if (!open) {
        out.Literal("<row r=\"");
        out.Append(rowNumber);
        out.Literal("\">");
        open = true;
      }
      out.Append(cellStarts[col]);
      out.Append(rowNumber);
      out.Append(styleAttributes[c.style[ri]]);
      switch (static_cast<Kind>(c.kind[ri])) {
        case Kind::Number:
          out.Literal("><v>");
          out.Number(c.number[ri]);
          out.Literal("</v></c>");
          break;
        case Kind::Text: {
          bool preserve = false;
          const std::string text = EscapeCellText(c.text.at(ri), preserve);
          if (preserve) out.Literal(" t=\"inlineStr\"><is><t xml:space=\"preserve\">");
          else out.Literal(" t=\"inlineStr\"><is><t>");
          out.Append(text);
          out.Literal("</t></is></c>");
          // The text has used up room set aside for the row, so make it again for the cells still
          // to come.
          out.Reserve(liveColumns.size() * kMaxCellBytes);
          break;
        }
        case Kind::Empty:
          out.Literal("/>");
          break;
      }
    }
    if (open) out.Literal("</row>");
    // Tested between rows only, so a piece holds whole rows and may exceed pieceSize.
    if (piece.size() >= pieceSize) {
      emit(std::move(piece));
      // A moved-from string has no specified content, so start afresh. The Output keeps its
      // reference to this same variable.
      piece = std::string();
      piece.reserve(pieceSize + 4096);
    }
  }
  if (!piece.empty()) emit(std::move(piece));
}

std::vector<std::uint16_t> SheetDataWriter::StylesInWritingOrder(const Worksheet& sheet) {
  // First (row, column) at which each style is met.
  std::map<std::uint16_t, std::pair<int, int>> first;
  const auto& columns = sheet.Storage().columns;
  for (int col = 1; col <= static_cast<int>(columns.size()); ++col) {
    const auto& c = columns[col - 1];
    std::uint16_t previous = 0;
    for (int r = 0; r < c.Rows(); ++r) {
      const std::uint16_t id = c.style[r];
      // Style 0 is left out. A repeat further down the same column cannot be an earlier meeting,
      // so runs skip the map lookup.
      if (id == 0 || id == previous) continue;
      previous = id;
      auto [it, inserted] = first.emplace(id, std::make_pair(r + 1, col));
      // The scan goes down columns but Write goes along rows, so a later column can hold an
      // earlier place: a style at row 10, column 1 and row 2, column 3 is kept as (2, 3).
      if (!inserted && std::make_pair(r + 1, col) < it->second) it->second = {r + 1, col};
    }
  }
  std::vector<std::pair<std::pair<int, int>, std::uint16_t>> order;
  for (const auto& [id, at] : first) order.push_back({at, id});
  std::sort(order.begin(), order.end());
  std::vector<std::uint16_t> ids;
  for (const auto& entry : order) ids.push_back(entry.second);
  return ids;
}

}  // namespace vx::sheet
