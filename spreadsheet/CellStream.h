#pragma once
// A block of cells streamed into a sheet row after row.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "spreadsheet/Cells.h"
#include "spreadsheet/Range.h"

namespace vx::sheet {

class Worksheet;
class SpillFile;
class SpilledCellWriter;

// Cells put into a block of a sheet row after row, as SetFormulaR1C1Local
// puts typed texts, from values already read the way typed input reads
// their texts (ReadTypedInput): a block of a million readings is kept in a
// temporary file beside the workbook instead of in memory. The block's cells
// must be empty, without format and outside merged areas. Nothing shows on
// the sheet until Commit; a stream dropped without it leaves the sheet as it
// was. A stream is opened and committed on the thread that owns the sheet;
// in between, its cells may be added on another thread (one at a time),
// which touches only the stream and the workbook's spill file: files are
// read into their blocks side by side. Throws SheetError.
class CellStream {
 public:
  // The block's top-left cell and its number of columns.
  CellStream(Worksheet& sheet, int row, int column, int columns);
  ~CellStream();
  CellStream(const CellStream&) = delete;
  CellStream& operator=(const CellStream&) = delete;

  // The next cell, left to right, then the next row.
  void Add(const TypedInput& cell);
  void AddNumber(double number);
  void AddDateTime(double dayCount, bool hasTime);  // a date typed with or without its time
  void AddText(std::string_view text);

  int Rows() const;  // complete rows so far
  // Puts the cells on the sheet and returns their block. Refuses a block
  // without rows or with its last row unfinished.
  sheet::Range Commit();

 private:
  SpilledCellWriter& Next();
  void CheckFree() const;
  Worksheet& sheet_;
  SpillFile& spill_;
  int row_, column_, columns_;
  std::vector<std::unique_ptr<SpilledCellWriter>> writers_;
  std::vector<double> dateWidths_;  // per column, 0 without dates
  long long cells_ = 0;
  std::uint64_t spillStart_ = 0, appendsAtStart_ = 0;
  bool committed_ = false;
};

}  // namespace vx::sheet
