/*
 * Builds the rows of the zone table from stored limits and reads edited rows back. The first two
 * rows stand for the upper and lower limit and the rest for further zones, so a row's index
 * decides how it is read. Reading takes the fields, then one row after another, each checked on
 * top of those already accepted, which is how a fault is tied to a row.
 */
#include "stats/AlarmZoneTable.h"

#include <algorithm>

#include "common/Convert.h"

namespace vx {
namespace {

bool Blank(const std::string& text) { return text.find_first_not_of(" \t") == std::string::npos; }

std::string MinutesText(const std::optional<int>& minutes) {
  return minutes ? std::to_string(*minutes) : std::string();
}

AlarmZoneTexts LimitRow(const char* name, bool above, const std::optional<double>& threshold,
                        const std::optional<int>& delay, const std::optional<int>& total) {
  // Only the limit's own delays are shown; filling in the common ones would store them as its own
  // on the next reading.
  return {name, above, threshold ? FloatToStr(*threshold) : std::string(), MinutesText(delay), MinutesText(total)};
}

std::string ZoneName(std::size_t number) { return "Зона " + std::to_string(number); }

}  // namespace

std::vector<AlarmZoneTexts> ZoneTableRows(const AlarmLimits& limits) {
  std::vector<AlarmZoneTexts> rows;
  // Both limit rows are present even when a limit is unset, which keeps further zones starting at
  // index 2.
  rows.push_back(LimitRow(kUpperZoneName, true, limits.upper, limits.upperDelayMinutes, limits.upperTotalMinutes));
  rows.push_back(LimitRow(kLowerZoneName, false, limits.lower, limits.lowerDelayMinutes, limits.lowerTotalMinutes));
  for (const AlarmZone& zone : limits.zones) rows.push_back(AlarmZoneFieldTexts(zone));
  return rows;
}

std::string ZoneRowAddFault(const std::vector<AlarmZoneTexts>& rows, const AlarmLimitsTexts& fields) {
  // The test keeps the unsigned subtraction from wrapping when there are fewer than two rows.
  const std::size_t further = rows.size() > kLimitZoneRows ? rows.size() - kLimitZoneRows : 0;
  // Eight rows are 6 further zones; with both limits typed that makes 8 and a new one is refused,
  // with one field blank 7 and it is allowed.
  const std::size_t zones = further + !Blank(fields.upper) + !Blank(fields.lower);
  return zones >= kMaxAlarmZones ? kTooManyZones : std::string();
}

AlarmZoneTexts NewZoneRow(const std::vector<AlarmZoneTexts>& rows) {
  const auto taken = [&rows](const std::string& name) {
    return std::any_of(rows.begin(), rows.end(), [&name](const AlarmZoneTexts& row) { return row.name == name; });
  };
  // With 3 rows the search starts at "Зона 4" and moves on to 5 if that name is taken.
  std::size_t number = std::max(rows.size(), kLimitZoneRows) + 1;
  while (taken(ZoneName(number))) ++number;
  return {ZoneName(number), true, "", "", ""};
}

ZoneTableReading ReadZoneTable(const AlarmLimitsTexts& fields, const std::vector<AlarmZoneTexts>& rows) {
  ZoneTableReading result;
  // The fields first, then each row in its turn: the first step refused
  // names the row the fault lies in.
  AlarmLimitsTexts texts = fields;
  // Cleared so that a fault found now can come only from the fields, and faultRow stays unset.
  texts.upperDelay = texts.upperTotal = texts.lowerDelay = texts.lowerTotal = {};
  result.reading = ReadAlarmLimits(texts);
  if (!result.reading.fault.empty()) return result;

  const auto ownDelays = [&texts](std::size_t row, const AlarmZoneTexts& typed) {
    (row == 0 ? texts.upperDelay : texts.lowerDelay) = typed.delay;
    (row == 0 ? texts.upperTotal : texts.lowerTotal) = typed.total;
  };
  for (std::size_t row = 0; row < std::min(rows.size(), kLimitZoneRows); ++row) {
    ownDelays(row, rows[row]);
    // Everything is read again with this row's delays added; what came before has passed, so a new
    // fault belongs to this row.
    result.reading = ReadAlarmLimits(texts);
    if (!result.reading.fault.empty()) {
      result.faultRow = row;
      return result;
    }
  }

  AlarmLimits& limits = result.reading.limits;
  for (std::size_t row = kLimitZoneRows; row < rows.size(); ++row) {
    const AlarmZoneReading zone = ReadAlarmZone(rows[row]);
    // The row's own fault comes first; otherwise it is tried against the limits and the rows
    // above, so of two clashing rows the later is marked.
    std::string fault = zone.fault.empty() ? AddAlarmZone(limits, zone.zone) : zone.fault;
    if (!fault.empty()) {
      result.reading.fault = std::move(fault);
      result.faultRow = row;
      return result;
    }
  }
  return result;
}

}  // namespace vx
