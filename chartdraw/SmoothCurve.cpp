/*
 * Turns the points of a drawn line into Bezier pieces and thins series that are too dense. Both
 * curve functions run one template, which walks the neighbouring pairs and hands each pair, with
 * the point before and the point after, to Segment; they differ only in how distance is measured.
 * Nothing is kept between calls.
 */
#include "chartdraw/SmoothCurve.h"

#include <algorithm>
#include <cmath>

#include "chartdraw/ColumnThinning.h"

namespace vx::sheet {

namespace {

double Distance(const CurvePoint& a, const CurvePoint& b) { return std::hypot(b.x - a.x, b.y - a.y); }

double PlainDistance(const CurvePoint& a, const CurvePoint& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  return std::sqrt(dx * dx + dy * dy);
}

template <double (*distance)(const CurvePoint&, const CurvePoint&)>
CurveSegment Segment(const CurvePoint& a, const CurvePoint& b, const CurvePoint& c, const CurvePoint& d) {
  CurvePoint arm1{(c.x - a.x) / 6, (c.y - a.y) / 6};
  CurvePoint arm2{(d.x - b.x) / 6, (d.y - b.y) / 6};
  const double length = distance(b, c);
  const double ac = distance(a, c), bd = distance(b, d);
  // With length 1, ac 12 and bd 3 the arms are 2 and 0.5 long; the factor is 0.5 / 2 = 0.25,
  // giving 0.5 and 0.125. Where b equals c, length is 0 and both arms shrink to nothing.
  if (ac > 3 * length || bd > 3 * length) {
    const double longest = std::max(ac, bd) / 6;
    const double factor = longest > 0 ? std::min(1.0, length / 2 / longest) : 1.0;
    arm1 = {arm1.x * factor, arm1.y * factor};
    arm2 = {arm2.x * factor, arm2.y * factor};
  }
  return {b, {b.x + arm1.x, b.y + arm1.y}, {c.x - arm2.x, c.y - arm2.y}, c};
}

template <double (*distance)(const CurvePoint&, const CurvePoint&)>
std::vector<CurveSegment> Smooth(const std::vector<CurvePoint>& points) {
  std::vector<CurveSegment> segments;
  if (points.size() < 2) return segments;
  segments.reserve(points.size() - 1);
  const size_t last = points.size() - 1;
  for (size_t i = 0; i < last; ++i) {
    const CurvePoint& before = points[i == 0 ? 0 : i - 1];
    const CurvePoint& after = points[i + 1 == last ? last : i + 2];
    segments.push_back(Segment<distance>(before, points[i], points[i + 1], after));
  }
  return segments;
}

}  // namespace

std::vector<CurveSegment> SmoothCurve(const std::vector<CurvePoint>& points) { return Smooth<Distance>(points); }

std::vector<CurveSegment> SmoothCurveForPixels(const std::vector<CurvePoint>& points) {
  return Smooth<PlainDistance>(points);
}

std::vector<CurvePoint> ThinToColumns(const std::vector<CurvePoint>& points, double columnWidth) {
  // Written as a negation so that a NaN width also returns the points untouched.
  if (!(columnWidth > 0) || points.size() < 5) return points;
  std::vector<CurvePoint> kept;
  kept.reserve(std::min(points.size(), size_t{4096}));
  ColumnThinner thinner(0.0, columnWidth, [&](double x, double y) { kept.push_back({x, y}); });
  for (const CurvePoint& p : points) thinner.Add(p.x, p.y);
  thinner.Finish();
  return kept;
}

}  // namespace vx::sheet
