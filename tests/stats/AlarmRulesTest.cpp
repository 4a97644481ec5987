// Alarm rules as sites' procedures write them: a delay for each limit,
// further zones, the excursion log with its explanations, and the kinetic
// temperature with its stated energy. Figures worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/Convert.h"
#include "stats/ExcursionLog.h"
#include "stats/Statistics.h"
#include "stats/StatisticsTable.h"

namespace vx {
namespace {

constexpr double kMinute = 1.0 / 1440.0;
constexpr TDateTime kStart = 41703.375;  // 05.03.2014 09:00

std::vector<Reading> At(const std::vector<int>& minutes, const std::vector<double>& values) {
  std::vector<Reading> r;
  for (size_t i = 0; i < values.size(); ++i) r.push_back({kStart + minutes[i] * kMinute, values[i]});
  return r;
}

std::vector<Reading> Every(int step, const std::vector<double>& values) {
  std::vector<int> minutes;
  for (size_t i = 0; i < values.size(); ++i) minutes.push_back(static_cast<int>(i) * step);
  return At(minutes, values);
}

TDateTime Clock(int hour, int minute) { return kStart + ((hour - 9) * 60 + minute) * kMinute; }

AlarmZone Zone(const char* name, bool above, double threshold, std::optional<int> delay,
               std::optional<int> total = std::nullopt) {
  return {name, above, threshold, delay, total};
}

// The fridge procedure: above 8 °С for 60 minutes, below 2 °С for 15.
AlarmLimits Fridge() {
  AlarmLimits limits{8.0, 2.0, 0};
  limits.upperDelayMinutes = 60;
  limits.lowerDelayMinutes = 15;
  return limits;
}

// Every 10 minutes from 09:00: a 40-minute freeze from 10:00 (coldest 1,2 at
// 10:10) and a 50-minute warm spell from 11:40 (warmest 9,4 at 11:50).
std::vector<Reading> FridgeRecord() {
  return Every(10, {5, 5, 5, 5, 5, 5, 1.8, 1.2, 1.5, 1.9, 5, 5, 5, 5, 5, 5, 8.5, 9.4, 9.1, 8.8, 8.2, 5, 5, 5, 5, 5, 5});
}

TEST(AlarmLimits, ZonesAreCheckedWithTheLimits) {
  const auto with = [](std::vector<AlarmZone> zones) {
    AlarmLimits limits{8.0, 2.0, 0};
    limits.zones = std::move(zones);
    return limits;
  };
  AlarmLimits negativeLimitDelay = Fridge();
  negativeLimitDelay.lowerDelayMinutes = -1;
  AlarmLimits negativeLimitTotal = Fridge();
  negativeLimitTotal.upperTotalMinutes = -5;
  std::string forty;
  for (int i = 0; i < 40; ++i) forty += "ж";
  std::vector<AlarmZone> nine;
  for (int i = 0; i < 7; ++i) nine.push_back(Zone(("Зона " + std::to_string(i)).c_str(), true, 10.0 + i, 0));
  const struct {
    const char* name;
    AlarmLimits limits;
    std::string fault;
  } cases[] = {
      {"a warning and an action level", with({Zone("Предупреждение", true, 25, std::nullopt, 600),
                                              Zone("Действие", true, 30, 60)}), ""},
      {"the fridge procedure", Fridge(), ""},
      {"a limit's own delay below zero", negativeLimitDelay, kAlarmDelayInvalid},
      {"a limit's own total below zero", negativeLimitTotal, kTotalDelayInvalid},
      {"eight in all", with({nine.begin(), nine.end() - 1}), ""},
      {"nine in all", with(nine), kTooManyZones},
      {"no name", with({Zone("  ", true, 30, 0)}), kZoneNameMissing},
      {"the upper limit's name", with({Zone("Верхний предел", true, 30, 0)}),
       "Имя зоны тревоги «Верхний предел» уже занято."},
      {"one name twice", with({Zone("Действие", true, 30, 0), Zone("Действие", false, -5, 0)}),
       "Имя зоны тревоги «Действие» уже занято."},
      {"a name over two lines", with({Zone("Действие\nуровень", true, 30, 0)}),
       "Имя зоны тревоги должно быть одной строкой."},
      {"a name too long", with({Zone(std::string(41, 'x').c_str(), true, 30, 0)}),
       "Имя зоны тревоги длиннее 40 знаков."},
      {"forty Cyrillic letters are forty", with({Zone(forty.c_str(), true, 30, 0)}), ""},
      {"below absolute zero", with({Zone("Холод", false, -273.16, 0)}), kAlarmLimitInvalid},
      {"beyond 1000", with({Zone("Жар", true, 1000.5, 0)}), kAlarmLimitInvalid},
      {"no number", with({Zone("Жар", true, std::numeric_limits<double>::quiet_NaN(), 0)}), kAlarmLimitInvalid},
      {"a zone's delay below zero", with({Zone("Жар", true, 30, -1)}), kAlarmDelayInvalid},
      {"no rule at all", with({Zone("Жар", true, 30, std::nullopt)}),
       "Для зоны тревоги «Жар» не задана ни задержка, ни суммарная задержка."},
      {"at the upper limit's threshold", with({Zone("Действие", true, 8, 60)}),
       "Зоны тревоги «Верхний предел» и «Действие» заданы выше одного порога."},
      {"two below at one threshold", with({Zone("А", false, -5, 0), Zone("Б", false, -5, 10)}),
       "Зоны тревоги «А» и «Б» заданы ниже одного порога."},
      // One above and one below may share a threshold.
      {"both ways at one threshold", with({Zone("А", true, 20, 0), Zone("Б", false, 20, 0)}), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AlarmLimitsFault(c.limits), c.fault);
  }
}

// What a dialog's zone table does: each step refused leaves the limits as
// they were.
TEST(AlarmLimits, ZoneTableStepsAreRefusedWhole) {
  AlarmLimits limits = Fridge();
  EXPECT_EQ(AddAlarmZone(limits, Zone("Действие", true, 30, 60)), "");
  EXPECT_EQ(AddAlarmZone(limits, Zone("Действие", true, 35, 60)), "Имя зоны тревоги «Действие» уже занято.");
  ASSERT_EQ(limits.zones.size(), 1u);
  EXPECT_EQ(ReplaceAlarmZone(limits, 0, Zone("Действие", true, 8, 60)),
            "Зоны тревоги «Верхний предел» и «Действие» заданы выше одного порога.");
  EXPECT_EQ(limits.zones[0].threshold, 30);
  EXPECT_EQ(ReplaceAlarmZone(limits, 0, Zone("Действие", true, 32, 30)), "");
  EXPECT_EQ(limits.zones[0].threshold, 32);
  RemoveAlarmZone(limits, 5);
  RemoveAlarmZone(limits, 0);
  EXPECT_TRUE(limits.zones.empty());

  const AlarmZoneReading typed = ReadAlarmZone({" Жара ", true, "30.5", "", ""});
  EXPECT_EQ(typed.fault, "");
  EXPECT_EQ(typed.zone, Zone("Жара", true, 30.5, 0));  // no rule typed: any excursion
  EXPECT_EQ(ReadAlarmZone({"Жара", true, "30", "", "600"}).zone, Zone("Жара", true, 30, std::nullopt, 600));
  EXPECT_EQ(ReadAlarmZone({"Жара", true, "30", "1,5", ""}).fault, kAlarmDelayInvalid);
  EXPECT_EQ(ReadAlarmZone({"Жара", true, "", "", ""}).fault, kAlarmLimitInvalid);
  EXPECT_THROW(ReadAlarmZone({"Жара", true, "тридцать", "", ""}), ConversionError);
  EXPECT_EQ(AlarmZoneFieldTexts(Zone("Жара", false, -2.5, std::nullopt, 90)).threshold, "-2,5");

  // A limit's own delay left blank is the common one.
  AlarmLimitsTexts texts{"8", "2", "30", "", "60", "", "", "120"};
  const AlarmLimitsReading read = ReadAlarmLimits(texts);
  EXPECT_EQ(read.fault, "");
  EXPECT_EQ(read.limits.upperDelayMinutes, 60);
  EXPECT_FALSE(read.limits.lowerDelayMinutes);
  EXPECT_EQ(read.limits.lowerTotalMinutes, 120);
  EXPECT_EQ(LowerZone(read.limits)->delayMinutes, 30);
  EXPECT_EQ(AlarmLimitsFieldTexts(read.limits).upperDelay, "60");
  texts.lowerDelay = "-3";
  EXPECT_EQ(ReadAlarmLimits(texts).fault, kAlarmDelayInvalid);
}

// The fridge procedure raises the alarm for the freeze only; one delay of 30
// minutes for both limits would raise it for the warm spell too.
TEST(AlarmRules, EachLimitHasItsOwnDelay) {
  const SeriesStatistics s = ComputeStatistics(FridgeRecord(), Fridge());
  ASSERT_TRUE(s.upper && s.lower);
  EXPECT_EQ(s.upper->count, 1);
  EXPECT_EQ(s.upper->totalMinutes, 50);
  EXPECT_FALSE(s.upper->Alarm());
  EXPECT_EQ(s.lower->totalMinutes, 40);
  EXPECT_TRUE(s.lower->singleAlarm);
  EXPECT_TRUE(s.Alarm());
  ASSERT_EQ(s.upper->log.size(), 1u);
  const ExcursionRecord& warm = s.upper->log[0];
  EXPECT_EQ(warm.start, Clock(11, 40));
  EXPECT_NEAR(warm.end, Clock(12, 30), 1e-9);
  EXPECT_EQ(warm.minutes, 50);
  EXPECT_EQ(warm.extreme, 9.4);
  EXPECT_EQ(warm.extremeTime, Clock(11, 50));
  EXPECT_FALSE(warm.alarm);
  ASSERT_EQ(s.lower->log.size(), 1u);
  EXPECT_EQ(s.lower->log[0].extreme, 1.2);
  EXPECT_EQ(s.lower->log[0].extremeTime, Clock(10, 10));
  EXPECT_TRUE(s.lower->log[0].alarm);

  const SeriesStatistics oneDelay = ComputeStatistics(FridgeRecord(), AlarmLimits{8.0, 2.0, 30});
  EXPECT_TRUE(oneDelay.upper->Alarm());
  EXPECT_TRUE(oneDelay.lower->Alarm());
}

// "A single excursion above 30 °С for an hour, or 10 hours above 25 °С in
// total": every 30 minutes from 09:00, spells above 25 of 2, 1, 6 and 1
// hours, the second of them above 30.
TEST(AlarmRules, AWarningAndAnActionLevelInAnyOrder) {
  const std::vector<Reading> record = Every(30, {20, 26, 26, 26, 26, 20, 31, 31, 20, 27, 27, 27, 27, 27, 27, 27, 27,
                                                 27, 27, 27, 27, 20, 26, 26, 20});
  AlarmLimits limits;
  limits.zones = {Zone("Предупреждение", true, 25, std::nullopt, 600), Zone("Действие", true, 30, 60)};
  const std::vector<Reading> reversed(record.rbegin(), record.rend());
  for (const auto& readings : {record, reversed}) {
    const SeriesStatistics s = ComputeStatistics(readings, limits);
    EXPECT_FALSE(s.upper);
    ASSERT_EQ(s.zones.size(), 2u);
    const Excursions& warning = s.zones[0];
    EXPECT_EQ(warning.count, 4);
    EXPECT_EQ(warning.totalMinutes, 600);
    EXPECT_EQ(warning.longestMinutes, 360);
    EXPECT_FALSE(warning.singleAlarm);  // it has no single rule
    EXPECT_TRUE(warning.totalAlarm);    // met only by the sum
    ASSERT_EQ(warning.log.size(), 4u);
    // The alarm comes with the excursion that brings the total to 10 hours.
    EXPECT_EQ(warning.log[3].start, Clock(20, 0));
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(warning.log[i].alarm, i == 3) << i;
    const Excursions& action = s.zones[1];
    EXPECT_EQ(action.count, 1);
    EXPECT_TRUE(action.singleAlarm);
    ASSERT_EQ(action.log.size(), 1u);
    EXPECT_EQ(action.log[0].start, Clock(12, 0));
    EXPECT_NEAR(action.log[0].end, Clock(13, 0), 1e-9);
    EXPECT_TRUE(s.Alarm());
  }
}

// An excursion's end is its last reading beyond plus one interval, a gap
// inside it counted; one that goes on past the range is marked on that side
// only where the reading next to the range is beyond too.
TEST(AlarmRules, ExcursionEndsAndTheRangesCuts) {
  AlarmLimits limits;
  limits.zones = {Zone("Жара", true, 8, 0)};
  const auto log = [&](const std::vector<Reading>& readings, RangeNeighbours neighbours = {}) {
    StatisticsOptions options;
    options.neighbours = neighbours;
    return ComputeStatistics(readings, limits, options).zones.at(0).log;
  };
  // A hole of 30 minutes inside: 09:10 to 09:50 plus one interval.
  const auto holes = log(At({0, 10, 20, 50, 60, 70}, {5, 9, 9, 9.5, 5, 5}));
  ASSERT_EQ(holes.size(), 1u);
  EXPECT_NEAR(holes[0].end, Clock(10, 0), 1e-9);
  EXPECT_EQ(holes[0].minutes, 50);
  EXPECT_EQ(holes[0].extremeTime, Clock(9, 50));

  const std::vector<Reading> record = Every(10, {9, 9, 5, 5, 9});
  const Reading warm{kStart - 10 * kMinute, 9.5}, mild{kStart - 10 * kMinute, 7};
  const auto cut = log(record, {warm, Reading{Clock(9, 50), 8.5}});
  ASSERT_EQ(cut.size(), 2u);
  EXPECT_TRUE(cut[0].startCut);
  EXPECT_FALSE(cut[0].endCut);
  EXPECT_FALSE(cut[1].startCut);
  EXPECT_TRUE(cut[1].endCut);
  const auto uncut = log(record, {mild, Reading{Clock(9, 50), 8}});  // on the threshold is inside
  EXPECT_FALSE(uncut[0].startCut || uncut[1].endCut);
  // The record starts inside the band: its first excursion starts in the range.
  EXPECT_FALSE(log(Every(10, {5, 9}), {warm, std::nullopt}).at(0).startCut);
}

// A series' log keeps its first kMaxLoggedExcursions and says from when it
// has no room; every excursion is counted all the same.
TEST(AlarmRules, TheLogOfAWanderingRecordIsCutAndSaysWhere) {
  std::vector<double> values;
  for (size_t i = 0; i < 2 * kMaxLoggedExcursions + 2; ++i) values.push_back(i % 2 ? 5 : 9);
  const SeriesStatistics s = ComputeStatistics(Every(1, values), AlarmLimits{8.0, std::nullopt, 0});
  EXPECT_EQ(s.upper->count, static_cast<int>(kMaxLoggedExcursions) + 1);
  EXPECT_EQ(s.upper->log.size(), kMaxLoggedExcursions);
  ASSERT_TRUE(s.logFullFrom);
  EXPECT_EQ(*s.logFullFrom, kStart + 2 * kMaxLoggedExcursions * kMinute);
  const ExcursionLog log = BuildExcursionLog({{1, "Камера", AlarmLimits{8.0, std::nullopt, 0}, false, s}}, {}, 0, 1e6);
  EXPECT_EQ(log.notes, std::vector<std::string>{"Камера: показаны отклонения, начавшиеся до 12.03.2014 07:40"});
}

TEST(KineticTemperature, TheEnergyOfActivationAndTheWeightOfEachReading) {
  StatisticsOptions options;
  options.mktActivationEnergy = 100;  // ΔH/R = 12027,33 K
  const struct {
    const char* name;
    std::vector<Reading> readings;
    double mkt;
  } cases[] = {
      // 12027,33 / -ln((e^(-12027,33/273,15) + e^(-12027,33/283,15)) / 2) - 273,15
      {"regular: the plain formula", Every(15, {0, 10}), 6.695645149417373},
      // Steps 10, 10, 5, 10, 10: the reading of 10 °С stands for 5 minutes.
      {"a short step weighs its length", At({0, 10, 20, 25, 35, 45}, {0, 0, 10, 0, 0, 0}), 1.8257651817351075},
      // The 40 minutes to the last reading are a gap: one interval, as the
      // others, not the 2,68 °С of weighing by time.
      {"a gap weighs one interval", At({0, 10, 20, 60}, {0, 0, 0, 10}), 4.1535001824406095},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SeriesStatistics s = ComputeStatistics(c.readings, {}, options);
    ASSERT_TRUE(s.mkt);
    EXPECT_NEAR(*s.mkt, c.mkt, 1e-9);
    EXPECT_EQ(s.mktActivationEnergy, 100);
    EXPECT_EQ(MeanKineticTemperature(c.readings, 100), s.mkt);
  }
  // The default energy is 10,000 K to the last bit.
  EXPECT_NEAR(*ComputeStatistics(Every(15, {0, 10}), {}).mkt, 6.432679690542045, 1e-12);
}

// Three days hourly at 5 °С with the second day at 15 °С: the warmest 24
// hours are that day; 30 days are not there. A record of exactly 30 days
// holds the one stretch that starts at its first reading.
TEST(KineticTemperature, TheWarmestDayAndMonthTheRecordHoldsWholly) {
  std::vector<Reading> days;
  for (int h = 0; h < 72; ++h) days.push_back({41703.0 + h / 24.0, h >= 24 && h < 48 ? 15.0 : 5.0});
  const SeriesStatistics s = ComputeStatistics(days, {});
  ASSERT_TRUE(s.mkt24h);
  EXPECT_NEAR(s.mkt24h->mkt, 15, 1e-9);
  EXPECT_EQ(s.mkt24h->start, days[24].time);
  EXPECT_FALSE(s.mkt30d);

  std::vector<Reading> month;
  for (int h = 0; h < 720; ++h) month.push_back({41703.0 + h / 24.0, 4.0 + (h % 24 == 12 ? 1 : 0)});
  const SeriesStatistics m = ComputeStatistics(month, {});
  ASSERT_TRUE(m.mkt30d);
  EXPECT_EQ(m.mkt30d->start, month.front().time);
  EXPECT_NEAR(m.mkt30d->mkt, *m.mkt, 1e-12);
  month.pop_back();  // an hour short of 30 days
  EXPECT_FALSE(ComputeStatistics(month, {}).mkt30d);
  // 23 hours are no day.
  EXPECT_FALSE(ComputeStatistics(std::vector<Reading>(days.begin(), days.begin() + 23), {}).mkt24h);
  EXPECT_TRUE(ComputeStatistics(std::vector<Reading>(days.begin(), days.begin() + 24), {}).mkt24h);
}

// The sliding day and month against every stretch summed on its own, on
// records with short steps, repeated times, gaps and a warm spell: each
// reading weighs its step to the next, at most one interval.
TEST(KineticTemperature, TheWarmestStretchIsTheOneEveryStretchSummedAloneGives) {
  const struct {
    const char* name;
    int step, days;
    std::int64_t stretch;
    bool month;
  } cases[] = {{"a day in three days", 5, 3, 1440, false}, {"a month in 33 days", 30, 33, 30 * 1440, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint32_t seed = 12345;
    const auto random = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    std::vector<int> minutes;
    std::vector<double> values;
    for (int m = 0; m < c.days * 1440;) {
      minutes.push_back(m);
      const double warm = m > c.days * 1440 / 2 && m < c.days * 1440 / 2 + 600 ? 6 : 0;
      values.push_back(2 + warm + (random() % 1000) / 100.0);
      const std::uint32_t kind = random() % 40;
      m += kind == 0 ? 0 : kind == 1 ? 8 * c.step : kind == 2 ? c.step / 5 : c.step;  // repeated, gap, short
    }
    const std::vector<Reading> readings = At(minutes, values);
    const SeriesStatistics s = ComputeStatistics(readings, {});
    ASSERT_EQ(s.intervalMinutes, c.step);
    const std::size_t n = readings.size();
    const auto weight = [&](std::size_t i) {
      return i + 1 < n ? std::min(minutes[i + 1] - minutes[i], c.step) : c.step;
    };
    const auto mkt = [](long double rate) { return static_cast<double>(10000.0L / -std::log(rate) - 273.15L); };
    const auto term = [&](std::size_t i) { return std::exp(-10000.0L / (values[i] + 273.15L)) * weight(i); };
    long double all = 0, allWeights = 0;
    for (std::size_t i = 0; i < n; ++i) all += term(i), allWeights += weight(i);
    EXPECT_NEAR(*s.mkt, mkt(all / allWeights), 1e-9);
    const std::int64_t covered = minutes.back() + c.step;
    std::optional<std::size_t> best;
    long double bestRate = 0;
    for (std::size_t i = 0; i < n && minutes[i] + c.stretch <= covered; ++i) {
      long double sum = 0, weights = 0;
      for (std::size_t j = i; j < n && minutes[j] < minutes[i] + c.stretch; ++j) sum += term(j), weights += weight(j);
      if (weights > 0 && (!best || sum / weights > bestRate)) best = i, bestRate = sum / weights;
    }
    ASSERT_TRUE(best);
    const std::optional<MktWindow> found = c.month ? s.mkt30d : s.mkt24h;
    ASSERT_TRUE(found);
    EXPECT_NEAR(found->mkt, mkt(bestRate), 1e-9);
    EXPECT_EQ(found->start, readings[*best].time);
  }
}

// Two series and their zones in one log in time order; an explanation shows
// on every excursion it is tied to (a later read-out of the same logger
// too), and one whose excursion is no longer there is listed apart.
TEST(ExcursionLog, ExplanationsFollowTheLoggerTheZoneAndTheStart) {
  const AlarmLimits fridge = Fridge();
  AlarmLimits withZone = fridge;
  withZone.zones = {Zone("Действие", true, 9, 0)};
  const std::vector<Reading> later = Every(10, {5, 9.5, 9.5, 5});  // 09:10 - 09:30 above 8 and 9
  std::vector<NamedStatistics> series = {
      {1, "Холодильник", fridge, false, ComputeStatistics(FridgeRecord(), fridge), "10001"},
      {2, "Витрина", withZone, true, ComputeStatistics(later, withZone), "20002"},
      {3, "Холодильник, второе считывание", fridge, false, ComputeStatistics(FridgeRecord(), fridge), "10001"},
  };
  ExcursionExplanation freeze{"10001", kLowerZoneName, false, 2, Clock(10, 0), "Разморозка", "Перенесли", "Иванов"};
  ExcursionExplanation moved = freeze;  // the threshold has changed since
  moved.threshold = 3;
  moved.start = Clock(11, 40);
  ExcursionExplanation otherMonth = freeze;
  otherMonth.start = Clock(9, 0) + 31;
  ExcursionExplanation otherLogger = moved;
  otherLogger.logger = "99999";
  const ExcursionLog log =
      BuildExcursionLog(series, {freeze, moved, otherMonth, otherLogger}, kStart, kStart + 1);

  std::vector<std::string> order;
  for (const ExcursionLogEntry& e : log.entries) order.push_back(e.series + " " + e.zone.name);
  EXPECT_EQ(order, (std::vector<std::string>{"Витрина Верхний предел", "Витрина Действие", "Холодильник Нижний предел",
                                             "Холодильник, второе считывание Нижний предел",
                                             "Холодильник Верхний предел",
                                             "Холодильник, второе считывание Верхний предел"}));
  EXPECT_EQ(log.entries[2].explanation, 0u);
  EXPECT_EQ(log.entries[3].explanation, 0u);
  EXPECT_FALSE(log.entries[4].explanation);
  ASSERT_EQ(log.unmatched.size(), 1u);
  EXPECT_EQ(log.unmatched[0].explanation, 1u);
  EXPECT_EQ(log.unmatched[0].series, "Холодильник");

  std::vector<std::string> row;
  for (const StatisticsCell& cell : ExcursionRow(log, log.entries[2])) row.push_back(StatisticsCellText(cell));
  EXPECT_EQ(row, (std::vector<std::string>{"Холодильник", "Нижний предел", "ниже 2,00 °С", "05.03.2014 10:00",
                                           "05.03.2014 10:40", "0:40", "1,20", "05.03.2014 10:10", "тревога", "",
                                           "Разморозка", "Перенесли", "Иванов"}));
  EXPECT_EQ(row.size(), ExcursionColumns().size());
  EXPECT_EQ(UnmatchedRow(log, log.unmatched[0]).size(), UnmatchedColumns().size());
  const std::string csv = ExcursionsCsv(log);
  EXPECT_EQ(csv.substr(0, csv.find('\n')),
            "series,logger,zone,direction,limit,start,end,minutes,extreme,extreme_time,alarm,range_cut,cause,"
            "action,who,kind");
  EXPECT_NE(csv.find("\nХолодильник,10001,Нижний предел,below,2.00,2014-03-05 10:00,2014-03-05 10:40,40,1.20,"
                     "2014-03-05 10:10,yes,,Разморозка,Перенесли,Иванов,excursion\n"),
            std::string::npos)
      << csv;
  EXPECT_NE(csv.find("\nХолодильник,10001,Нижний предел,below,3.00,2014-03-05 11:40,,,,,,,Разморозка,Перенесли,"
                     "Иванов,explanation_not_in_record\n"),
            std::string::npos)
      << csv;
  EXPECT_EQ(EmptyLogText(log), "");
  EXPECT_EQ(EmptyLogText(BuildExcursionLog({}, {}, 0, 1)), "Отклонений нет.");
}

// What the explanation dialog will do with the model.
TEST(ExcursionLog, AnExplanationIsWrittenReplacedAndTakenAway) {
  ExcursionLogEntry entry;
  entry.logger = "10001";
  entry.zone = *UpperZone(Fridge());
  entry.excursion.start = Clock(11, 40);
  std::vector<ExcursionExplanation> kept;
  ExcursionExplanation e = ExplanationOf(entry, kept);
  EXPECT_TRUE(e.Blank());
  EXPECT_EQ(e.zone, kUpperZoneName);
  e.cause = "  Дверь открыта  ";
  SetExplanation(kept, e);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].cause, "Дверь открыта");
  e.who = std::string(3 * kMaxExplanationText, 'x');
  SetExplanation(kept, e);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].who.size(), kMaxExplanationText);
  EXPECT_EQ(ExplanationOf(entry, kept).cause, "Дверь открыта");
  SetExplanation(kept, ExcursionExplanation{e.logger, e.zone, e.above, e.threshold, e.start, "", " ", ""});
  EXPECT_TRUE(kept.empty());
}

TEST(StatisticsTable, ZonesDelaysAndTheEnergyInTheTableTheLinesAndTheCsv) {
  AlarmLimits limits = Fridge();
  limits.zones = {Zone("Действие", true, 9, std::nullopt, 30)};
  std::vector<NamedStatistics> series = {
      {1, "Холодильник", limits, false, ComputeStatistics(FridgeRecord(), limits)},
      {2, "Шкаф", Fridge(), true, ComputeStatistics(FridgeRecord(), Fridge())},
  };
  EXPECT_EQ(LimitsText(limits),
            "верхний предел 8,00 °С: задержка тревоги 60 мин; нижний предел 2,00 °С: задержка тревоги 15 мин; "
            "зона «Действие»: выше 9,00 °С, суммарная задержка 30 мин");
  EXPECT_EQ(LimitsText(AlarmLimits{8.0, 2.0, 30, 120}),
            "верхний предел 8,00 °С, нижний предел 2,00 °С, задержка тревоги 30 мин, суммарная задержка 120 мин");
  const LimitColumns columns = LimitColumnsFor(series);
  EXPECT_EQ(columns.zones, std::vector<std::string>{"Действие"});
  const std::vector<std::string> captions = StatisticsCaptions(columns);
  EXPECT_EQ(captions[14], "СКТ (ΔH = 83,144 кДж/моль), °С");
  ASSERT_EQ(captions.size(), 15u + 3 * 7);
  EXPECT_EQ(captions[29], "Порог, зона «Действие», °С");
  EXPECT_EQ(captions[35], "Причина тревоги (зона «Действие»)");
  std::vector<std::string> first, second;
  for (const StatisticsCell& c : StatisticsRow(series[0], columns)) first.push_back(StatisticsCellText(c));
  for (const StatisticsCell& c : StatisticsRow(series[1], columns)) second.push_back(StatisticsCellText(c));
  // 11:50 9,4 and 12:00 9,1: 20 minutes above 9, short of the total delay.
  EXPECT_EQ(std::vector<std::string>(first.begin() + 29, first.end()),
            (std::vector<std::string>{"9,00", "1", "0:20", "0:20", "05.03.2014 11:50", "нет", ""}));
  EXPECT_EQ(std::vector<std::string>(second.begin() + 29, second.end()), std::vector<std::string>(7, ""));
  // The compact table states the total rules once some zone has one.
  EXPECT_TRUE(CompactLimitColumnsFor(series).reasons);

  StatisticsOptions options;
  options.mktActivationEnergy = 90.5;
  std::vector<Reading> day;
  for (int h = 0; h < 25; ++h) day.push_back({41703.0 + h / 24.0, 5.0});
  series.push_back({3, "Склад", AlarmLimits{}, false, ComputeStatistics(day, {}, options)});
  EXPECT_EQ(MktCaption(90.5), "СКТ (ΔH = 90,5 кДж/моль)");
  const std::string csv = StatisticsCsv(series, kStart, kStart + 1);
  const std::string header = csv.substr(0, csv.find('\n'));
  EXPECT_NE(header.find(",range_to,zone3_name,zone3_direction,zone3_limit,zone3_excursions,zone3_minutes,"
                        "zone3_longest_min,zone3_first,zone3_alarm,zone3_alarm_reason,mkt_24h_max,mkt_24h_start,"
                        "mkt_30d_max,mkt_30d_start,mkt_dh"),
            std::string::npos)
      << header;
  EXPECT_NE(csv.find(",Действие,above,9.00,1,20,20,2014-03-05 11:50,no,,,,,,83.144\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",,,,,,,,,,5.00,2014-03-05 00:00,,,90.5\n"), std::string::npos) << csv;
}

}  // namespace
}  // namespace vx
