// Series step of the chart renderer: the smoothed lines and the markers.
#include "spreadsheet/ChartRendererParts.h"

#include <QPainterPath>
#include <cmath>
#include <unordered_set>

#include "spreadsheet/PdfCurve.h"

namespace vx::sheet {

std::vector<CurvePoint> ChartRenderer::PagePoints(const SeriesPicture& series) const {
  std::vector<CurvePoint> points;
  points.reserve(std::min(series.x.size(), series.y.size()));
  ForEachPoint(series, [&](double x, double y) { points.push_back({ToPageX(x), ToPageY(y)}); });
  return points;
}

void ChartRenderer::DrawSeries() {
  p_.save();
  p_.setClipRect(L_.plot);
  p_.setBrush(Qt::NoBrush);
  std::vector<std::vector<CurvePoint>> pagePoints;
  for (const SeriesPicture& series : chart_.series) pagePoints.push_back(PagePoints(series));
  for (size_t i = 0; i < chart_.series.size(); ++i) DrawLine(chart_.series[i], pagePoints[i]);
  p_.restore();
  // Markers on the plot's edge are drawn whole, as the spreadsheet does.
  p_.save();
  double largest = 0;
  for (const SeriesPicture& series : chart_.series) largest = std::max(largest, MarkerSize(series));
  p_.setClipRect(L_.plot.adjusted(-largest, -largest, largest, largest));
  for (size_t i = 0; i < chart_.series.size(); ++i) DrawMarkers(chart_.series[i], pagePoints[i]);
  p_.restore();
}

void ChartRenderer::DrawLine(const SeriesPicture& series, const std::vector<CurvePoint>& points) {
  if (points.size() < 2 || !(series.lineWidth > 0)) return;
  const std::vector<CurveSegment> segments = SmoothCurve(ThinToColumns(points, kThinningCell));
  // The path is written in tenths of a point rounded to whole numbers: the
  // PDF then holds short integers instead of nine decimals per number,
  // which halves the file and the time to compress it, and a twentieth of
  // a point is far below what can be seen.
  auto at = [](const CurvePoint& point) {
    return QPointF(std::round(point.x * kPathUnits), std::round(point.y * kPathUnits));
  };
  QPainterPath path(at(segments.front().start));
  path.reserve(static_cast<int>(segments.size()) * 3 + 1);
  for (const CurveSegment& s : segments) {
    if (std::fabs(s.end.x - s.start.x) + std::fabs(s.end.y - s.start.y) < kShortestCurve)
      path.lineTo(at(s.end));
    else
      path.cubicTo(at(s.control1), at(s.control2), at(s.end));
  }
  p_.save();
  p_.scale(1 / kPathUnits, 1 / kPathUnits);
  p_.setPen(QPen(ToQColor(series.lineColor), series.lineWidth * kPathUnits, Qt::SolidLine, Qt::RoundCap,
                 Qt::RoundJoin));
  p_.drawPath(path);
  p_.restore();
}

void ChartRenderer::DrawMarkers(const SeriesPicture& series, const std::vector<CurvePoint>& points) {
  if (series.marker == MarkerKind::None) return;
  // Markers of one series are all alike: one more in a cell of a fifth of
  // its size that already holds one changes nothing that can be seen. So
  // many that they merge into a band are drawn as one shape, and then a
  // third of the size is fine enough for the band's edges and texture.
  std::vector<QPointF> centres = MarkerCentres(points, std::max(kThinningCell, MarkerSize(series) / 5.0));
  const bool band = centres.size() > kMarkersOneByOne;
  if (band) centres = MarkerCentres(points, std::max(kThinningCell, MarkerSize(series) / 3.0));
  const QPainterPath shape = MarkerShape(series.marker, MarkerSize(series) * kPathUnits);
  p_.save();
  p_.scale(1 / kPathUnits, 1 / kPathUnits);
  SetMarkerStyle(series, kPathUnits);
  if (!band) {
    // Each marker over the ones before it, as the spreadsheet draws them.
    for (const QPointF& centre : centres) p_.drawPath(shape.translated(centre));
  } else {
    // Filled as their union and outlined, at a small part of the cost.
    QPainterPath all;
    all.setFillRule(Qt::WindingFill);
    all.reserve(static_cast<int>(centres.size()) * (shape.elementCount() + 1));
    for (const QPointF& centre : centres) all.addPath(shape.translated(centre));
    p_.drawPath(all);
  }
  p_.restore();
}

// Centres, in tenths of a point, of the markers to draw: the first of the
// series' points inside the plot in each cell of `cell` points.
std::vector<QPointF> ChartRenderer::MarkerCentres(const std::vector<CurvePoint>& points, double cell) const {
  const QRectF inside = L_.plot.adjusted(-0.01, -0.01, 0.01, 0.01);
  std::unordered_set<std::uint64_t> filled;
  std::vector<QPointF> centres;
  for (const CurvePoint& point : points) {
    if (!inside.contains(point.x, point.y)) continue;
    const auto column = static_cast<std::uint64_t>(std::floor((point.x - inside.left()) / cell));
    const auto row = static_cast<std::uint64_t>(std::floor((point.y - inside.top()) / cell));
    if (filled.insert(column << 32 | row).second)
      centres.emplace_back(std::round(point.x * kPathUnits), std::round(point.y * kPathUnits));
  }
  return centres;
}

void ChartRenderer::SetMarkerStyle(const SeriesPicture& series, double units) {
  p_.setPen(QPen(ToQColor(series.markerForeground), kMarkerLineWidth * units, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
  p_.setBrush(ToQColor(series.markerBackground));
}

// The symbol of a marker kind in a size x size box centred on (0, 0).
QPainterPath ChartRenderer::MarkerShape(MarkerKind kind, double size) {
  const double h = size / 2;
  QPainterPath path;
  switch (kind) {
    case MarkerKind::None:
      break;
    case MarkerKind::Square:
      path.addRect(-h, -h, size, size);
      break;
    case MarkerKind::Diamond:
      path.addPolygon(QPolygonF({{0, -h}, {h, 0}, {0, h}, {-h, 0}}));
      path.closeSubpath();
      break;
    case MarkerKind::Triangle:
      path.addPolygon(QPolygonF({{0, -h}, {h, h}, {-h, h}}));
      path.closeSubpath();
      break;
    case MarkerKind::Circle:
      path.addEllipse(QPointF(0, 0), h, h);
      break;
    case MarkerKind::Dot:  // short bar: half the width, a fifth of the height
      path.addRect(-h / 2, -size / 10, h, size / 5);
      break;
    case MarkerKind::Dash:  // long bar: the full width
      path.addRect(-h, -size / 10, size, size / 5);
      break;
    case MarkerKind::X:
      AddStroke(path, {-h, -h}, {h, h});
      AddStroke(path, {-h, h}, {h, -h});
      break;
    case MarkerKind::Plus:
      AddStroke(path, {-h, 0}, {h, 0});
      AddStroke(path, {0, -h}, {0, h});
      break;
    case MarkerKind::Star:  // an asterisk: the X with an upright stroke
      AddStroke(path, {-h, -h}, {h, h});
      AddStroke(path, {-h, h}, {h, -h});
      AddStroke(path, {0, -h}, {0, h});
      break;
  }
  return path;
}

void ChartRenderer::AddStroke(QPainterPath& path, QPointF from, QPointF to) {
  path.moveTo(from);
  path.lineTo(to);
}

}  // namespace vx::sheet
