#pragma once
// The figures people who keep cold stores are judged by, per series: count,
// extremes, mean, spread, mean kinetic temperature, and how often and how long
// the readings left the band between the alarm limits.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/DateTime.h"

namespace vx {

// One corrected reading, as the data sheet holds it.
struct Reading {
  TDateTime time = 0;
  double value = 0;
};

// The band the temperature must stay in; a missing bound is no limit.
struct AlarmLimits {
  std::optional<double> upper;
  std::optional<double> lower;
  int delayMinutes = 0;  // an excursion this long or longer raises the alarm
  bool Any() const { return upper.has_value() || lower.has_value(); }
};

// Runs of consecutive readings beyond one limit.
struct Excursions {
  int count = 0;
  std::int64_t readingsBeyond = 0;
  std::int64_t longestReadings = 0;  // the longest run, in readings
  // Durations: readings × interval; none when the series has no interval.
  std::optional<std::int64_t> totalMinutes;
  std::optional<std::int64_t> longestMinutes;
  std::optional<TDateTime> firstStart;
  bool alarm = false;
};

struct SeriesStatistics {
  std::size_t readings = 0;
  TDateTime first = 0, last = 0;
  std::optional<int> intervalMinutes;  // none for fewer than two readings
  double min = 0, max = 0;
  TDateTime minTime = 0, maxTime = 0;  // first occurrences
  double mean = 0;
  std::optional<double> stdev;  // sample deviation; none below two readings
  std::optional<double> mkt;    // none when a reading lies at or below absolute zero
  std::optional<Excursions> upper, lower;  // only for the limits that are set
  bool Alarm() const { return (upper && upper->alarm) || (lower && lower->alarm); }
};

// ΔH/R of the mean kinetic temperature, in kelvin (83.144 kJ/mol over R).
inline constexpr double kMktActivationKelvin = 10000.0;
inline constexpr double kKelvinOffset = 273.15;

// All figures in one pass over the readings, in their order. Throws
// std::invalid_argument for no readings.
SeriesStatistics ComputeStatistics(const std::vector<Reading>& readings, const AlarmLimits& limits);

// The mean kinetic temperature alone, in °С; nullopt for no readings or a
// reading at or below absolute zero.
std::optional<double> MeanKineticTemperature(const std::vector<Reading>& readings);

}  // namespace vx
