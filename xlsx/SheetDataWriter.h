#pragma once
// The cells of one worksheet as the rows of its sheet part (<sheetData>),
// written straight from the sheet's column storage: numbers (dates are
// numbers) in the shortest text that reads back to the same double, texts
// inline, blank cells that carry only a format, and rows of their own
// height. The library's own cell
// writing reads the same as this: the same cells, types, texts and format
// indexes.
#include <cstdint>
#include <string>
#include <vector>

#include "spreadsheet/EngineInternal.h"
#include "spreadsheet/Spreadsheet.h"

namespace vx::sheet {

class SheetDataWriter {
 public:
  // `xfIndexes[styleId]`: the workbook's cell format index of each of the
  // sheet's styles (0 for the default, which the cell then does not name).
  SheetDataWriter(const Worksheet& sheet, std::vector<std::uint32_t> xfIndexes);

  // "A1:AN50002": the written cells and, as the library counts them, the
  // bottom-right cell of each merged area and the rows of their own height.
  // "A1" for a sheet without cells.
  std::string Dimension() const;
  bool HasCells() const { return lastRow_ > 0; }
  // Upper bound of the bytes the rows make.
  std::uint64_t SizeBound() const;

  // The rows written (of the cells and of their own height), in bands of about
  // `pieceSize` bytes each (at least a row), top down.
  struct Band {
    int first = 0, last = 0;
  };
  std::vector<Band> Bands(size_t pieceSize) const;

  // Rows written band after band from `first` on, every column read on
  // from where the band before left it. Bands are written on several
  // threads at once, each with rows of its own: they read the sheet and
  // change nothing.
  class Rows {
   public:
    Rows(const SheetDataWriter& writer, int first);
    // The rows after those written so far, to `last`, appended to `out`.
    void WriteTo(int last, std::string& out);

   private:
    const SheetDataWriter& writer_;
    std::vector<ColumnCells> cursors_;  // of the live columns
    int next_;
  };
  // Rows `first` to `last` appended to `out`.
  void WriteRows(int first, int last, std::string& out) const { Rows(*this, first).WriteTo(last, out); }

  // Styles in the order the library meets them when it writes the cells
  // row by row: its format indexes are given in that order.
  static std::vector<std::uint16_t> StylesInWritingOrder(const Worksheet& sheet);

 private:
  const Worksheet& sheet_;
  std::vector<std::uint32_t> xfIndexes_;
  int firstRow_ = 0, lastRow_ = 0, firstColumn_ = 0, lastColumn_ = 0;
  // The rows written: those of the cells and those of their own height.
  int firstRowTag_ = 0, lastRowTag_ = 0;
  std::uint64_t textBytes_ = 0, cells_ = 0;
  // The columns that hold cells from the first written row on; per
  // column `<c r="AB`, per style `" s="12"`.
  std::vector<int> liveColumns_;
  std::vector<std::string> cellStarts_, styleAttributes_;
};

// A cell text as the sheet part writes it inside <t>: characters XML forbids
// as _xHHHH_ (see CellTextEscapes), then &, < and >; `preserve` when it
// begins or ends with a blank.
std::string EscapeCellText(const std::string& text, bool& preserve);

// Column letters: 1 -> "A", 27 -> "AA".
std::string ColumnLetters(int column);

}  // namespace vx::sheet
