#include "stats/AlarmLimits.h"

#include "common/Convert.h"

namespace vx {
namespace {

bool Blank(const std::string& text) { return text.find_first_not_of(" \t") == std::string::npos; }

// NaN fails both comparisons, and so is refused with the values out of reach.
bool Reachable(const std::optional<double>& limit) {
  return !limit || (*limit >= kLowestAlarmLimit && *limit <= kHighestAlarmLimit);
}

std::optional<double> ReadLimit(const std::string& text) {
  if (Blank(text)) return std::nullopt;
  return StrToFloat(ReplaceAll(text, ".", ","));
}

}  // namespace

std::string AlarmLimitsFault(const AlarmLimits& limits) {
  if (limits.delayMinutes < 0) return kAlarmDelayInvalid;
  if (limits.totalDelayMinutes && *limits.totalDelayMinutes < 0) return kTotalDelayInvalid;
  if (!Reachable(limits.upper) || !Reachable(limits.lower)) return kAlarmLimitInvalid;
  if (limits.upper && limits.lower && !(*limits.lower < *limits.upper)) return kLowerLimitNotBelowUpper;
  return {};
}

AlarmLimitsReading ReadAlarmLimits(const AlarmLimitsTexts& texts) {
  AlarmLimitsReading reading;
  AlarmLimits& limits = reading.limits;
  limits.upper = ReadLimit(texts.upper);
  limits.lower = ReadLimit(texts.lower);
  if (!Blank(texts.delay) && (!TryStrToInt(texts.delay, limits.delayMinutes) || limits.delayMinutes < 0)) {
    reading.fault = kAlarmDelayInvalid;
    return reading;
  }
  int total = 0;
  if (!Blank(texts.totalDelay)) {
    if (!TryStrToInt(texts.totalDelay, total) || total < 0) {
      reading.fault = kTotalDelayInvalid;
      return reading;
    }
    limits.totalDelayMinutes = total;
  }
  reading.fault = AlarmLimitsFault(limits);
  return reading;
}

AlarmLimitsTexts AlarmLimitsFieldTexts(const AlarmLimits& limits) {
  const auto text = [](const std::optional<double>& limit) { return limit ? FloatToStr(*limit) : std::string(); };
  return {text(limits.upper), text(limits.lower), std::to_string(limits.delayMinutes),
          limits.totalDelayMinutes ? std::to_string(*limits.totalDelayMinutes) : std::string()};
}

}  // namespace vx
