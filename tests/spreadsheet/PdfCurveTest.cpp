// Control points of the smoothed series line and the thinning of dense series.
#include <gtest/gtest.h>

#include "chartdraw/SmoothCurve.h"

namespace vx::sheet {
namespace {

void ExpectPoint(const CurvePoint& actual, double x, double y, const char* what) {
  EXPECT_NEAR(actual.x, x, 1e-12) << what;
  EXPECT_NEAR(actual.y, y, 1e-12) << what;
}

TEST(SmoothCurve, InnerSegmentUsesBothNeighbours) {
  const auto segments = SmoothCurve({{0, 0}, {6, 0}, {12, 6}, {18, 6}});
  ASSERT_EQ(segments.size(), 3u);
  // B + (C - A) / 6 and C - (D - B) / 6 for A(0,0) B(6,0) C(12,6) D(18,6).
  ExpectPoint(segments[1].start, 6, 0, "start");
  ExpectPoint(segments[1].control1, 8, 1, "control 1");
  ExpectPoint(segments[1].control2, 10, 5, "control 2");
  ExpectPoint(segments[1].end, 12, 6, "end");
}

TEST(SmoothCurve, EndPointsStandInForTheirMissingNeighbours) {
  const auto segments = SmoothCurve({{0, 0}, {6, 6}, {12, 0}});
  ASSERT_EQ(segments.size(), 2u);
  ExpectPoint(segments[0].control1, 1, 1, "first: P0 + (P1 - P0) / 6");
  ExpectPoint(segments[1].control2, 11, 1, "last: Pn - (Pn - Pn-1) / 6");
  // Two points make one straight piece.
  const auto line = SmoothCurve({{0, 0}, {6, 3}});
  ASSERT_EQ(line.size(), 1u);
  ExpectPoint(line[0].control1, 1, 0.5, "line control 1");
  ExpectPoint(line[0].control2, 5, 2.5, "line control 2");
  EXPECT_TRUE(SmoothCurve({{1, 1}}).empty());
  EXPECT_TRUE(SmoothCurve({}).empty());
}

TEST(SmoothCurve, FarNeighbourShortensBothArmsByOneFactor) {
  // |AC| = 101 is far more than three times |BC| = 1: the longer arm is cut
  // to half the segment and the other by the same factor.
  const auto segments = SmoothCurve({{-100, 0}, {0, 0}, {1, 0}, {2, 0}});
  const double factor = 0.5 / (101.0 / 6);
  ExpectPoint(segments[1].control1, 0.5, 0, "long arm");
  ExpectPoint(segments[1].control2, 1 - 2.0 / 6 * factor, 0, "short arm");
  // Within the limit nothing is shortened.
  const auto even = SmoothCurve({{-2, 0}, {0, 0}, {1, 0}, {2, 0}});
  ExpectPoint(even[1].control1, 0.5, 0, "three times exactly");
}

TEST(ThinToColumns, KeepsTheExtremesOfEachColumnInOrder) {
  std::vector<CurvePoint> dense;
  for (int i = 0; i < 1000; ++i) dense.push_back({i * 0.0001, i == 300 ? 9.0 : (i == 700 ? -9.0 : 0.0)});
  dense.push_back({5, 1});  // another column
  const auto kept = ThinToColumns(dense, 0.25);
  const std::vector<CurvePoint> expected = {{0, 0}, {0.03, 9}, {0.07, -9}, {0.0999, 0}, {5, 1}};
  ASSERT_EQ(kept.size(), expected.size());
  for (size_t i = 0; i < kept.size(); ++i) ExpectPoint(kept[i], expected[i].x, expected[i].y, "kept");

  // Sparse points are all kept.
  const std::vector<CurvePoint> sparse = {{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}, {5, 1}};
  EXPECT_EQ(ThinToColumns(sparse, 0.25), sparse);
}

}  // namespace
}  // namespace vx::sheet
