/*
 * Turns typed limit fields into checked alarm limits and stored limits back into field texts.
 * Reading goes through ReadLimit and ReadMinutes into an AlarmLimits, which AlarmLimitsFault then
 * judges as a whole; adding or replacing a zone runs the same check on a changed copy. The upper
 * and lower limits are also expressed as zones, so that counting and clash checks treat them like
 * the further ones. Faults are returned as text, an empty string meaning none, while a threshold
 * that is no number throws.
 */
#include "stats/AlarmLimits.h"

#include "common/Convert.h"

namespace vx {
namespace {

// An empty text counts as blank too, since the search then finds nothing; line breaks do not count
// as blanks.
bool Blank(const std::string& text) { return text.find_first_not_of(" \t") == std::string::npos; }

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  // For " A1 " the first kept index is 1 and the last 2, giving a length of 2.
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// NaN fails both comparisons, and so is refused with the values out of reach.
bool Reachable(const std::optional<double>& limit) {
  return !limit || (*limit >= kLowestAlarmLimit && *limit <= kHighestAlarmLimit);
}

// An absent value is not negative: it means that no such delay was set.
bool Negative(const std::optional<int>& minutes) { return minutes && *minutes < 0; }

std::optional<double> ReadLimit(const std::string& text) {
  if (Blank(text)) return std::nullopt;
  // Both separators end up as a comma, the form StrToFloat is given: "8.5" and "8,5" read alike.
  return StrToFloat(ReplaceAll(text, ".", ","));
}

// A blank field leaves `minutes` as it is; false for a text that is no whole
// number of minutes from 0 up.
bool ReadMinutes(const std::string& text, std::optional<int>& minutes) {
  if (Blank(text)) return true;
  int value = 0;
  if (!TryStrToInt(text, value) || value < 0) return false;
  minutes = value;
  return true;
}

std::string Quoted(const std::string& name) { return "«" + name + "»"; }

size_t Characters(const std::string& text) {
  size_t count = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so "Зона" counts as 4 though
  // it takes 8 bytes.
  for (unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

std::string ZoneNameFault(const AlarmZone& zone) {
  if (Blank(zone.name)) return kZoneNameMissing;
  // The bytes are taken as unsigned: where char is signed, Cyrillic bytes would be negative and
  // pass for control characters.
  for (unsigned char c : zone.name)
    if (c < 0x20 || c == 0x7F) return "Имя зоны тревоги должно быть одной строкой.";
  if (Characters(zone.name) > kMaxZoneNameLength)
    return "Имя зоны тревоги длиннее " + std::to_string(kMaxZoneNameLength) + " знаков.";
  if (zone.name == kUpperZoneName || zone.name == kLowerZoneName)
    return "Имя зоны тревоги " + Quoted(zone.name) + " уже занято.";
  return {};
}

// The zones among themselves: every name once, one zone of a direction at
// each threshold.
std::string ZonesClashFault(const std::vector<AlarmZone>& zones) {
  // With j below i each pair is compared once, and the message names the earlier zone first.
  for (size_t i = 0; i < zones.size(); ++i)
    for (size_t j = 0; j < i; ++j) {
      if (zones[i].name == zones[j].name) return "Имя зоны тревоги " + Quoted(zones[i].name) + " уже занято.";
      // Thresholds are compared exactly; the same value in opposite directions is no clash.
      if (zones[i].above == zones[j].above && zones[i].threshold == zones[j].threshold)
        return "Зоны тревоги " + Quoted(zones[j].name) + " и " + Quoted(zones[i].name) + " заданы " +
               (zones[i].above ? "выше" : "ниже") + " одного порога.";
    }
  return {};
}

}  // namespace

std::optional<AlarmZone> UpperZone(const AlarmLimits& limits) {
  if (!limits.upper) return std::nullopt;
  // A delay of the limit's own wins even when it is 0. With a common delay of 15 and an upper one
  // of 60, the upper zone gets 60 and the lower 15. The delay is thus set in every case, so a
  // limit's zone never lacks a rule.
  return AlarmZone{kUpperZoneName, true, *limits.upper, limits.upperDelayMinutes.value_or(limits.delayMinutes),
                   limits.upperTotalMinutes ? limits.upperTotalMinutes : limits.totalDelayMinutes};
}

std::optional<AlarmZone> LowerZone(const AlarmLimits& limits) {
  if (!limits.lower) return std::nullopt;
  return AlarmZone{kLowerZoneName, false, *limits.lower, limits.lowerDelayMinutes.value_or(limits.delayMinutes),
                   limits.lowerTotalMinutes ? limits.lowerTotalMinutes : limits.totalDelayMinutes};
}

std::vector<AlarmZone> ZonesOf(const AlarmLimits& limits) {
  std::vector<AlarmZone> zones;
  if (auto upper = UpperZone(limits)) zones.push_back(std::move(*upper));
  if (auto lower = LowerZone(limits)) zones.push_back(std::move(*lower));
  zones.insert(zones.end(), limits.zones.begin(), limits.zones.end());
  return zones;
}

// The first fault found is the one returned, so the order of the checks decides which message the
// user sees.
std::string AlarmLimitsFault(const AlarmLimits& limits) {
  if (limits.delayMinutes < 0 || Negative(limits.upperDelayMinutes) || Negative(limits.lowerDelayMinutes))
    return kAlarmDelayInvalid;
  if (Negative(limits.totalDelayMinutes) || Negative(limits.upperTotalMinutes) || Negative(limits.lowerTotalMinutes))
    return kTotalDelayInvalid;
  if (!Reachable(limits.upper) || !Reachable(limits.lower)) return kAlarmLimitInvalid;
  // Equal limits are refused as well. NaN has already been turned away by the reach check, so this
  // comparison can be relied on.
  if (limits.upper && limits.lower && !(*limits.lower < *limits.upper)) return kLowerLimitNotBelowUpper;
  // With both limits set, 6 further zones still fit the maximum of 8; a seventh is refused.
  const std::vector<AlarmZone> zones = ZonesOf(limits);
  if (zones.size() > kMaxAlarmZones) return kTooManyZones;
  for (const AlarmZone& zone : limits.zones) {
    if (std::string fault = ZoneNameFault(zone); !fault.empty()) return fault;
    if (Negative(zone.delayMinutes)) return kAlarmDelayInvalid;
    if (Negative(zone.totalMinutes)) return kTotalDelayInvalid;
    if (!Reachable(zone.threshold)) return kAlarmLimitInvalid;
    if (!zone.delayMinutes && !zone.totalMinutes)
      return "Для зоны тревоги " + Quoted(zone.name) + " не задана ни задержка, ни суммарная задержка.";
  }
  // The limits take part here as zones: with an upper limit of 8, a further zone above 8 is a
  // clash.
  return ZonesClashFault(zones);
}

std::string AddAlarmZone(AlarmLimits& limits, const AlarmZone& zone) {
  // The change is tried on a copy, since a zone can be judged only together with all the others;
  // `limits` is overwritten only when no fault is found.
  AlarmLimits changed = limits;
  changed.zones.push_back(zone);
  std::string fault = AlarmLimitsFault(changed);
  if (fault.empty()) limits = std::move(changed);
  return fault;
}

std::string ReplaceAlarmZone(AlarmLimits& limits, std::size_t index, const AlarmZone& zone) {
  // An index past the end adds the zone instead of failing.
  if (index >= limits.zones.size()) return AddAlarmZone(limits, zone);
  AlarmLimits changed = limits;
  changed.zones[index] = zone;
  std::string fault = AlarmLimitsFault(changed);
  if (fault.empty()) limits = std::move(changed);
  return fault;
}

// No check is needed: taking a zone out of limits that pass cannot break a rule. An index past the
// end changes nothing.
void RemoveAlarmZone(AlarmLimits& limits, std::size_t index) {
  if (index < limits.zones.size()) limits.zones.erase(limits.zones.begin() + static_cast<std::ptrdiff_t>(index));
}

AlarmLimitsReading ReadAlarmLimits(const AlarmLimitsTexts& texts, std::vector<AlarmZone> zones) {
  AlarmLimitsReading reading;
  AlarmLimits& limits = reading.limits;
  // Thresholds are converted before the delays, so a threshold that is no number throws before any
  // delay fault can be reported.
  limits.upper = ReadLimit(texts.upper);
  limits.lower = ReadLimit(texts.lower);
  limits.zones = std::move(zones);
  // Read through an optional because ReadMinutes leaves a blank field untouched; value_or below
  // then makes it 0.
  std::optional<int> delay;
  if (!ReadMinutes(texts.delay, delay) || !ReadMinutes(texts.upperDelay, limits.upperDelayMinutes) ||
      !ReadMinutes(texts.lowerDelay, limits.lowerDelayMinutes)) {
    reading.fault = kAlarmDelayInvalid;
    return reading;
  }
  limits.delayMinutes = delay.value_or(0);
  if (!ReadMinutes(texts.totalDelay, limits.totalDelayMinutes) ||
      !ReadMinutes(texts.upperTotal, limits.upperTotalMinutes) ||
      !ReadMinutes(texts.lowerTotal, limits.lowerTotalMinutes)) {
    reading.fault = kTotalDelayInvalid;
    return reading;
  }
  reading.fault = AlarmLimitsFault(limits);
  return reading;
}

namespace {

std::string LimitText(const std::optional<double>& limit) { return limit ? FloatToStr(*limit) : std::string(); }
std::string MinutesText(const std::optional<int>& minutes) {
  return minutes ? std::to_string(*minutes) : std::string();
}

}  // namespace

AlarmLimitsTexts AlarmLimitsFieldTexts(const AlarmLimits& limits) {
  // The values are matched by position, so they must follow the member order of AlarmLimitsTexts.
  return {LimitText(limits.upper),           LimitText(limits.lower),
          std::to_string(limits.delayMinutes), MinutesText(limits.totalDelayMinutes),
          MinutesText(limits.upperDelayMinutes), MinutesText(limits.lowerDelayMinutes),
          MinutesText(limits.upperTotalMinutes), MinutesText(limits.lowerTotalMinutes)};
}

AlarmZoneReading ReadAlarmZone(const AlarmZoneTexts& texts) {
  AlarmZoneReading reading;
  AlarmZone& zone = reading.zone;
  zone.name = Trimmed(texts.name);
  zone.above = texts.above;
  // A blank threshold leaves a stand-by 0 in the zone together with a fault, so that 0 must not be
  // used as a limit. A bad delay further down replaces this fault.
  zone.threshold = ReadLimit(texts.threshold).value_or(0);
  if (Blank(texts.threshold)) reading.fault = kAlarmLimitInvalid;
  // A new zone starts with a delay of 0, and a blank field would leave it so: a zone given only a
  // total of 30 would then alarm at any excursion.
  zone.delayMinutes.reset();
  if (!ReadMinutes(texts.delay, zone.delayMinutes)) {
    reading.fault = kAlarmDelayInvalid;
    return reading;
  }
  if (!ReadMinutes(texts.total, zone.totalMinutes)) {
    reading.fault = kTotalDelayInvalid;
    return reading;
  }
  // No rule given: any excursion raises the alarm, as a delay of 0 does.
  if (!zone.delayMinutes && !zone.totalMinutes) zone.delayMinutes = 0;
  if (reading.fault.empty()) {
    // Checked as the only zone of otherwise empty limits, so clashes with other zones show only
    // when it is added to them.
    AlarmLimits alone;
    alone.zones = {zone};
    reading.fault = AlarmLimitsFault(alone);
  }
  return reading;
}

AlarmZoneTexts AlarmZoneFieldTexts(const AlarmZone& zone) {
  return {zone.name, zone.above, FloatToStr(zone.threshold), MinutesText(zone.delayMinutes),
          MinutesText(zone.totalMinutes)};
}

}  // namespace vx
