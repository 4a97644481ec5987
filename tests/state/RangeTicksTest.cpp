// Which ticks the range takes and gives back, and what is said when a
// setup's rule leaves no reading in it.
#include <gtest/gtest.h>

#include "range/RangeChoice.h"
#include "state/RangeTicks.h"

namespace vx {
namespace {

using P = RowPlacement;

// A zoom unticks rows 2 and 3; row 4 was unticked by hand before it. Any
// range that covers a row the zoom took gives its tick back, once; a range
// that does not leaves it waiting; the row unticked by hand stays unticked.
TEST(RangeTicks, RowsTheZoomUntickedComeBackWhenARangeCoversThem) {
  ProgramState s;
  s.SourceFiles = {"/1", "/2", "/3", "/4", "/5"};
  s.StrokaSt = 6;
  s.SeriesInclude = {0, 1, 1, 1, 0, 1};
  s.SeriesMissingTick[5] = true;  // a file not found: never ticked
  s.SeriesInclude[5] = 0;

  ChooseZoomRange(s, [&] { CheckRowsAgainstRange(s, {P::Inside, P::Outside, P::Outside, P::Outside, P::Unknown}); });
  EXPECT_EQ(s.SeriesInclude[2], 0);
  EXPECT_TRUE(s.SeriesUntickedByZoom[2] && s.SeriesUntickedByZoom[3]);
  EXPECT_FALSE(s.SeriesUntickedByZoom[1] || s.SeriesUntickedByZoom[4] || s.SeriesUntickedByZoom[5]);

  // Widened elsewhere so that rows 2 and 4 are covered, row 3 not yet.
  CheckRowsAgainstRange(s, {P::Inside, P::Inside, P::Outside, P::Inside, P::Inside});
  EXPECT_EQ(s.SeriesInclude[2], 1);
  EXPECT_EQ(s.SeriesInclude[3], 0);
  EXPECT_EQ(s.SeriesInclude[4], 0);
  EXPECT_EQ(s.SeriesInclude[5], 0);
  EXPECT_FALSE(s.SeriesUntickedByZoom[2]);
  EXPECT_TRUE(s.SeriesUntickedByZoom[3]);

  // Unticked by hand now, row 2 is the user's: a narrowing and a widening
  // made in the selectors leave it so.
  s.SeriesInclude[2] = 0;
  CheckRowsAgainstRange(s, {P::Inside, P::Outside, P::Outside, P::Inside, P::Inside});
  CheckRowsAgainstRange(s, {P::Inside, P::Inside, P::Inside, P::Inside, P::Inside});
  EXPECT_EQ(s.SeriesInclude[2], 0);
  EXPECT_EQ(s.SeriesInclude[3], 1);

  // A range that does not read decides nothing.
  s.SeriesUntickedByZoom[1] = true;
  s.SeriesInclude[1] = 0;
  CheckRowsAgainstRange(s, {P::Unknown});
  EXPECT_EQ(s.SeriesInclude[1], 0);
  EXPECT_TRUE(s.SeriesUntickedByZoom[1]);
}

TEST(RangeTicks, NoReadingsOfASetupsDateRuleAreSaidWithTheRange) {
  ProgramState s;
  s.SourceFiles = {"/old", "/gone"};
  s.StrokaSt = 3;
  s.SeriesExtent[1] = ProgramState::ReadingExtent{41000, 41010};
  s.SeriesMissingTick[2] = true;
  RangeChoice lastMonth;
  lastMonth.kind = RangeKind::LastMonth;
  const RangeTexts february{"01.02.2024", "00", "00", "29.02.2024", "23", "59"};
  EXPECT_EQ(NoReadingsInRangeNote(s, lastMonth, february),
            "В визуализируемом диапазоне (прошлый месяц: 01.02.2024 00:00 - 29.02.2024 23:59) нет показаний "
            "ни одного файла.");

  // Said only for a date rule, over readable texts, with a file loaded that
  // has no reading in the range.
  RangeChoice fixed;
  fixed.kind = RangeKind::Fixed;
  EXPECT_EQ(NoReadingsInRangeNote(s, fixed, february), "");
  EXPECT_EQ(NoReadingsInRangeNote(s, lastMonth, RangeTexts{"1", "x", "", "", "", ""}), "");
  s.SeriesExtent[1] = ProgramState::ReadingExtent{45300, 45330};  // 09.01.2024 .. 08.02.2024
  EXPECT_EQ(NoReadingsInRangeNote(s, lastMonth, february), "");
  s.RemoveRow(1);
  EXPECT_EQ(NoReadingsInRangeNote(s, lastMonth, february), "");  // nothing loaded
}

}  // namespace
}  // namespace vx
