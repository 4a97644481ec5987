#pragma once
// The visualized range: held only as the texts of its six selectors.
#include <string>
#include <vector>

#include "common/DateTime.h"

namespace vx {

struct RangeTexts {
  std::string fromDate, fromHour, fromMinute;  // "05.03.2014", "9", "00"
  std::string toDate, toHour, toMinute;
};

struct RangeBounds {
  TDateTime from = 0, to = 0;
};

// The one reading of the two bounds, used by the grid's row check, the
// report's reading filter and the chart's time axis: the date's day count plus
// hour / 24 plus (minute / 24) / 60. Hours "9" and "09" read the same.
// Throws ConversionError naming the text that cannot be read.
RangeBounds ReadBounds(const RangeTexts& texts);

}  // namespace vx
