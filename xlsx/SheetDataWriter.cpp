/*
 * Turns a worksheet's column-wise storage into the row-wise XML of its sheet part. The constructor
 * scans the columns once for the extent, the counts and the ready-made pieces of cell tags, and
 * the const methods work from these alone or with the sheet. Bands cuts the rows into runs of
 * about equal bytes, and a Rows object writes such runs in order, holding one cursor per live
 * column and merging the columns row by row. Threads can share one writer because what moves, the
 * cursors and the table of number texts, belongs to a Rows object or to a thread.
 * StylesInWritingOrder needs no writer: it runs earlier, to settle the format indexes the
 * constructor is given.
 */
#include "xlsx/SheetDataWriter.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <map>

#include "common/XmlText.h"
#include "spreadsheet/EngineInternal.h"

namespace vx::sheet {
namespace {

using Kind = CellValue::Kind;

// A blank cell counts as written once it has a style other than 0; a blank one of style 0 leaves
// no trace in the part.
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
  // Growth at least doubles the capacity, so the bytes copied stay in proportion to the final
  // size; asking for just one more row each time could copy the whole piece for every row.
  void Reserve(size_t more) {
    if (s_.capacity() - s_.size() < more) s_.reserve(std::max(s_.capacity() * 2, s_.size() + more));
  }
  void Append(const char* p, size_t n) { s_.append(p, n); }
  void Append(std::string_view v) { s_.append(v.data(), v.size()); }
  template <size_t N>
  void Literal(const char (&text)[N]) { s_.append(text, N - 1); }
  // The shortest text that reads back as `v`. The same numbers come again
  // and again (the date of a row in every file's column, the temperatures a
  // logger keeps to), so the texts of the last ones are kept, for all the
  // bands a thread writes.
  void Number(double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    // The top 12 bits of the product pick one of 4096 slots; a number that falls on an occupied
    // slot simply replaces its text.
    NumberText& kept = numbers_[(bits * 0x9E3779B97F4A7C15ull) >> (64 - kNumberBits)];
    // Length 0 marks a slot not yet filled: its initial bits equal those of 0.0, which would
    // otherwise be taken for a kept text. Comparing bits rather than values keeps 0 and -0 apart.
    if (kept.bits != bits || kept.length == 0) {
      const auto res = std::to_chars(kept.text, kept.text + sizeof kept.text, v);
      kept.length = static_cast<std::uint8_t>(res.ptr - kept.text);
      kept.bits = bits;
    }
    s_.append(kept.text, kept.length);
  }
 private:
  static constexpr int kNumberBits = 12;
  struct NumberText {
    std::uint64_t bits = 0;
    std::uint8_t length = 0;
    char text[31];
  };
  // Each thread has a table of its own, so no lock is needed. The reference is taken when an
  // Output is made, so an Output must be used on the thread that made it.
  static std::vector<NumberText>& ThreadNumbers() {
    thread_local std::vector<NumberText> numbers(size_t{1} << kNumberBits);
    return numbers;
  }
  std::string& s_;
  std::vector<NumberText>& numbers_ = ThreadNumbers();
};

}  // namespace

std::string ColumnLetters(int column) {
  std::string letters;
  // Letters have no zero digit, hence the c - 1: 52 gives 51 % 26 = 25, \"Z\", then 51 / 26 = 1,
  // \"A\", together \"AZ\".
  for (int c = column; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
  return letters;
}

std::string EscapeCellText(const std::string& text, bool& preserve) {
  const std::string escaped = CellTextEscapes(text);
  // Judged on the text after CellTextEscapes, as the ends that count are those that reach the
  // file; the test for empty guards front() and back().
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
    // Rows count from 1, so a last row of 0 means that nothing has been met yet.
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
    for (const auto& [row, text] : c.text) textBytes_ += text.size();
    // Relies on the spilled rows lying below those scanned above: the last row is replaced without
    // a comparison, and the first is taken only when the scan found none.
    if (c.spilled && c.spilled->WrittenCells() > 0) {
      if (!first) first = c.spilled->FirstWrittenRow();
      last = c.spilled->LastWrittenRow();
      cells_ += static_cast<std::uint64_t>(c.spilled->WrittenCells());
      textBytes_ += c.spilled->textBytes;
    }
    if (first) {
      widen(first, col);
      widen(last, col);
    }
  }
  if (lastRow_ == 0) return;  // a sheet without cells keeps what the library wrote
  // Comes after the return above, so merged areas alone never make a sheet count as having cells.
  for (const auto& m : sheet.Merges()) widen(m.row2, m.col2);
  firstRowTag_ = firstRow_;
  lastRowTag_ = lastRow_;
  const auto& heights = sheet.Storage().rowHeights;
  if (!heights.empty()) {
    firstRowTag_ = std::min(firstRowTag_, heights.begin()->first);
    lastRowTag_ = std::max(lastRowTag_, heights.rbegin()->first);
  }
  cellStarts_.resize(columns.size() + 1);
  for (int col = 1; col <= static_cast<int>(columns.size()); ++col) {
    // The quote stays open: the row number follows, and the style attribute begins with the
    // closing quote. Slot 0 is unused, so column numbers index directly.
    cellStarts_[col] = "<c r=\"" + ColumnLetters(col);
    if (columns[col - 1].LastRow() >= firstRow_) liveColumns_.push_back(col);
  }
  // Indexed by style id when cells are written, so xfIndexes must cover each style the sheet uses;
  // an empty list will do only for a writer that writes no cells.
  styleAttributes_.resize(xfIndexes_.size());
  for (size_t i = 0; i < xfIndexes_.size(); ++i)
    styleAttributes_[i] = xfIndexes_[i] ? "\" s=\"" + std::to_string(xfIndexes_[i]) + "\"" : "\"";
}

std::string SheetDataWriter::Dimension() const {
  if (lastRow_ == 0) return "A1";
  // Rows of their own height count, as the library counts them.
  const std::string first = ColumnLetters(firstColumn_) + std::to_string(firstRowTag_);
  // Columns come from the cells and merges, rows also from the heights: cells in B3:D10 and a
  // height on row 12 give \"B3:D12\".
  const std::string last = ColumnLetters(lastColumn_) + std::to_string(lastRowTag_);
  return first == last ? first : first + ":" + last;
}

std::uint64_t SheetDataWriter::SizeBound() const {
  // Escaping makes a text byte at most seven ("_x0001_", "_x005F_").
  return cells_ * kMaxCellBytes + static_cast<std::uint64_t>(lastRowTag_) * kMaxRowTagBytes + textBytes_ * 7 + 64;
}

std::vector<SheetDataWriter::Band> SheetDataWriter::Bands(size_t pieceSize) const {
  std::vector<Band> bands;
  if (lastRow_ == 0) return bands;
  // Rows differ little in a report: the average row's bytes, as a cell of
  // the data sheet takes them, say how many rows fill a piece.
  constexpr std::uint64_t kTypicalCellBytes = 40;
  const auto rows = static_cast<std::uint64_t>(lastRowTag_ - firstRowTag_ + 1);
  const std::uint64_t bytes = cells_ * kTypicalCellBytes + textBytes_ + rows * 16;
  // For 1000 rows of 10 numbers the estimate is 400,000 + 16,000 bytes, so a piece of 104,000
  // takes 250 rows. The lower limit of 1 keeps the loop below advancing when a single row outgrows
  // a piece.
  const auto rowsPerBand = static_cast<int>(std::clamp<std::uint64_t>(pieceSize * rows / std::max<std::uint64_t>(bytes, 1),
                                                                      1, static_cast<std::uint64_t>(kMaxRows)));
  for (int first = firstRowTag_; first <= lastRowTag_; first += rowsPerBand)
    bands.push_back({first, static_cast<int>(std::min<std::int64_t>(std::int64_t{first} + rowsPerBand - 1, lastRowTag_))});
  return bands;
}

SheetDataWriter::Rows::Rows(const SheetDataWriter& writer, int first) : writer_(writer), next_(first) {
  cursors_.reserve(writer.liveColumns_.size());
  for (const int col : writer.liveColumns_) cursors_.emplace_back(writer.sheet_, col, first);
}

void SheetDataWriter::Rows::WriteTo(int last, std::string& out) {
  const std::vector<int>& columns = writer_.liveColumns_;
  const int first = next_;
  // A `last` before the next row writes nothing and does not move the position back.
  next_ = std::max(next_, last + 1);

  Output o(out);
  char rowText[16];
  std::string text;
  const auto& heights = writer_.sheet_.Storage().rowHeights;
  auto height = heights.lower_bound(first);
  for (int row = first; row <= last; ++row) {
    const auto rowEnd = std::to_chars(rowText, rowText + sizeof rowText, row).ptr;
    const std::string_view rowNumber(rowText, static_cast<size_t>(rowEnd - rowText));
    bool open = false;
    std::string heightAttributes;
    if (height != heights.end() && height->first == row) {
      char number[32];
      const auto end = std::to_chars(number, number + sizeof number, height->second).ptr;
      // Begins with the quote that closes the row number and leaves its own last quote open for
      // openRow to close.
      heightAttributes = "\" ht=\"" + std::string(number, end) + "\" customHeight=\"1";
      ++height;
    }
    // Opened only at the first written cell or for a height, so a row with neither leaves no tag.
    const auto openRow = [&] {
      o.Literal("<row r=\"");
      o.Append(rowNumber);
      o.Append(heightAttributes);
      o.Literal("\">");
      open = true;
    };
    // Room for the cells without their texts: the longest, an inline text with xml:space at
    // XFD1048576 and a ten-digit format index, takes 88 of the 96 bytes.
    o.Reserve(columns.size() * kMaxCellBytes + kMaxRowTagBytes);
    for (size_t i = 0; i < columns.size(); ++i) {
      ColumnCells& cell = cursors_[i];
      if (cell.AtEnd() || cell.Row() > row) continue;  // above the cells: a row of its height only
      const bool written = cell.Written();
      const Kind kind = cell.Kind();
      const std::uint16_t style = cell.Style();
      const double number = cell.Number();
      if (kind == Kind::Text) text = cell.Text();
      // Moves on before the test for blank cells; a cursor left behind would put its old cell
      // under a later row's number.
      cell.Next();
      if (!written) continue;
      if (!open) openRow();
      o.Append(writer_.cellStarts_[columns[i]]);
      o.Append(rowNumber);
      o.Append(writer_.styleAttributes_[style]);
      switch (kind) {
        case Kind::Number:
          o.Literal("><v>");
          o.Number(number);
          o.Literal("</v></c>");
          break;
        case Kind::Text: {
          bool preserve = false;
          const std::string escaped = EscapeCellText(text, preserve);
          if (preserve) o.Literal(" t=\"inlineStr\"><is><t xml:space=\"preserve\">");
          else o.Literal(" t=\"inlineStr\"><is><t>");
          o.Append(escaped);
          o.Literal("</t></is></c>");
          // The text has used up room set aside for the row's remaining cells, so it is made
          // again.
          o.Reserve(columns.size() * kMaxCellBytes);
          break;
        }
        case Kind::Empty:
          o.Literal("/>");
          break;
      }
    }
    // A row of its own height holds it without cells too.
    if (!open && !heightAttributes.empty()) openRow();
    if (open) o.Literal("</row>");
  }
}

std::vector<std::uint16_t> SheetDataWriter::StylesInWritingOrder(const Worksheet& sheet) {
  // First (row, column) at which each style is met.
  std::map<std::uint16_t, std::pair<int, int>> first;
  const auto& columns = sheet.Storage().columns;
  const auto meet = [&](std::uint16_t id, int row, int col) {
    auto [it, inserted] = first.emplace(id, std::make_pair(row, col));
    if (!inserted && std::make_pair(row, col) < it->second) it->second = {row, col};
  };
  for (int col = 1; col <= static_cast<int>(columns.size()); ++col) {
    const auto& c = columns[col - 1];
    std::uint16_t previous = 0;
    for (int r = 0; r < c.Rows(); ++r) {
      const std::uint16_t id = c.style[r];
      // A repeat further down the same column cannot be an earlier meeting, so runs of one style
      // cost a single lookup.
      if (id == 0 || id == previous) continue;
      previous = id;
      meet(id, r + 1, col);
    }
    if (c.spilled)
      for (int k = 0; k < kSpilledClasses; ++k)
        if (c.spilled->cellsOf[k] > 0 && c.spilled->styles[k] != 0) meet(c.spilled->styles[k], c.spilled->firstRowOf[k], col);
  }
  std::vector<std::pair<std::pair<int, int>, std::uint16_t>> order;
  for (const auto& [id, at] : first) order.push_back({at, id});
  // Sorts by row, then column: style 3 first met at row 5, column 1 comes after style 7 met at row
  // 2, column 4.
  std::sort(order.begin(), order.end());
  std::vector<std::uint16_t> ids;
  for (const auto& entry : order) ids.push_back(entry.second);
  return ids;
}

}  // namespace vx::sheet
