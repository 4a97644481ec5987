#pragma once
// Cells kept on disk instead of in memory: the blocks a report streams into
// its data sheet hold up to a million readings per file and a hundred files,
// more than an office machine should hold in memory for a few seconds of
// saving. They are written once, read back in order when the workbook is
// saved (and for the PDF), so they go into one temporary file without a
// name, packed: a logger's date-times on whole minutes and its temperatures
// of five decimals become small differences from the cell before.
#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "common/SheetError.h"
#include "spreadsheet/Cells.h"

namespace vx::sheet {

// The temporary file itself: unnamed where the file system allows it (so
// that nothing is left behind whatever way the program ends), else removed
// from its folder at once. The report's files are read on several threads
// at once, so every member may be called from any thread. Throws
// WorkbookStorageError naming the folder.
class SpillFile {
 public:
  explicit SpillFile(const std::string& directory);
  ~SpillFile();
  SpillFile(const SpillFile&) = delete;
  SpillFile& operator=(const SpillFile&) = delete;

  std::uint64_t Append(const char* data, size_t size);  // where the data begins
  void Read(std::uint64_t offset, char* data, size_t size) const;
  // Gives back the space after `size` (a stream that was dropped) when the
  // file has had `appends` appends in all: none since of another writer.
  void Truncate(std::uint64_t size, std::uint64_t appends);
  std::uint64_t Size() const;
  std::uint64_t Appends() const;  // calls of Append so far

 private:
  [[noreturn]] void Fail(const char* what, int error) const;
  std::string directory_;
  int fd_ = -1;
  mutable std::mutex mutex_;  // over the two counts; the data go in and out unlocked
  std::uint64_t size_ = 0, appends_ = 0;
};

// The kinds of cell a stream holds, each with its own style: a plain value
// (also a text or an empty cell), a date-time, a date alone. A date typed
// into a cell without a format gets one of the two date formats, as typed
// input does.
enum class SpilledClass : std::uint8_t { Plain = 0, DateTime = 1, Date = 2 };
inline constexpr int kSpilledClasses = 3;

// One column's cells from `firstRow` down, kept in pieces of the spill file.
struct SpilledCells {
  struct Piece {
    std::uint64_t offset = 0;
    std::uint32_t bytes = 0;
    int firstRow = 0, rows = 0;
  };
  int firstRow = 0, rows = 0;
  std::vector<Piece> pieces;
  std::array<std::uint16_t, kSpilledClasses> styles{};  // style id of each class
  std::array<int, kSpilledClasses> firstRowOf{};        // 0: no cell of that class
  std::array<std::int64_t, kSpilledClasses> cellsOf{};
  std::int64_t emptyCells = 0;
  int firstFilledRow = 0, lastFilledRow = 0;  // rows of cells that are not empty; 0 when none
  std::uint64_t textBytes = 0;
  int firstOverlongTextRow = 0;  // first text longer than a cell holds; 0 when none

  int LastRow() const { return firstRow + rows - 1; }
  bool Holds(int row) const { return row >= firstRow && row <= LastRow(); }
  // Rows whose cell the sheet part writes: those with a value, and the empty
  // ones too once their class has a style.
  int FirstWrittenRow() const { return styles[0] != 0 && emptyCells > 0 ? firstRow : firstFilledRow; }
  int LastWrittenRow() const { return styles[0] != 0 && emptyCells > 0 ? LastRow() : lastFilledRow; }
  std::int64_t WrittenCells() const { return rows - (styles[0] == 0 ? emptyCells : 0); }
};

// One cell read back; `text` lives until the next cell is read.
struct SpilledCell {
  CellValue::Kind kind = CellValue::Kind::Empty;
  SpilledClass cls = SpilledClass::Plain;
  double number = 0;
  std::string_view text;
};

// Packs one column's cells, row after row, into pieces appended to the file.
class SpilledCellWriter {
 public:
  SpilledCellWriter(SpillFile& file, int firstRow);
  void Number(double value, SpilledClass cls);
  void Text(std::string_view text);
  void Empty();
  // The last piece goes out; the column is complete.
  SpilledCells Finish();
  int Rows() const { return cells_.rows; }
  size_t Pieces() const { return cells_.pieces.size(); }  // appended so far

 private:
  void Begin(SpilledClass cls, bool filled);
  void End();
  void EndPiece();
  void PutHeader(int form, SpilledClass cls, std::uint64_t small);
  void PutVarint(std::uint64_t value);

  SpillFile& file_;
  SpilledCells cells_;
  std::string buffer_;
  int pieceFirstRow_;
  // What the next value is told apart from; a piece starts afresh, so that
  // a cell can be found by reading its piece alone.
  std::int64_t lastMinute_ = 0, lastStep_ = 0, lastScaled_ = 0;
};

// Reads one column's cells back in order, a piece at a time.
class SpilledCellReader {
 public:
  SpilledCellReader(const SpillFile& file, const SpilledCells& cells, int fromRow);
  // The cell of the next row; false after the last.
  bool Next(SpilledCell& cell);
  int Row() const { return row_; }  // of the cell Next gives

 private:
  void LoadPiece(size_t index);
  void Decode(SpilledCell* cell);
  std::uint64_t Varint();

  const SpillFile& file_;
  const SpilledCells& cells_;
  size_t piece_ = 0;
  std::string buffer_;
  size_t at_ = 0;
  int row_ = 0, pieceEnd_ = 0;
  std::int64_t lastMinute_ = 0, lastStep_ = 0, lastScaled_ = 0;
};

}  // namespace vx::sheet
