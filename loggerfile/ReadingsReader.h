#pragma once
// The readings of a file as the report's data sheet, the chart window and
// the statistics take them: in file order, from the file's bytes as they
// come, each with its time, its value and what the data sheet's date cell
// is made of, and the correction the file states for its values.
#include <cstddef>
#include <memory>
#include <string_view>

#include "common/Convert.h"
#include "common/DateTime.h"
#include "common/PieceLines.h"
#include "loggerfile/CoefficientLine.h"
#include "loggerfile/ReadingLine.h"

namespace vx {

// One reading as its file gives it; its texts are valid while it is handed over.
struct FileReading {
  std::size_t line = 0;  // its line in the file, named when it fails
  TDateTime time = 0;    // when it was taken: a range keeps or leaves it by this
  // The data sheet's date cell, where the sheet reads the date text as the
  // reader did: the day count and the minute of the day. A minuteOfDay
  // below 0 leaves the cell to the sheet's reading of `dateText` as typed input.
  double days = 0;
  int minuteOfDay = -1;
  std::string_view dateText;   // the date and time as the file writes them, in its encoding
  std::string_view valueText;  // the value as the file writes it (ReadingsReader::ValueOf)
};

// The file's own correction of its values: value × multiplier + addend.
struct Correction {
  double multiplier = 1, addend = 0;
};

class ReadingsReader {
 public:
  // Takes each reading as it is read.
  class Sink {
   public:
    virtual void Take(const FileReading& reading) = 0;

   protected:
    ~Sink() = default;
  };

  virtual ~ReadingsReader() = default;
  // The readings of the lines a piece of the file ends, to `sink` in file
  // order; a line or a character may cross a piece's end. Throws
  // ConversionError for what cannot be read, its text ending in the line's
  // number (AtLine).
  virtual void Add(std::string_view piece, Sink& sink) = 0;
  // Once, after the last piece.
  virtual void Finish(Sink& sink) = 0;
  // A reading's value as the file writes it, before the correction: read
  // only for the readings a range keeps, so that a value that does not read
  // fails only a range that holds it. Throws ConversionError.
  virtual double ValueOf(const FileReading& reading) const = 0;
  // The correction the file states; final before its first reading comes.
  virtual Correction FileCorrection() const = 0;
  // A reader of the file's bytes after the last line this one took, when
  // those are cut at line ends into parts read side by side: it takes the
  // part that begins `linesBefore` lines later (line numbers, correction and
  // all, as this reader would have gone on). None while the next line
  // cannot be read apart from those before it (before the readings, inside
  // a line, a file decoded on the way in), and from a reader that cannot.
  virtual std::unique_ptr<ReadingsReader> Continuation(std::size_t /*linesBefore*/) const { return nullptr; }
};

// A reason a file's reading fails, with where it is: " (строка 12)" after it.
ConversionError AtLine(const ConversionError& error, std::size_t lineNumber);

// The readings of a logger file: every non-empty line of its readings table,
// corrected by the last coefficient line before the table (none: × 1 + 0).
// A coefficient that does not convert fails the file, also when no reading
// needed it; so does a reading time that does not read and a line longer
// than kMaxLineBytes. It holds of a line going on at a piece's end only what
// it reads.
class LoggerReadingsReader final : public ReadingsReader {
 public:
  LoggerReadingsReader();
  void Add(std::string_view piece, Sink& sink) override;
  void Finish(Sink& sink) override;
  double ValueOf(const FileReading& reading) const override { return ReadTemperature(reading.valueText); }
  Correction FileCorrection() const override { return correction_; }
  std::unique_ptr<ReadingsReader> Continuation(std::size_t linesBefore) const override;

 private:
  void Line(std::string_view line, Sink& sink);
  std::size_t LineWanted() const;
  void Correct();

  PieceLines lines_;
  std::size_t lineNumber_ = 0, coefficientLine_ = 0;
  bool inTable_ = false, corrected_ = false;
  CoefficientTexts coefficients_{"1", "0"};  // no coefficient line: the reading as it stands
  Correction correction_;
  ReadingDateCache cache_;
};

}  // namespace vx
