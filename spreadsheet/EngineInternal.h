#pragma once
// Pieces of the engine shared between its sources; not part of the object
// model that callers use.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "spreadsheet/CellSpill.h"
#include "spreadsheet/LineStyle.h"
#include "spreadsheet/Spreadsheet.h"

namespace vx::sheet {

inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxColumns = 16384;

// How one cell is shown. Cells hold an index into their sheet's table of
// these, so that two million cells cost a few bytes each.
struct Worksheet::Style {
  std::string numberFormat;  // stored code; empty = General
  bool border = false;       // thin line on all four sides
  int alignment = xlGeneral;
  bool bold = false;
  int verticalAlignment = xlBottom;
  bool wrap = false;
  auto operator<=>(const Style&) const = default;
};

// Cell storage, column by column: the report fills whole columns at a time
// and saving walks rows, both cheap with flat vectors per column. A column
// may end in a block of streamed cells kept in the workbook's spill file,
// below its rows in memory; touching a cell of that block one by one brings
// the block back into memory first.
struct Worksheet::Impl {
  struct Column {
    std::vector<std::uint8_t> kind;      // CellValue::Kind
    std::vector<double> number;
    std::vector<std::uint16_t> style;    // index into styles
    std::unordered_map<int, std::string> text;  // by 0-based row
    std::optional<double> width;
    bool widthFromEntry = false;  // widened to show typed dates, never set
    std::optional<SpilledCells> spilled;  // rows after Rows(), on disk
    int Rows() const { return static_cast<int>(kind.size()); }
    // The last row kept in memory or spilled.
    int LastRow() const { return spilled ? spilled->LastRow() : Rows(); }
  };
  std::vector<Column> columns;  // index = column - 1
  std::map<int, double> rowHeights;  // points, by row; others the default
  std::vector<Style> styles{Style{}};
  std::map<Style, std::uint16_t> styleIds{{Style{}, 0}};
  Workbook* workbook = nullptr;

  Column& ColumnAt(int column);        // grows the list of columns only
  Column& Touch(int row, int column);  // grows storage to hold the cell
  std::uint16_t StyleId(const Style& style);
  const Style& StyleAt(int row, int column) const;
  void SetNumber(int row, int column, double value);
  void SetText(int row, int column, std::string text);
  void Clear(int row, int column);
  // Brings a column's spilled cells into memory.
  void Materialize(Column& column);
  const SpillFile& Spill() const;
};

// The format a date typed into a cell without one gets.
std::string TypedDateFormat(bool hasTime);
// Width in characters that shows a typed date as its entry format writes it.
double DateEntryWidth(double dayCount, bool hasTime);
// A date typed into a column of standard width widens the column to show
// it (to `needed`), as the application does; a width that was set is kept.
void WidenForDate(Worksheet::Impl::Column& column, double needed);

// The cells of one column from a row down, one row after the other,
// wherever they are kept: what saving and drawing read.
class ColumnCells {
 public:
  ColumnCells(const Worksheet& sheet, int column, int fromRow = 1);
  bool AtEnd() const { return row_ > last_; }
  int Row() const { return row_; }
  CellValue::Kind Kind() const { return kind_; }
  double Number() const { return number_; }
  std::string_view Text() const { return text_; }
  std::uint16_t Style() const { return style_; }
  // What the sheet part writes: a value, or a format alone.
  bool Written() const { return kind_ != CellValue::Kind::Empty || style_ != 0; }
  void Next() {
    ++row_;
    Load();
  }

 private:
  void Load();
  const Worksheet::Impl::Column* column_ = nullptr;
  std::optional<SpilledCellReader> spilled_;
  int row_ = 0, last_ = 0;
  CellValue::Kind kind_ = CellValue::Kind::Empty;
  double number_ = 0;
  std::string_view text_;
  std::uint16_t style_ = 0;
};

// "=Лист2!R3C5:R40C5", "=Лист2!R1C1", "='Мой лист'!$A$1:$B$2": the sheet
// must exist in `workbook` (SheetError otherwise). nullopt when the text is
// no reference at all.
std::optional<CellRef> ParseReference(const Workbook& workbook, const std::string& formula);

// Sheet name as a formula writes it, quoted where the name needs it.
std::string FormulaSheetName(const std::string& name);

// The dash kind of a line format's dash style (nullopt: solid).
LineDash LineDashOf(std::optional<int> msoDashStyle);

// Colour checks shared by the chart members.
void CheckRgb(Color color);

// The colour a chart element has when none was set: the n-th (0-based)
// colour of the default palette, as 0x00BBGGRR.
Color DefaultSeriesColor(int index);

}  // namespace vx::sheet
