#pragma once
// The band a series' temperature must stay in, with the delays that turn an
// excursion into an alarm, the further alarm zones a site's procedure may
// set beside it, and the one check that every place where limits are typed
// (the settings dialog, a row's own limits, a setup, the command line)
// refuses them by.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vx {

// One threshold with the rule that turns the excursions beyond it into an
// alarm: one excursion of at least `delayMinutes`, all of them together for
// at least `totalMinutes`, or either where both are set.
struct AlarmZone {
  std::string name;  // as the tables and the chart name it ("Действие")
  bool above = true;  // beyond: strictly above the threshold; else strictly below
  double threshold = 0;
  std::optional<int> delayMinutes = 0;
  std::optional<int> totalMinutes = std::nullopt;
  bool operator==(const AlarmZone&) const = default;
};

struct AlarmLimits {
  std::optional<double> upper;  // none: no upper limit
  std::optional<double> lower;
  int delayMinutes = 0;  // one excursion this long or longer raises the alarm
  // The time beyond a limit inside the range, all excursions together, that
  // raises the alarm; none: the total time raises none.
  std::optional<int> totalDelayMinutes = std::nullopt;
  // The upper and the lower limit's own delays, where a procedure gives each
  // its own ("above 8 °С for 60 minutes, below 2 °С for 15"); none: the two
  // above serve both limits.
  std::optional<int> upperDelayMinutes = std::nullopt, lowerDelayMinutes = std::nullopt;
  std::optional<int> upperTotalMinutes = std::nullopt, lowerTotalMinutes = std::nullopt;
  // Zones after the upper and the lower limit (a warning and an action
  // level), in the order they were given.
  std::vector<AlarmZone> zones = {};
  bool Any() const { return upper.has_value() || lower.has_value() || !zones.empty(); }
  bool operator==(const AlarmLimits&) const = default;
};

// Temperatures a logger can have met: from absolute zero to a furnace. A
// limit outside would stretch the chart's axis until every series is flat.
inline constexpr double kLowestAlarmLimit = -273.15;
inline constexpr double kHighestAlarmLimit = 1000;
// Zones in one set of limits, the upper and the lower limit counted.
inline constexpr std::size_t kMaxAlarmZones = 8;
// A zone's name stands in captions and on the chart's legend.
inline constexpr std::size_t kMaxZoneNameLength = 40;

// The names the upper and the lower limit have as zones; no further zone
// takes them.
inline constexpr const char* kUpperZoneName = "Верхний предел";
inline constexpr const char* kLowerZoneName = "Нижний предел";

inline constexpr const char* kAlarmLimitInvalid = "Предел тревоги задан неверно.";
inline constexpr const char* kLowerLimitNotBelowUpper = "Нижний предел должен быть меньше верхнего.";
inline constexpr const char* kAlarmDelayInvalid = "Задержка тревоги задана не верно.";
inline constexpr const char* kTotalDelayInvalid = "Суммарная задержка задана не верно.";
inline constexpr const char* kTooManyZones = "Зон тревоги не может быть больше 8 (вместе с верхним и нижним пределом).";
inline constexpr const char* kZoneNameMissing = "Имя зоны тревоги не задано.";

// The zones of a set of limits in their order: the upper limit (above, with
// its delays), the lower limit (below), each where it is set, then the
// further zones.
std::vector<AlarmZone> ZonesOf(const AlarmLimits& limits);
// The upper or the lower limit as a zone; none where it is not set.
std::optional<AlarmZone> UpperZone(const AlarmLimits& limits);
std::optional<AlarmZone> LowerZone(const AlarmLimits& limits);

// Why these limits cannot be used, in the words the program refuses them
// with; empty when they can. A delay below zero, then a limit outside
// kLowestAlarmLimit .. kHighestAlarmLimit (or no number at all), then a
// lower limit not below the upper one; then the zones: more than
// kMaxAlarmZones, a zone without a name or with one taken, a delay below
// zero, a threshold out of reach, a zone without a rule, two zones of one
// direction at one threshold.
std::string AlarmLimitsFault(const AlarmLimits& limits);

// Editing the further zones, as a dialog's table does: each step is refused
// (and `limits` left as it was) with the fault the limits would then have.
std::string AddAlarmZone(AlarmLimits& limits, const AlarmZone& zone);
std::string ReplaceAlarmZone(AlarmLimits& limits, std::size_t index, const AlarmZone& zone);
void RemoveAlarmZone(AlarmLimits& limits, std::size_t index);

// The limit fields as typed: a point or a comma as decimal separator; a
// blank limit is none, a blank delay 0, a blank total delay none; a blank
// delay of one limit is the common one.
struct AlarmLimitsTexts {
  std::string upper;
  std::string lower;
  std::string delay;
  std::string totalDelay;
  std::string upperDelay = {}, lowerDelay = {};
  std::string upperTotal = {}, lowerTotal = {};
};

struct AlarmLimitsReading {
  AlarmLimits limits;
  std::string fault;  // AlarmLimitsFault, or the delay that is no whole number
};

// Reads all of them before any is used. A limit that is no number throws
// ConversionError, as every typed number does; a delay that is no whole
// number of minutes from 0 up is a fault. The zones are `zones`, checked
// with the rest.
AlarmLimitsReading ReadAlarmLimits(const AlarmLimitsTexts& texts, std::vector<AlarmZone> zones = {});

// The texts the fields show for stored limits ("8", "-2,5", "" for none).
AlarmLimitsTexts AlarmLimitsFieldTexts(const AlarmLimits& limits);

// One row of a zone table as typed. A blank delay and total both mean a
// delay of 0 (any excursion raises the alarm), as for the limits.
struct AlarmZoneTexts {
  std::string name;
  bool above = true;
  std::string threshold;
  std::string delay;
  std::string total;
};

struct AlarmZoneReading {
  AlarmZone zone;
  std::string fault;
};

// A threshold that is no number throws ConversionError; a delay that is no
// whole number of minutes is a fault. The name is kept as typed, without
// the blanks around it.
AlarmZoneReading ReadAlarmZone(const AlarmZoneTexts& texts);
AlarmZoneTexts AlarmZoneFieldTexts(const AlarmZone& zone);

}  // namespace vx
