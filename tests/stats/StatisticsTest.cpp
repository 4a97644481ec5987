#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "stats/Statistics.h"
#include "stats/StatisticsTable.h"

namespace vx {
namespace {

constexpr double kMinute = 1.0 / 1440.0;
constexpr TDateTime kStart = 41703.375;  // 05.03.2014 09:00

// Readings at the given minutes after 09:00 with the given values.
std::vector<Reading> At(const std::vector<int>& minutes, const std::vector<double>& values) {
  std::vector<Reading> r;
  for (size_t i = 0; i < values.size(); ++i) r.push_back({kStart + minutes[i] * kMinute, values[i]});
  return r;
}

// Readings every `step` minutes.
std::vector<Reading> Every(int step, const std::vector<double>& values) {
  std::vector<int> minutes;
  for (size_t i = 0; i < values.size(); ++i) minutes.push_back(static_cast<int>(i) * step);
  return At(minutes, values);
}

TEST(Statistics, BasicFiguresByHand) {
  struct Case {
    const char* name;
    std::vector<Reading> readings;
    int interval;  // -1: none
    double min, max;
    int minAt, maxAt;  // minutes after 09:00 of the first occurrence
    double mean;
    double stdev;  // -1: none
    double mkt;
  };
  const Case cases[] = {
      // A constant temperature is its own mean kinetic temperature.
      {"constant", Every(10, {5, 5, 5, 5}), 10, 5, 5, 0, 0, 5, 0, 5},
      // Two levels: 10000 / -ln((e^(-10000/273.15) + e^(-10000/283.15)) / 2) - 273.15.
      {"two levels", Every(15, {0, 10}), 15, 0, 10, 0, 15, 5, std::sqrt(50.0), 6.432679690542045},
      // Extremes keep their first occurrence; sample deviation of 3 1 5 1 5: mean 3, Σd² 16, /4.
      {"first occurrences", Every(5, {3, 1, 5, 1, 5}), 5, 1, 5, 5, 10, 3, 2, 3.1966476153271515},
      {"single reading", Every(5, {-7.25}), -1, -7.25, -7.25, 0, 0, -7.25, -1, -7.25},
      // Gaps 5, 10, 5, 10: a tie, the smaller wins.
      {"tied gaps", At({0, 5, 15, 20, 30}, {1, 1, 1, 1, 1}), 5, 1, 1, 0, 0, 1, 0, 1},
      // Gaps 10, 10, 5: the most frequent wins over the first.
      {"most frequent gap", At({0, 10, 20, 25}, {1, 1, 1, 1}), 10, 1, 1, 0, 0, 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SeriesStatistics s = ComputeStatistics(c.readings, {});
    EXPECT_EQ(s.readings, c.readings.size());
    EXPECT_EQ(s.first, c.readings.front().time);
    EXPECT_EQ(s.last, c.readings.back().time);
    if (c.interval < 0) EXPECT_FALSE(s.intervalMinutes);
    else EXPECT_EQ(s.intervalMinutes, c.interval);
    EXPECT_EQ(s.min, c.min);
    EXPECT_EQ(s.max, c.max);
    EXPECT_EQ(s.minTime, kStart + c.minAt * kMinute);
    EXPECT_EQ(s.maxTime, kStart + c.maxAt * kMinute);
    EXPECT_NEAR(s.mean, c.mean, 1e-12);
    if (c.stdev < 0) EXPECT_FALSE(s.stdev);
    else EXPECT_NEAR(s.stdev.value_or(-1), c.stdev, 1e-12);
    ASSERT_TRUE(s.mkt);
    EXPECT_NEAR(*s.mkt, c.mkt, 1e-9);
    EXPECT_FALSE(s.upper);
    EXPECT_FALSE(s.lower);
  }
}

TEST(Statistics, ExcursionsByHand) {
  struct Case {
    const char* name;
    std::vector<Reading> readings;
    AlarmLimits limits;
    bool upper;  // which limit is checked
    int count;
    std::int64_t minutes, longest;  // -1: none
    int firstAt;                    // minutes after 09:00; -1: none
    bool alarm;
  };
  const auto upper = [](double u, int delay = 0) { return AlarmLimits{u, std::nullopt, delay}; };
  const auto lower = [](double l, int delay = 0) { return AlarmLimits{std::nullopt, l, delay}; };
  const std::vector<Reading> broken = Every(5, {9, 9, 5, 9, 4, 9});
  const Case cases[] = {
      // Runs 9 9 | 9 | 9, broken by readings inside the band.
      {"broken runs", broken, upper(8), true, 3, 20, 10, 0, true},
      {"delay met exactly", broken, upper(8, 10), true, 3, 20, 10, 0, true},
      {"delay not met", broken, upper(8, 11), true, 3, 20, 10, 0, false},
      // A run that reaches the range's last reading ends there.
      {"run at the end", Every(5, {5, 9, 9}), upper(8), true, 1, 10, 10, 5, true},
      {"run at the start", Every(5, {9, 9, 5}), upper(8, 10), true, 1, 10, 10, 0, true},
      // A reading on the limit is inside the band, on both sides.
      {"on the upper limit", Every(5, {8, 8, 8}), upper(8), true, 0, 0, 0, -1, false},
      {"on the lower limit", Every(5, {8, 8, 8}), lower(8), false, 0, 0, 0, -1, false},
      {"below the lower", Every(10, {1, -1, -2, 3, -0.5}), lower(0, 20), false, 2, 30, 20, 10, true},
      // One reading has no interval: no durations; any excursion is enough at delay 0 only.
      {"single reading, delay 0", Every(5, {9}), upper(8), true, 1, -1, -1, 0, true},
      {"single reading, delay 5", Every(5, {9}), upper(8, 5), true, 1, -1, -1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SeriesStatistics s = ComputeStatistics(c.readings, c.limits);
    const std::optional<Excursions>& e = c.upper ? s.upper : s.lower;
    EXPECT_FALSE(c.upper ? s.lower : s.upper);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->count, c.count);
    EXPECT_EQ(e->totalMinutes.value_or(-1), c.minutes);
    EXPECT_EQ(e->longestMinutes.value_or(-1), c.longest);
    if (c.firstAt < 0) EXPECT_FALSE(e->firstStart);
    else EXPECT_EQ(e->firstStart, kStart + c.firstAt * kMinute);
    EXPECT_EQ(e->alarm, c.alarm);
    EXPECT_EQ(s.Alarm(), c.alarm);
  }
}

// A million readings against a plain long-double sum, and readings close to
// absolute zero, where exp(-ΔH/RT) is far below what a double holds.
TEST(Statistics, MeanKineticTemperatureIsStable) {
  std::vector<Reading> readings;
  readings.reserve(1000000);
  std::uint64_t seed = 12345;
  long double reference = 0;
  for (int i = 0; i < 1000000; ++i) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    const double value = -30.0 + 70.0 * static_cast<double>(seed >> 11) / 9007199254740992.0;
    readings.push_back({kStart + i * kMinute, value});
    reference += std::exp(-10000.0L / (static_cast<long double>(value) + 273.15L));
  }
  const long double expected = 10000.0L / -std::log(reference / 1000000.0L) - 273.15L;
  const SeriesStatistics s = ComputeStatistics(readings, {});
  ASSERT_TRUE(s.mkt);
  EXPECT_NEAR(*s.mkt, static_cast<double>(expected), 1e-9);
  EXPECT_EQ(MeanKineticTemperature(readings), s.mkt);

  const auto cold = ComputeStatistics(Every(1, {-273.1, -273.1, -273.1}), {});
  ASSERT_TRUE(cold.mkt);
  EXPECT_NEAR(*cold.mkt, -273.1, 1e-9);
  // A reading at absolute zero has no kinetic temperature at all.
  EXPECT_FALSE(ComputeStatistics(Every(1, {5, -273.15}), {}).mkt);
}

TEST(StatisticsTable, CsvHasTheKeysAndEmptyFieldsWhereNoValueExists) {
  AlarmLimits limits{8.0, std::nullopt, 5};
  std::vector<NamedStatistics> rows = {
      {1, "Камера, 1", ComputeStatistics(Every(5, {5, 9, 9, 7}), limits)},
      {3, "Склад", ComputeStatistics(Every(5, {-0.004}), limits)},
  };
  EXPECT_EQ(StatisticsCsv(rows),
            "series,readings,first,last,interval_min,min,min_time,max,max_time,mean,stdev,mkt,"
            "upper_excursions,upper_minutes,upper_longest_min,upper_first,upper_alarm,"
            "lower_excursions,lower_minutes,lower_longest_min,lower_first,lower_alarm\n"
            "\"Камера, 1\",4,2014-03-05 09:00,2014-03-05 09:15,5,5.00,2014-03-05 09:00,9.00,"
            "2014-03-05 09:05,7.50,1.91,7.66,1,10,10,2014-03-05 09:05,yes,,,,,\n"
            "Склад,1,2014-03-05 09:00,2014-03-05 09:00,,0.00,2014-03-05 09:00,0.00,"
            "2014-03-05 09:00,0.00,,0.00,0,,,,no,,,,,\n");
}

TEST(StatisticsTable, RowsAndTextsForTheSheetAndThePage) {
  AlarmLimits limits{8.0, 2.0, 0};
  const NamedStatistics row{1, "Камера", ComputeStatistics(Every(30, {5, 9, 9, 9, 1}), limits)};
  const auto captions = StatisticsCaptions(limits);
  const auto cells = StatisticsRow(row, limits);
  ASSERT_EQ(captions.size(), 22u);
  ASSERT_EQ(cells.size(), captions.size());
  EXPECT_EQ(StatisticsCaptions({}).size(), 12u);
  std::vector<std::string> texts;
  for (const auto& c : cells) texts.push_back(StatisticsCellText(c));
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "Камера", "5", "05.03.2014 09:00", "05.03.2014 11:00", "30", "1,00",
                       "05.03.2014 11:00", "9,00", "05.03.2014 09:30", "6,60", "3,58", "7,15",
                       "1", "1:30", "1:30", "05.03.2014 09:30", "тревога",
                       "1", "0:30", "0:30", "05.03.2014 11:00", "тревога"}));
  EXPECT_EQ(LimitsText(limits), "верхний предел 8,00 °С, нижний предел 2,00 °С, задержка тревоги 0 мин");
  EXPECT_EQ(DurationText(1590), "26:30");
  EXPECT_EQ(TemperatureText(-0.001), "0,00");
  // An absurd reading is written out whole, not cut off into stray bytes.
  const std::string huge = TemperatureText(-1.7e308);
  EXPECT_EQ(huge.size(), 1 + 309 + 3u);
  EXPECT_EQ(std::stod(huge.substr(0, huge.size() - 3)), -1.7e308);
  EXPECT_EQ(huge.substr(huge.size() - 3), ",00");
}

}  // namespace
}  // namespace vx
