/*
 * Converts the visualized range between selector texts, numeric bounds and the interval text of a
 * grid row, and places a file's extent against it. ReadBound is the strict path: it throws
 * ConversionError, which RangeFault turns into a message and PlaceExtent into Unknown. Cutting an
 * interval text is lenient and yields whatever pieces are there, so IntervalTextReadable is the
 * separate test of whether both ends are real date-times.
 */
#include "range/VisibleRange.h"

#include <cmath>

#include "common/Convert.h"
#include "loggerfile/ReadingLine.h"

namespace vx {
namespace {

// Cuts like the toolkit's Copy: never past the text's end, nothing when the
// start lies beyond it.
std::string Cut(std::string_view text, size_t start, size_t count) {
  // substr throws when the start lies past the end, so that case is answered here.
  if (start >= text.size()) return {};
  return std::string(text.substr(start, count));
}

// The two characters before and after the first ":" of `text`.
void HourAndMinute(std::string_view text, std::string& hour, std::string& minute) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) {
    hour.clear();
    minute.clear();
    return;
  }
  // With fewer than two characters before the colon it takes what there is: "9:05" gives "9",
  // while "05.03.2014 09:05" gives "09".
  hour = colon >= 2 ? std::string(text.substr(colon - 2, 2)) : std::string(text.substr(0, colon));
  minute = Cut(text, colon + 1, 2);
}

// Whole day count of a date-time (its date without the time of day).
double DayOf(TDateTime value) { return std::trunc(value); }

TDateTime ReadBound(const std::string& date, const std::string& hour, const std::string& minute) {
  TDateTime day = 0;
  int h = 0, m = 0;
  // A date text that also carries a time of day is refused, since the hour and minute selectors
  // supply that part and it would be added twice.
  if (!TryStrToDateTime(date, day, '.') || DayOf(day) != day)
    throw ConversionError("\"" + date + "\" не является допустимой датой");
  if (!TryStrToInt(hour, h) || h < 0 || h > 23)
    throw ConversionError("\"" + hour + "\" не является допустимым значением часа");
  if (!TryStrToInt(minute, m) || m < 0 || m > 59)
    throw ConversionError("\"" + minute + "\" не является допустимым значением минут");
  return ComposeDateTime(day, h, m);
}

// Only an exact midnight becomes "00"; 00:05 gives "0", as the hour list writes it.
std::string HourText(const DateParts& p) {
  if (p.hour == 0 && p.minute == 0 && p.second == 0) return "00";
  return std::to_string(p.hour);
}

}  // namespace

RangeBounds ReadBounds(const RangeTexts& texts) {
  RangeBounds bounds;
  bounds.from = ReadBound(texts.fromDate, texts.fromHour, texts.fromMinute);
  bounds.to = ReadBound(texts.toDate, texts.toHour, texts.toMinute);
  return bounds;
}

// The bounds are read one at a time, so the message can name the one at fault; when both are
// unreadable, the start is reported. Equal bounds are accepted.
std::string RangeFault(const RangeTexts& texts) {
  TDateTime from = 0, to = 0;
  try {
    from = ReadBound(texts.fromDate, texts.fromHour, texts.fromMinute);
  } catch (const ConversionError& e) {
    return std::string("Неверно задано начало визуализируемого диапазона: ") + e.what();
  }
  try {
    to = ReadBound(texts.toDate, texts.toHour, texts.toMinute);
  } catch (const ConversionError& e) {
    return std::string("Неверно задан конец визуализируемого диапазона: ") + e.what();
  }
  if (from <= to) return {};
  return "Неверно задан визуализируемый диапазон: его начало (" + texts.fromDate + " " +
         texts.fromHour + ":" + texts.fromMinute + ") позже его конца (" + texts.toDate + " " +
         texts.toHour + ":" + texts.toMinute + ")";
}

DaySpan DateSpan(TDateTime min, TDateTime m) {
  const DateParts first = DecodeDateTime(min);
  const DateParts last = DecodeDateTime(m);
  double firstDay = 0, lastDay = 0;
  // Encoding the date parts alone drops the time of day, so the difference counts calendar days.
  // From 5 March 23:00 to 6 March 01:00 is 1 day apart, plus 1 for counting both ends: 2 items.
  if (!TryEncodeDate(first.year, first.month, first.day, firstDay) ||
      !TryEncodeDate(last.year, last.month, last.day, lastDay) || lastDay < firstDay)
    return {};
  return {firstDay, static_cast<int>(lastDay - firstDay) + 1};
}

// The index is not checked against the span's count; callers keep it within 0..count-1.
std::string DateItem(const DaySpan& span, int index) {
  return FormatDate(span.firstDay + index, '.');
}

std::vector<std::string> DateItems(TDateTime min, TDateTime m) {
  const DaySpan span = DateSpan(min, m);
  std::vector<std::string> items;
  items.reserve(static_cast<size_t>(span.count));
  for (int i = 0; i < span.count; ++i) items.push_back(DateItem(span, i));
  return items;
}

std::vector<std::string> HourItems() {
  std::vector<std::string> items;
  for (int h = 0; h < 24; ++h) items.push_back(std::to_string(h));
  return items;
}

std::vector<std::string> MinuteItems() {
  std::vector<std::string> items;
  for (int m = 0; m < 60; ++m) items.push_back(TwoDigits(m));
  return items;
}

RangeTexts TextsForLoadedRange(TDateTime min, TDateTime m) {
  const DateParts from = DecodeDateTime(min);
  const DateParts to = DecodeDateTime(m);
  RangeTexts texts;
  texts.fromDate = FormatDate(min, '.');
  texts.fromHour = HourText(from);
  texts.fromMinute = TwoDigits(from.minute);
  texts.toDate = FormatDate(m, '.');
  texts.toHour = HourText(to);
  texts.toMinute = TwoDigits(to.minute);
  return texts;
}

RangeTexts TextsFromInterval(const std::string& intervalText) {
  // One character replaces another, so every position stays the same and the dates can be cut at a
  // fixed length of 10.
  const std::string s = ReplaceAll(intervalText, "/", ".");
  RangeTexts texts;
  texts.fromDate = Cut(s, 0, 10);
  HourAndMinute(s, texts.fromHour, texts.fromMinute);
  const size_t separator = s.find(" - ");
  // Without a separator the three end texts stay empty.
  if (separator == std::string::npos) return texts;
  texts.toDate = Cut(s, separator + 3, 10);
  // The cut holds just the end's 16 characters, such as "12/03/2014 17:30", so the first colon
  // found is the end's and not the start's. The separator has no slash, so it is found in the
  // unreplaced text as well.
  const std::string e = Cut(intervalText, intervalText.find(" - ") + 3, 16);
  HourAndMinute(e, texts.toHour, texts.toMinute);
  return texts;
}

// Only the extent counts, not single readings: a file that starts before the range and ends after
// it is Inside even if no reading falls within.
RowPlacement PlaceExtent(const std::optional<ReadingExtent>& extent, const RangeBounds& bounds) {
  if (!extent) return RowPlacement::Unknown;
  if (extent->latest < bounds.from || extent->earliest > bounds.to) return RowPlacement::Outside;
  return RowPlacement::Inside;
}

// A selector text still being typed must not stop the grid, so a failed conversion becomes Unknown
// here.
RowPlacement PlaceExtent(const std::optional<ReadingExtent>& extent, const RangeTexts& range) {
  RangeBounds bounds;
  try {
    bounds = ReadBounds(range);
  } catch (const ConversionError&) {
    return RowPlacement::Unknown;
  }
  return PlaceExtent(extent, bounds);
}

bool IntervalTextReadable(const std::string& intervalText) {
  const size_t separator = intervalText.find(" - ");
  if (separator == std::string::npos) return false;
  TDateTime first = 0, last = 0;
  // Skips the three characters of " - "; both ends must parse, with "/" between the date parts.
  return TryParseReadingTime(std::string_view(intervalText).substr(0, separator), first, '/') &&
         TryParseReadingTime(std::string_view(intervalText).substr(separator + 3), last, '/');
}

std::string RangeTextsLine(const RangeTexts& texts) {
  return texts.fromDate + " " + texts.fromHour + ":" + texts.fromMinute + " - " + texts.toDate + " " + texts.toHour +
         ":" + texts.toMinute;
}

}  // namespace vx
