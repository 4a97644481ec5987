#pragma once
// Geometry of a chart's smoothed series lines, in page coordinates (points):
// the smoothing depends on the drawn scales, not on the data units.
#include <vector>

namespace vx::sheet {

struct CurvePoint {
  double x = 0, y = 0;
  friend bool operator==(const CurvePoint&, const CurvePoint&) = default;
};

// One cubic Bezier piece from `start` to `end`.
struct CurveSegment {
  CurvePoint start, control1, control2, end;
};

// The smoothed line through `points` in order: one segment per pair of
// neighbours, a Catmull-Rom spline with control points B + (C - A)/6 and
// C - (D - B)/6. At the two ends the end point stands in for its missing
// neighbour. Where a neighbour is more than three times as far as the
// segment is long, both arms are shortened by one factor to at most half the
// segment's length, so that the curve does not swing far beyond its points.
std::vector<CurveSegment> SmoothCurve(const std::vector<CurvePoint>& points);
// The same curve for a picture of pixels: distances by a plain square root,
// several times faster than std::hypot, which guards against overflow and
// the last bit; neither can show in a pixel.
std::vector<CurveSegment> SmoothCurveForPixels(const std::vector<CurvePoint>& points);

// Points that share one column of `columnWidth` with their neighbours are
// reduced to the first, the lowest, the highest and the last of the run, in
// their order: what is drawn looks the same at that resolution, and a series
// far denser than the page can show is drawn in a fraction of the time.
std::vector<CurvePoint> ThinToColumns(const std::vector<CurvePoint>& points, double columnWidth);

}  // namespace vx::sheet
