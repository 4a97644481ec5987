#pragma once
// Whole minutes between reading times, the program's resolution, rounded
// half away from zero as llround rounds, without a call per reading: the
// statistics count them for every reading of every zone.
#include <cstdint>

#include "common/DateTime.h"

namespace vx {

// Without a branch: reading times a minute apart come out a hair above or
// below their whole minute as it happens, which no branch predicts.
inline std::int64_t RoundedMinutes(double minutes) {
  const auto whole = static_cast<std::int64_t>(minutes);  // towards zero
  const double rest = minutes - static_cast<double>(whole);
  return whole + (rest >= 0.5) - (rest <= -0.5);
}

inline std::int64_t MinutesBetween(TDateTime from, TDateTime to) { return RoundedMinutes((to - from) * 1440.0); }

}  // namespace vx
