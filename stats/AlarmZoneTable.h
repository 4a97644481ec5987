#pragma once
// The zone table of the limit dialogs ("Пределы тревоги", "Пределы ряда"):
// the upper and the lower limit as its first two rows, with their names and
// directions fixed and their thresholds those of the limit fields beside the
// table, then the further zones as the user types them. Apart from the
// widgets, so that adding, removing and reading the rows into the limits can
// be checked case by case.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "stats/AlarmLimits.h"

namespace vx {

// The rows of the upper and the lower limit; the further zones follow.
inline constexpr std::size_t kLimitZoneRows = 2;
inline constexpr const char* kAboveText = "выше";
inline constexpr const char* kBelowText = "ниже";

// The rows the table shows for stored limits. A limit's row holds its own
// delay and total delay, blank where the limit has none and the common
// fields serve it; its threshold is the limit's field text.
std::vector<AlarmZoneTexts> ZoneTableRows(const AlarmLimits& limits);

// Why one more zone cannot be added, in the check's words (kTooManyZones);
// empty when it can. A limit counts as a zone where its field holds text.
std::string ZoneRowAddFault(const std::vector<AlarmZoneTexts>& rows, const AlarmLimitsTexts& fields);
// The row a new zone starts as: above, nothing typed but its name, which is
// "Зона N" with N its place among the zones, or the next number no row has.
AlarmZoneTexts NewZoneRow(const std::vector<AlarmZoneTexts>& rows);
// The rows of the two limits stay; a further zone's row may go.
inline bool ZoneRowRemovable(std::size_t row) { return row >= kLimitZoneRows; }

struct ZoneTableReading {
  AlarmLimitsReading reading;
  // The row the fault lies in, where it lies in one: the first row without
  // which the limits would have been taken.
  std::optional<std::size_t> faultRow;
};

// The limit fields with the table, read into limits and checked as every
// place where limits are typed checks them. The limits' own delays come from
// their rows (the fields' own delays are not read), the limits' thresholds
// from the fields. A threshold that is no number throws ConversionError.
ZoneTableReading ReadZoneTable(const AlarmLimitsTexts& fields, const std::vector<AlarmZoneTexts>& rows);

}  // namespace vx
