// Worksheets, their cells and ranges, page setup.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "spreadsheet/EngineInternal.h"

namespace vx::sheet {
namespace {

// Rows and columns count from 1, and both upper limits are themselves valid positions.
void CheckCell(int row, int column) {
  if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns)
    throw SheetError("Ячейка (" + std::to_string(row) + ", " + std::to_string(column) +
                     ") лежит за пределами листа");
}

// The engine keeps every touched cell; a range beyond this many cells is
// refused rather than exhausting memory.
constexpr long long kMaxCellsPerCall = 50'000'000;

void CheckCellCount(int row1, int col1, int row2, int col2) {
  // The height is widened before the multiplication because the product may not fit in an int. A
  // range of 1,000,000 rows by 60 columns gives 60,000,000 cells and is refused.
  const long long cells = static_cast<long long>(row2 - row1 + 1) * (col2 - col1 + 1);
  if (cells > kMaxCellsPerCall)
    throw SheetError("Диапазон слишком велик: " + std::to_string(cells) + " ячеек");
}


void CheckMargin(double pt) {
  // The upper limit is 3528 points, which is 49 inches at 72 points to the inch.
  if (!std::isfinite(pt) || pt < 0 || pt > 49 * 72)
    throw SheetError("Недопустимое значение поля страницы: " + std::to_string(pt));
}

}  // namespace

// ---------------------------------------------------------------------------
// Cell storage

Worksheet::Impl::Column& Worksheet::Impl::ColumnAt(int column) {
  // The column list grows only as far as the highest column asked for, so code that reads must
  // check the size first instead of calling this.
  if (static_cast<int>(columns.size()) < column) columns.resize(column);
  return columns[column - 1];
}

// Makes a cell writable: afterwards kind, number and style all have an entry at row - 1. A column
// may hold a dense part in memory and, below it, a spilled block in the temporary file. A row at
// or past the start of the block brings the block into memory first, so the two parts never
// overlap.
Worksheet::Impl::Column& Worksheet::Impl::Touch(int row, int column) {
  Column& c = ColumnAt(column);
  if (c.spilled && row >= c.spilled->firstRow) Materialize(c);
  if (c.Rows() < row) {
    // The three arrays grow together and stay equally long. The rows added have kind 0 and style
    // 0, which LastWrittenRow treats as nothing to write.
    c.kind.resize(row, 0);
    c.number.resize(row, 0.0);
    c.style.resize(row, 0);
  }
  return c;
}

const SpillFile& Worksheet::Impl::Spill() const {
  const SpillFile* spill = workbook->CellSpillIfOpen();
  if (!spill) throw SheetError("Временный файл данных листа не открыт");
  return *spill;
}

void Worksheet::Impl::Materialize(Column& c) {
  if (!c.spilled) return;
  // The block description is moved out before the reset because the loop below still needs its
  // first row and its table of styles.
  const SpilledCells cells = std::move(*c.spilled);
  c.spilled.reset();
  const int last = cells.LastRow();
  c.kind.resize(last, 0);
  c.number.resize(last, 0.0);
  c.style.resize(last, 0);
  SpilledCellReader reader(Spill(), cells, cells.firstRow);
  SpilledCell cell;
  // Row numbers count from 1 and the arrays from 0, hence row - 1. Rows between the old dense part
  // and the block keep the zeros from the resize.
  for (int row = cells.firstRow; row <= last && reader.Next(cell); ++row) {
    c.kind[row - 1] = static_cast<std::uint8_t>(cell.kind);
    c.number[row - 1] = cell.number;
    // A spilled cell carries a class, not a style id; the block's own table turns the class into
    // the id. EditStyles depends on this when it restyles a block without reading it.
    c.style[row - 1] = cells.styles[static_cast<int>(cell.cls)];
    if (cell.kind == CellValue::Kind::Text) c.text[row - 1] = std::string(cell.text);
  }
}

// Equal styles share one id, so a cell stores two bytes instead of a whole style. A style seen
// before returns its existing id; a new one is appended and entered in the lookup map.
std::uint16_t Worksheet::Impl::StyleId(const Style& style) {
  const auto found = styleIds.find(style);
  if (found != styleIds.end()) return found->second;
  // Ids must fit in 16 bits. With at most 65535 styles the highest id is 65534.
  if (styles.size() >= 65535) throw SheetError("Слишком много различных форматов ячеек");
  styles.push_back(style);
  const auto id = static_cast<std::uint16_t>(styles.size() - 1);
  styleIds.emplace(style, id);
  return id;
}

// Looks in the dense part first, then in the spilled block, and falls back to style 0 for a cell
// that neither holds. Reading creates no columns or rows and leaves a spilled block in the file.
const Worksheet::Style& Worksheet::Impl::StyleAt(int row, int column) const {
  if (column > static_cast<int>(columns.size())) return styles[0];
  const Column& c = columns[column - 1];
  if (row <= c.Rows()) return styles[c.style[row - 1]];
  if (!c.spilled || !c.spilled->Holds(row)) return styles[0];
  // The reader starts at the wanted row, so a single Next gives the cell.
  SpilledCellReader reader(Spill(), *c.spilled, row);
  SpilledCell cell;
  reader.Next(cell);
  return styles[c.spilled->styles[static_cast<int>(cell.cls)]];
}

void Worksheet::Impl::SetNumber(int row, int column, double value) {
  Column& c = Touch(row, column);
  // Strings live apart from the arrays, keyed by row - 1. Dropping the old one keeps the rule that
  // only a text cell has an entry there.
  if (c.kind[row - 1] == static_cast<std::uint8_t>(CellValue::Kind::Text)) c.text.erase(row - 1);
  c.kind[row - 1] = static_cast<std::uint8_t>(CellValue::Kind::Number);
  c.number[row - 1] = value;
}

void Worksheet::Impl::SetText(int row, int column, std::string text) {
  Column& c = Touch(row, column);
  // The number slot keeps whatever it held; the kind decides which of the two is read, and Value
  // reports 0 as the number of a text cell.
  c.kind[row - 1] = static_cast<std::uint8_t>(CellValue::Kind::Text);
  c.text[row - 1] = std::move(text);
}

void Worksheet::Impl::Clear(int row, int column) {
  // A cell outside the stored columns or rows is empty already, so clearing it allocates nothing.
  // The style is left alone: clearing removes the value, not the format.
  if (column > static_cast<int>(columns.size())) return;
  Column& c = columns[column - 1];
  if (c.spilled && c.spilled->Holds(row)) Materialize(c);
  if (row > c.Rows()) return;
  c.kind[row - 1] = static_cast<std::uint8_t>(CellValue::Kind::Empty);
  c.text.erase(row - 1);
}

// ---------------------------------------------------------------------------
// Worksheet

Worksheet::Worksheet(Workbook& workbook, std::string name)
    : workbook_(&workbook), name_(std::move(name)), impl_(std::make_unique<Impl>()) {
  // The cell storage needs the workbook to reach the temporary file, which all its sheets share.
  impl_->workbook = &workbook;
}

Worksheet::~Worksheet() = default;

void Worksheet::SetName(const std::string& name) {
  if (name.empty()) throw SheetError("Имя листа не может быть пустым");
  size_t characters = 0;
  // Counts characters, not bytes: UTF-8 continuation bytes have the form 10xxxxxx and are skipped.
  // "Лист1" is 9 bytes but 5 characters.
  for (unsigned char c : name) characters += (c & 0xC0) != 0x80;
  if (characters > 31) throw SheetError("Имя листа \"" + name + "\" длиннее 31 символа");
  if (name.find_first_of(":\\/?*[]") != std::string::npos)
    throw SheetError("Имя листа \"" + name + "\" содержит недопустимые символы : \\ / ? * [ ]");
  if (name.front() == '\'' || name.back() == '\'')
    throw SheetError("Имя листа \"" + name + "\" не может начинаться или заканчиваться апострофом");
  Worksheet* other = workbook_->FindSheet(name);
  // FindSheet ignores case, so changing only the case of a name finds this very sheet, and that
  // must not count as a clash.
  bool taken = other && other != this;
  for (const auto& chart : workbook_->AllCharts())
    taken = taken || (!chart->Sheet() && chart->Name() == name);  // a chart sheet's name
  if (taken) throw SheetError("Лист с именем \"" + name + "\" уже есть в книге");
  // References hold this object, not the name: they follow on their own.
  name_ = name;
}

Range Worksheet::Cells(int row, int column) {
  CheckCell(row, column);
  return sheet::Range(*this, row, column, row, column);
}

Range Worksheet::Range(const sheet::Range& topLeft, const sheet::Range& bottomRight) {
  if (&topLeft.Parent() != this || &bottomRight.Parent() != this)
    throw SheetError("Углы диапазона принадлежат другому листу");
  // The corners may come in any order and may themselves be ranges; the result is the smallest
  // rectangle around both. Cells (5, 3) and (2, 1) give rows 2 to 5 and columns 1 to 3.
  return sheet::Range(*this, std::min(topLeft.Row(), bottomRight.Row()),
                      std::min(topLeft.Column(), bottomRight.Column()),
                      std::max(topLeft.LastRow(), bottomRight.LastRow()),
                      std::max(topLeft.LastColumn(), bottomRight.LastColumn()));
}

Range Worksheet::Range(const std::string& a1) {
  // The address is turned into a formula reference qualified with this sheet's name, so the
  // formula parser does the reading.
  const auto ref = ParseReference(*workbook_, "=" + FormulaSheetName(name_) + "!" + a1);
  if (!ref) throw SheetError("Неверный адрес диапазона \"" + a1 + "\"");
  return sheet::Range(*this, ref->row1, ref->col1, ref->row2, ref->col2);
}

CellValue Worksheet::Value(int row, int column) const {
  if (row < 1 || column < 1 || column > static_cast<int>(impl_->columns.size())) return {};
  const ColumnCells cells(*this, column, row);
  // The cursor may stand on a row other than the one asked for, or have nothing left; either way
  // the cell has no value.
  if (cells.AtEnd() || cells.Row() != row) return {};
  switch (cells.Kind()) {
    case CellValue::Kind::Number: return {CellValue::Kind::Number, cells.Number(), {}};
    case CellValue::Kind::Text: return {CellValue::Kind::Text, 0, std::string(cells.Text())};
    default: return {};
  }
}

std::string Worksheet::NumberFormatAt(int row, int column) const {
  if (row < 1 || column < 1) return "General";
  const std::string& code = impl_->StyleAt(row, column).numberFormat;
  // An empty code stands for the general format, the form in which SetNumberFormat stores
  // "General".
  return code.empty() ? "General" : code;
}

namespace {

// The last row of a column whose cell the sheet part writes; 0 when none.
int LastWrittenRow(const Worksheet::Impl::Column& c) {
  // The spilled block lies below the dense part, so if it has a written row, that row is the last
  // one of the column.
  if (c.spilled && c.spilled->LastWrittenRow()) return c.spilled->LastWrittenRow();
  // A cell without a value still counts when it has a style other than 0.
  for (int r = c.Rows(); r >= 1; --r)
    if (c.kind[r - 1] != 0 || c.style[r - 1] != 0) return r;
  return 0;
}

}  // namespace

int Worksheet::UsedRows() const {
  int used = 0;
  for (const Impl::Column& c : impl_->columns) used = std::max(used, LastWrittenRow(c));
  return used;
}

int Worksheet::UsedColumns() const {
  // Searching from the right lets the first column with anything written give the answer.
  for (int col = static_cast<int>(impl_->columns.size()); col >= 1; --col)
    if (LastWrittenRow(impl_->columns[col - 1])) return col;
  return 0;
}

std::optional<double> Worksheet::ColumnWidth(int column) const {
  // A column that was never created and a column without a width of its own both give nullopt.
  if (column < 1 || column > static_cast<int>(impl_->columns.size())) return std::nullopt;
  return impl_->columns[column - 1].width;
}

int ChartObjectsCollection::Count() const { return static_cast<int>(sheet_->EmbeddedCharts().size()); }

int ShapesCollection::Count() const { return static_cast<int>(sheet_->EmbeddedCharts().size()); }

Shape& ShapesCollection::Item(int index) {
  if (index < 1 || index > Count())
    throw SheetError("На листе \"" + sheet_->Name() + "\" нет фигуры с номером " + std::to_string(index));
  return sheet_->charts_[index - 1]->GetShape();
}

void Shape::SetWidth(double v) {
  if (!std::isfinite(v) || v < 0) throw SheetError("Недопустимая ширина фигуры: " + std::to_string(v));
  width_ = v;
}

void Shape::SetHeight(double v) {
  if (!std::isfinite(v) || v < 0) throw SheetError("Недопустимая высота фигуры: " + std::to_string(v));
  height_ = v;
}

// ---------------------------------------------------------------------------
// Range

Range::Range(Worksheet& sheet, int row1, int col1, int row2, int col2)
    : sheet_(&sheet), row1_(row1), col1_(col1), row2_(row2), col2_(col2) {
  // Only the limits are checked, not the order: callers must pass the top-left corner first, as
  // Worksheet::Range does after sorting.
  CheckCell(row1, col1);
  CheckCell(row2, col2);
}

namespace {

// Applies `edit` to the style of every cell of the range; cells that shared a
// style keep sharing the edited one. A range that covers a column's spilled
// block to its end edits the block's few styles, not its cells.
template <class Edit>
void EditStyles(Worksheet::Impl& impl, int row1, int col1, int row2, int col2, Edit edit) {
  CheckCellCount(row1, col1, row2, col2);
  std::unordered_map<std::uint16_t, std::uint16_t> edited;
  // Neighbouring cells mostly share a style: the last edit is reused.
  std::uint16_t lastFrom = 0, lastTo = 0;
  bool haveLast = false;
  // Maps an old style id to the edited one, running the edit once for each distinct id. If 1000
  // cells use two styles, the edit runs twice, however often the two alternate.
  const auto editedId = [&](std::uint16_t id) {
    if (haveLast && id == lastFrom) return lastTo;
    lastFrom = id;
    auto found = edited.find(id);
    if (found == edited.end()) {
      // The edit works on a copy because other cells may still use the original style under its
      // id.
      Worksheet::Style style = impl.styles[id];
      edit(style);
      found = edited.emplace(id, impl.StyleId(style)).first;
    }
    lastTo = found->second;
    haveLast = true;
    return lastTo;
  };
  for (int col = col1; col <= col2; ++col) {
    Worksheet::Impl::Column& column = impl.ColumnAt(col);
    int lastDense = row2;
    if (column.spilled) {
      SpilledCells& block = *column.spilled;
      // The range must take in the whole block and end exactly with it. For a block in rows 101 to
      // 5000 and a range of rows 1 to 5000, the block's style table is edited and only rows 1 to
      // 100 are left for the loop below.
      if (row1 <= block.firstRow && row2 == block.LastRow()) {
        // Classes without cells are skipped, so no styles are registered that nothing uses.
        for (int k = 0; k < kSpilledClasses; ++k)
          if (block.cellsOf[k] > 0) block.styles[k] = editedId(block.styles[k]);
        lastDense = block.firstRow - 1;
      } else if (row2 >= block.firstRow) {
        // The range covers only part of the block or runs past its end, while the style table
        // applies to the whole block, so the cells must come into memory to be styled one by one.
        impl.Materialize(column);
      }
    }
    // Nothing is left when the range starts at the first row of a block that was edited through
    // its table.
    if (lastDense < row1) continue;
    // Here lastDense lies above any block still spilled, so this call extends the arrays without
    // loading the block.
    Worksheet::Impl::Column& c = impl.Touch(lastDense, col);
    for (int row = row1; row <= lastDense; ++row) {
      std::uint16_t& id = c.style[row - 1];
      id = editedId(id);
    }
  }
}

}  // namespace

void Range::Merge(bool across) {
  if (across) {
    // Merging across makes a separate merged area of each row, so the first cell of every row
    // keeps its value.
    for (int row = row1_; row <= row2_; ++row) Range(*sheet_, row, col1_, row, col2_).Merge(false);
    return;
  }
  // A single cell cannot form a merged area; the call leaves existing merges as they are.
  if (row1_ == row2_ && col1_ == col2_) return;
  CheckCellCount(row1_, col1_, row2_, col2_);
  auto& merges = sheet_->merges_;
  // A merge swallows the merged areas it overlaps.
  merges.erase(std::remove_if(merges.begin(), merges.end(),
                              [&](const Worksheet::Merge& m) {
                                // Two areas overlap when each starts no later than the other ends,
                                // in rows and in columns alike. Rows 2 to 4 and 4 to 6 share row 4
                                // and so overlap.
                                return m.row1 <= row2_ && row1_ <= m.row2 && m.col1 <= col2_ &&
                                       col1_ <= m.col2;
                              }),
               merges.end());
  merges.push_back({row1_, col1_, row2_, col2_});
  // Only the top-left cell keeps its value, as in the application.
  for (int col = col1_; col <= col2_; ++col)
    for (int row = row1_; row <= row2_; ++row)
      if (row != row1_ || col != col1_) sheet_->impl_->Clear(row, col);
}

void Range::SetNumberFormat(const std::string& code) {
  if (code.empty()) throw SheetError("Пустой формат числа");
  // "General" is stored as an empty code, so a cell set back to it can share the style of a cell
  // that never had a format. TypeInto also takes the empty code to mean that a date may bring its
  // own format.
  const std::string stored = code == "General" ? std::string() : code;
  EditStyles(*sheet_->impl_, row1_, col1_, row2_, col2_,
             [&](Worksheet::Style& s) { s.numberFormat = stored; });
}

void Range::SetNumberFormatLocal(const std::string& local) { SetNumberFormat(NumberFormatFromLocal(local)); }

namespace {

// A cell hidden under a merged area (not its top-left cell) keeps no value:
// what is put into the area lands in the top-left cell alone.
struct MergeShadow {
  std::vector<Worksheet::Merge> merges;
  MergeShadow(const Worksheet& sheet, int row1, int col1, int row2, int col2) {
    // Only the merges that touch the range are kept, so Hides, called for each cell, searches a
    // short list.
    for (const auto& m : sheet.Merges())
      if (m.row1 <= row2 && row1 <= m.row2 && m.col1 <= col2 && col1 <= m.col2) merges.push_back(m);
  }
  bool Hides(int row, int col) const {
    // For a merge of rows 1 to 2 and columns 1 to 3, cell (1, 1) is not hidden, while (1, 2) and
    // (2, 1) are.
    for (const auto& m : merges)
      if (row >= m.row1 && row <= m.row2 && col >= m.col1 && col <= m.col2 && (row != m.row1 || col != m.col1))
        return true;
    return false;
  }
};

}  // namespace

void Range::SetValue2(const std::string& text) {
  CheckCellCount(row1_, col1_, row2_, col2_);
  const MergeShadow shadow(*sheet_, row1_, col1_, row2_, col2_);
  for (int col = col1_; col <= col2_; ++col)
    for (int row = row1_; row <= row2_; ++row) {
      if (shadow.Hides(row, col)) continue;
      // The text is stored as it is, without being read as a number or a date; that is the work of
      // SetFormulaR1C1Local. An empty text clears the cell rather than storing an empty string.
      if (text.empty()) sheet_->impl_->Clear(row, col);
      else sheet_->impl_->SetText(row, col, text);
    }
}

void Range::SetValue2(double number) {
  // Checked before the loop, so a refused number changes no cell.
  if (!std::isfinite(number)) throw SheetError("Значение не является конечным числом");
  CheckCellCount(row1_, col1_, row2_, col2_);
  const MergeShadow shadow(*sheet_, row1_, col1_, row2_, col2_);
  for (int col = col1_; col <= col2_; ++col)
    for (int row = row1_; row <= row2_; ++row)
      if (!shadow.Hides(row, col)) sheet_->impl_->SetNumber(row, col, number);
}

std::string TypedDateFormat(bool hasTime) { return hasTime ? "dd.mm.yyyy h:mm" : "dd.mm.yyyy"; }

// Width in characters that shows a date as its entry format writes it
// ("05.03.2014 9:00"): a digit takes one character, a separator about half
// of one, and the cell's margins one more.
double DateEntryWidth(double dayCount, bool hasTime) {
  // Eight digits, two separators at half a character and one for the margins: 10 for a date
  // without a time.
  double width = 8 + 2 * 0.5 + 1;
  if (hasTime) {
    const double dayFraction = std::fabs(dayCount - std::trunc(dayCount));
    // The small addition keeps a full hour whose fraction was rounded slightly down from being cut
    // to the hour before.
    const int hour = static_cast<int>(dayFraction * 24 + 1e-9);
    // "05.03.2014 9:00" adds 0.5 for the space, 1 for the hour, 0.5 for the colon and 2 for the
    // minutes, 14 in all; from 10:00 on it is 15.
    width += 0.5 + (hour >= 10 ? 2 : 1) + 0.5 + 2;
  }
  return width;
}

// Without widening every date of a column left at its default width would
// show as "###".
void WidenForDate(Worksheet::Impl::Column& column, double needed) {
  // A width set through SetColumnWidth is kept even if dates do not fit. A width that came from an
  // entry may still grow, but it never shrinks: after 14, a date that needs 10 leaves it at 14.
  if (column.width && !column.widthFromEntry) return;
  if (column.width && *column.width >= needed) return;
  column.width = needed;
  column.widthFromEntry = true;
}

namespace {

// One typed entry into one cell: a cell formatted as text keeps what was
// typed; a date gets a date format unless the cell already has a format.
void TypeInto(Worksheet::Impl& impl, int row, int col, const std::string& text,
              std::unordered_map<std::uint16_t, std::uint16_t>& dateStyles) {
  // Touch comes first because the style must be readable even for a cell that did not exist yet.
  Worksheet::Impl::Column& c = impl.Touch(row, col);
  const std::uint16_t styleId = c.style[row - 1];
  const Worksheet::Style& style = impl.styles[styleId];
  if (style.numberFormat == "@") {
    if (text.empty()) impl.Clear(row, col);
    else impl.SetText(row, col, text);
    return;
  }
  // Reading the text decides what is stored: nothing, text or a number. A date arrives as a number
  // with isDate set, and only that case goes on to the format and width below.
  TypedInput input = ReadTypedInput(text);
  switch (input.value.kind) {
    case CellValue::Kind::Empty: impl.Clear(row, col); return;
    case CellValue::Kind::Text: impl.SetText(row, col, std::move(input.value.text)); return;
    case CellValue::Kind::Number: break;
  }
  impl.SetNumber(row, col, input.value.number);
  if (input.isDate && style.numberFormat.empty()) {
    const std::uint16_t key = static_cast<std::uint16_t>(styleId ^ (input.hasTime ? 0x8000 : 0));
    auto found = dateStyles.find(key);
    if (found == dateStyles.end()) {
      // Only the number format of the copy changes, so the cell keeps its font, borders and
      // alignment.
      Worksheet::Style dated = style;
      dated.numberFormat = TypedDateFormat(input.hasTime);
      found = dateStyles.emplace(key, impl.StyleId(dated)).first;
    }
    impl.columns[col - 1].style[row - 1] = found->second;
    WidenForDate(impl.columns[col - 1], DateEntryWidth(input.value.number, input.hasTime));
  }
}

}  // namespace

void Range::SetFormulaR1C1Local(const std::vector<std::vector<std::string>>& table) {
  const size_t rows = static_cast<size_t>(row2_ - row1_ + 1), cols = static_cast<size_t>(col2_ - col1_ + 1);
  // A table with one entry fills the whole range with it; any other table must match the range in
  // rows and columns.
  const bool single = table.size() == 1 && table[0].size() == 1;
  CheckCellCount(row1_, col1_, row2_, col2_);
  if (!single) {
    bool fits = table.size() == rows;
    // Every line is measured, since lines may differ in length. This happens before the first
    // write, so a table that does not fit leaves the sheet unchanged.
    for (const auto& line : table) fits = fits && line.size() == cols;
    if (!fits)
      throw SheetError("Размер массива (" + std::to_string(table.size()) + " строк) не совпадает с диапазоном " +
                       std::to_string(rows) + " x " + std::to_string(cols));
  }
  Worksheet::Impl& impl = *sheet_->impl_;
  const MergeShadow shadow(*sheet_, row1_, col1_, row2_, col2_);
  // Shared by all cells of the call, so a column of dates builds its dated style once rather than
  // for each cell.
  std::unordered_map<std::uint16_t, std::uint16_t> dateStyles;
  for (int col = col1_; col <= col2_; ++col) {
    // Touching the last row first sizes the column once and loads a spilled block that the range
    // reaches; the calls for the single cells then have nothing to grow.
    impl.Touch(row2_, col);
    for (int row = row1_; row <= row2_; ++row) {
      if (!shadow.merges.empty() && shadow.Hides(row, col)) continue;
      const std::string& text = single ? table[0][0] : table[row - row1_][col - col1_];
      TypeInto(impl, row, col, text, dateStyles);
    }
  }
}

void Range::SetFormulaR1C1Local(const std::string& text) {
  // Passed on as a table of one entry, so each cell of the range that no merge hides receives the
  // same typed text.
  SetFormulaR1C1Local(std::vector<std::vector<std::string>>{{text}});
}

void BordersObject::SetLineStyle(int style) {
  if (style != xlContinuous && style != xlLineStyleNone)
    throw SheetError("Недопустимый тип линии границы: " + std::to_string(style));
  // A style has a single border flag for the cell: continuous sets it, none clears it.
  EditStyles(*range_.sheet_->impl_, range_.row1_, range_.col1_, range_.row2_, range_.col2_,
             [&](Worksheet::Style& s) { s.border = style == xlContinuous; });
}

void Range::SetHorizontalAlignment(int alignment) {
  // Refused before EditStyles runs, so an unknown value never reaches a style.
  if (alignment != xlCenter && alignment != xlLeft && alignment != xlRight && alignment != xlGeneral)
    throw SheetError("Недопустимое горизонтальное выравнивание: " + std::to_string(alignment));
  EditStyles(*sheet_->impl_, row1_, col1_, row2_, col2_,
             [&](Worksheet::Style& s) { s.alignment = alignment; });
}

void Range::SetVerticalAlignment(int alignment) {
  if (alignment != xlTop && alignment != xlCenter && alignment != xlBottom)
    throw SheetError("Недопустимое вертикальное выравнивание: " + std::to_string(alignment));
  EditStyles(*sheet_->impl_, row1_, col1_, row2_, col2_,
             [&](Worksheet::Style& s) { s.verticalAlignment = alignment; });
}

void Range::SetWrapText(bool wrap) {
  EditStyles(*sheet_->impl_, row1_, col1_, row2_, col2_, [&](Worksheet::Style& s) { s.wrap = wrap; });
}

void RangeFont::SetBold(bool bold) {
  EditStyles(*range_.sheet_->impl_, range_.row1_, range_.col1_, range_.row2_, range_.col2_,
             [&](Worksheet::Style& s) { s.bold = bold; });
}

BordersObject Range::Borders() { return BordersObject(*this); }
RangeFont Range::Font() { return RangeFont(*this); }

void Range::SetColumnWidth(double width) {
  if (!std::isfinite(width) || width < 0 || width > 255)
    throw SheetError("Недопустимая ширина столбца: " + std::to_string(width));
  for (int col = col1_; col <= col2_; ++col) {
    Worksheet::Impl::Column& column = sheet_->impl_->ColumnAt(col);
    column.width = width;
    // Marks the width as set by hand, which stops WidenForDate from changing it when dates are
    // entered later.
    column.widthFromEntry = false;
  }
}

// Selecting only makes the sheet active; the range itself is not remembered.
void Range::Select() { sheet_->Parent().Activate(*sheet_); }

// For a range of several cells, the value and the number format are those of its top-left cell.
CellValue Range::Value2() const { return sheet_->Value(row1_, col1_); }
std::string Range::NumberFormat() const { return sheet_->NumberFormatAt(row1_, col1_); }
CellRef Range::Ref() const { return {sheet_, row1_, col1_, row2_, col2_}; }

// ---------------------------------------------------------------------------
// Page setup

void PageSetupObject::SetOrientation(int orientation) {
  if (orientation != xlPortrait && orientation != xlLandscape)
    throw SheetError("Недопустимая ориентация страницы: " + std::to_string(orientation));
  orientation_ = orientation;
}

void PageSetupObject::SetPaperSize(int paper) {
  if (paper < 1 || paper > 118) throw SheetError("Недопустимый размер бумаги: " + std::to_string(paper));
  paperSize_ = paper;
}

// In each of these setters the check throws before the assignment, so a refused margin leaves the
// earlier one in place.
void PageSetupObject::SetLeftMargin(double pt) { CheckMargin(pt); left_ = pt; }
void PageSetupObject::SetRightMargin(double pt) { CheckMargin(pt); right_ = pt; }
void PageSetupObject::SetTopMargin(double pt) { CheckMargin(pt); top_ = pt; }
void PageSetupObject::SetBottomMargin(double pt) { CheckMargin(pt); bottom_ = pt; }
void PageSetupObject::SetHeaderMargin(double pt) { CheckMargin(pt); header_ = pt; }
void PageSetupObject::SetFooterMargin(double pt) { CheckMargin(pt); footer_ = pt; }

void PageSetupObject::SetFitToPages(int wide, int tall) {
  // Zero is accepted in either direction, and both numbers are checked before the pair is
  // replaced.
  if (wide < 0 || tall < 0 || wide > 32767 || tall > 32767)
    throw SheetError("Недопустимое число страниц для размещения");
  fit_ = std::make_pair(wide, tall);
}

}  // namespace vx::sheet
