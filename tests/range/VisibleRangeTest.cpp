#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Convert.h"
#include "loggerfile/FileSummary.h"
#include "loggerfile/ReadingLine.h"
#include "range/VisibleRange.h"

namespace vx {
namespace {

TDateTime At(const char* dayFirst) { return StrToDateTime(dayFirst, '.'); }

TEST(DateItems, EveryCalendarDayOnceInAscendingOrder) {
  EXPECT_EQ(DateItems(At("30.12.2013 22:00"), At("02.01.2014 01:30")),
            (std::vector<std::string>{"30.12.2013", "31.12.2013", "01.01.2014", "02.01.2014"}));
  EXPECT_EQ(DateItems(At("05.03.2014 00:00"), At("05.03.2014 23:59")),
            (std::vector<std::string>{"05.03.2014"}));
  EXPECT_TRUE(DateItems(At("06.03.2014 00:00"), At("05.03.2014 23:59")).empty());

  const auto year = DateItems(At("01.02.2014 10:00"), At("01.02.2015 09:00"));
  ASSERT_EQ(year.size(), 366u);
  EXPECT_EQ(year.front(), "01.02.2014");
  EXPECT_EQ(year[27], "28.02.2014");
  EXPECT_EQ(year[28], "01.03.2014");
  EXPECT_EQ(year.back(), "01.02.2015");
  // A leap day is listed too.
  const auto leap = DateItems(At("28.02.2016 12:00"), At("01.03.2016 00:00"));
  EXPECT_EQ(leap, (std::vector<std::string>{"28.02.2016", "29.02.2016", "01.03.2016"}));
}

TEST(DateSpan, FirstDayAndLengthOfTheDateList) {
  const DaySpan span = DateSpan(At("30.12.2013 22:00"), At("02.01.2014 01:30"));
  EXPECT_EQ(span.count, 4);
  EXPECT_EQ(DateItem(span, 0), "30.12.2013");
  EXPECT_EQ(DateItem(span, 3), "02.01.2014");
  EXPECT_EQ(DateSpan(At("06.03.2014 00:00"), At("05.03.2014 23:59")).count, 0);
  const DaySpan all = DateSpan(At("01.01.0001 00:00"), At("31.12.9999 23:59"));
  EXPECT_EQ(all.count, 3652059);
  EXPECT_EQ(DateItem(all, all.count - 1), "31.12.9999");
}

TEST(TimeItems, HoursWithoutLeadingZeroMinutesWithTwoDigits) {
  const auto hours = HourItems();
  ASSERT_EQ(hours.size(), 24u);
  EXPECT_EQ(hours[0], "0");
  EXPECT_EQ(hours[9], "9");
  EXPECT_EQ(hours[23], "23");
  const auto minutes = MinuteItems();
  ASSERT_EQ(minutes.size(), 60u);
  EXPECT_EQ(minutes[0], "00");
  EXPECT_EQ(minutes[5], "05");
  EXPECT_EQ(minutes[59], "59");
}

TEST(TextsForLoadedRange, DatesAndTimesOfTheWholeRange) {
  struct Case {
    const char *min, *m;
    RangeTexts texts;
  } cases[] = {
      {"30.12.2013 22:00", "02.01.2014 01:30",
       {"30.12.2013", "22", "00", "02.01.2014", "1", "30"}},
      {"05.03.2014 00:00", "06.03.2014 00:00", {"05.03.2014", "00", "00", "06.03.2014", "00", "00"}},
      {"05.03.2014 00:30", "06.03.2014 09:05", {"05.03.2014", "0", "30", "06.03.2014", "9", "05"}},
      {"31.12.2014 23:59", "31.12.2014 23:59", {"31.12.2014", "23", "59", "31.12.2014", "23", "59"}},
  };
  for (const auto& c : cases) {
    const RangeTexts t = TextsForLoadedRange(At(c.min), At(c.m));
    EXPECT_EQ(t.fromDate, c.texts.fromDate) << c.min;
    EXPECT_EQ(t.fromHour, c.texts.fromHour) << c.min;
    EXPECT_EQ(t.fromMinute, c.texts.fromMinute) << c.min;
    EXPECT_EQ(t.toDate, c.texts.toDate) << c.m;
    EXPECT_EQ(t.toHour, c.texts.toHour) << c.m;
    EXPECT_EQ(t.toMinute, c.texts.toMinute) << c.m;
  }
}

// The report keeps readings with from <= time <= to: the bounds read back
// from the rebuilt texts must equal the reading times they came from, or the
// first and last readings would be lost.
TEST(ReadBounds, TextsOfTheLoadedRangeReadBackToTheReadingTimes) {
  for (const char* line : {" 05/03/2014 09:05 - 1", " 31/12/2013 23:59 - 1",
                           " 01/01/2014 00:00 - 1", " 29/02/2016 13:47 - 1",
                           " 01/06/1899 07:13 - 1"}) {
    TDateTime t = 0;
    ASSERT_TRUE(TryReadingTime(line, t)) << line;
    const RangeBounds b = ReadBounds(TextsForLoadedRange(t, t));
    EXPECT_EQ(b.from, t) << line;
    EXPECT_EQ(b.to, t) << line;
  }
}

TEST(ReadBounds, HourWithOrWithoutLeadingZeroReadsTheSame) {
  const RangeBounds a = ReadBounds({"05.03.2014", "9", "05", "06.03.2014", "0", "00"});
  const RangeBounds b = ReadBounds({"05.03.2014", "09", "05", "06.03.2014", "00", "00"});
  EXPECT_EQ(a.from, b.from);
  EXPECT_EQ(a.to, b.to);
  EXPECT_DOUBLE_EQ(a.from, 41703 + 9.0 / 24 + 5.0 / 1440);
  EXPECT_EQ(a.to, 41704);
}

TEST(ReadBounds, UnreadableTextsFailNamingTheText) {
  struct Case {
    RangeTexts texts;
    const char* named;
  } cases[] = {
      {{"", "9", "00", "06.03.2014", "0", "00"}, "\"\""},
      {{"05.03.2014", "24", "00", "06.03.2014", "0", "00"}, "\"24\""},
      {{"05.03.2014", "9", "60", "06.03.2014", "0", "00"}, "\"60\""},
      {{"05.03.2014", "9", "00", "31.02.2014", "0", "00"}, "\"31.02.2014\""},
      {{"05.03.2014", "9", "00", "06.03.2014", "ab", "00"}, "\"ab\""},
      {{"05.03.2014", "9", "00", "06.03.2014", "0", ""}, "\"\""},
      {{"05.03.2014 10:00", "9", "00", "06.03.2014", "0", "00"}, "\"05.03.2014 10:00\""},
  };
  for (const auto& c : cases) {
    try {
      ReadBounds(c.texts);
      ADD_FAILURE() << "read: " << c.named;
    } catch (const ConversionError& e) {
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
    }
  }
}

TEST(TextsFromInterval, CutsDatesHoursAndMinutesOfARowInterval) {
  struct Case {
    std::string interval;
    RangeTexts texts;
  } cases[] = {
      {"05/03/2014 09:05 - 12/03/2014 17:30",
       {"05.03.2014", "09", "05", "12.03.2014", "17", "30"}},
      {"12/03/2014 10:15 - 15/03/2014 09:30",
       {"12.03.2014", "10", "15", "15.03.2014", "09", "30"}},
      {" - ", {" - ", "", "", "", "", ""}},
      {"", {"", "", "", "", "", ""}},
      {"05/03/2014 09:05", {"05.03.2014", "09", "05", "", "", ""}},
      {"05/03/2014 09:05 - 12/03", {"05.03.2014", "09", "05", "12.03", "", ""}},
  };
  for (const auto& c : cases) {
    const RangeTexts t = TextsFromInterval(c.interval);
    EXPECT_EQ(t.fromDate, c.texts.fromDate) << c.interval;
    EXPECT_EQ(t.fromHour, c.texts.fromHour) << c.interval;
    EXPECT_EQ(t.fromMinute, c.texts.fromMinute) << c.interval;
    EXPECT_EQ(t.toDate, c.texts.toDate) << c.interval;
    EXPECT_EQ(t.toHour, c.texts.toHour) << c.interval;
    EXPECT_EQ(t.toMinute, c.texts.toMinute) << c.interval;
  }
}

// The extent of readings from one "dd/mm/yyyy hh:mm" text to another.
ReadingExtent Extent(const char* earliest, const char* latest) {
  ReadingExtent extent;
  EXPECT_TRUE(TryParseReadingTime(earliest, extent.earliest));
  EXPECT_TRUE(TryParseReadingTime(latest, extent.latest));
  return extent;
}

TEST(PlaceExtent, OutsideOnlyWhenEveryReadingLiesBeforeOrAfterTheRange) {
  const RangeTexts range{"05.03.2014", "9", "00", "06.03.2014", "18", "30"};
  struct Case {
    std::optional<ReadingExtent> extent;
    RowPlacement placement;
  } cases[] = {
      {Extent("05/03/2014 10:00", "05/03/2014 12:00"), RowPlacement::Inside},
      {Extent("01/03/2014 10:00", "09/03/2014 12:00"), RowPlacement::Inside},   // covers the range
      {Extent("04/03/2014 10:00", "05/03/2014 09:00"), RowPlacement::Inside},   // ends at from
      {Extent("06/03/2014 18:30", "07/03/2014 12:00"), RowPlacement::Inside},   // starts at to
      {Extent("04/03/2014 10:00", "05/03/2014 08:59"), RowPlacement::Outside},  // ends before
      {Extent("06/03/2014 18:31", "07/03/2014 12:00"), RowPlacement::Outside},  // starts after
      {Extent("05/03/2014 08:00", "05/03/2014 08:30"), RowPlacement::Outside},
      {std::nullopt, RowPlacement::Unknown},  // a file without readings
  };
  for (const auto& c : cases)
    EXPECT_EQ(PlaceExtent(c.extent, range), c.placement) << (c.extent ? c.extent->earliest : -1);

  const ReadingExtent inside = Extent("05/03/2014 10:00", "05/03/2014 12:00");
  const RangeTexts typed{"05.03.2014", "abc", "00", "06.03.2014", "18", "30"};
  EXPECT_EQ(PlaceExtent(inside, typed), RowPlacement::Unknown);
  // A from after the to is not refused: every file then lies outside one end.
  const RangeTexts reversed{"06.03.2014", "0", "00", "05.03.2014", "0", "00"};
  EXPECT_EQ(PlaceExtent(Extent("04/03/2014 10:00", "04/03/2014 12:00"), reversed), RowPlacement::Outside);
}

TEST(IntervalTextReadable, OnlyTwoReadableEndsOfferARange) {
  EXPECT_TRUE(IntervalTextReadable("05/03/2014 10:00 - 05/03/2014 12:00"));
  // Joined read-outs: the interval keeps the file's order, later before earlier.
  EXPECT_TRUE(IntervalTextReadable("10/03/2014 23:45 - 01/03/2014 00:00"));
  for (const char* text : {" - ", "", "05/03/2014 10:00 - ", "05/03/2014 10:00"})
    EXPECT_FALSE(IntervalTextReadable(text)) << text;
}

}  // namespace
}  // namespace vx
