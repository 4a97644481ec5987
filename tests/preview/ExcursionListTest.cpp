// The chart window's excursion list apart from its widgets: the rows made of
// the report's log, the readings next to a range, the excursion under a
// reading and the range that shows one.
#include <gtest/gtest.h>

#include "preview/ExcursionList.h"

namespace vx {
namespace {

constexpr double kMinute = 1.0 / 1440.0;
constexpr TDateTime kStart = 41703.375;  // 05.03.2014 09:00

std::vector<Reading> Every10(const std::vector<double>& values) {
  std::vector<Reading> readings;
  for (std::size_t i = 0; i < values.size(); ++i) readings.push_back({kStart + 10.0 * i * kMinute, values[i]});
  return readings;
}

// From 09:00 every 10 minutes: above 8 from 09:30 to 10:10 (9,5 the
// warmest), above the action level 9 from 09:40 to 09:50 within it, and
// still above 8 at the range's end.
ExcursionLog WarmLog(const std::vector<ExcursionExplanation>& explanations) {
  AlarmLimits limits{8.0, 2.0, 30};
  limits.zones = {{"Действие", true, 9, 0, std::nullopt}};
  const std::vector<Reading> readings = Every10({5, 5, 5, 8.5, 9.5, 8.8, 5, 5, 5, 8.2});
  StatisticsOptions options;
  options.neighbours.after = Reading{kStart + 100 * kMinute, 8.4};
  const NamedStatistics series{1, "Камера", limits, false, ComputeStatistics(readings, limits, options), "10001"};
  return BuildExcursionLog({series}, explanations, kStart, kStart + 90 * kMinute);
}

TEST(ExcursionList, RowsOfTheLogWithTheirExplanationsAndThoseListedApart) {
  const ExcursionExplanation explained{"10001", kUpperZoneName, true, 8, kStart + 30 * kMinute,
                                       "Дверь открыта", "Закрыли", "Иванов"};
  const ExcursionExplanation gone{"10001", kUpperZoneName, true, 8, kStart + 60 * kMinute, "Разгрузка", "", ""};
  const ExcursionLog log = WarmLog({explained, gone});
  const ExcursionList list = ExcursionListOf(log);
  EXPECT_EQ(list.captions, (std::vector<std::string>{"Ряд", "Зона", "Начало", "Конец", "Длительность, ч:мм",
                                                     "Крайнее, °С", "Тревога", "Пояснение"}));
  ASSERT_EQ(list.rows.size(), 4u);
  EXPECT_EQ(list.rows[0].cells, (std::vector<std::string>{"Камера", kUpperZoneName, "05.03.2014 09:30",
                                                          "05.03.2014 10:00", "0:30", "9,50", "тревога",
                                                          "Дверь открыта; Закрыли; Иванов"}));
  EXPECT_TRUE(list.rows[0].alarm);
  EXPECT_EQ(list.rows[0].entry, 0u);
  EXPECT_EQ(list.rows[1].cells[1], "Действие");
  EXPECT_EQ(list.rows[1].cells[2], "05.03.2014 09:40");
  // Cut by the range's end: marked, and no alarm for 10 minutes beyond.
  EXPECT_EQ(list.rows[2].cells[7], kEndCutText);
  EXPECT_FALSE(list.rows[2].alarm);
  // The explanation whose excursion the record does not hold.
  EXPECT_FALSE(list.rows[3].entry);
  EXPECT_EQ(list.rows[3].cells[0], "Камера");
  EXPECT_EQ(list.rows[3].cells[2], "05.03.2014 10:00");
  EXPECT_EQ(list.rows[3].cells[7], std::string(kNotInRecordText) + ": Разгрузка");
  EXPECT_TRUE(ExcursionListOf(ExcursionLog{}).rows.empty());
}

// Of readings of one time, the last in the file before the range and the
// first after it, whether the file is in time order or not.
TEST(ExcursionList, TheReadingsNextToARange) {
  const auto file = [](std::vector<double> time, std::vector<double> value) {
    FileReadings f;
    f.inTimeOrder = std::is_sorted(time.begin(), time.end());
    f.time = std::move(time);
    f.value = std::move(value);
    return f;
  };
  const RangeBounds bounds{10, 20};
  const FileReadings ordered = file({5, 8, 8, 10, 15, 20, 25, 25}, {1, 2, 3, 4, 5, 6, 7, 8});
  const FileReadings shuffled = file({25, 15, 8, 30, 8, 10, 25, 5}, {7, 5, 2, 9, 3, 4, 8, 1});
  for (const FileReadings* f : {&ordered, &shuffled}) {
    const RangeNeighbours around = NeighboursOf(*f, bounds);
    ASSERT_TRUE(around.before && around.after);
    EXPECT_EQ(around.before->time, 8);
    EXPECT_EQ(around.before->value, 3);
    EXPECT_EQ(around.after->time, 25);
    EXPECT_EQ(around.after->value, 7);
  }
  const RangeNeighbours none = NeighboursOf(ordered, RangeBounds{0, 100});
  EXPECT_FALSE(none.before);
  EXPECT_FALSE(none.after);
}

TEST(ExcursionList, TheExcursionUnderAReadingAndTheRangeThatShowsIt) {
  const ExcursionLog log = WarmLog({});
  // 09:45 lies in the excursion above 8 and in the one above 9 within it.
  EXPECT_EQ(ExcursionAt(log, 1, kStart + 45 * kMinute), 1u);
  EXPECT_EQ(ExcursionAt(log, 1, kStart + 35 * kMinute), 0u);
  EXPECT_FALSE(ExcursionAt(log, 1, kStart + 70 * kMinute));
  EXPECT_FALSE(ExcursionAt(log, 2, kStart + 35 * kMinute));

  const ExcursionLog again = WarmLog({});
  EXPECT_EQ(FindEntry(again, log.entries[1]), 1u);
  ExcursionLogEntry elsewhere = log.entries[1];
  elsewhere.row = 2;
  EXPECT_FALSE(FindEntry(again, elsewhere));

  // 09:30 to 10:00: half an hour around it, at least, on either side.
  const RangeTexts shown = ExcursionRange(log.entries[0].excursion, kStart - 1, kStart + 1);
  EXPECT_EQ(shown, (RangeTexts{"05.03.2014", "9", "00", "05.03.2014", "10", "30"}));
  // A day from 09:07 with a day either side snaps to half hours (three days
  // on the plot), and the loaded range from 04.03 21:00 bounds it.
  ExcursionRecord day;
  day.start = kStart + 7 * kMinute;
  day.end = kStart + 1 + 7 * kMinute;
  EXPECT_EQ(ExcursionRange(day, kStart - 0.5, kStart + 10),
            (RangeTexts{"04.03.2014", "21", "00", "07.03.2014", "9", "30"}));
}

}  // namespace
}  // namespace vx
