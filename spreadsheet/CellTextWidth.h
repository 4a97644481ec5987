#pragma once
// How wide a text shows in a cell of the workbook's default font (Calibri
// 11, which Carlito, the font LibreOffice shows in its place, matches
// letter for letter): in the units of a column's width, the width of the
// font's digits. What the engine fits rows by and the report sizes its
// columns by; an estimate from the letters' widths, on the side of room.
#include <string_view>

namespace vx::sheet {

// The width a text needs on one line; explicit line ends start new lines
// and the longest counts.
double CellTextWidth(std::string_view utf8, bool bold = false);
// The widest word of a text (where a wrapped cell may break it).
double CellWidestWord(std::string_view utf8, bool bold = false);
// The lines a text takes wrapped in a column `columnWidth` wide: broken at
// blanks and at line ends, a word wider than the column broken inside.
int CellTextLines(std::string_view utf8, double columnWidth, bool bold = false);
// The height in points of a row that shows `lines` lines of the default font.
double RowHeightForLines(int lines);

}  // namespace vx::sheet
