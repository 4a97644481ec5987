// Streamed blocks of cells, and reading a column's cells in order wherever
// they are kept.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "spreadsheet/EngineInternal.h"

namespace vx::sheet {

// ---------------------------------------------------------------------------
// The workbook's spill file

SpillFile& Workbook::CellSpill() {
  if (!spill_) {
    // Beside the workbook: the folder the user chose for the report has
    // room for it, which a temporary folder kept in memory may not.
    std::string directory;
    if (!fullName_.empty()) directory = std::filesystem::path(fullName_).parent_path().string();
    if (directory.empty()) {
      std::error_code ec;
      directory = std::filesystem::temp_directory_path(ec).string();
    }
    spill_ = std::make_unique<SpillFile>(directory);
  }
  return *spill_;
}

// ---------------------------------------------------------------------------
// CellStream

CellStream::CellStream(Worksheet& sheet, int row, int column, int columns)
    : sheet_(sheet), spill_(sheet.Parent().CellSpill()), row_(row), column_(column), columns_(columns) {
  if (columns < 1) throw SheetError("Поток ячеек без столбцов");
  sheet_.Cells(row, column);  // refuses a cell outside the sheet
  sheet_.Cells(row, column + columns - 1);
  CheckFree();
  spillStart_ = spill_.Size();
  appendsAtStart_ = spill_.Appends();
  for (int c = 0; c < columns; ++c) writers_.push_back(std::make_unique<SpilledCellWriter>(spill_, row));
  dateWidths_.assign(static_cast<size_t>(columns), 0.0);
}

CellStream::~CellStream() {
  if (committed_) return;
  // Space of a stream that was dropped goes back, unless another stream
  // wrote after it.
  std::uint64_t appends = 0;
  for (const auto& writer : writers_) appends += writer->Pieces();
  spill_.Truncate(spillStart_, appendsAtStart_ + appends);
}

// The block's cells must be free: a streamed block sits below every cell
// its columns hold in memory.
void CellStream::CheckFree() const {
  const Worksheet::Impl& impl = sheet_.Storage();
  for (int col = column_; col < column_ + columns_; ++col) {
    if (col > static_cast<int>(impl.columns.size())) continue;
    const Worksheet::Impl::Column& c = impl.columns[col - 1];
    bool free = !c.spilled;
    for (int r = row_; free && r <= c.Rows(); ++r) free = c.kind[r - 1] == 0 && c.style[r - 1] == 0;
    if (!free)
      throw SheetError("Ячейки столбца " + std::to_string(col) + " от строки " + std::to_string(row_) +
                       " уже заняты");
  }
  for (const Worksheet::Merge& m : sheet_.Merges())
    if (m.row2 >= row_ && m.col1 <= column_ + columns_ - 1 && m.col2 >= column_)
      throw SheetError("Ячейки потока попадают в объединенную область");
}

SpilledCellWriter& CellStream::Next() {
  const int column = static_cast<int>(cells_ % columns_);
  if (column == 0 && row_ + Rows() > kMaxRows)
    throw SheetError("Ячейка (" + std::to_string(row_ + Rows()) + ", " + std::to_string(column_) +
                     ") лежит за пределами листа");
  ++cells_;
  return *writers_[static_cast<size_t>(column)];
}

int CellStream::Rows() const { return static_cast<int>(cells_ / columns_); }

namespace {

void CheckFinite(double number) {
  if (!std::isfinite(number)) throw SheetError("Значение не является конечным числом");
}

}  // namespace

void CellStream::AddNumber(double number) {
  CheckFinite(number);
  Next().Number(number, SpilledClass::Plain);
}

void CellStream::AddDateTime(double dayCount, bool hasTime) {
  CheckFinite(dayCount);
  const auto column = static_cast<size_t>(cells_ % columns_);
  Next().Number(dayCount, hasTime ? SpilledClass::DateTime : SpilledClass::Date);
  // Four widths are possible; the widest of the column is kept.
  dateWidths_[column] = std::max(dateWidths_[column], DateEntryWidth(dayCount, hasTime));
}

void CellStream::AddText(std::string_view text) { Next().Text(text); }

void CellStream::Add(const TypedInput& cell) {
  switch (cell.value.kind) {
    case CellValue::Kind::Empty: Next().Empty(); return;
    case CellValue::Kind::Text: AddText(cell.value.text); return;
    case CellValue::Kind::Number: break;
  }
  if (cell.isDate) AddDateTime(cell.value.number, cell.hasTime);
  else AddNumber(cell.value.number);
}

Range CellStream::Commit() {
  if (committed_) throw SheetError("Поток ячеек уже записан на лист");
  if (cells_ == 0) throw SheetError("Поток ячеек пуст");
  if (cells_ % columns_ != 0) throw SheetError("Поток ячеек оборван на середине строки");
  CheckFree();
  Worksheet::Impl& impl = *sheet_.impl_;
  std::vector<SpilledCells> blocks;
  for (const auto& writer : writers_) blocks.push_back(writer->Finish());
  for (int c = 0; c < columns_; ++c) {
    SpilledCells& block = blocks[static_cast<size_t>(c)];
    // A date gets the format typed dates get, the other cells none.
    for (const SpilledClass cls : {SpilledClass::DateTime, SpilledClass::Date})
      if (block.cellsOf[static_cast<int>(cls)] > 0) {
        Worksheet::Style dated;
        dated.numberFormat = TypedDateFormat(cls == SpilledClass::DateTime);
        block.styles[static_cast<int>(cls)] = impl.StyleId(dated);
      }
    Worksheet::Impl::Column& column = impl.ColumnAt(column_ + c);
    // Rows in memory from the block down are empty (CheckFree): dropped.
    if (column.Rows() >= row_) {
      const auto keep = static_cast<size_t>(row_ - 1);
      column.kind.resize(keep);
      column.number.resize(keep);
      column.style.resize(keep);
      std::erase_if(column.text, [&](const auto& entry) { return entry.first >= row_ - 1; });
    }
    if (dateWidths_[static_cast<size_t>(c)] > 0) WidenForDate(column, dateWidths_[static_cast<size_t>(c)]);
    column.spilled = std::move(block);
  }
  committed_ = true;
  return Range(sheet_, row_, column_, row_ + Rows() - 1, column_ + columns_ - 1);
}

// ---------------------------------------------------------------------------
// ColumnCells

ColumnCells::ColumnCells(const Worksheet& sheet, int column, int fromRow) {
  const auto& columns = sheet.Storage().columns;
  row_ = std::max(fromRow, 1);
  if (column < 1 || column > static_cast<int>(columns.size())) {
    last_ = 0;
    return;
  }
  column_ = &columns[column - 1];
  last_ = column_->LastRow();
  if (column_->spilled && row_ <= last_)
    spilled_.emplace(sheet.Storage().Spill(), *column_->spilled, std::max(row_, column_->spilled->firstRow));
  Load();
}

void ColumnCells::Load() {
  if (row_ > last_) return;
  const Worksheet::Impl::Column& c = *column_;
  if (row_ <= c.Rows()) {
    const int i = row_ - 1;
    kind_ = static_cast<CellValue::Kind>(c.kind[i]);
    number_ = c.number[i];
    style_ = c.style[i];
    text_ = kind_ == CellValue::Kind::Text ? std::string_view(c.text.at(i)) : std::string_view();
    return;
  }
  if (!c.spilled || row_ < c.spilled->firstRow) {  // between the rows in memory and the block
    kind_ = CellValue::Kind::Empty;
    number_ = 0;
    style_ = 0;
    text_ = {};
    return;
  }
  SpilledCell cell;
  if (!spilled_->Next(cell)) throw SheetError("Временный файл данных листа поврежден");
  kind_ = cell.kind;
  number_ = cell.number;
  text_ = cell.text;
  style_ = c.spilled->styles[static_cast<int>(cell.cls)];
}

}  // namespace vx::sheet
