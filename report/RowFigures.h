#pragma once
// What a report row's readings come to beside its cells: its statistics,
// which keep the readings to the file's end, and its daily journal, made as
// the readings come where they come in time order, as a file mostly has
// them. Used on the row's reading thread; touches only its own file.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "report/ReadAhead.h"
#include "report/ReportData.h"
#include "stats/Journal.h"

namespace vx {

class RowFigures {
 public:
  // The statistics and the journal, each where it is asked for.
  struct Wanted {
    bool statistics = false;
    double mktActivationEnergy = kDefaultMktActivationEnergy;  // of the statistics
    std::optional<JournalRequest> journal;
  };
  RowFigures(const Wanted& wanted, const AlarmLimits& limits);

  // Readings of file `index` as its cells took them, a batch at a time: the
  // journal then runs through them in one go, not between the cells of each;
  // false when the reading was stopped while room was asked for a reading kept.
  bool Add(std::size_t index, ReadingsBudget& budget, const std::vector<SheetReading>& readings);

  // After the file's last reading: the figures into `block`, the
  // statistics told of the readings next to the range (`neighbours`).
  // Readings that did not come in time order are read once more from the
  // file at `path` as the first reading took them (its table's `layout`,
  // `bounds`, at most `maxReadings`), kept and put in order. False when the
  // reading was stopped.
  bool Finish(std::size_t index, ReadingsBudget& budget, const std::string& path, const std::string& layout,
              const RangeBounds& bounds, std::size_t maxReadings, const RangeNeighbours& neighbours,
              ReadBlock& block);

  // The figures of readings kept already, in any order.
  static void Take(std::vector<Reading>& readings, const Wanted& wanted, const AlarmLimits& limits,
                   const RangeNeighbours& neighbours, ReadBlock& block);

 private:
  // A reading kept to the file's end: the room is asked for first.
  static bool Keep(std::size_t index, ReadingsBudget& budget, const SheetReading& reading,
                   std::vector<Reading>& readings);

  Wanted wanted_;
  AlarmLimits limits_;
  std::optional<JournalBuilder> journal_;
  bool inTimeOrder_ = true;
  std::vector<Reading> readings_;
};

}  // namespace vx
