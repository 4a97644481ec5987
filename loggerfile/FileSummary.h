#pragma once
// What the file list shows of a file, as its reader finds it when the file
// is loaded: its label, its first and last reading texts and the extent of
// its readings, which the loader folds into the loaded range.
#include <optional>
#include <string>

#include "common/DateTime.h"

namespace vx {

// The earliest and the latest reading of a file, whatever their order in it:
// what decides whether a file lies in a range.
struct ReadingExtent {
  TDateTime earliest = 0, latest = 0;
  bool operator==(const ReadingExtent&) const = default;
};

struct FileSummary {
  std::string label;      // the line after the last label line; empty if none
  std::string firstText;  // positions 2.. up to two before the first "-" of the first reading line
  std::string lastText;   // the same of the last non-empty reading line
  // None for a file without readings. Every time counts, 30.12.1899 00:00
  // (the day count 0) as any other.
  std::optional<ReadingExtent> extent;
  TDateTime lastTime = 0;  // time of the last reading line read
  // What the load names of a file it lists all the same (a table's lines
  // that do not read, the first of them); empty for most files.
  std::string notice;
};

// The grid's interval text: firstText + " - " + lastText,
// e.g. "05/03/2014 09:00 - 12/03/2014 17:30".
inline std::string MakeIntervalText(const FileSummary& summary) {
  return summary.firstText + " - " + summary.lastText;
}

}  // namespace vx
