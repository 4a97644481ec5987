#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

#include "stats/Journal.h"
#include "stats/JournalTable.h"
#include "stats/StepCounter.h"

namespace vx {
namespace {

constexpr double kMinute = 1.0 / 1440.0;
constexpr TDateTime kMarch5 = 41703;  // 05.03.2014 00:00

TDateTime At(int day, int hour, int minute) { return kMarch5 + day + (hour * 60 + minute) * kMinute; }

// Three days worked by hand: readings every 15 minutes at 4 °С from noon of
// 05.03 (where the range starts) to 23:45 of 07.03; on 06.03 an excursion
// above 8 °С from 10:00 to 10:30 (45 minutes with its interval); on 07.03 no
// reading at 08:00 (07:45 at 3,5 and 08:15 at 4,5 stand beside it) and none
// from 19:45 to 20:15, 30 minutes from 20:00 on either side.
std::vector<Reading> ThreeDays() {
  std::vector<Reading> readings;
  for (TDateTime t = At(0, 12, 0); t < At(3, 0, 0) - kMinute / 2; t += 15 * kMinute) {
    const int day = static_cast<int>(t - kMarch5 + 1e-9);
    const int minute = static_cast<int>(std::llround((t - kMarch5 - day) * 1440));
    if (day == 2 && (minute == 8 * 60 || (minute >= 19 * 60 + 45 && minute <= 20 * 60 + 15))) continue;
    double value = 4;
    if (day == 1 && minute >= 10 * 60 && minute <= 10 * 60 + 30) value = 9;
    if (day == 2 && minute == 7 * 60 + 45) value = 3.5;
    if (day == 2 && minute == 8 * 60 + 15) value = 4.5;
    readings.push_back({kMarch5 + day + minute * kMinute, value});
  }
  return readings;
}

const AlarmLimits kLimits{8.0, 2.0, 30};

JournalRequest ThreeDayRange() { return {kDefaultJournalTimes, At(0, 12, 0), At(2, 23, 59)}; }

TEST(Journal, ThreeDaysWorkedByHand) {
  const SeriesJournal j = MakeJournal(ThreeDays(), kLimits, ThreeDayRange());
  ASSERT_EQ(j.days.size(), 3u);
  EXPECT_EQ(j.intervalMinutes, 15);
  using K = JournalReading::Kind;
  const struct {
    bool partial;
    K at8, at20;
    double value8, value20;
    TDateTime time8;
    size_t readings;
    double min, max, mean;
    TDateTime minTime, maxTime;
    std::int64_t above, below;
    bool alarm;
  } expected[] = {
      {true, K::OutsideRange, K::AtTime, 0, 4, 0, 48, 4, 4, 4, At(0, 12, 0), At(0, 12, 0), 0, 0, false},
      {false, K::AtTime, K::AtTime, 4, 4, At(1, 8, 0), 96, 4, 9, 399.0 / 96, At(1, 0, 0), At(1, 10, 0), 45, 0, true},
      // The tie between 07:45 and 08:15 goes to the reading before.
      {false, K::Nearest, K::None, 3.5, 0, At(2, 7, 45), 92, 3.5, 4.5, 4, At(2, 7, 45), At(2, 8, 15), 0, 0, false},
  };
  for (size_t d = 0; d < 3; ++d) {
    SCOPED_TRACE("day " + std::to_string(d + 1));
    const JournalDay& day = j.days[d];
    const auto& e = expected[d];
    EXPECT_EQ(day.date, kMarch5 + static_cast<double>(d));
    EXPECT_EQ(day.partial, e.partial);
    ASSERT_EQ(day.atTimes.size(), 2u);
    EXPECT_EQ(day.atTimes[0].kind, e.at8);
    EXPECT_EQ(day.atTimes[1].kind, e.at20);
    if (e.at8 != K::OutsideRange) {
      EXPECT_EQ(day.atTimes[0].reading.value, e.value8);
      EXPECT_NEAR(day.atTimes[0].reading.time, e.time8, kMinute / 100);
    }
    if (e.at20 == K::AtTime) {
      EXPECT_EQ(day.atTimes[1].reading.value, e.value20);
    }
    EXPECT_EQ(day.figures.readings, e.readings);
    EXPECT_EQ(day.figures.min, e.min);
    EXPECT_EQ(day.figures.max, e.max);
    EXPECT_DOUBLE_EQ(day.figures.mean, e.mean);
    EXPECT_NEAR(day.figures.minTime, e.minTime, kMinute / 100);
    EXPECT_NEAR(day.figures.maxTime, e.maxTime, kMinute / 100);
    EXPECT_EQ(day.upperMinutes, e.above);
    EXPECT_EQ(day.lowerMinutes, e.below);
    EXPECT_EQ(day.alarm, e.alarm);
  }
}

TEST(Journal, ANewestFirstCopyGivesTheSameJournal) {
  std::vector<Reading> reversed = ThreeDays();
  std::reverse(reversed.begin(), reversed.end());
  const SeriesJournal forward = MakeJournal(ThreeDays(), kLimits, ThreeDayRange());
  const SeriesJournal backward = MakeJournal(reversed, kLimits, ThreeDayRange());
  const JournalColumns columns{kDefaultJournalTimes, true, true};
  ASSERT_EQ(backward.days.size(), forward.days.size());
  for (size_t d = 0; d < forward.days.size(); ++d) {
    const std::vector<JournalCell> a = JournalLine(forward, forward.days[d], columns);
    const std::vector<JournalCell> b = JournalLine(backward, backward.days[d], columns);
    ASSERT_EQ(a.size(), b.size());
    for (size_t c = 0; c < a.size(); ++c) EXPECT_EQ(JournalCellText(a[c]), JournalCellText(b[c])) << d << ":" << c;
  }
}

TEST(JournalTable, TheLinesOfTheThreeDays) {
  const SeriesJournal j = MakeJournal(ThreeDays(), kLimits, ThreeDayRange());
  const JournalColumns columns = JournalColumnsOf({{1, "Камера", "", false, j}});
  EXPECT_EQ(JournalCaptions(columns),
            (std::vector<std::string>{"Дата", "08:00, °С", "20:00, °С", "Мин., °С", "Время мин.", "Макс., °С",
                                      "Время макс.", "Среднее, °С", "Выше верхнего, мин", "Ниже нижнего, мин",
                                      "Примечание", "Подпись"}));
  const std::vector<std::vector<std::string>> lines = {
      {"05.03.2014", "вне диапазона", "4,00", "4,00", "12:00", "4,00", "12:00", "4,00", "0", "0", "неполный день", ""},
      {"06.03.2014", "4,00", "4,00", "4,00", "00:00", "9,00", "10:00", "4,16", "45", "0", "тревога", ""},
      {"07.03.2014", "3,50 (07:45)", "нет показания", "3,50", "07:45", "4,50", "08:15", "4,00", "0", "0", "", ""},
  };
  for (size_t d = 0; d < lines.size(); ++d) {
    std::vector<std::string> texts;
    for (const JournalCell& cell : JournalLine(j, j.days[d], columns)) texts.push_back(JournalCellText(cell));
    EXPECT_EQ(texts, lines[d]);
  }
}

TEST(JournalTable, ADayWithoutReadingsAndTheHeading) {
  // The range runs on a day and a half past the last reading.
  const SeriesJournal j =
      MakeJournal({{At(0, 8, 0), 5}, {At(0, 8, 15), 5}}, {}, {{8 * 60}, At(0, 0, 0), At(2, 11, 59)});
  ASSERT_EQ(j.days.size(), 3u);
  const JournalColumns columns = JournalColumnsOf({{1, "Камера", "", false, j}});
  EXPECT_EQ(JournalCaptions(columns).size(), 9u) << "no limit columns without limits";
  std::vector<std::string> texts;
  for (const JournalCell& cell : JournalLine(j, j.days[2], columns)) texts.push_back(JournalCellText(cell));
  EXPECT_EQ(texts, (std::vector<std::string>{"07.03.2014", "нет показания", "", "", "", "", "", "неполный день, нет показаний", ""}));
  const NamedJournal named{1, "Камера 1", "Склад А", false, j};
  EXPECT_EQ(JournalTableHeading(named, JournalMonths(j).front()),
            (std::vector<std::string>{"Ряд: Камера 1", "Ярлык: Склад А", "Месяц: март 2014",
                                      "Пределы тревоги: не заданы"}));
}

TEST(JournalTable, MonthsOfARangeAcrossAYear) {
  const SeriesJournal j = MakeJournal({}, {}, {kDefaultJournalTimes, 41973 + 0.5, 42035 + 0.25});  // 30.11.2014 - 31.01.2015
  const std::vector<JournalMonth> months = JournalMonths(j);
  ASSERT_EQ(months.size(), 3u);
  EXPECT_EQ(MonthText(months[0].year, months[0].month), "ноябрь 2014");
  EXPECT_EQ(months[0].dayCount, 1u);
  EXPECT_EQ(MonthText(months[1].year, months[1].month), "декабрь 2014");
  EXPECT_EQ(months[1].dayCount, 31u);
  EXPECT_EQ(months[2].firstDay, 32u);
  EXPECT_EQ(MonthText(months[2].year, months[2].month), "январь 2015");
}

// The days of an alarm follow the statistics' rules, and so do the minutes:
// a series has a day marked exactly when its statistics give it the alarm,
// and the days' minutes add up to the statistics' time beyond the limit.
TEST(Journal, AlarmDaysAndMinutesByTheStatisticsRules) {
  struct Case {
    const char* what;
    std::vector<Reading> readings;
    AlarmLimits limits;
    std::vector<std::int64_t> minutes;  // above the upper limit, day by day
    std::vector<bool> alarms;
  };
  // Every 15 minutes over three days: 9 °С at the given (day, hour, minute)s,
  // 4 °С elsewhere, none at the missing ones.
  using Times = std::vector<std::array<int, 3>>;
  const auto record = [](const Times& beyond, const Times& missing = {}) {
    const auto among = [](const Times& times, int day, int minute) {
      return std::find(times.begin(), times.end(), std::array<int, 3>{day, minute / 60, minute % 60}) != times.end();
    };
    std::vector<Reading> r;
    for (int i = 0; i < 3 * 96; ++i) {
      const int day = i / 96, minute = (i % 96) * 15;
      if (!among(missing, day, minute)) r.push_back({At(day, 0, minute), among(beyond, day, minute) ? 9.0 : 4.0});
    }
    return r;
  };
  const Case cases[] = {
      // 23:30 to 00:15: 30 minutes before midnight, 30 after; 60 in all.
      {"over midnight", record({{0, 23, 30}, {0, 23, 45}, {1, 0, 0}, {1, 0, 15}}), {8.0, std::nullopt, 60},
       {30, 30, 0}, {true, true, false}},
      // A gap inside the excursion counts as beyond, each part on its day.
      {"a gap over midnight", record({{0, 23, 0}, {0, 23, 15}, {1, 0, 45}}, {{0, 23, 30}, {0, 23, 45}, {1, 0, 0}, {1, 0, 15}, {1, 0, 30}}),
       {8.0, std::nullopt, 60}, {60, 60, 0}, {true, true, false}},
      {"too short for the delay", record({{0, 23, 30}, {0, 23, 45}, {1, 0, 0}}), {8.0, std::nullopt, 60},
       {30, 15, 0}, {false, false, false}},
      {"any excursion at delay 0", record({{2, 12, 0}}), {8.0, std::nullopt, 0}, {0, 0, 15}, {false, false, true}},
      // 15 + 15 + 15 minutes: the total of 30 is reached on day 2, and day 3 has time beyond as well.
      {"the total delay reached", record({{0, 1, 0}, {1, 1, 0}, {2, 1, 0}}), {8.0, std::nullopt, 60, 30},
       {15, 15, 15}, {false, true, true}},
      {"the total delay not reached", record({{0, 1, 0}, {2, 1, 0}}), {8.0, std::nullopt, 60, 45},
       {15, 0, 15}, {false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SeriesJournal j = MakeJournal(c.readings, c.limits, {kDefaultJournalTimes, At(0, 0, 0), At(2, 23, 59)});
    std::vector<std::int64_t> minutes;
    std::vector<bool> alarms;
    for (const JournalDay& day : j.days) {
      minutes.push_back(day.upperMinutes.value_or(-1));
      alarms.push_back(day.alarm);
    }
    EXPECT_EQ(minutes, c.minutes);
    EXPECT_EQ(alarms, c.alarms);
    const SeriesStatistics s = ComputeStatistics(c.readings, c.limits);
    EXPECT_EQ(s.Alarm(), std::count(alarms.begin(), alarms.end(), true) > 0);
    EXPECT_EQ(s.upper->totalMinutes, std::accumulate(minutes.begin(), minutes.end(), std::int64_t{0}));
  }
}

// The fridge procedure: each limit judged by its own delays, and a further
// zone by its own rule, in the journal as in the statistics. Every 5
// minutes over three days at 5 °С: 50 minutes at 9 °С on the first day, 40
// minutes at 1 °С on the second, 15 minutes at 31 °С on the third.
TEST(Journal, AlarmDaysByEachLimitsOwnDelaysAndTheZones) {
  std::vector<Reading> readings;
  for (int i = 0; i < 3 * 288; ++i) {
    const int day = i / 288, minute = (i % 288) * 5;
    double value = 5;
    if (day == 0 && minute >= 10 * 60 && minute < 10 * 60 + 50) value = 9;
    if (day == 1 && minute >= 3 * 60 && minute < 3 * 60 + 40) value = 1;
    if (day == 2 && minute >= 12 * 60 && minute < 12 * 60 + 15) value = 31;
    readings.push_back({At(day, 0, minute), value});
  }
  AlarmLimits fridge{8.0, 2.0, 0};  // the common delay of 0 would raise an alarm on every day
  fridge.upperDelayMinutes = 60;
  fridge.lowerDelayMinutes = 15;
  AlarmLimits action = fridge;
  action.zones = {{"Действие", true, 30, 10, std::nullopt}};
  AlarmLimits summed = fridge;  // the freeze too short for its limit; 50 + 15 minutes above 8,5 in all
  summed.lowerDelayMinutes = 60;
  summed.zones = {{"Сумма", true, 8.5, std::nullopt, 60}};
  AlarmLimits upperTotal = summed;
  upperTotal.zones.clear();
  upperTotal.upperTotalMinutes = 70;
  struct Case {
    const char* what;
    const AlarmLimits& limits;
    std::vector<bool> alarms;
  };
  const Case cases[] = {
      {"the freeze alone", fridge, {false, true, false}},
      {"and the action level", action, {false, true, true}},
      {"a zone's total reached on the third day", summed, {false, false, true}},
      {"the upper limit's own total not reached", upperTotal, {false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SeriesJournal j = MakeJournal(readings, c.limits, {kDefaultJournalTimes, At(0, 0, 0), At(2, 23, 59)});
    std::vector<bool> alarms;
    std::vector<std::int64_t> upper, lower;
    for (const JournalDay& day : j.days) {
      alarms.push_back(day.alarm);
      upper.push_back(day.upperMinutes.value_or(-1));
      lower.push_back(day.lowerMinutes.value_or(-1));
    }
    EXPECT_EQ(alarms, c.alarms);
    EXPECT_EQ(upper, (std::vector<std::int64_t>{50, 0, 15}));
    EXPECT_EQ(lower, (std::vector<std::int64_t>{0, 40, 0}));
    EXPECT_EQ(ComputeStatistics(readings, c.limits).Alarm(), std::count(alarms.begin(), alarms.end(), true) > 0);
  }
}

TEST(Journal, ASeriesWithoutAnIntervalAndRangesWithoutDays) {
  // One reading: no interval, so no minutes and only the reading of the minute.
  const SeriesJournal one = MakeJournal({{At(0, 8, 0), 9}}, {8.0, std::nullopt, 0}, {{8 * 60, 9 * 60}, At(0, 0, 0), At(0, 23, 59)});
  ASSERT_EQ(one.days.size(), 1u);
  EXPECT_FALSE(one.days[0].upperMinutes);
  EXPECT_TRUE(one.days[0].alarm) << "any excursion raises the alarm at delay 0, as the statistics say";
  EXPECT_EQ(one.days[0].atTimes[0].kind, JournalReading::Kind::AtTime);
  EXPECT_EQ(one.days[0].atTimes[1].kind, JournalReading::Kind::None);

  EXPECT_TRUE(MakeJournal({}, {}, {kDefaultJournalTimes, At(1, 0, 0), At(0, 0, 0)}).days.empty());
  EXPECT_EQ(JournalDayCount(At(0, 0, 0), At(0, 0, 0) + kMaxJournalDays - 1), kMaxJournalDays);
  EXPECT_THROW(MakeJournal({}, {}, {kDefaultJournalTimes, At(0, 0, 0), At(0, 0, 0) + kMaxJournalDays}), JournalTooLong);
}

TEST(JournalTimes, ReadAndRefused) {
  const struct {
    const char* text;
    std::vector<JournalTime> times;  // empty: refused
  } cases[] = {
      {"08:00,20:00", {480, 1200}},
      {" 8:00 , 20:00 ", {480, 1200}},
      {"20:00,08:00", {480, 1200}},
      {"00:00,06:00,12:00,23:59", {0, 360, 720, 1439}},
      {"", {}},
      {"24:00", {}},
      {"08:60", {}},
      {"08.00", {}},
      {"8", {}},
      {"08:0", {}},
      {"08:00,", {}},
      {"08:00,08:00", {}},
      {"01:00,02:00,03:00,04:00,05:00", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    if (c.times.empty()) {
      EXPECT_THROW(ReadJournalTimes(c.text), JournalTimesError);
    } else {
      EXPECT_EQ(ReadJournalTimes(c.text), c.times);
      EXPECT_EQ(ReadJournalTimes(JournalTimesText(c.times)), c.times);
    }
  }
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// The steps and minutes the statistics and the journal count are rounded
// without the library's call, and exactly as it rounds.
TEST(StepCounter, RoundsAsLlroundRounds) {
  for (double x : {0.0, 0.4999999999999999, 0.5, 1.5, 2.5, -0.5, -1.5, -2.4999999999999996, 14.999999999,
                   15.000000003, -15.000000003, 4503599627370495.5, 4503599627370497.0, -4503599627370495.5,
                   60054559.99999999, 1e15 + 0.5})
    EXPECT_EQ(RoundedWhole(x), std::llround(x)) << x;
}

}  // namespace
}  // namespace vx
