// Row heights: set, and fitted to the wrapped texts of a row's cells.
#include <algorithm>
#include <cmath>

#include "spreadsheet/CellTextWidth.h"
#include "spreadsheet/EngineInternal.h"

namespace vx::sheet {
namespace {

constexpr double kMostRowHeight = 409;  // points, as the file format allows
constexpr double kDefaultColumnWidth = 8.43;

bool InMergedArea(const Worksheet& sheet, int row, int column) {
  for (const Worksheet::Merge& m : sheet.Merges())
    if (row >= m.row1 && row <= m.row2 && column >= m.col1 && column <= m.col2) return true;
  return false;
}

}  // namespace

// nullopt means that the row has no height of its own, which is also the state AutoFitRows
// restores for rows of one line.
std::optional<double> Worksheet::RowHeight(int row) const {
  const auto found = impl_->rowHeights.find(row);
  if (found == impl_->rowHeights.end()) return std::nullopt;
  return found->second;
}

void Range::SetRowHeight(double points) {
  // The isfinite test is needed for NaN, which would pass both comparisons.
  if (!std::isfinite(points) || points < 0 || points > kMostRowHeight)
    throw SheetError("Недопустимая высота строки: " + std::to_string(points));
  for (int row = row1_; row <= row2_; ++row) sheet_->impl_->rowHeights[row] = points;
}

// Goes through the cells column by column, because they are stored that way, and keeps the largest
// line count found for each row. Heights are set only after the last column.
void Range::AutoFitRows() {
  Worksheet::Impl& impl = *sheet_->impl_;
  std::vector<int> lines(static_cast<size_t>(row2_ - row1_ + 1), 1);
  for (int col = 1; col <= static_cast<int>(impl.columns.size()); ++col) {
    if (impl.columns[col - 1].LastRow() < row1_) continue;
    const double width = sheet_->ColumnWidth(col).value_or(kDefaultColumnWidth);
    for (ColumnCells cell(*sheet_, col, row1_); !cell.AtEnd() && cell.Row() <= row2_; cell.Next()) {
      if (cell.Kind() != CellValue::Kind::Text) continue;
      const Worksheet::Style& style = impl.styles[cell.Style()];
      if (!style.wrap || InMergedArea(*sheet_, cell.Row(), col)) continue;
      int& most = lines[static_cast<size_t>(cell.Row() - row1_)];
      most = std::max(most, CellTextLines(cell.Text(), width, style.bold));
    }
  }
  for (int row = row1_; row <= row2_; ++row) {
    const int n = lines[static_cast<size_t>(row - row1_)];
    // A row that needs one line loses even a height set by hand, and taller rows are capped at the
    // limit: a need of 500 points gives 409.
    if (n > 1) impl.rowHeights[row] = std::min(RowHeightForLines(n), kMostRowHeight);
    else impl.rowHeights.erase(row);
  }
}

}  // namespace vx::sheet
