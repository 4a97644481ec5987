/*
 * Turns a range choice into date bounds and selector texts, and reads and writes single bounds as
 * text. RangeTextsFor uses fixed bounds directly, asks RelativeBounds for the date rules and
 * otherwise takes the loaded range. The date rules count in whole days, and an impossible date
 * travels as nullopt up to the caller instead of raising an error. The day they start from is
 * passed in, so only LocalToday reads the clock.
 */
#include "range/RangeChoice.h"

#include <ctime>

#include "loggerfile/ReadingLine.h"

namespace vx {
namespace {

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must be 1..12, as it indexes the table unchecked; callers establish that first.
int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Day count of a date, or nullopt for one the program cannot hold.
std::optional<double> DayNumber(int year, int month, int day) {
  double days = 0;
  if (!TryEncodeDate(year, month, day, days)) return std::nullopt;
  return days;
}

// Either day missing voids both bounds, so callers can pass DayNumber results on unchecked. The
// end is 23:59 because bounds are whole minutes.
std::optional<RangeBounds> DayBounds(std::optional<double> first, std::optional<double> last) {
  if (!first || !last) return std::nullopt;
  return RangeBounds{ComposeDateTime(*first, 0, 0), ComposeDateTime(*last, 23, 59)};
}

// Signs, blanks and empty pieces fail here, and the length limit keeps Number far from overflow.
bool AllDigits(std::string_view text, size_t minDigits, size_t maxDigits) {
  if (text.size() < minDigits || text.size() > maxDigits) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

int Number(std::string_view digits) {
  int value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

}  // namespace

// The last digit decides, except for 11 to 14: 21 gives "день" and 22 "дня", but 11, 12 and 112
// give "дней".
const char* DaysWord(int count) {
  const int lastTwo = count % 100, last = count % 10;
  if (last == 1 && lastTwo != 11) return "день";
  if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14)) return "дня";
  return "дней";
}

// tm_year counts from 1900 and tm_mon from 0, hence the two corrections.
CalendarDay LocalToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::optional<RangeBounds> RelativeBounds(const RangeChoice& choice, const CalendarDay& today) {
  const std::optional<double> day = DayNumber(today.year, today.month, today.day);
  switch (choice.kind) {
    case RangeKind::LastDays:
      if (!day || choice.days < 1) return std::nullopt;
      // Today is one of the days counted: with 7 days ending on day 100 the first is 94, not 93.
      return DayBounds(*day - (choice.days - 1), day);
    case RangeKind::ThisMonth:
      return DayBounds(DayNumber(today.year, today.month, 1), day);
    case RangeKind::LastMonth: {
      // January steps back into December of the year before: January 2014 gives December 2013.
      const int year = today.month == 1 ? today.year - 1 : today.year;
      const int month = today.month == 1 ? 12 : today.month - 1;
      // Testing day first matters: a valid today guarantees a month that DaysInMonth can look up.
      if (!day || year < 1) return std::nullopt;
      return DayBounds(DayNumber(year, month, 1), DayNumber(year, month, DaysInMonth(year, month)));
    }
    case RangeKind::Fixed:
    case RangeKind::WholeLoaded:
      break;
  }
  return std::nullopt;
}

RangeTexts RangeTextsFor(const RangeChoice& choice, const CalendarDay& today, TDateTime min,
                         TDateTime m) {
  if (choice.kind == RangeKind::Fixed) return TextsForLoadedRange(choice.from, choice.to);
  // A date rule that yields no bounds, such as LastDays with 0 days, also falls through to the
  // loaded range.
  if (const auto bounds = RelativeBounds(choice, today))
    return TextsForLoadedRange(bounds->from, bounds->to);
  return TextsForLoadedRange(min, m);
}

std::string RangeKindText(const RangeChoice& choice) {
  switch (choice.kind) {
    case RangeKind::Fixed:
      return BoundText(choice.from) + " - " + BoundText(choice.to);
    case RangeKind::LastDays:
      return "последние " + std::to_string(choice.days) + " " + DaysWord(choice.days);
    case RangeKind::LastMonth:
      return "прошлый месяц";
    case RangeKind::ThisMonth:
      return "этот месяц";
    case RangeKind::WholeLoaded:
      break;
  }
  return "весь загруженный";
}

std::string BoundText(TDateTime value) {
  const DateParts p = DecodeDateTime(value);
  return FormatDate(value, '.') + " " + TwoDigits(p.hour) + ":" + TwoDigits(p.minute);
}

// `value` is written only on success. Splitting at the first blank, dots and colon leaves surplus
// text inside a piece, where the digit check rejects it: "09:00:30" makes the minutes "00:30".
bool TryReadBoundText(const std::string& text, TDateTime& value) {
  const size_t blank = text.find(' ');
  if (blank == std::string::npos) return false;
  const std::string_view date = std::string_view(text).substr(0, blank);
  const std::string_view time = std::string_view(text).substr(blank + 1);
  const size_t dot1 = date.find('.');
  const size_t dot2 = dot1 == std::string_view::npos ? dot1 : date.find('.', dot1 + 1);
  const size_t colon = time.find(':');
  if (dot2 == std::string_view::npos || colon == std::string_view::npos) return false;
  const std::string_view dd = date.substr(0, dot1), mm = date.substr(dot1 + 1, dot2 - dot1 - 1),
                         yyyy = date.substr(dot2 + 1), hh = time.substr(0, colon),
                         mi = time.substr(colon + 1);
  if (!AllDigits(dd, 1, 2) || !AllDigits(mm, 1, 2) || !AllDigits(yyyy, 4, 4) ||
      !AllDigits(hh, 1, 2) || !AllDigits(mi, 2, 2))
    return false;
  const int hour = Number(hh), minute = Number(mi);
  const std::optional<double> day = DayNumber(Number(yyyy), Number(mm), Number(dd));
  if (!day || hour > 23 || minute > 59) return false;
  value = ComposeDateTime(*day, hour, minute);
  return true;
}

}  // namespace vx
