#pragma once
// The visualized range a setup keeps: fixed bounds, or a rule that gives the
// bounds anew from the day the setup is opened or the report is run ("the
// last month" made in April is March, made in May it is April).
#include <optional>
#include <string>

#include "common/DateTime.h"
#include "range/VisibleRange.h"

namespace vx {

enum class RangeKind {
  Fixed,        // the bounds as they were chosen
  LastDays,     // "последние N дней": the N days that end today
  LastMonth,    // "прошлый месяц": the whole calendar month before this one
  ThisMonth,    // "этот месяц": from the first of this month to the end of today
  WholeLoaded,  // "весь загруженный": what a load sets, the whole loaded range
};

// Longest "last N days": ten years of readings are more than a logger holds.
constexpr int kMaxRangeDays = 3660;

struct RangeChoice {
  RangeKind kind = RangeKind::WholeLoaded;
  int days = 7;                 // LastDays only, 1..kMaxRangeDays
  TDateTime from = 0, to = 0;   // Fixed only, whole minutes, from <= to
  bool operator==(const RangeChoice&) const = default;
};

struct CalendarDay {
  int year = 1899, month = 12, day = 30;
};

// The local date of this moment, as the user's clock shows it.
CalendarDay LocalToday();

// The bounds of a date rule (LastDays, LastMonth, ThisMonth) on `today`: from
// 00:00 of the first day to 23:59 of the last; nullopt for the other kinds.
std::optional<RangeBounds> RelativeBounds(const RangeChoice& choice, const CalendarDay& today);

// The six selector texts for a choice: the fixed bounds, the date rule on
// `today`, or the whole loaded range min..m, written as a load writes them.
RangeTexts RangeTextsFor(const RangeChoice& choice, const CalendarDay& today, TDateTime min,
                         TDateTime m);

// The words the program uses for a rule ("прошлый месяц", "последние 7 дней").
std::string RangeKindText(const RangeChoice& choice);

// "день", "дня" or "дней" after the number `count`.
const char* DaysWord(int count);

// "05.03.2014 09:00": a bound as a setup and the command line write it.
std::string BoundText(TDateTime value);
// Reads "dd.mm.yyyy hh:mm" (hour with or without its leading zero); false
// for anything else, also for a time with seconds or a date that does not exist.
bool TryReadBoundText(const std::string& text, TDateTime& value);

}  // namespace vx
