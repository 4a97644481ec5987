#pragma once
// The visualized range: held only as the texts of its six selectors.
#include <optional>
#include <string>
#include <vector>

#include "common/DateTime.h"
#include "loggerfile/FileSummary.h"
#include "loggerfile/ReadingLine.h"

namespace vx {

struct RangeTexts {
  std::string fromDate, fromHour, fromMinute;  // "05.03.2014", "9", "00"
  std::string toDate, toHour, toMinute;
  bool operator==(const RangeTexts&) const = default;
};

struct RangeBounds {
  TDateTime from = 0, to = 0;
};

// The one reading of the two bounds, used by the grid's row check, the
// report's reading filter and the chart's time axis: the date's day count plus
// hour / 24 plus (minute / 24) / 60 (ComposeDateTime of loggerfile, the same
// composition as a reading time, so a reading at a bound equals it). Hours
// "9" and "09" read the same. Throws ConversionError naming the text that
// cannot be read.
RangeBounds ReadBounds(const RangeTexts& texts);

// Empty when both bounds read and the start is not after the end; otherwise
// the one message for the user, naming the bound at fault. A report over such
// a range would fail every file alike, though no file is at fault.
std::string RangeFault(const RangeTexts& texts);

// The six texts as one line, as the windows name a range:
// "05.03.2014 9:00 - 06.03.2014 18:30".
std::string RangeTextsLine(const RangeTexts& texts);

// Items of the two date selectors: every calendar day from min's date to m's
// date, "dd.mm.yyyy", ascending. Empty when m's date is before min's.
std::vector<std::string> DateItems(TDateTime min, TDateTime m);
// The same list as its first day and length, item i being DateItem(span, i):
// one reading with a garbled year can stretch the range over thousands of
// years, so the selectors make their texts only as they show them.
struct DaySpan {
  double firstDay = 0;  // day count of the first item
  int count = 0;
};
DaySpan DateSpan(TDateTime min, TDateTime m);
std::string DateItem(const DaySpan& span, int index);
// "0" .. "23".
std::vector<std::string> HourItems();
// "00" .. "59".
std::vector<std::string> MinuteItems();

// The six texts after a load: the whole loaded range. Hour without leading
// zero ("9"), but "00" for a time of exactly midnight; minute with two digits.
RangeTexts TextsForLoadedRange(TDateTime min, TDateTime m);

// The six texts taken from a grid row's interval text
// ("05/03/2014 09:05 - 12/03/2014 17:30" -> "05.03.2014", "09", "05",
// "12.03.2014", "17", "30"): hours keep their leading zero. Pieces the text
// does not have come out empty (or short), never past its end.
RangeTexts TextsFromInterval(const std::string& intervalText);

// The grid's range rule for one row, on its file's extent (the earliest and
// the latest reading, whatever their order in the file): Outside when every
// reading lies before the range starts or after it ends; strict comparisons,
// so touching a bound is Inside. Unknown when the file has no readings or a
// range text is no valid date-time (a typed selector text).
enum class RowPlacement { Inside, Outside, Unknown };
RowPlacement PlaceExtent(const std::optional<ReadingExtent>& extent, const RangeTexts& range);
// The same with the bounds already read (for checking many rows at once).
RowPlacement PlaceExtent(const std::optional<ReadingExtent>& extent, const RangeBounds& bounds);

// True when an interval text reads as two date-times, so that its two ends
// can be taken as the range ("05/03/2014 09:00 - 12/03/2014 17:30"); a row
// without readings, or whose reading lines have no "-", has none to offer.
bool IntervalTextReadable(const std::string& intervalText);

}  // namespace vx
