#include "stats/Statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "stats/ExcursionRuns.h"
#include "stats/KineticTemperature.h"
#include "stats/StepCounter.h"

namespace vx {
namespace {

constexpr std::int64_t kMinutesOfDay = 1440;

// Steps longer than one and a half intervals, from the counted steps.
void FindGaps(const StepCounter& steps, std::int64_t interval, SeriesStatistics& s) {
  std::int64_t gaps = 0, missing = 0, longest = 0;
  steps.ForEach([&](std::int64_t step, std::int64_t n) {
    if (!IsGapStep(step, interval)) return;
    gaps += n;
    missing += n * (step - interval);
    longest = std::max(longest, step - interval);
  });
  s.gaps = gaps;
  s.gapMinutes = missing;
  s.longestGapMinutes = longest;
}

// The mean and the sample deviation of values beyond the sheet's decimals,
// summed as deviations from the first reading: the spread of values near
// each other is then not lost against their size.
void FloatingMeanAndDeviation(const Reading* first, const Reading* last, ReadingFigures& f) {
  const double origin = first->value;
  long double sum = 0, sumSquares = 0;
  for (const Reading* r = first; r != last; ++r) {
    const long double d = static_cast<long double>(r->value) - origin;
    sum += d;
    sumSquares += d * d;
  }
  const long double n = static_cast<long double>(last - first);
  f.mean = static_cast<double>(origin + sum / n);
  if (n >= 2) {
    const long double squares = sumSquares - sum * sum / n;
    f.stdev = static_cast<double>(std::sqrt(std::max(0.0L, squares) / (n - 1)));
  }
}

// The excursions beyond every zone, zone by zone, into `s` in the order of
// ZonesOf: the upper limit, the lower, then the further zones. The series'
// log keeps the first kMaxLoggedExcursions excursions by their start (of
// one start, the earlier zone's first), whichever their zones: each zone
// keeps its own first ones, and the log is cut across them after.
void FindZoneExcursions(const std::vector<Reading>& readings, const AlarmLimits& limits, const RangeNeighbours& neighbours,
                        SeriesStatistics& s) {
  const std::vector<AlarmZone> zones = ZonesOf(limits);
  std::vector<std::optional<TDateTime>> unlogged;
  std::vector<Excursions> found =
      FindExcursions(readings, zones, s.intervalMinutes, neighbours, kMaxLoggedExcursions, unlogged);
  std::optional<TDateTime> fullFrom;
  for (const std::optional<TDateTime>& start : unlogged)
    if (start && (!fullFrom || *start < *fullFrom)) fullFrom = start;
  std::size_t logged = 0;
  for (const Excursions& e : found) logged += e.log.size();
  if (logged > kMaxLoggedExcursions) {
    struct Place {
      TDateTime start;
      std::size_t zone, index;
    };
    std::vector<Place> places;
    for (std::size_t z = 0; z < found.size(); ++z)
      for (std::size_t i = 0; i < found[z].log.size(); ++i) places.push_back({found[z].log[i].start, z, i});
    std::stable_sort(places.begin(), places.end(), [](const Place& a, const Place& b) { return a.start < b.start; });
    const TDateTime cut = places[kMaxLoggedExcursions].start;
    if (!fullFrom || cut < *fullFrom) fullFrom = cut;
    std::vector<std::size_t> keep(found.size(), 0);
    for (std::size_t k = 0; k < kMaxLoggedExcursions; ++k) keep[places[k].zone] = std::max(keep[places[k].zone], places[k].index + 1);
    for (std::size_t z = 0; z < found.size(); ++z) found[z].log.resize(keep[z]);
  }
  std::size_t next = 0;
  if (limits.upper) s.upper = std::move(found[next++]);
  if (limits.lower) s.lower = std::move(found[next++]);
  for (; next < found.size(); ++next) s.zones.push_back(std::move(found[next]));
  s.logFullFrom = fullFrom;
}

// The figures of readings already in time order: the steps and extremes
// first (the interval and the warmest reading are known before the
// excursions' durations and the kinetic temperature's scale need them),
// then the rest.
SeriesStatistics InTimeOrder(const std::vector<Reading>& readings, const AlarmLimits& limits,
                             const StatisticsOptions& options) {
  SeriesStatistics s;
  s.mktActivationEnergy = options.mktActivationEnergy;
  if (readings.empty()) return s;
  s.readings = readings.size();
  s.first = readings.front().time;
  s.last = readings.back().time;

  StepCounter steps;
  ReadingFiguresSum figures;
  for (size_t i = 0; i < readings.size(); ++i) {
    figures.Add(readings[i]);
    if (i > 0) steps.Add(MinutesBetween(readings[i - 1].time, readings[i].time));
  }
  const ReadingFigures f = figures.Figures(readings.data(), readings.data() + readings.size(), true);
  s.min = f.min;
  s.max = f.max;
  s.minTime = f.minTime;
  s.maxTime = f.maxTime;
  s.mean = f.mean;
  s.stdev = f.stdev;
  if (const auto interval = steps.Interval()) {
    s.intervalMinutes = static_cast<int>(*interval);
    FindGaps(steps, *interval, s);
  }

  FindZoneExcursions(readings, limits, options.neighbours, s);

  const KineticTemperature kinetic(readings, options.mktActivationEnergy, s.max, s.intervalMinutes,
                                   {kMinutesOfDay, 30 * kMinutesOfDay});
  s.mkt = kinetic.Whole();
  s.mkt24h = kinetic.Highest(0);
  s.mkt30d = kinetic.Highest(1);
  return s;
}

bool Earlier(const Reading& a, const Reading& b) { return a.time < b.time; }

bool TimeOrdered(const std::vector<Reading>& readings) {
  return std::is_sorted(readings.begin(), readings.end(), Earlier);
}

}  // namespace

bool SeriesStatistics::Alarm() const {
  if ((upper && upper->Alarm()) || (lower && lower->Alarm())) return true;
  return std::any_of(zones.begin(), zones.end(), [](const Excursions& e) { return e.Alarm(); });
}

bool ReachesDelay(const std::optional<std::int64_t>& minutes, int delayMinutes) {
  return delayMinutes <= 0 || minutes.value_or(0) >= delayMinutes;
}

SeriesStatistics ComputeStatistics(const std::vector<Reading>& readings, const AlarmLimits& limits,
                                   const StatisticsOptions& options) {
  if (TimeOrdered(readings)) return InTimeOrder(readings, limits, options);
  return ComputeStatistics(std::vector<Reading>(readings), limits, options);
}

SeriesStatistics ComputeStatistics(std::vector<Reading>&& readings, const AlarmLimits& limits,
                                   const StatisticsOptions& options) {
  PutInTimeOrder(readings);
  return InTimeOrder(readings, limits, options);
}

ReadingFigures ReadingFiguresSum::Figures(const Reading* first, const Reading* last, bool spread) const {
  ReadingFigures f = figures_;
  if (f.readings == 0) return f;
  if (!exact_.Exact()) {
    FloatingMeanAndDeviation(first, last, f);
    if (!spread) f.stdev.reset();
    return f;
  }
  f.mean = exact_.Mean();
  if (spread && f.readings >= 2) f.stdev = exact_.SampleDeviation();
  return f;
}

void PutInTimeOrder(std::vector<Reading>& readings) {
  // A record read out newest first, or two read-outs joined, is judged as
  // the time went, not as the lines stand.
  if (!TimeOrdered(readings)) std::stable_sort(readings.begin(), readings.end(), Earlier);
}

std::vector<std::size_t> GapsInRecord(const TDateTime* times, std::size_t count) {
  StepCounter steps;
  for (std::size_t i = 1; i < count; ++i) steps.Add(MinutesBetween(times[i - 1], times[i]));
  std::vector<std::size_t> gaps;
  const std::optional<std::int64_t> interval = steps.Interval();
  if (!interval) return gaps;
  for (std::size_t i = 1; i < count; ++i)
    if (IsGapStep(MinutesBetween(times[i - 1], times[i]), *interval)) gaps.push_back(i - 1);
  return gaps;
}

std::optional<double> MeanKineticTemperature(const std::vector<Reading>& readings, double activationEnergy) {
  if (readings.empty()) return std::nullopt;
  double warmest = readings.front().value;
  StepCounter steps;
  for (size_t i = 0; i < readings.size(); ++i) {
    warmest = std::max(warmest, readings[i].value);
    if (i > 0) steps.Add(MinutesBetween(readings[i - 1].time, readings[i].time));
  }
  const std::optional<std::int64_t> interval = steps.Interval();
  return KineticTemperature(readings, activationEnergy, warmest,
                            interval ? std::optional<int>(static_cast<int>(*interval)) : std::nullopt)
      .Whole();
}

}  // namespace vx
