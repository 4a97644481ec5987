#pragma once
// A rectangle of cells of a worksheet, with its borders and font.
#include <string>
#include <vector>

#include "spreadsheet/Cells.h"
#include "spreadsheet/Constants.h"

namespace vx::sheet {

class Worksheet;

class BordersObject;
class RangeFont;

// A rectangle of cells of one worksheet; a small value, copied freely.
class Range {
 public:
  Range(Worksheet& sheet, int row1, int col1, int row2, int col2);

  void Merge(bool across = false);
  void SetNumberFormat(const std::string& code);        // stored code, "@" = text
  void SetNumberFormatLocal(const std::string& local);  // Russian letters
  void SetValue2(const std::string& text);  // text kept as text
  void SetValue2(double number);
  // Every cell of the range read as typed input; `table` has the range's
  // shape (rows × columns) or a single value that fills the whole range.
  void SetFormulaR1C1Local(const std::vector<std::vector<std::string>>& table);
  void SetFormulaR1C1Local(const std::string& text);
  BordersObject Borders();
  void SetHorizontalAlignment(int alignment);  // xlCenter, xlLeft, xlRight, xlGeneral
  void SetVerticalAlignment(int alignment);    // xlTop, xlCenter, xlBottom
  void SetWrapText(bool wrap);                 // lines of a text shown one under the other
  RangeFont Font();
  void SetColumnWidth(double width);  // in characters, every column of the range
  void SetRowHeight(double points);   // every row of the range, 0..409
  // Rows.AutoFit: each row of the range as high as the wrapped texts of its
  // cells need at their columns' widths (cells of merged areas left out);
  // a row of one line gets the default height back.
  void AutoFitRows();
  void Select();                      // activates the range's sheet

  // Read back (the top-left cell for the single-value getters).
  CellValue Value2() const;
  std::string NumberFormat() const;
  int Row() const { return row1_; }
  int Column() const { return col1_; }
  int LastRow() const { return row2_; }
  int LastColumn() const { return col2_; }
  Worksheet& Parent() const { return *sheet_; }
  CellRef Ref() const;

 private:
  friend class BordersObject;
  friend class RangeFont;
  Worksheet* sheet_;
  int row1_, col1_, row2_, col2_;
};

class BordersObject {
 public:
  explicit BordersObject(Range range) : range_(range) {}
  // xlContinuous (thin border around every cell) or xlLineStyleNone.
  void SetLineStyle(int style);
 private:
  Range range_;
};

class RangeFont {
 public:
  explicit RangeFont(Range range) : range_(range) {}
  void SetBold(bool bold);
 private:
  Range range_;
};

}  // namespace vx::sheet
