#pragma once
// Column widths of the report's table sheets ("Статистика", "Сведения")
// from the texts they show, as the workbook's default font sets them: a
// number or a date is shown whole on one line, a caption wraps into a few
// lines and a long text into as many as it needs, its column growing only
// to a limit. The rows are then fitted to the wrapped cells.
#include <map>
#include <string_view>

#include "spreadsheet/Spreadsheet.h"

namespace vx {

class ColumnFit {
 public:
  // A text shown whole on one line: a number, a date, a hash.
  void OneLine(int column, std::string_view text, bool bold = false);
  // A text that wraps in its cell: its longest line as far as the column's
  // limit allows (kMostWrappingWidth unless `SetMost` gave another).
  void Wrapping(int column, std::string_view text, bool bold = false);
  // A caption, bold and wrapped: each word whole, in at most three lines as
  // far as the column's limit allows.
  void Caption(int column, std::string_view text);
  void SetMost(int column, double width);
  // Sets the width of every column noted.
  void Apply(sheet::Worksheet& ws) const;
  double Width(int column) const;

 private:
  struct Need {
    double whole = 0;     // never narrower
    double wrapping = 0;  // as far as the limit allows
  };
  std::map<int, Need> needs_;
  std::map<int, double> most_;
};

// A column that wraps grows no wider, in characters.
inline constexpr double kMostWrappingWidth = 40;

}  // namespace vx
