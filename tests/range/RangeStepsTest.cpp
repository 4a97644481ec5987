#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/Convert.h"
#include "range/RangeSteps.h"

namespace vx {
namespace {

TDateTime At(const char* dayFirst) { return StrToDateTime(dayFirst, '.'); }

const char* Name(RangeSelector selector) {
  static const char* const names[] = {"fromDate", "fromHour", "fromMinute",
                                      "toDate",   "toHour",   "toMinute"};
  return names[static_cast<int>(selector)];
}

// The steps as a window would carry them out, one line each.
class RecordedControls : public RangeControls {
 public:
  void FillLists(const DaySpan& days, const std::vector<std::string>& hours,
                 const std::vector<std::string>& minutes) override {
    std::string line = "lists " + std::to_string(days.count) + " days";
    if (days.count > 0)
      line += " " + DateItem(days, 0) + ".." + DateItem(days, days.count - 1);
    line += ", " + std::to_string(hours.size()) + " hours";
    if (!hours.empty()) line += " " + hours.front() + ".." + hours.back();
    line += ", " + std::to_string(minutes.size()) + " minutes";
    if (!minutes.empty()) line += " " + minutes.front() + ".." + minutes.back();
    log.push_back(line);
  }
  void WriteSelector(RangeSelector selector, const std::string& text, int item) override {
    log.push_back(std::string(Name(selector)) + " \"" + text + "\" item " + std::to_string(item));
  }
  void ShowSelectors(bool shown) override { log.push_back(shown ? "show" : "hide"); }
  void RepaintGrid(int times) override { log.push_back("grid x" + std::to_string(times)); }

  std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST(RangeSteps, RebuildFillsTheListsThenWritesTheLoadedRangeShowsAndChecksTheGridOnce) {
  RecordedControls controls;
  RangeSteps range(controls);
  range.Rebuild(At("30.12.2013 22:00"), At("02.01.2014 01:30"));
  EXPECT_EQ(controls.log, (Log{"lists 4 days 30.12.2013..02.01.2014, 24 hours 0..23, 60 minutes 00..59",
                               "fromDate \"30.12.2013\" item 0", "fromHour \"22\" item 22",
                               "fromMinute \"00\" item 0", "toDate \"02.01.2014\" item 3",
                               "toHour \"1\" item 1", "toMinute \"30\" item 30", "show",
                               "grid x1"}));

  // A later load replaces whatever range was set with the whole widened one;
  // a start at exactly midnight writes its hour as "00".
  range.Write({"31.12.2013", "5", "00", "01.01.2014", "6", "00"});
  controls.log.clear();
  range.Rebuild(At("30.12.2013 00:00"), At("05.01.2014 23:59"));
  EXPECT_EQ(controls.log, (Log{"lists 7 days 30.12.2013..05.01.2014, 24 hours 0..23, 60 minutes 00..59",
                               "fromDate \"30.12.2013\" item 0", "fromHour \"00\" item 0",
                               "fromMinute \"00\" item 0", "toDate \"05.01.2014\" item 6",
                               "toHour \"23\" item 23", "toMinute \"59\" item 59", "show",
                               "grid x1"}));
}

TEST(RangeSteps, WrittenTextsStandAsTheyAreOnTheirListItemsAndLeaveTheListsAlone) {
  RecordedControls controls;
  RangeSteps range(controls);
  range.Rebuild(At("05.03.2014 08:00"), At("12.03.2014 17:30"));
  controls.log.clear();

  // A grid row's interval: hours with their leading zero.
  range.Write(TextsFromInterval("06/03/2014 09:05 - 07/03/2014 17:30"));
  EXPECT_EQ(controls.log, (Log{"fromDate \"06.03.2014\" item 1", "fromHour \"09\" item 9",
                               "fromMinute \"05\" item 5", "toDate \"07.03.2014\" item 2",
                               "toHour \"17\" item 17", "toMinute \"30\" item 30"}));

  // Texts the lists do not hold stand on no item.
  controls.log.clear();
  range.Write({"04.03.2014", "24", "60", "13.03.2014", "x", ""});
  EXPECT_EQ(controls.log, (Log{"fromDate \"04.03.2014\" item -1", "fromHour \"24\" item -1",
                               "fromMinute \"60\" item -1", "toDate \"13.03.2014\" item -1",
                               "toHour \"x\" item -1", "toMinute \"\" item -1"}));
}

TEST(RangeSteps, ClearEmptiesAndHidesWithoutTouchingTheGrid) {
  RecordedControls controls;
  RangeSteps range(controls);
  range.Rebuild(At("05.03.2014 08:00"), At("12.03.2014 17:30"));
  controls.log.clear();
  range.Clear();
  EXPECT_EQ(controls.log,
            (Log{"lists 0 days, 0 hours, 0 minutes", "fromDate \"\" item -1", "fromHour \"\" item -1",
                 "fromMinute \"\" item -1", "toDate \"\" item -1", "toHour \"\" item -1",
                 "toMinute \"\" item -1", "hide"}));

  // With the lists empty no text has an item to stand on.
  EXPECT_EQ(range.ItemOf(RangeSelector::FromDate, "05.03.2014"), -1);
  EXPECT_EQ(range.ItemOf(RangeSelector::ToHour, "9"), -1);
  EXPECT_EQ(range.ItemOf(RangeSelector::ToMinute, "00"), -1);
}

TEST(RangeSteps, ChangedAndChosenRangesDrawTheGridTwiceAfterTheTexts) {
  RecordedControls controls;
  RangeSteps range(controls);
  range.Rebuild(At("05.03.2014 08:00"), At("12.03.2014 17:30"));
  controls.log.clear();

  // The first drawing clears the flags of rows now outside, the second shows them.
  range.Changed();
  EXPECT_EQ(controls.log, (Log{"grid x2"}));

  controls.log.clear();
  range.Choose({"07.03.2014", "9", "00", "08.03.2014", "23", "59"});
  EXPECT_EQ(controls.log, (Log{"fromDate \"07.03.2014\" item 2", "fromHour \"9\" item 9",
                               "fromMinute \"00\" item 0", "toDate \"08.03.2014\" item 3",
                               "toHour \"23\" item 23", "toMinute \"59\" item 59", "grid x2"}));
}

// The rule a saved setup keeps follows how the texts were last written.
TEST(RangeSteps, RuleInForceFollowsTheLastWriting) {
  RecordedControls controls;
  RangeSteps range(controls);
  EXPECT_EQ(range.Rule().kind, RangeKind::WholeLoaded);
  range.Rebuild(At("01.02.2024 00:00"), At("10.03.2024 12:00"));
  EXPECT_EQ(range.Rule().kind, RangeKind::WholeLoaded);

  RangeChoice lastMonth;
  lastMonth.kind = RangeKind::LastMonth;
  controls.log.clear();
  range.Apply(lastMonth, CalendarDay{2024, 3, 10}, At("01.02.2024 00:00"), At("10.03.2024 12:00"));
  EXPECT_EQ(controls.log, (Log{"fromDate \"01.02.2024\" item 0", "fromHour \"00\" item 0",
                               "fromMinute \"00\" item 0", "toDate \"29.02.2024\" item 28",
                               "toHour \"23\" item 23", "toMinute \"59\" item 59", "grid x2"}));
  EXPECT_EQ(range.Rule(), lastMonth);

  range.Changed();
  EXPECT_EQ(range.Rule().kind, RangeKind::Fixed);
  range.Apply(lastMonth, CalendarDay{2024, 3, 10}, 0, 0);
  range.Write({"05.02.2024", "9", "00", "06.02.2024", "9", "00"});  // a row's interval
  EXPECT_EQ(range.Rule().kind, RangeKind::Fixed);
  range.Clear();
  EXPECT_EQ(range.Rule().kind, RangeKind::WholeLoaded);
}

// The loaded range changed under the texts (a row removed, a file found):
// the lists follow it and the texts the rule in force, the rule staying.
TEST(RangeSteps, RefitFollowsTheLoadedRangeByTheRuleInForce) {
  const CalendarDay today{2024, 3, 10};
  const RangeTexts byHand{"03.02.2024", "9", "00", "04.02.2024", "9", "00"};
  RecordedControls controls;
  RangeSteps range(controls);

  // The whole loaded range: the new one, written as a load writes it.
  range.Rebuild(At("01.02.2024 00:00"), At("10.03.2024 12:00"));
  controls.log.clear();
  range.Refit(true, At("02.02.2024 09:00"), At("05.02.2024 17:30"), byHand, today);
  EXPECT_EQ(controls.log,
            (Log{"lists 4 days 02.02.2024..05.02.2024, 24 hours 0..23, 60 minutes 00..59",
                 "fromDate \"02.02.2024\" item 0", "fromHour \"9\" item 9", "fromMinute \"00\" item 0",
                 "toDate \"05.02.2024\" item 3", "toHour \"17\" item 17", "toMinute \"30\" item 30",
                 "show", "grid x1"}));
  EXPECT_EQ(range.Rule().kind, RangeKind::WholeLoaded);

  // A range the user chose stays as it is shown.
  range.Changed();
  controls.log.clear();
  range.Refit(true, At("01.02.2024 00:00"), At("05.02.2024 17:30"), byHand, today);
  EXPECT_EQ(controls.log[1], "fromDate \"03.02.2024\" item 2");
  EXPECT_EQ(range.Rule().kind, RangeKind::Fixed);

  // Nothing loaded: emptied and hidden, the rule kept; a setup's rule taken
  // while nothing of it loads gives the texts once a file does.
  RangeChoice lastMonth;
  lastMonth.kind = RangeKind::LastMonth;
  range.Adopt(lastMonth);
  controls.log.clear();
  range.Refit(false, 0, 0, byHand, today);
  EXPECT_EQ(controls.log.back(), "grid x1");
  EXPECT_NE(std::find(controls.log.begin(), controls.log.end(), "hide"), controls.log.end());
  EXPECT_EQ(range.Rule(), lastMonth);
  // A file whose one reading is at 30.12.1899 00:00 is loaded all the same.
  controls.log.clear();
  range.Refit(true, 0, 0, {}, today);
  EXPECT_EQ(std::find(controls.log.begin(), controls.log.end(), "hide"), controls.log.end());
  EXPECT_EQ(controls.log.front(), "lists 1 days 30.12.1899..30.12.1899, 24 hours 0..23, 60 minutes 00..59");
  controls.log.clear();
  range.Refit(true, At("01.02.2024 00:00"), At("05.02.2024 17:30"), {}, today);
  EXPECT_EQ(controls.log[1], "fromDate \"01.02.2024\" item 0");
  EXPECT_EQ(controls.log[4], "toDate \"29.02.2024\" item -1");
  EXPECT_EQ(range.Rule(), lastMonth);
}

}  // namespace
}  // namespace vx
