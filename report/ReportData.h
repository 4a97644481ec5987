#pragma once
// One file's block of the data sheet: its readings inside the visualized
// range, each with the file's correction applied, as the texts a user would
// type into the two cells.
#include <string>
#include <vector>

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

// Every reading of the file inside `bounds` as the numbers the data sheet's
// two cells would hold, to the last bit, without making the cells' texts: the
// date cell's number (a reading whose date text the sheet would not take as
// a date is left out) and the corrected value's. The errors of
// ReadValueTable, but no reading in the range gives an empty list.
std::vector<Reading> ReadSheetReadings(const std::string& path, const RangeBounds& bounds);

}  // namespace vx
