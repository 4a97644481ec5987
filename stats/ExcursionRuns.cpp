#include "stats/ExcursionRuns.h"

#include <algorithm>
#include <cmath>

namespace vx {
namespace {

std::int64_t MinutesBetween(TDateTime from, TDateTime to) { return std::llround((to - from) * 1440.0); }

// A time `minutes` after `from`, made as a reading's time is made from its
// day and its clock, so that it shows that minute and no second before it.
TDateTime MinutesAfter(TDateTime from, std::int64_t minutes) {
  if (from < 0) return from + static_cast<double>(minutes) / 1440.0;
  const std::int64_t at = std::llround(from * 1440.0) + minutes;
  const std::int64_t day = at / 1440;
  return static_cast<double>(day) + static_cast<double>((at - day * 1440) * 60) / 86400.0;
}

}  // namespace

ExcursionRuns::ExcursionRuns(const AlarmZone& zone, std::optional<int> interval, bool continuesBefore,
                             bool continuesAfter, LogRoom& room)
    : above_(zone.above),
      threshold_(zone.threshold),
      delay_(zone.delayMinutes),
      total_(zone.totalMinutes),
      interval_(interval),
      continuesBefore_(continuesBefore),
      continuesAfter_(continuesAfter),
      room_(room) {}

void ExcursionRuns::Add(const Reading& r) {
  // On the threshold is still inside the band.
  if (Beyond(r.value)) {
    if (!inRun_) {
      ++result_.count;
      if (!result_.firstStart) result_.firstStart = r.time;
      run_ = {};
      run_.start = r.time;
      run_.extreme = r.value;
      run_.extremeTime = r.time;
      run_.startCut = firstReading_ && continuesBefore_;
      inRun_ = true;
      logged_ = room_.left > 0;
      if (logged_) --room_.left;
      else if (!room_.fullFrom || r.time < *room_.fullFrom) room_.fullFrom = r.time;
    } else if (above_ ? r.value > run_.extreme : r.value < run_.extreme) {
      run_.extreme = r.value;
      run_.extremeTime = r.time;
    }
    runLast_ = r.time;
  } else {
    Close(false);
  }
  firstReading_ = false;
}

void ExcursionRuns::Close(bool atEnd) {
  if (!inRun_) return;
  inRun_ = false;
  run_.endCut = atEnd && continuesAfter_;
  if (interval_) {
    run_.minutes = MinutesBetween(run_.start, runLast_) + *interval_;
    run_.end = MinutesAfter(runLast_, *interval_);
    sum_ += *run_.minutes;
    result_.longestMinutes = std::max(result_.longestMinutes.value_or(0), *run_.minutes);
  } else {
    run_.end = runLast_;
  }
  // Without an interval an excursion has no length; it still raises the
  // alarm when any excursion is enough.
  const bool single = delay_ && ReachesDelay(run_.minutes, *delay_);
  bool total = false;
  if (total_ && !totalReached_) {
    total = ReachesDelay(interval_ ? std::optional<std::int64_t>(sum_) : std::nullopt, *total_);
    totalReached_ = total;
  }
  run_.alarm = single || total;
  result_.singleAlarm = result_.singleAlarm || single;
  result_.totalAlarm = result_.totalAlarm || total;
  if (logged_) result_.log.push_back(run_);
}

Excursions ExcursionRuns::Finish() {
  Close(true);  // a run that reaches the last reading ends there
  if (interval_) {
    result_.totalMinutes = sum_;
    result_.longestMinutes = result_.longestMinutes.value_or(0);
  }
  return std::move(result_);
}

}  // namespace vx
