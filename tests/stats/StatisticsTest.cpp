#include <gtest/gtest.h>

#include <algorithm>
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
    EXPECT_EQ(e->Alarm(), c.alarm);
    EXPECT_EQ(s.Alarm(), c.alarm);
  }
}

// Records as loggers and people hand them over: newest first, read out
// twice, with holes, several short excursions. Every figure worked out by
// hand from the minutes after 09:00.
TEST(Statistics, RecordsInAnyOrderWithGapsAndRepeatedMinutes) {
  struct Case {
    const char* name;
    std::vector<Reading> readings;
    AlarmLimits limits;  // an upper limit of 8 in every case
    int first, last;     // minutes after 09:00
    int interval;        // -1: none
    std::int64_t gaps, gapMinutes, longestGap;  // -1: none
    int count;
    std::int64_t total, longest;  // -1: none
    int firstAt;
    bool single, totalRule;
  };
  const auto upper = [](int delay, std::optional<int> total = std::nullopt) {
    return AlarmLimits{8.0, std::nullopt, delay, total};
  };
  // Twelve readings 15 minutes apart, all at 9 °С, three hours above 8.
  std::vector<Reading> ordered = Every(15, std::vector<double>(12, 9));
  const std::vector<Reading> newestFirst(ordered.rbegin(), ordered.rend());
  std::vector<Reading> twice;
  for (int i = 0; i < 12; ++i)
    for (int copy = 0; copy < 2; ++copy) twice.push_back({kStart + i * 15 * kMinute, 9});
  // Every 10 minutes with two holes of 30 minutes: one inside the excursion
  // 09:10 - 09:50, one among readings inside the band; then a second, short
  // excursion at 10:50.
  const std::vector<Reading> holes = At({0, 10, 20, 50, 60, 70, 100, 110}, {5, 9, 9, 9, 5, 5, 5, 9});
  // Three excursions of one reading each, 10 minutes apart.
  const std::vector<Reading> threeShort = Every(10, {9, 5, 9, 5, 9, 5});
  const Case cases[] = {
      {"in time order", ordered, upper(30), 0, 165, 15, 0, 0, 0, 1, 180, 180, 0, true, false},
      {"newest first", newestFirst, upper(30), 0, 165, 15, 0, 0, 0, 1, 180, 180, 0, true, false},
      // Readings of one minute add nothing, and no step of 0.
      {"each minute twice", twice, upper(30), 0, 165, 15, 0, 0, 0, 1, 180, 180, 0, true, false},
      // The hole inside counts in the excursion: 09:10 to 09:50 plus one interval.
      {"holes", holes, upper(50), 0, 110, 10, 2, 40, 20, 2, 60, 50, 10, true, false},
      {"holes, delay beyond the longest", holes, upper(51), 0, 110, 10, 2, 40, 20, 2, 60, 50, 10, false, false},
      {"holes, total delay met", holes, upper(51, 60), 0, 110, 10, 2, 40, 20, 2, 60, 50, 10, false, true},
      {"three short excursions", threeShort, upper(30, 30), 0, 50, 10, 0, 0, 0, 3, 30, 10, 0, false, true},
      {"three short, total not met", threeShort, upper(30, 31), 0, 50, 10, 0, 0, 0, 3, 30, 10, 0, false, false},
      {"both rules", threeShort, upper(10, 30), 0, 50, 10, 0, 0, 0, 3, 30, 10, 0, true, true},
      // All at one minute: no interval, no durations; delay 0 alone raises it.
      {"one minute, delay 0", At({5, 5, 5}, {9, 9, 9}), upper(0, 0), 5, 5, -1, -1, -1, -1, 1, -1, -1, 5, true, true},
      {"one minute, delay 5", At({5, 5, 5}, {9, 9, 9}), upper(5, 5), 5, 5, -1, -1, -1, -1, 1, -1, -1, 5, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SeriesStatistics s = ComputeStatistics(c.readings, c.limits);
    EXPECT_EQ(s.readings, c.readings.size());
    EXPECT_EQ(s.first, kStart + c.first * kMinute);
    EXPECT_EQ(s.last, kStart + c.last * kMinute);
    EXPECT_EQ(s.intervalMinutes.value_or(-1), c.interval);
    EXPECT_EQ(s.gaps.value_or(-1), c.gaps);
    EXPECT_EQ(s.gapMinutes.value_or(-1), c.gapMinutes);
    EXPECT_EQ(s.longestGapMinutes.value_or(-1), c.longestGap);
    ASSERT_TRUE(s.upper);
    EXPECT_EQ(s.upper->count, c.count);
    EXPECT_EQ(s.upper->totalMinutes.value_or(-1), c.total);
    EXPECT_EQ(s.upper->longestMinutes.value_or(-1), c.longest);
    EXPECT_EQ(s.upper->firstStart, kStart + c.firstAt * kMinute);
    EXPECT_EQ(s.upper->singleAlarm, c.single);
    EXPECT_EQ(s.upper->totalAlarm, c.totalRule);
  }
}

// A gap is a step longer than one and a half intervals, missing the step
// less one interval: at a 10-minute interval a step of 15 minutes is none,
// one of 16 misses 6.
TEST(Statistics, AGapIsAStepLongerThanOneAndAHalfIntervals) {
  const struct {
    std::vector<int> minutes;
    std::int64_t gaps, missing, longest;
  } cases[] = {
      {{0, 10, 20, 30, 44, 54, 64}, 0, 0, 0},
      {{0, 10, 20, 30, 45, 55, 65}, 0, 0, 0},
      {{0, 10, 20, 30, 46, 56, 66}, 1, 6, 6},
      {{0, 10, 20, 36, 46, 71, 81}, 2, 21, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.minutes[4] - c.minutes[3]);
    const SeriesStatistics s = ComputeStatistics(At(c.minutes, std::vector<double>(c.minutes.size(), 5)), {});
    EXPECT_EQ(s.intervalMinutes, 10);
    EXPECT_EQ(s.gaps, c.gaps);
    EXPECT_EQ(s.gapMinutes, c.missing);
    EXPECT_EQ(s.longestGapMinutes, c.longest);
  }
}

// A record with many different steps (a logger stopped now and then for
// longer each time) counts each step once: 10-minute readings with 17 gaps
// of 20 to 36 minutes miss 10 to 26 minutes each.
TEST(Statistics, ManyDifferentStepsAreEachCountedOnce) {
  std::vector<int> minutes{0};
  std::int64_t missing = 0;
  for (int gap = 0; gap < 17; ++gap) {
    for (int k = 0; k < 5; ++k) minutes.push_back(minutes.back() + 10);
    minutes.push_back(minutes.back() + 20 + gap);
    missing += 10 + gap;
  }
  const SeriesStatistics s = ComputeStatistics(At(minutes, std::vector<double>(minutes.size(), 5)), {});
  EXPECT_EQ(s.intervalMinutes, 10);
  EXPECT_EQ(s.gaps, 17);
  EXPECT_EQ(s.gapMinutes, missing);
  EXPECT_EQ(s.longestGapMinutes, 26);
}

// Equal times keep the order they came in, also when the rest is put in
// order: 09:00 9 °С, 09:00 5 °С is an excursion that ends at once.
TEST(Statistics, EqualTimesKeepTheirOrder) {
  const std::vector<Reading> readings = At({10, 0, 0}, {9, 9, 5});
  const SeriesStatistics s = ComputeStatistics(readings, {8.0, std::nullopt, 0});
  ASSERT_TRUE(s.upper);
  EXPECT_EQ(s.upper->count, 2);
  EXPECT_EQ(s.upper->firstStart, kStart);
  EXPECT_EQ(s.maxTime, kStart);
}

TEST(Statistics, NoReadingsHaveNoFigures) {
  const SeriesStatistics s = ComputeStatistics(std::vector<Reading>{}, {8.0, 2.0, 0});
  EXPECT_EQ(s.readings, 0u);
  EXPECT_FALSE(s.intervalMinutes);
  EXPECT_FALSE(s.upper);
  EXPECT_FALSE(s.Alarm());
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

// Each column in its place: two excursions of different lengths tell the
// total from the longest, a series without readings has its limits only,
// and the rows judged by their own limits say so.
TEST(StatisticsTable, CsvHasTheKeysAndEmptyFieldsWhereNoValueExists) {
  const AlarmLimits common{8.0, std::nullopt, 5};
  const AlarmLimits own{-17.0, -20.0, 0, 10};
  std::vector<NamedStatistics> rows = {
      // 09:05 - 09:15 and 09:25: 15 and 5 minutes above 8.
      {1, "Камера, 1", common, false, ComputeStatistics(Every(5, {5, 9, 9, 9, 7, 9}), common)},
      {2, "Морозильник", own, true, ComputeStatistics(Every(5, {-18, -16.5, -16.5, -21}), own)},
      {3, "Склад", common, false, ComputeStatistics(Every(5, {-0.004}), common)},
      {4, "Пустой", common, false, ComputeStatistics(std::vector<Reading>{}, common)},
  };
  EXPECT_EQ(StatisticsCsv(rows, kStart, kStart + 1439 * kMinute),
            "series,readings,first,last,interval_min,min,min_time,max,max_time,mean,stdev,mkt,"
            "upper_excursions,upper_minutes,upper_longest_min,upper_first,upper_alarm,"
            "lower_excursions,lower_minutes,lower_longest_min,lower_first,lower_alarm,"
            "upper_limit,lower_limit,gaps,gap_minutes,longest_gap_min,upper_alarm_reason,lower_alarm_reason,"
            "range_from,range_to,mkt_24h_max,mkt_24h_start,mkt_30d_max,mkt_30d_start,mkt_dh\n"
            "\"Камера, 1\",6,2014-03-05 09:00,2014-03-05 09:25,5,5.00,2014-03-05 09:00,9.00,"
            "2014-03-05 09:05,8.00,1.67,8.13,2,20,15,2014-03-05 09:05,yes,,,,,,"
            "8.00,,0,0,0,single,,2014-03-05 09:00,2014-03-06 08:59,,,,,83.144\n"
            "Морозильник,4,2014-03-05 09:00,2014-03-05 09:15,5,-21.00,2014-03-05 09:15,-16.50,"
            "2014-03-05 09:05,-18.00,2.12,-17.77,1,10,10,2014-03-05 09:05,yes,1,5,5,2014-03-05 09:15,yes,"
            "-17.00,-20.00,0,0,0,single+total,single,2014-03-05 09:00,2014-03-06 08:59,,,,,83.144\n"
            "Склад,1,2014-03-05 09:00,2014-03-05 09:00,,0.00,2014-03-05 09:00,0.00,"
            "2014-03-05 09:00,0.00,,0.00,0,,,,no,,,,,,8.00,,,,,,,2014-03-05 09:00,2014-03-06 08:59,,,,,83.144\n"
            "Пустой,0,,,,,,,,,,,,,,,,,,,,,8.00,,,,,,,2014-03-05 09:00,2014-03-06 08:59,,,,,83.144\n");
}

// A name is quoted where it holds a comma, a quote or a line end, a quote
// inside written twice; any other name stands as it is.
TEST(StatisticsTable, CsvQuotesANameOnlyWhereItMustAndDoublesItsQuotes) {
  const struct {
    const char* name;
    const char* field;
  } cases[] = {
      {"Камера \"А\"", "\"Камера \"\"А\"\"\""},
      {"Камера, 1", "\"Камера, 1\""},
      {"Камера\r\n1", "\"Камера\r\n1\""},
      {"Камера 1", "Камера 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string csv =
        StatisticsCsv({{1, c.name, {}, false, ComputeStatistics(Every(5, {4}), {})}}, kStart, kStart + 1);
    const std::string row = csv.substr(csv.find('\n') + 1);
    EXPECT_EQ(row.substr(0, row.find(",1,2014-03-05 09:00,")), c.field);
  }
}

// As a spreadsheet shows a stored number with "0.00": half away from zero on
// the shortest text that reads back as the number.
TEST(StatisticsTable, OneRoundingForEveryText) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {6.045, "6,05"},  {2.675, "2,68"},   {-0.005, "-0,01"}, {-0.004, "0,00"}, {1.005, "1,01"},
      {9.995, "10,00"}, {-9.995, "-10,00"}, {0.125, "0,13"},  {23.5, "23,50"},  {-17, "-17,00"},
      {0, "0,00"},      {1e20, "100000000000000000000,00"}, {1e-300, "0,00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TemperatureText(c.value), c.text);
  }
  EXPECT_EQ(TemperatureTextWithPoint(6.045), "6.05");
  // The mean of 6.04 and 6.05 is the double nearest 6.045, shown as such.
  const SeriesStatistics s = ComputeStatistics(Every(5, {6.04, 6.05}), {});
  EXPECT_EQ(StatisticsCellText({StatisticsCell::Kind::Temperature, s.mean, {}}), "6,05");
}

// Readings as the data sheet holds them are decimals of at most five
// places; a mean that lies exactly half-way between two hundredths is the
// double nearest that decimal, and so it is shown rounded away from zero.
// A floating sum would land a step off and show it 0,01 too close to zero.
TEST(Statistics, HalfWayMeansAreTheDoubleNearestTheirExactValue) {
  const struct {
    std::vector<double> readings;
    const char* mean;  // the exact mean, as a decimal
    const char* text;
  } cases[] = {
      {{2.29, 2.32}, "2.305", "2,31"},
      {{3.66, 3.69}, "3.675", "3,68"},
      {{-5.14, -5.17}, "-5.155", "-5,16"},
      {{0.24, 0.25}, "0.245", "0,25"},
      {{-0.01, 0}, "-0.005", "-0,01"},
      {{1.005, 1.005, 1.005}, "1.005", "1,01"},
      {{4.12345, 4.12346, 4.12347, 4.12344}, "4.123455", "4,12"},
      {{-17.73, -17.72, -17.71, -17.7}, "-17.715", "-17,72"},
      {{99999.99, 100000.00}, "99999.995", "100000,00"},
      {{23.5, 23.5}, "23.5", "23,50"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mean);
    const SeriesStatistics s = ComputeStatistics(Every(15, c.readings), {});
    EXPECT_EQ(s.mean, std::stod(c.mean));
    EXPECT_EQ(TemperatureText(s.mean), c.text);
  }
  // Sixty random pairs of two-decimal readings whose mean ends in 5.
  std::uint64_t seed = 2718281828;
  for (int i = 0; i < 60; ++i) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    const long long a = static_cast<long long>(seed >> 40) % 20001 - 10000;  // hundredths
    const long long b = a + 2 * static_cast<long long>((seed >> 20) % 50) + 1;
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(a + b) / 200);  // exact: n.nn5
    const SeriesStatistics s = ComputeStatistics(Every(15, {a / 100.0, b / 100.0}), {});
    EXPECT_EQ(s.mean, std::stod(text)) << a << " " << b;
  }
}

// The deviation is the double nearest the square root of the exact sample
// variance: exact where the root is a short decimal, as the mean is.
TEST(Statistics, DeviationIsTheDoubleNearestTheRootOfTheExactVariance) {
  const struct {
    std::vector<double> readings;
    double stdev;
    const char* text;
  } cases[] = {
      // Each variance is the square of a decimal ending in 5.
      {{15.20, 2.18, 17.47, 14.36}, 6.875, "6,88"},
      {{-16.16, -18.90, -12.69, -16.20}, 2.545, "2,55"},
      {{3.24, 3.38, 3.15, 3.24}, 0.095, "0,10"},
      {{1.00, 6.97, 5.20, 10.20}, 3.835, "3,84"},
      {{0, 0.005, 0.01}, 0.005, "0,01"},
      {{2.29, 2.29, 2.29}, 0, "0,00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const SeriesStatistics s = ComputeStatistics(Every(15, c.readings), {});
    ASSERT_TRUE(s.stdev);
    EXPECT_EQ(*s.stdev, c.stdev);
    EXPECT_EQ(TemperatureText(*s.stdev), c.text);
  }
  // Two readings a step apart: the root of an irrational variance, within
  // half a unit of the last place.
  const SeriesStatistics two = ComputeStatistics(Every(15, {0, 1}), {});
  EXPECT_EQ(*two.stdev, std::sqrt(0.5));
}

// Values that are no such decimal (or too large to sum in whole steps) are
// summed as before: figures near the exact ones, never a failure.
TEST(Statistics, ValuesBeyondTheSheetsDecimalsStillGiveTheirFigures) {
  const SeriesStatistics third = ComputeStatistics(Every(15, {1.0 / 3, 2.0 / 3}), {});
  EXPECT_NEAR(third.mean, 0.5, 1e-15);
  const SeriesStatistics huge = ComputeStatistics(Every(15, {1e300, 1e300}), {});
  EXPECT_EQ(huge.mean, 1e300);
  EXPECT_EQ(*huge.stdev, 0);
  const SeriesStatistics mixed = ComputeStatistics(Every(15, {2.29, 2.32, 1e12}), {});
  EXPECT_NEAR(mixed.mean, (2.29 + 2.32 + 1e12) / 3, 1e-3);
}

TEST(StatisticsTable, RowsAndTextsForTheSheetAndThePage) {
  const AlarmLimits limits{8.0, 2.0, 0};
  const AlarmLimits upperOnly{9.0, std::nullopt, 0, 60};
  const std::vector<NamedStatistics> series = {
      {1, "Камера", limits, false, ComputeStatistics(Every(30, {5, 9, 9, 9, 1}), limits)},
      {2, "Шкаф", upperOnly, true, ComputeStatistics(At({0, 30, 120}, {4, 5, 6}), upperOnly)},
      {3, "Пустой", limits, false, ComputeStatistics(std::vector<Reading>{}, limits)},
  };
  const LimitColumns columns = LimitColumnsFor(series);
  const auto captions = StatisticsCaptions(columns);
  ASSERT_EQ(captions.size(), 29u);
  EXPECT_EQ(StatisticsCaptions({}).size(), 15u);
  EXPECT_EQ(captions[15], "Верхний предел, °С");
  EXPECT_EQ(captions[21], "Причина тревоги (верхний)");
  EXPECT_EQ(captions[22], "Нижний предел, °С");
  std::vector<std::vector<std::string>> texts;
  for (const NamedStatistics& s : series) {
    const auto cells = StatisticsRow(s, columns);
    EXPECT_EQ(cells.size(), captions.size());
    texts.emplace_back();
    for (const auto& c : cells) texts.back().push_back(StatisticsCellText(c));
  }
  EXPECT_EQ(texts[0], (std::vector<std::string>{
                          "Камера", "5", "05.03.2014 09:00", "05.03.2014 11:00", "30", "0", "0:00", "0:00",
                          "1,00", "05.03.2014 11:00", "9,00", "05.03.2014 09:30", "6,60", "3,58", "7,15",
                          "8,00", "1", "1:30", "1:30", "05.03.2014 09:30", "тревога", "задержка",
                          "2,00", "1", "0:30", "0:30", "05.03.2014 11:00", "тревога", "задержка"}));
  // Steps 30 and 90: a tie, the smaller is the interval and the 90 a gap
  // missing an hour. Its own limits have no lower one.
  EXPECT_EQ(texts[1], (std::vector<std::string>{
                          "Шкаф", "3", "05.03.2014 09:00", "05.03.2014 11:00", "30", "1", "1:00", "1:00",
                          "4,00", "05.03.2014 09:00", "6,00", "05.03.2014 11:00", "5,00", "1,00", "5,04",
                          "9,00", "0", "0:00", "0:00", "", "нет", "", "", "", "", "", "", "", ""}));
  std::vector<std::string> empty(29, "");
  empty[0] = "Пустой";
  empty[1] = "0";
  empty[15] = "8,00";
  empty[22] = "2,00";
  EXPECT_EQ(texts[2], empty);

  // A table beside the limits in words leaves out what would repeat them:
  // each row's limit while every row has the common ones, and the rule while
  // no series has a total delay. The rest keep their captions and texts.
  EXPECT_EQ(CompactLimitColumnsFor(series), columns);
  const std::vector<NamedStatistics> common = {series[0], series[2]};
  const LimitColumns compact = CompactLimitColumnsFor(common);
  EXPECT_EQ(compact, (LimitColumns{true, true, false, false}));
  const auto compactCaptions = StatisticsCaptions(compact);
  ASSERT_EQ(compactCaptions.size(), 25u);
  EXPECT_EQ(compactCaptions[15], "Выходов выше верхнего предела");
  EXPECT_EQ(compactCaptions[19], "Тревога (верхний)");
  EXPECT_EQ(compactCaptions[20], "Выходов ниже нижнего предела");
  for (const NamedStatistics& s : common) {
    std::vector<std::string> full, shown;
    for (const auto& c : StatisticsRow(s, columns)) full.push_back(StatisticsCellText(c));
    for (const auto& c : StatisticsRow(s, compact)) shown.push_back(StatisticsCellText(c));
    ASSERT_EQ(shown.size(), compactCaptions.size());
    for (size_t c = 0; c < shown.size(); ++c) {
      const size_t at = std::find(captions.begin(), captions.end(), compactCaptions[c]) - captions.begin();
      ASSERT_LT(at, full.size()) << compactCaptions[c];
      EXPECT_EQ(shown[c], full[at]) << s.name << ": " << compactCaptions[c];
    }
  }
  const std::vector<NamedStatistics> totalDelay = {series[0], {4, "Ящик", upperOnly, false, {}}};
  EXPECT_TRUE(CompactLimitColumnsFor(totalDelay).reasons);
  EXPECT_FALSE(CompactLimitColumnsFor(totalDelay).values);

  EXPECT_EQ(StatisticsContext("05.03.2014 9:00 - 05.03.2014 23:59", series),
            (std::vector<std::string>{
                "Визуализируемый диапазон: 05.03.2014 9:00 - 05.03.2014 23:59",
                "Пределы тревоги: верхний предел 8,00 °С, нижний предел 2,00 °С, задержка тревоги 0 мин",
                "Пределы ряда \"Шкаф\": верхний предел 9,00 °С, задержка тревоги 0 мин, суммарная задержка 60 мин"}));
  std::vector<std::string> summary;
  for (const auto& line : StatisticsSummary(series)) summary.push_back(SummaryLineText(line));
  EXPECT_EQ(summary, (std::vector<std::string>{
                         "Самое высокое показание: 9,00 °С, Камера, 05.03.2014 09:30",
                         "Самое низкое показание: 1,00 °С, Камера, 05.03.2014 11:00",
                         "Самое высокое среднее: 6,60 °С, Камера",
                         "Самое низкое среднее: 5,00 °С, Шкаф",
                         "тревога: 1 из 2 рядов",
                     }));
  EXPECT_TRUE(StatisticsSummary({}).empty());
  EXPECT_EQ(SummaryLineText(StatisticsSummary({series[0]}).back()), "тревога: 1 из 1 ряда");
  EXPECT_EQ(DurationText(1590), "26:30");
  EXPECT_EQ(TemperatureText(-0.001), "0,00");
  // An absurd reading is written out whole, not cut off into stray bytes.
  const std::string huge = TemperatureText(-1.7e308);
  EXPECT_EQ(huge.size(), 1 + 309 + 3u);
  EXPECT_EQ(std::stod(huge.substr(0, huge.size() - 3)), -1.7e308);
  EXPECT_EQ(huge.substr(huge.size() - 3), ",00");
}

// The places a record breaks for the chart window are the steps the figures
// count as gaps: longer than one and a half intervals; a step back in time
// (a second read-out) is none.
TEST(Statistics, GapsOfARecordAreTheStepsItsFiguresCountAsGaps) {
  const struct {
    const char* name;
    std::vector<int> minutes;
    std::vector<std::size_t> gaps;
  } cases[] = {
      {"regular", {0, 10, 20, 30}, {}},
      {"a step of exactly one and a half", {0, 10, 20, 35, 45}, {}},
      {"a minute more", {0, 10, 20, 36, 46}, {2}},
      {"two holes", {0, 10, 40, 50, 60, 120}, {1, 4}},
      {"one minute only", {5, 5, 5}, {}},
      {"read out twice", {0, 10, 20, 30, 0, 10, 20, 30}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TDateTime> times;
    for (const int m : c.minutes) times.push_back(kStart + m * kMinute);
    EXPECT_EQ(GapsInRecord(times.data(), times.size()), c.gaps);
    if (!std::is_sorted(c.minutes.begin(), c.minutes.end())) continue;
    const SeriesStatistics s = ComputeStatistics(At(c.minutes, std::vector<double>(c.minutes.size(), 5)), {});
    EXPECT_EQ(static_cast<std::size_t>(s.gaps.value_or(0)), c.gaps.size());
  }
}

}  // namespace
}  // namespace vx
