/*
 * Checks how a range rule turns into the six texts of a from/to range and how bound texts are read
 * back. The date rules run as a table of cases, each with its own "today", so those results do not
 * depend on the clock. Each result is joined into one string for comparison, then read into bounds
 * and formatted again, which ties writing and reading together. Only the last test asks for the
 * real current date.
 */
#include <gtest/gtest.h>

#include <string>

#include "range/RangeChoice.h"

namespace vx {
namespace {

// Joins the parts with no padding, so an hour text of "9" shows as "9:05" and a difference in
// leading zeros fails the comparison.
std::string Text(const RangeTexts& t) {
  return t.fromDate + " " + t.fromHour + ":" + t.fromMinute + " - " + t.toDate + " " + t.toHour +
         ":" + t.toMinute;
}

// The day count matters to the LastDays cases; the other kinds just carry the default. A Fixed
// rule also needs its from and to, which are not set here.
RangeChoice Rule(RangeKind kind, int days = 7) {
  RangeChoice choice;
  choice.kind = kind;
  choice.days = days;
  return choice;
}

struct RelativeCase {
  RangeChoice choice;
  CalendarDay today;
  const char* texts;
};

// The six texts a date rule gives on a known day: month ends, leap years,
// the first day of a month and of a year.
TEST(RangeChoice, DateRulesOnKnownDays) {
  // LastDays counts today as one of the days: 366 days ending 01.01.2025 go back 365, and as 2024
  // has 366 days the start is 02.01.2024, not 01.01.
  const RelativeCase cases[] = {
      {Rule(RangeKind::LastMonth), {2024, 3, 15}, "01.02.2024 00:00 - 29.02.2024 23:59"},
      {Rule(RangeKind::LastMonth), {2023, 3, 1}, "01.02.2023 00:00 - 28.02.2023 23:59"},
      {Rule(RangeKind::LastMonth), {2000, 3, 31}, "01.02.2000 00:00 - 29.02.2000 23:59"},
      {Rule(RangeKind::LastMonth), {1900, 3, 2}, "01.02.1900 00:00 - 28.02.1900 23:59"},
      {Rule(RangeKind::LastMonth), {2024, 1, 1}, "01.12.2023 00:00 - 31.12.2023 23:59"},
      {Rule(RangeKind::LastMonth), {2024, 5, 31}, "01.04.2024 00:00 - 30.04.2024 23:59"},
      {Rule(RangeKind::ThisMonth), {2024, 2, 29}, "01.02.2024 00:00 - 29.02.2024 23:59"},
      {Rule(RangeKind::ThisMonth), {2024, 3, 1}, "01.03.2024 00:00 - 01.03.2024 23:59"},
      {Rule(RangeKind::LastDays, 1), {2024, 3, 1}, "01.03.2024 00:00 - 01.03.2024 23:59"},
      {Rule(RangeKind::LastDays, 2), {2024, 3, 1}, "29.02.2024 00:00 - 01.03.2024 23:59"},
      {Rule(RangeKind::LastDays, 7), {2023, 3, 3}, "25.02.2023 00:00 - 03.03.2023 23:59"},
      {Rule(RangeKind::LastDays, 366), {2025, 1, 1}, "02.01.2024 00:00 - 01.01.2025 23:59"},
  };
  for (const RelativeCase& c : cases) {
    SCOPED_TRACE(RangeKindText(c.choice) + " on " + std::to_string(c.today.day) + "." +
                 std::to_string(c.today.month) + "." + std::to_string(c.today.year));
    // Written as a load writes them: "00" for the hour of midnight.
    EXPECT_EQ(Text(RangeTextsFor(c.choice, c.today, 0, 0)), c.texts);
    // The same expected string fits both checks because these ranges start at hour "00" and end at
    // 23, where the padding of BoundText changes nothing.
    const RangeBounds bounds = ReadBounds(RangeTextsFor(c.choice, c.today, 0, 0));
    EXPECT_EQ(BoundText(bounds.from) + " - " + BoundText(bounds.to), c.texts);
  }
}

TEST(RangeChoice, FixedAndWholeLoadedRanges) {
  TDateTime from = 0, to = 0, min = 0, m = 0;
  ASSERT_TRUE(TryReadBoundText("05.03.2014 09:05", from));
  ASSERT_TRUE(TryReadBoundText("12.03.2014 17:30", to));
  ASSERT_TRUE(TryReadBoundText("01.01.2014 00:00", min));
  ASSERT_TRUE(TryReadBoundText("31.12.2014 23:30", m));
  RangeChoice fixed;
  fixed.kind = RangeKind::Fixed;
  fixed.from = from;
  fixed.to = to;
  // The hour comes out as "9" here, while the kind text below pads the same bound to "09:05".
  EXPECT_EQ(Text(RangeTextsFor(fixed, {2024, 3, 1}, min, m)), "05.03.2014 9:05 - 12.03.2014 17:30");
  EXPECT_EQ(Text(RangeTextsFor(Rule(RangeKind::WholeLoaded), {2024, 3, 1}, min, m)),
            "01.01.2014 00:00 - 31.12.2014 23:30");
  EXPECT_EQ(RangeKindText(fixed), "05.03.2014 09:05 - 12.03.2014 17:30");
}

TEST(RangeChoice, KindTextsInRussian) {
  EXPECT_EQ(RangeKindText(Rule(RangeKind::LastDays, 1)), "последние 1 день");
  EXPECT_EQ(RangeKindText(Rule(RangeKind::LastDays, 3)), "последние 3 дня");
  EXPECT_EQ(RangeKindText(Rule(RangeKind::LastDays, 7)), "последние 7 дней");
  // 12 takes "дней" although it ends in 2, while 22 takes "дня": the last digit alone does not
  // decide the word.
  EXPECT_EQ(RangeKindText(Rule(RangeKind::LastDays, 12)), "последние 12 дней");
  EXPECT_EQ(RangeKindText(Rule(RangeKind::LastDays, 22)), "последние 22 дня");
  EXPECT_EQ(RangeKindText(Rule(RangeKind::LastMonth)), "прошлый месяц");
  EXPECT_EQ(RangeKindText(Rule(RangeKind::ThisMonth)), "этот месяц");
  EXPECT_EQ(RangeKindText(Rule(RangeKind::WholeLoaded)), "весь загруженный");
}

TEST(RangeChoice, BoundTextsReadStrictly) {
  TDateTime value = 0;
  // Day, month and hour may be a single digit; minutes may not, as "9:0" below is refused.
  EXPECT_TRUE(TryReadBoundText("5.3.2014 9:00", value));
  EXPECT_EQ(BoundText(value), "05.03.2014 09:00");
  for (const char* bad : {"", "05.03.2014", "05.03.14 09:00", "31.02.2014 09:00",
                          "05.03.2014 24:00", "05.03.2014 09:60", "05.03.2014 9:0",
                          "05.03.2014 09:00:00", "05/03/2014 09:00", "05.03.2014  09:00",
                          " 05.03.2014 09:00", "aa.03.2014 09:00"})
    EXPECT_FALSE(TryReadBoundText(bad, value)) << bad;
}

TEST(RangeChoice, LocalTodayIsARealDate) {
  const CalendarDay today = LocalToday();
  double days = 0;
  EXPECT_TRUE(TryEncodeDate(today.year, today.month, today.day, days));
  // Depends on the machine's clock: a date set before 2024 fails here.
  EXPECT_GE(today.year, 2024);
}

}  // namespace
}  // namespace vx
