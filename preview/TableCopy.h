#pragma once
// The statistics table copied as text that a spreadsheet pastes into cells:
// a line per row, a tab between cells, the captions on the first line.
#include <string>
#include <utility>
#include <vector>

namespace vx {

// A cell of the table: row and column from 0.
using TableCell = std::pair<int, int>;

// The block of rows and columns that holds the `chosen` cells (every cell
// when none is chosen), under the captions of its columns; cells of the
// block that were not chosen stay empty. Tabs and line breaks inside a
// text become blanks, so that no cell spills into the next.
std::string TabSeparatedCells(const std::vector<std::string>& captions,
                              const std::vector<std::vector<std::string>>& rows,
                              const std::vector<TableCell>& chosen);

}  // namespace vx
