#pragma once
// Runs of readings beyond one alarm zone's threshold, followed reading by
// reading in time order: their count and durations, the alarm by the zone's
// rules, and the record of each run for the series' excursion log.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "stats/Statistics.h"

namespace vx {

// Room left in a series' log, shared by its zones: a run takes a place as
// it starts, so that the log holds every excursion that started before the
// first one without room, whichever its zone.
struct LogRoom {
  std::size_t left = kMaxLoggedExcursions;
  std::optional<TDateTime> fullFrom;  // the start of the first run without a place
};

class ExcursionRuns {
 public:
  // `continuesBefore` and `continuesAfter`: the readings next to the range
  // outside it are beyond the threshold too, so that a run at the range's
  // first or last reading goes on past it.
  ExcursionRuns(const AlarmZone& zone, std::optional<int> interval, bool continuesBefore, bool continuesAfter,
                LogRoom& room);

  void Add(const Reading& r);
  // Once, after the last reading.
  Excursions Finish();

  bool Beyond(double value) const { return above_ ? value > threshold_ : value < threshold_; }

 private:
  void Close(bool atEnd);

  bool above_;
  double threshold_;
  std::optional<int> delay_, total_;
  std::optional<int> interval_;
  bool continuesBefore_, continuesAfter_;
  LogRoom& room_;

  bool inRun_ = false, logged_ = false, firstReading_ = true, totalReached_ = false;
  ExcursionRecord run_;
  TDateTime runLast_ = 0;
  std::int64_t sum_ = 0;  // minutes of the runs closed so far
  Excursions result_;
};

}  // namespace vx
