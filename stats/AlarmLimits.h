#pragma once
// The band a series' temperature must stay in, with the delays that turn an
// excursion into an alarm, and the one check that every place where limits
// are typed (the settings dialog, a row's own limits, the command line)
// refuses them by.
#include <optional>
#include <string>

namespace vx {

struct AlarmLimits {
  std::optional<double> upper;  // none: no upper limit
  std::optional<double> lower;
  int delayMinutes = 0;  // one excursion this long or longer raises the alarm
  // The time beyond a limit inside the range, all excursions together, that
  // raises the alarm; none: the total time raises none.
  std::optional<int> totalDelayMinutes = std::nullopt;
  bool Any() const { return upper.has_value() || lower.has_value(); }
  bool operator==(const AlarmLimits&) const = default;
};

// Temperatures a logger can have met: from absolute zero to a furnace. A
// limit outside would stretch the chart's axis until every series is flat.
inline constexpr double kLowestAlarmLimit = -273.15;
inline constexpr double kHighestAlarmLimit = 1000;

inline constexpr const char* kAlarmLimitInvalid = "Предел тревоги задан неверно.";
inline constexpr const char* kLowerLimitNotBelowUpper = "Нижний предел должен быть меньше верхнего.";
inline constexpr const char* kAlarmDelayInvalid = "Задержка тревоги задана не верно.";
inline constexpr const char* kTotalDelayInvalid = "Суммарная задержка задана не верно.";

// Why these limits cannot be used, in the words the program refuses them
// with; empty when they can. A delay below zero, then a limit outside
// kLowestAlarmLimit .. kHighestAlarmLimit (or no number at all), then a
// lower limit not below the upper one.
std::string AlarmLimitsFault(const AlarmLimits& limits);

// The limit fields as typed: a point or a comma as decimal separator; a
// blank limit is none, a blank delay 0, a blank total delay none.
struct AlarmLimitsTexts {
  std::string upper;
  std::string lower;
  std::string delay;
  std::string totalDelay;
};

struct AlarmLimitsReading {
  AlarmLimits limits;
  std::string fault;  // AlarmLimitsFault, or the delay that is no whole number
};

// Reads all four before any is used. A limit that is no number throws
// ConversionError, as every typed number does; a delay that is no whole
// number of minutes from 0 up is a fault.
AlarmLimitsReading ReadAlarmLimits(const AlarmLimitsTexts& texts);

// The texts the fields show for stored limits ("8", "-2,5", "" for none).
AlarmLimitsTexts AlarmLimitsFieldTexts(const AlarmLimits& limits);

}  // namespace vx
