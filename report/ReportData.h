#pragma once
// One file's block of the data sheet: its readings inside the visualized
// range, each with the file's correction applied, as the texts a user would
// type into the two cells.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/TextFile.h"
#include "common/PieceLines.h"
#include "loggerfile/FileReader.h"
#include "loggerfile/LineKinds.h"

#include "range/VisibleRange.h"
#include "stats/Statistics.h"

namespace vx {

// N rows of {date-time text "05.03.2014 09:00 ", corrected value "23,50000"}.
using ValueTable = std::vector<std::vector<std::string>>;

// Re-reads the logger file at `path` and keeps the readings whose time lies
// in [bounds.from, bounds.to], both ends inclusive, in file order. The
// correction is the file's own coefficient line (reading × multiplier +
// addend); a file without one is taken as it stands (× 1 + 0), never with
// another file's coefficients.
// The whole file is read before anything is returned, so a bad line anywhere
// leaves nothing half written. Throws FileError when the file cannot be
// read, ConversionError when a reading time, a temperature or a coefficient
// cannot be read, and std::runtime_error when no reading lies in the range.
ValueTable ReadValueTable(const std::string& path, const RangeBounds& bounds);
// The same, refusing with std::length_error, before any cell text is made,
// more than `maxReadings` readings in the range: a file of millions of
// readings that no sheet holds fails at once instead of after taking
// gigabytes of memory.
ValueTable ReadValueTable(const std::string& path, const RangeBounds& bounds, size_t maxReadings);
// The same, also giving each reading as the sheet holds it: the date cell's
// number and the number the sheet reads from the corrected text (23,50000 ->
// 23.5), so that figures made from them agree with the data sheet to the last
// bit; a reading whose date text the sheet would not take as a date is left
// out, as ReadSheetReadings does.
ValueTable ReadValueTable(const std::string& path, const RangeBounds& bounds, size_t maxReadings,
                          std::vector<Reading>* readings);

// How the data sheet's date cell takes a reading's date-time text
// ("05.03.2014 09:00 "), as typed input reads it.
enum class DateCell : std::uint8_t { DateTime, Date, Number, Text, Empty };

// A kept reading as the data sheet's two cells hold it: the numbers typed
// input makes of the two texts, to the last bit, found without making them.
struct SheetReading {
  double date = 0;   // the date cell's number, unless it is a Text or Empty cell
  double value = 0;  // the corrected value's cell
  DateCell dateCell = DateCell::DateTime;
  // A reading the statistics and the chart window take: its date cell is a number.
  bool Timed() const { return dateCell != DateCell::Text && dateCell != DateCell::Empty; }
};

// Readings in file order, with the texts of the date cells the sheet keeps
// as text (by the reading's place in the batch).
struct ReadingBatch {
  std::vector<SheetReading> readings;
  std::vector<std::pair<std::size_t, std::string>> dateTexts;
  std::size_t Bytes() const;
  void Clear() {
    readings.clear();
    dateTexts.clear();
  }
};

// The day of the reading before: readings share their day for many lines
// in a row, and then need no calendar work.
struct ReadingDateMemo {
  int year = -1, month = -1, day = -1;
  double days = 0;
};

// Appends `r`, a reading the range keeps, to `batch` as the data sheet's
// cells take it, corrected as `reader` says. Throws ConversionError at the
// reading's line.
void AddSheetReading(const ReadingsReader& reader, const FileReading& r, ReadingBatch& batch,
                     ReadingDateMemo& lastDate);

class ReadingParts;
// The latest reading before a range and the earliest after it, as their
// times and value texts, until they are asked for: of readings of one time
// the one in the file's order next to the range. Parts of a file read apart
// are joined in file order and give what the whole file gives.
struct NeighbourTexts {
  std::optional<TDateTime> beforeTime, afterTime;
  std::string beforeValue, afterValue;
  void Note(const FileReading& r, const RangeBounds& bounds);
  void Join(const NeighbourTexts& later);
};

// What the report's reading of a file finds beside the readings it keeps:
// the file's device line (the logger it came from), and the readings next
// to the range outside it, which tell whether an excursion goes on past it.
struct ReadingSurroundings {
  std::optional<std::string> deviceLine;  // UTF-8, the last before the table
  RangeNeighbours neighbours;
};

// The report's reading of one logger file, piece by piece: the readings
// inside `bounds` (both ends inclusive) in file order, corrected by the file's
// own coefficient line (none: × 1 + 0), as the data sheet's cells take them.
// A file of any size is read in the memory of one piece. Throws as
// ReadValueTable: FileError, ConversionError (for a bad line anywhere, also
// after readings were handed out, its text ending in the line's number:
// " (строка 12)"), std::length_error past `maxReadings` readings in the
// range; no reading in the range is no error here.
class SheetReadingReader : private ReadingsReader::Sink {
 public:
  // `layout`: the one the file's row is read with (ProgramState::SeriesLayout).
  SheetReadingReader(const std::string& path, const RangeBounds& bounds, std::size_t maxReadings = SIZE_MAX,
                     const std::string& layout = {});
  ~SheetReadingReader();
  SheetReadingReader(const SheetReadingReader&) = delete;
  SheetReadingReader& operator=(const SheetReadingReader&) = delete;
  // Appends up to `count` more readings to `batch`; false once the file is
  // read to its end.
  bool Read(ReadingBatch& batch, std::size_t count);
  std::size_t Kept() const { return kept_; }
  // Once the file is read to its end. A neighbour whose temperature does not
  // read is none: readings outside the range never fail a file.
  ReadingSurroundings Surroundings() const;

 private:
  void Take(const FileReading& reading) override;
  void TakeLeftOver(ReadingBatch& batch, std::size_t target);
  bool StartParts();
  void TakePart();
  std::optional<Reading> Neighbour(const std::optional<TDateTime>& time, const std::string& valueText) const;
  void ScanHeader(std::string_view slice, bool last);

  FilePieces pieces_;
  std::string_view piece_;  // what is left of the piece being read
  std::unique_ptr<ReadingsReader> readings_;
  RangeBounds bounds_;
  std::size_t maxReadings_, kept_ = 0;
  // Where readings go while a batch is read: into it up to its count, then
  // into `leftOver_`, which the next batch begins with. A failure after the
  // count is reached waits for the batch after them.
  ReadingBatch* batch_ = nullptr;
  std::size_t target_ = 0;
  ReadingBatch leftOver_;
  std::exception_ptr failure_;
  bool ended_ = false;
  ReadingDateMemo lastDate_;
  // A large file's rest, read in parts on spare cores once its readings
  // begin, with the helpers it took.
  std::unique_ptr<ReadingParts> parts_;
  std::size_t partHelpers_ = 0;
  bool partsWanted_ = false;
  // The lines before the table, until the first reading, for the device line.
  PieceLines header_{KeyBytes({kDeviceLineKey}), false};
  bool tableReached_ = false;
  std::optional<std::string> deviceLine_;
  NeighbourTexts neighbours_;
};

// Surroundings of a file as the report's reading finds them, the file read
// once for them alone.
ReadingSurroundings ReadSurroundings(const std::string& path, const RangeBounds& bounds, const std::string& layout = {});

// Every reading of the file inside `bounds` as the numbers the data sheet's
// two cells would hold, to the last bit, without making the cells' texts: the
// date cell's number (a reading whose date text the sheet would not take as
// a date is left out) and the corrected value's. The errors of
// ReadValueTable, but no reading in the range gives an empty list.
std::vector<Reading> ReadSheetReadings(const std::string& path, const RangeBounds& bounds,
                                       const std::string& layout = {});

}  // namespace vx
