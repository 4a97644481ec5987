#pragma once
// Runs of readings beyond one alarm zone's threshold in readings in time
// order: their count and durations, the alarm by the zone's rules, and the
// record of each run for the series' excursion log.
#include <cstddef>
#include <optional>
#include <vector>

#include "stats/Statistics.h"

namespace vx {

// The excursions of `readings` beyond each of `zones`, in their order, each
// with a record of its first `logLimit`; `firstUnlogged` receives, per zone,
// the start of the first one without a record. `interval`: the series'
// interval, none without one. The neighbours next to the range mark a run
// at its first or last reading as going on past it where they are beyond the
// threshold too.
std::vector<Excursions> FindExcursions(const std::vector<Reading>& readings, const std::vector<AlarmZone>& zones,
                                       std::optional<int> interval, const RangeNeighbours& neighbours,
                                       std::size_t logLimit, std::vector<std::optional<TDateTime>>& firstUnlogged);

}  // namespace vx
