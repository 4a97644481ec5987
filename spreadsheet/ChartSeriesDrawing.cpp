// Series step of the chart renderer: the smoothed lines and the markers.
#include "spreadsheet/ChartRendererParts.h"

#include <QImage>
#include <QPainterPath>
#include <QTransform>
#include <climits>
#include <cmath>
#include <future>
#include <optional>
#include <unordered_set>

#include "spreadsheet/ColumnThinning.h"
#include "spreadsheet/PdfCurve.h"
#include "spreadsheet/PdfLineDash.h"
#include "spreadsheet/PdfSeriesLayer.h"

namespace vx::sheet {

namespace {

// Adds the straight piece a-b (device pixels, a.x <= b.x) to the spans of
// the columns it crosses, columns counted from `first`.
void CoverPiece(QPointF a, QPointF b, long first, std::vector<ColumnSpan>& spans) {
  const long from = static_cast<long>(std::floor(a.x())) - first;
  const long to = static_cast<long>(std::floor(b.x())) - first;
  if (from == to) {  // the usual piece of a dense line: inside one column
    if (from >= 0 && from < static_cast<long>(spans.size())) {
      spans[from].Add(a.y());
      spans[from].Add(b.y());
    }
    return;
  }
  const double dx = b.x() - a.x();
  for (long c = std::max(0L, from); c <= to && c < static_cast<long>(spans.size()); ++c) {
    // The piece's heights where it enters and leaves the column.
    const double left = std::max(a.x(), static_cast<double>(c + first));
    const double right = std::min(b.x(), static_cast<double>(c + first + 1));
    const double yl = dx > 0 ? a.y() + (b.y() - a.y()) * (left - a.x()) / dx : a.y();
    const double yr = dx > 0 ? a.y() + (b.y() - a.y()) * (right - a.x()) / dx : b.y();
    spans[c].Add(yl);
    spans[c].Add(yr);
  }
}

QPointF BezierAt(const CurveSegment& s, double t, const ScaleAndMove& toDevice) {
  const double u = 1 - t;
  const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
  return toDevice(a * s.start.x + b * s.control1.x + c * s.control2.x + d * s.end.x,
                  a * s.start.y + b * s.control1.y + c * s.control2.y + d * s.end.y);
}


}  // namespace

std::optional<PixelDevice> PixelDeviceOf(QPainter& painter) {
  if (!painter.device() || painter.device()->devType() != QInternal::Image) return std::nullopt;
  const QImage& image = *static_cast<QImage*>(painter.device());
  if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_RGB32)
    return std::nullopt;
  const QTransform toDevice = painter.deviceTransform();
  if (!toDevice.isScaling() && !toDevice.isIdentity()) return std::nullopt;
  if (toDevice.isRotating() || toDevice.m11() <= 0 || toDevice.m22() <= 0) return std::nullopt;
  return PixelDevice{{toDevice.m11(), toDevice.m22(), toDevice.dx(), toDevice.dy()}, image.size()};
}

ChartDrawingCache::ChartDrawingCache() : state_(std::make_unique<State>()) {}
ChartDrawingCache::~ChartDrawingCache() = default;
void ChartDrawingCache::PointsChanged() { ++state_->pointsVersion; }

namespace {

// What covers the pixel columns of a line of `segments`; false where that
// cannot stand for the stroke.
bool CoverPixelColumns(const SeriesPicture& series, const PixelDevice& pixels, ChartRenderer::LinePlan& plan) {
  constexpr size_t kFewestPieces = 8;
  const std::vector<CurveSegment>& segments = plan.segments;
  if (series.dash != LineDash::Solid) return false;  // a dash is the stroke's own
  if (segments.size() < kFewestPieces) return false;
  for (const CurveSegment& s : segments)
    // Each piece must run from left to right for the columns to follow it.
    if (s.end.x < s.start.x || s.control1.x < s.start.x || s.control2.x > s.end.x || s.control1.x > s.end.x ||
        s.control2.x < s.start.x)
      return false;

  const ScaleAndMove& map = pixels.map;
  const double halfWidth = series.lineWidth * map.m11 / 2;
  const double startX = map(segments.front().start.x, 0).x(), endX = map(segments.back().end.x, 0).x();
  const long first = static_cast<long>(std::floor(startX));
  const long last = static_cast<long>(std::floor(endX));
  if (last - first > 100000) return false;
  std::vector<ColumnSpan> spans(static_cast<size_t>(last - first + 1));
  for (const CurveSegment& s : segments) {
    const QPointF a = map(s.start.x, s.start.y);
    const QPointF b = map(s.end.x, s.end.y);
    const bool curved = std::fabs(s.end.x - s.start.x) + std::fabs(s.end.y - s.start.y) >= kShortestCurve;
    const int pieces = curved ? std::clamp(static_cast<int>(std::ceil(std::fabs(b.x() - a.x()))) * 2, 2, 64) : 1;
    QPointF from = a;
    for (int i = 1; i <= pieces; ++i) {
      const QPointF to = i == pieces ? b : BezierAt(s, static_cast<double>(i) / pieces, map);
      CoverPiece(from, to, first, spans);
      from = to;
    }
  }
  // Widened by the pen: a column takes in its neighbours' spans within the
  // half width, each shortened as a round pen's edge is.
  const long reach = static_cast<long>(std::floor(halfWidth));
  std::vector<ColumnSpan> widened(spans.size());
  for (long c = 0; c < static_cast<long>(spans.size()); ++c)
    for (long n = std::max(0L, c - reach); n <= std::min<long>(static_cast<long>(spans.size()) - 1, c + reach); ++n) {
      if (!std::isfinite(spans[n].top)) continue;
      const double d = static_cast<double>(n - c);
      const double extra = std::sqrt(std::max(0.0, halfWidth * halfWidth - d * d));
      widened[c].Add(spans[n].top - extra);
      widened[c].Add(spans[n].bottom + extra);
    }
  plan.byColumns = true;
  plan.firstColumn = first;
  plan.widened = std::move(widened);
  plan.halfWidth = halfWidth;
  plan.startX = startX;
  plan.endX = endX;
  return true;
}

// A line's path in tenths of a point rounded to whole numbers: the PDF then
// holds short integers instead of nine decimals per number, which halves
// the file and the time to compress it, and a twentieth of a point is far
// below what can be seen. `Path` is a QPainterPath or a PdfContent.
template <typename Path>
void TraceLine(const std::vector<CurveSegment>& segments, Path& path) {
  auto at = [](const CurvePoint& point) {
    return QPointF(std::round(point.x * kPathUnits), std::round(point.y * kPathUnits));
  };
  path.moveTo(at(segments.front().start));
  for (const CurveSegment& s : segments) {
    if (std::fabs(s.end.x - s.start.x) + std::fabs(s.end.y - s.start.y) < kShortestCurve)
      path.lineTo(at(s.end));
    else
      path.cubicTo(at(s.control1), at(s.control2), at(s.end));
  }
}

QRectF InPathUnits(const QRectF& rect) {
  return {rect.x() * kPathUnits, rect.y() * kPathUnits, rect.width() * kPathUnits, rect.height() * kPathUnits};
}

ChartRenderer::LinePlan PlanLine(const SeriesPicture& series, const std::vector<CurvePoint>& points,
                                 const std::optional<PixelDevice>& pixels) {
  ChartRenderer::LinePlan plan;
  if (points.size() < 2 || !(series.lineWidth > 0)) return plan;
  const std::vector<CurvePoint> thinned = ThinToColumns(points, kThinningCell);
  plan.segments = pixels ? SmoothCurveForPixels(thinned) : SmoothCurve(thinned);
  if (pixels) CoverPixelColumns(series, *pixels, plan);
  return plan;
}

}  // namespace

std::vector<CurvePoint> ChartRenderer::PagePoints(const SeriesPicture& series, double column) const {
  std::vector<CurvePoint> points;
  const auto keep = [&](double x, double y) { points.push_back({ToPageX(x), ToPageY(y)}); };
  if (!(column > 0)) {
    points.reserve(std::min(series.x.size(), series.y.size()));
    ForEachPoint(series, keep);
    return points;
  }
  // Thinned on the way, in columns of the plot: the points are never all
  // made page points.
  const AxisScale& s = L_.xScale;
  ColumnThinner thinner(s.minimum, (s.maximum - s.minimum) * column / L_.plot.width(), keep);
  ForEachPoint(series, [&](double x, double y) { thinner.Add(x, y); });
  thinner.Finish();
  return points;
}

void ChartRenderer::DrawSeries() {
  p_.save();
  p_.setClipRect(L_.plot);
  p_.setBrush(Qt::NoBrush);
  // Thinning, smoothing and finding what each line covers touch no painter:
  // many points are shared with a second thread, and then the lines are
  // drawn in their order, each over the ones before. Lines a picture's cache
  // holds for the same points, pen and plot are not made again.
  const std::optional<PixelDevice> pixels = PixelDeviceOf(p_);
  ChartDrawingCache::State* kept = pixels && chart_.drawingCache ? &chart_.drawingCache->Kept() : nullptr;
  const size_t count = chart_.series.size();
  std::vector<ChartDrawingCache::State::LineKey> keys(count);
  std::vector<LinePlan> made(count);
  std::vector<std::vector<CurvePoint>> madePoints(count);
  std::vector<const LinePlan*> plans(count);
  std::vector<const std::vector<CurvePoint>*> pagePoints(count);
  std::vector<size_t> toMake;
  if (kept) kept->lines.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const SeriesPicture& series = chart_.series[i];
    if (kept) {
      ChartDrawingCache::State::LineKey& key = keys[i];
      const size_t n = std::min(series.x.size(), series.y.size());
      key.pointsVersion = kept->pointsVersion;
      key.device = pixels->map;
      const double plot[4] = {L_.plot.left(), L_.plot.top(), L_.plot.width(), L_.plot.height()};
      const double scales[4] = {L_.xScale.minimum, L_.xScale.maximum, L_.yScale.minimum, L_.yScale.maximum};
      std::copy(plot, plot + 4, key.plot);
      std::copy(scales, scales + 4, key.scales);
      key.lineWidth = series.lineWidth;
      key.dash = series.dash;
      key.count = n;
      if (n > 0) {
        const double ends[4] = {series.x.front(), series.y.front(), series.x[n - 1], series.y[n - 1]};
        std::copy(ends, ends + 4, key.ends);
      }
      if (kept->lines[i].key == key) {
        plans[i] = &kept->lines[i].plan;
        pagePoints[i] = &kept->lines[i].pagePoints;
        continue;
      }
    }
    madePoints[i] = PagePoints(series, pixels ? 0.0 : kPageColumn);
    pagePoints[i] = &madePoints[i];
    plans[i] = &made[i];
    toMake.push_back(i);
  }
  size_t pointCount = 0;
  for (size_t i : toMake) pointCount += madePoints[i].size();
  const auto plan = [&](size_t from, size_t step) {
    for (size_t k = from; k < toMake.size(); k += step)
      made[toMake[k]] = PlanLine(chart_.series[toMake[k]], madePoints[toMake[k]], pixels);
  };
  constexpr size_t kPointsForTwoThreads = 20000;
  if (pointCount >= kPointsForTwoThreads && toMake.size() > 1) {
    std::future<void> odd = std::async(std::launch::async, plan, 1, 2);
    plan(0, 2);
    odd.get();
  } else {
    plan(0, 1);
  }
  if (layer_ && !pixels) {
    p_.restore();
    WriteSeries(plans, pagePoints);
    return;
  }
  for (size_t i = 0; i < count; ++i) DrawLine(chart_.series[i], *plans[i]);
  p_.restore();
  // Markers on the plot's edge are drawn whole, as the spreadsheet does.
  p_.save();
  double largest = 0;
  for (const SeriesPicture& series : chart_.series) largest = std::max(largest, MarkerSize(series));
  p_.setClipRect(L_.plot.adjusted(-largest, -largest, largest, largest));
  for (size_t i = 0; i < count; ++i) DrawMarkers(chart_.series[i], *pagePoints[i]);
  p_.restore();
  if (!kept) return;
  for (size_t i : toMake) kept->lines[i] = {keys[i], std::move(made[i]), std::move(madePoints[i])};
}

void ChartRenderer::DrawLine(const SeriesPicture& series, const LinePlan& plan) {
  const std::vector<CurveSegment>& segments = plan.segments;
  if (segments.empty()) return;
  if (plan.byColumns) {
    FillPixelColumns(series, plan);
    return;
  }
  QPainterPath path;
  path.reserve(static_cast<int>(segments.size()) * 3 + 1);
  TraceLine(segments, path);
  p_.save();
  p_.scale(1 / kPathUnits, 1 / kPathUnits);
  p_.setPen(LinePen(series));
  p_.drawPath(path);
  p_.restore();
}

QPen ChartRenderer::LinePen(const SeriesPicture& series) {
  return QPen(ToQColor(series.lineColor), series.lineWidth * kPathUnits, PenStyleOf(series.dash), Qt::RoundCap,
              Qt::RoundJoin);
}

void ChartRenderer::WriteSeries(const std::vector<const LinePlan*>& plans,
                                const std::vector<const std::vector<CurvePoint>*>& pagePoints) {
  PdfContent& content = layer_->content;
  double largest = 0;
  for (const SeriesPicture& series : chart_.series) largest = std::max(largest, MarkerSize(series));
  const QRectF markerBox = InPathUnits(L_.plot.adjusted(-largest, -largest, largest, largest));
  content.Save();
  content.ClipTo(InPathUnits(L_.plot));
  for (size_t i = 0; i < chart_.series.size(); ++i) {
    if (plans[i]->segments.empty()) continue;
    content.SetPen(LinePen(chart_.series[i]));
    TraceLine(plans[i]->segments, content);
    content.Stroke();
  }
  content.Restore();
  // Markers on the plot's edge are drawn whole, as the spreadsheet does.
  content.Save();
  content.ClipTo(markerBox);
  for (size_t i = 0; i < chart_.series.size(); ++i) {
    const SeriesPicture& series = chart_.series[i];
    if (series.marker == MarkerKind::None) continue;
    const MarkerPlan markers = PlanMarkers(series, *pagePoints[i]);
    if (markers.centres.empty()) continue;
    content.SetPen(MarkerPen(series, kPathUnits));
    content.SetFill(ToQColor(series.markerBackground));
    for (const QPointF& centre : markers.centres) {
      content.AddPath(markers.shape, centre);
      // Each marker over the ones before it; a band filled as its union.
      if (!markers.band) content.FillAndStroke(markers.shape.fillRule());
    }
    if (markers.band) content.FillAndStroke(Qt::WindingFill);
  }
  content.Restore();
  layer_->box = markerBox;
  layer_->standInAt = markerBox.topLeft();
  layer_->drawn = true;
  p_.save();
  p_.scale(1 / kPathUnits, 1 / kPathUnits);
  p_.drawImage(QRectF(layer_->standInAt, QSizeF(1, 1)), layer_->StandIn());
  p_.restore();
}

void ChartRenderer::FillPixelColumns(const SeriesPicture& series, const LinePlan& plan) {
  const QTransform toDevice = p_.deviceTransform();
  const double halfWidth = plan.halfWidth;
  const long first = plan.firstColumn;
  const std::vector<ColumnSpan>& widened = plan.widened;
  // Written straight into the picture, each column's span solid with its
  // two ends shaded by how much of their pixel they cover.
  auto* image = static_cast<QImage*>(p_.device());
  const QRect clip = toDevice.mapRect(L_.plot).toAlignedRect().intersected(image->rect());
  const QColor color = ToQColor(series.lineColor);
  const QRgb solid = color.rgb();
  const double startX = plan.startX - halfWidth;
  const double endX = plan.endX + halfWidth;
  uchar* bits = image->bits();
  const qsizetype bytesPerLine = image->bytesPerLine();
  const int red = color.red(), green = color.green(), blue = color.blue();
  const auto blend = [&](long x, long y, double cover) {
    const int alpha = static_cast<int>(255 * std::clamp(cover, 0.0, 1.0) + 0.5);
    if (alpha <= 0) return;
    QRgb& pixel = reinterpret_cast<QRgb*>(bits + y * bytesPerLine)[x];
    const auto mix = [alpha](int over, int under) { return (over * alpha + under * (255 - alpha) + 127) / 255; };
    pixel = qRgb(mix(red, qRed(pixel)), mix(green, qGreen(pixel)), mix(blue, qBlue(pixel)));
  };
  // The solid middles of the columns, [inner, outer) each, are written row
  // by row afterwards: a column at a time would step a whole row of the
  // picture from pixel to pixel.
  const long columns = static_cast<long>(widened.size());
  std::vector<int> inners(widened.size(), 0), outers(widened.size(), 0);
  long leftmost = LONG_MAX, rightmost = LONG_MIN;
  for (long c = 0; c < columns; ++c) {
    const long x = first + c;
    if (x < clip.left() || x > clip.right() || !std::isfinite(widened[c].top)) continue;
    // The round caps reach half a width beyond the ends; a column they only
    // partly reach is shaded so.
    const double across = std::clamp(std::min(x + 1.0, endX) - std::max<double>(x, startX), 0.0, 1.0);
    const double top = std::max(widened[c].top, static_cast<double>(clip.top()));
    const double bottom = std::min(widened[c].bottom, clip.bottom() + 1.0);
    if (!(top < bottom)) continue;
    // Whole pixels from `inner` to `outer`, shaded ones at either end.
    const long inner = static_cast<long>(std::ceil(top)), outer = static_cast<long>(std::floor(bottom));
    if (inner > outer) {
      blend(x, outer, (bottom - top) * across);
      continue;
    }
    if (top < inner) blend(x, inner - 1, (inner - top) * across);
    if (across >= 1) {
      inners[c] = static_cast<int>(inner);
      outers[c] = static_cast<int>(outer);
      if (inner < outer) {
        leftmost = std::min(leftmost, c);
        rightmost = std::max(rightmost, c);
      }
    } else {
      for (long y = inner; y < outer; ++y) blend(x, y, across);
    }
    if (bottom > outer) blend(x, outer, (bottom - outer) * across);
  }
  // In blocks of columns a cache line wide, each over the rows its own
  // columns reach, and without a branch per pixel, which the processor would
  // guess wrong at every ragged edge of a dense band.
  constexpr long kBlock = 16;
  for (long c = leftmost; c <= rightmost; ++c) outers[c] -= inners[c];  // heights
  for (long block = leftmost; block <= rightmost; block += kBlock) {
    const long count = std::min(kBlock, rightmost - block + 1);
    const int* inner = inners.data() + block;
    const int* height = outers.data() + block;
    // Rows that every column of the block covers (the middle of a dense
    // band) are filled whole.
    int top = INT_MAX, bottom = INT_MIN, wholeTop = INT_MIN, wholeBottom = INT_MAX;
    for (long c = 0; c < count; ++c) {
      if (height[c] > 0) {
        top = std::min(top, inner[c]);
        bottom = std::max(bottom, inner[c] + height[c]);
      }
      wholeTop = std::max(wholeTop, inner[c]);
      wholeBottom = std::min(wholeBottom, inner[c] + std::max(height[c], 0));
    }
    for (int y = top; y < bottom; ++y) {
      QRgb* row = reinterpret_cast<QRgb*>(bits + y * bytesPerLine) + (first + block);
      if (y >= wholeTop && y < wholeBottom) {
        std::fill_n(row, count, solid);
        continue;
      }
      for (long c = 0; c < count; ++c)
        row[c] = static_cast<unsigned>(y - inner[c]) < static_cast<unsigned>(height[c]) ? solid : row[c];
    }
  }
}

ChartRenderer::MarkerPlan ChartRenderer::PlanMarkers(const SeriesPicture& series,
                                                     const std::vector<CurvePoint>& points) const {
  // Markers of one series are all alike: one more in a cell of a fifth of
  // its size that already holds one changes nothing that can be seen. So
  // many that they merge into a band are drawn as one shape, and then a
  // third of the size is fine enough for the band's edges and texture.
  MarkerPlan plan;
  plan.centres = MarkerCentres(points, std::max(kThinningCell, MarkerSize(series) / 5.0));
  plan.band = plan.centres.size() > kMarkersOneByOne;
  if (plan.band) plan.centres = MarkerCentres(points, std::max(kThinningCell, MarkerSize(series) / 3.0));
  plan.shape = MarkerShape(series.marker, MarkerSize(series) * kPathUnits);
  return plan;
}

void ChartRenderer::DrawMarkers(const SeriesPicture& series, const std::vector<CurvePoint>& points) {
  if (series.marker == MarkerKind::None) return;
  const MarkerPlan markers = PlanMarkers(series, points);
  p_.save();
  p_.scale(1 / kPathUnits, 1 / kPathUnits);
  SetMarkerStyle(series, kPathUnits);
  if (!markers.band) {
    // Each marker over the ones before it, as the spreadsheet draws them.
    for (const QPointF& centre : markers.centres) p_.drawPath(markers.shape.translated(centre));
  } else {
    // Filled as their union and outlined, at a small part of the cost.
    QPainterPath all;
    all.setFillRule(Qt::WindingFill);
    all.reserve(static_cast<int>(markers.centres.size()) * (markers.shape.elementCount() + 1));
    for (const QPointF& centre : markers.centres) all.addPath(markers.shape.translated(centre));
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

QPen ChartRenderer::MarkerPen(const SeriesPicture& series, double units) {
  return QPen(ToQColor(series.markerForeground), kMarkerLineWidth * units, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
}

void ChartRenderer::SetMarkerStyle(const SeriesPicture& series, double units) {
  p_.setPen(MarkerPen(series, units));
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
