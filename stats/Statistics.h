#pragma once
// The figures people who keep cold stores are judged by, per series: count,
// extremes, mean, spread, mean kinetic temperature (over the whole range and
// its warmest day and month), and how often and how long the readings left
// the band between the alarm limits or went beyond a further alarm zone,
// each excursion with its own record.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/DateTime.h"
#include "stats/AlarmLimits.h"
#include "stats/DecimalSums.h"

namespace vx {

// One corrected reading, as the data sheet holds it.
struct Reading {
  TDateTime time = 0;
  double value = 0;
};

// One run of consecutive readings (in time order) beyond a zone's threshold.
struct ExcursionRecord {
  TDateTime start = 0;  // the first reading beyond
  // The last reading beyond plus one interval, as its duration is counted;
  // the last reading beyond itself when the series has no interval.
  TDateTime end = 0;
  std::optional<std::int64_t> minutes;  // none without an interval
  // The reading farthest beyond the threshold and the time it first had it.
  double extreme = 0;
  TDateTime extremeTime = 0;
  // It raised the alarm: it lasted the delay on its own, or all excursions
  // together reached the total delay during it.
  bool alarm = false;
  // The range cuts the record while it is beyond: the reading next to the
  // range on that side is beyond the threshold too.
  bool startCut = false, endCut = false;
};

// Runs of consecutive readings (in time order) beyond one limit or zone.
struct Excursions {
  int count = 0;
  // An excursion lasts from its first reading to its last one plus one
  // interval: readings × interval on a regular record, a gap inside it
  // counted, readings of one minute adding nothing. None when the series
  // has no interval.
  std::optional<std::int64_t> totalMinutes;
  std::optional<std::int64_t> longestMinutes;
  std::optional<TDateTime> firstStart;
  // Which rule raised the alarm: one excursion lasted the delay, or all of
  // them together the total delay.
  bool singleAlarm = false;
  bool totalAlarm = false;
  bool Alarm() const { return singleAlarm || totalAlarm; }
  // Each excursion in time order, as far as the series' log goes
  // (kMaxLoggedExcursions).
  std::vector<ExcursionRecord> log;
};

// A series' log of excursions lists at most this many, all zones together:
// a record that wanders across a threshold every minute would otherwise
// hold a report's memory. Those after are counted all the same.
inline constexpr std::size_t kMaxLoggedExcursions = 5000;

// The highest mean kinetic temperature over a stretch of the record.
struct MktWindow {
  double mkt = 0;
  TDateTime start = 0;  // of the stretch
};

// Figures of the readings in time order (readings of one time in the order
// given). A series without readings has readings 0 and no other figure.
struct SeriesStatistics {
  std::size_t readings = 0;
  TDateTime first = 0, last = 0;  // the earliest and the latest reading
  // The most frequent positive step between readings in whole minutes, the
  // smaller on a tie; none without a positive step.
  std::optional<int> intervalMinutes;
  // Steps longer than 1.5 intervals, each missing the step less one
  // interval; the longest is the most missing at one place. None without an
  // interval.
  std::optional<std::int64_t> gaps;
  std::optional<std::int64_t> gapMinutes;
  std::optional<std::int64_t> longestGapMinutes;
  double min = 0, max = 0;
  TDateTime minTime = 0, maxTime = 0;  // first occurrences
  double mean = 0;
  std::optional<double> stdev;  // sample deviation; none below two readings
  std::optional<double> mkt;    // none when a reading lies at or below absolute zero
  // The energy of activation the kinetic temperatures were made with, kJ/mol.
  double mktActivationEnergy = 0;
  // The highest kinetic temperature over any 24 hours and any 30 days that
  // the record covers wholly; none where it covers no such stretch.
  std::optional<MktWindow> mkt24h, mkt30d;
  std::optional<Excursions> upper, lower;  // only for the limits that are set
  std::vector<Excursions> zones;            // of the further zones, in their order
  // The start of the first excursion the log has no room for; none when it
  // lists every one.
  std::optional<TDateTime> logFullFrom;
  bool Alarm() const;
};

// The count, the extremes with the times of their first occurrence and the
// mean of readings in time order, and where asked their sample deviation
// (none below two readings).
struct ReadingFigures {
  std::size_t readings = 0;
  double min = 0, max = 0, mean = 0;
  TDateTime minTime = 0, maxTime = 0;
  std::optional<double> stdev;
};

// ReadingFigures of readings added one after the other in time order: one
// way of summing and rounding for the statistics of a series and for each
// day of its journal. Readings as the sheet holds them (decimals of at most
// five places) are summed exactly.
class ReadingFiguresSum {
 public:
  void Add(const Reading& r) {
    if (figures_.readings++ == 0) {
      figures_.min = figures_.max = r.value;
      figures_.minTime = figures_.maxTime = r.time;
    } else if (r.value < figures_.min) {
      figures_.min = r.value;
      figures_.minTime = r.time;
    } else if (r.value > figures_.max) {
      figures_.max = r.value;
      figures_.maxTime = r.time;
    }
    exact_.Add(r.value);
  }
  std::size_t Count() const { return figures_.readings; }
  // The figures of the readings added, which are those of [first, last): a
  // reading beyond the sheet's decimals has the sums made again over them.
  ReadingFigures Figures(const Reading* first, const Reading* last, bool spread) const;

 private:
  ReadingFigures figures_;
  DecimalSums exact_;
};

// The default energy of activation: 83.144 kJ/mol, ΔH/R = 10,000 K.
inline constexpr double kDefaultMktActivationEnergy = 83.144;
inline constexpr double kLowestMktActivationEnergy = 10;
inline constexpr double kHighestMktActivationEnergy = 500;
// ΔH/R of the default energy, in kelvin.
inline constexpr double kMktActivationKelvin = 10000.0;
inline constexpr double kKelvinOffset = 273.15;

// The readings next to the range outside it, in time order, where known: the
// latest before its start and the earliest after its end.
struct RangeNeighbours {
  std::optional<Reading> before, after;
};

struct StatisticsOptions {
  double mktActivationEnergy = kDefaultMktActivationEnergy;  // kJ/mol
  RangeNeighbours neighbours = {};
};

// All figures in a few passes over the readings in time order; readings out
// of order are put in order first (a copy, or in place for a vector handed
// over), equal times keeping their order.
SeriesStatistics ComputeStatistics(const std::vector<Reading>& readings, const AlarmLimits& limits,
                                   const StatisticsOptions& options = {});
SeriesStatistics ComputeStatistics(std::vector<Reading>&& readings, const AlarmLimits& limits,
                                   const StatisticsOptions& options = {});

// Readings put in time order as the statistics take them: equal times keep
// their order. Readings already in order stay as they are.
void PutInTimeOrder(std::vector<Reading>& readings);

// True when an excursion lasting `minutes` reaches an alarm delay: any
// excursion for a delay of 0, none that has no length (a series without an
// interval) for a longer one.
bool ReachesDelay(const std::optional<std::int64_t>& minutes, int delayMinutes);

// The mean kinetic temperature alone of readings in time order, in °С, each
// reading weighing its step to the next as the statistics weigh it; nullopt
// for no readings or a reading at or below absolute zero.
std::optional<double> MeanKineticTemperature(const std::vector<Reading>& readings,
                                             double activationEnergy = kDefaultMktActivationEnergy);

// A step between neighbouring readings longer than one and a half intervals
// is a gap in the record (whole minutes).
constexpr bool IsGapStep(std::int64_t stepMinutes, std::int64_t intervalMinutes) {
  return 2 * stepMinutes > 3 * intervalMinutes;
}
// Where a record given in its order has gaps: the places i whose step on to
// reading i + 1 is a gap, its interval found as SeriesStatistics finds it
// (here from the steps in that order). None without an interval.
std::vector<std::size_t> GapsInRecord(const TDateTime* times, std::size_t count);

}  // namespace vx
