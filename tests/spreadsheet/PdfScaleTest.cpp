// Axis scales chosen as a spreadsheet chooses them for bounds left automatic.
#include <cmath>
#include <limits>
#include <optional>

#include <gtest/gtest.h>

#include "chartdraw/ChartScale.h"

namespace vx::sheet {
namespace {

// Converts to each optional field of a case, so one name leaves a minimum, a maximum or a unit to
// be worked out from the data.
constexpr auto kAuto = std::nullopt;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// One call and its expected result. The minor unit has no field because the test takes it as a
// fifth of the major one: 20 gives 4.
struct ScaleCase {
  const char* what;
  double dataMin, dataMax;
  std::optional<double> minimum, maximum, unit;
  double expectMin, expectMax, expectUnit;
};

class AxisScaleTable : public ::testing::TestWithParam<ScaleCase> {};

// Comparison allows for a few units in the last place, since units such as 0.1 and 1/24 have no
// exact double.
TEST_P(AxisScaleTable, ResolvesBoundsAndUnit) {
  const ScaleCase& c = GetParam();
  const AxisScale s = ResolveAxisScale(true, c.dataMin, c.dataMax, c.minimum, c.maximum, c.unit);
  EXPECT_DOUBLE_EQ(s.minimum, c.expectMin) << c.what;
  EXPECT_DOUBLE_EQ(s.maximum, c.expectMax) << c.what;
  EXPECT_DOUBLE_EQ(s.majorUnit, c.expectUnit) << c.what;
  EXPECT_DOUBLE_EQ(s.minorUnit, c.expectUnit / 5) << c.what;
}

// Data ending on a tick still gets one more unit of room: 100 with unit 20 ends at 120, and -30
// with unit 5 starts at -35. A bad setting is dropped without the others: minimum 50, maximum 10,
// unit 10 keeps the 50 and the unit, and ends at 110. Tests are named by index because the
// descriptions hold spaces, which test names may not.
INSTANTIATE_TEST_SUITE_P(
    Cases, AxisScaleTable,
    ::testing::Values(
        // Positive data far enough from zero keeps zero as the minimum.
        ScaleCase{"0..100", 0, 100, kAuto, kAuto, kAuto, 0, 120, 20},
        ScaleCase{"20..25 starts at 0", 20, 25, kAuto, kAuto, kAuto, 0, 30, 5},
        // Close together (min at least 5/6 of max): the minimum follows the data.
        ScaleCase{"95..100", 95, 100, kAuto, kAuto, kAuto, 94, 101, 1},
        ScaleCase{"readings around zero", -7.25, 23.5, kAuto, kAuto, kAuto, -10, 30, 5},
        ScaleCase{"negative data ends at 0", -30, -20, kAuto, kAuto, kAuto, -35, 0, 5},
        ScaleCase{"fixed bounds, automatic unit", 3, 4, -10.0, 40.0, kAuto, -10, 40, 5},
        ScaleCase{"fixed bounds and unit", 3, 4, -10.0, 40.0, 3.0, -10, 40, 3},
        ScaleCase{"time axis: one day, automatic unit", 41703, 41703.5, 41703.0, 41704.0, kAuto, 41703,
                  41704, 0.1},
        ScaleCase{"time axis: one day by the hour", 41703, 41703.5, 41703.0, 41704.0, 1.0 / 24, 41703,
                  41704, 1.0 / 24},
        ScaleCase{"fixed minimum only", 0, 100, 10.0, kAuto, kAuto, 10, 110, 10},
        // Settings that no axis can show are taken as automatic.
        ScaleCase{"unit 0", 0, 100, kAuto, kAuto, 0.0, 0, 120, 20},
        ScaleCase{"negative unit", 0, 100, kAuto, kAuto, -5.0, 0, 120, 20},
        ScaleCase{"a million ticks", 0, 100, kAuto, kAuto, 1e-4, 0, 120, 20},
        ScaleCase{"maximum below minimum", 0, 100, 50.0, 10.0, 10.0, 50, 110, 10},
        ScaleCase{"bounds not numbers", 0, 100, kNaN, kNaN, kNaN, 0, 120, 20},
        ScaleCase{"bounds beyond any span", 0, 100, -1e308, 1e308, kAuto, 0, 120, 20}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Finiteness is checked separately because infinite bounds would pass the order check. A NaN unit
// fails, as it compares false with 0.
void ExpectUsable(const AxisScale& s, const char* what) {
  EXPECT_TRUE(std::isfinite(s.minimum) && std::isfinite(s.maximum)) << what;
  EXPECT_LT(s.minimum, s.maximum) << what;
  EXPECT_GT(s.majorUnit, 0) << what;
}

TEST(AxisScale, DegenerateDataStillGivesAUsableScale) {
  const struct {
    const char* what;
    bool hasData;
    double lo, hi;
  } cases[] = {
      {"no data", false, 0, 0},
      {"one value", true, 20, 20},
      {"one zero", true, 0, 0},
      {"one negative", true, -4, -4},
      {"the whole range of doubles", true, -1e308, 1e308},
      {"infinite data", true, -std::numeric_limits<double>::infinity(), 5},
  };
  for (const auto& c : cases) {
    const AxisScale s = ResolveAxisScale(c.hasData, c.lo, c.hi, kAuto, kAuto, kAuto);
    ExpectUsable(s, c.what);
    // Only rows with ordinary finite data must also lie inside the scale; for the others a usable
    // scale is enough.
    if (c.hasData && std::isfinite(c.lo) && std::fabs(c.lo) < 1e300) {
      EXPECT_LE(s.minimum, c.lo) << c.what;
      EXPECT_GE(s.maximum, c.hi) << c.what;
    }
  }
}

TEST(AxisScale, BoundsAtTheLimitOfDoublesStillGiveAUsableScale) {
  ExpectUsable(ResolveAxisScale(true, 0, 10, 1e306, kAuto, kAuto), "huge fixed minimum");
  ExpectUsable(ResolveAxisScale(true, 0, 10, kAuto, -1e306, kAuto), "huge negative fixed maximum");
  // Near 1e306 neighbouring doubles are about 1e290 apart, so adding an ordinary step changes
  // nothing and the bounds could end up equal.
  ExpectUsable(ResolveAxisScale(true, 0, 10, 1e306, 1e306 * (1 + 1e-15), kAuto), "bounds one step apart");
}

TEST(NiceStep, RoundsUpToOneTwoOrFive) {
  const struct { double rough, nice; } cases[] = {
      {0.7, 1}, {1, 1}, {1.01, 2}, {2.86, 5}, {5, 5}, {5.5, 10}, {0.105, 0.2}, {3e-7, 5e-7}, {0.1, 0.1}};
  // A step already nice must stay: 0.1 is inexact in binary, and a slip in finding its power of
  // ten would raise it to 0.2.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(NiceStep(c.rough), c.nice) << c.rough;
}

TEST(TickValues, StepsWithoutBinaryNoise) {
  const std::vector<double> ticks = TickValues(0, 1, 0.1);
  ASSERT_EQ(ticks.size(), 11u);
  // 3 * 0.1 is 0.30000000000000004; the label must read 0,3.
  EXPECT_EQ(ticks[3], 0.3);
  // Compared exactly: adding 0.1 ten times would give 0.9999999999999999.
  EXPECT_EQ(ticks[10], 1.0);
  // A unit that does not divide the span stops at the last tick inside it.
  EXPECT_EQ(TickValues(-10, 40, 3).back(), 38);
  // The day ticks of a time axis land on whole minutes.
  const std::vector<double> hours = TickValues(41703.375, 41704.375, 1.0 / 24);
  // Both ends count, so 24 hourly steps make 25 ticks; rounding must not push the last one past
  // the end and lose it.
  ASSERT_EQ(hours.size(), 25u);
  EXPECT_NEAR(hours[24], 41704.375, 1e-9);
  // Stepping by 0 would never reach the end, so the answer is no ticks.
  EXPECT_TRUE(TickValues(0, 1, 0).empty());
  EXPECT_TRUE(TickValues(1, 0, 0.1).empty());
  EXPECT_TRUE(TickValues(0, kNaN, 0.1).empty());
}

TEST(CrossingValue, ZeroWhenSpannedElseNearestBound) {
  // The result is 0 held within the bounds: a scale wholly above zero gives its minimum, one
  // wholly below its maximum.
  EXPECT_EQ(CrossingValue({-10, 30, 5, 1}), 0);
  EXPECT_EQ(CrossingValue({41703, 41704, 0.1, 0.02}), 41703);
  EXPECT_EQ(CrossingValue({-35, -5, 5, 1}), -5);
}

}  // namespace
}  // namespace vx::sheet
