// Series step of the chart renderer: the smoothed lines and the markers.
#include "chartdraw/ChartRendererParts.h"

#include <QImage>
#include <QPainterPath>
#include <QTransform>
#include <cmath>
#include <optional>
#include <unordered_set>

#include "chartdraw/ColumnThinning.h"
#include "chartdraw/LineDashPen.h"
#include "chartdraw/SeriesLayer.h"
#include "chartdraw/SmoothCurve.h"
#include "common/OnAllCores.h"

namespace vx::sheet {

ChartDrawingCache::ChartDrawingCache() : state_(std::make_unique<State>()) {}
ChartDrawingCache::~ChartDrawingCache() = default;
void ChartDrawingCache::PointsChanged() { ++state_->pointsVersion; }

namespace {

// A line's path in tenths of a point rounded to whole numbers: the PDF then
// holds short integers instead of nine decimals per number, which halves
// the file and the time to compress it, and a twentieth of a point is far
// below what can be seen. `Path` is a QPainterPath or a SeriesLayer.
QPointF InPathUnits(const CurvePoint& point) {
  return QPointF(std::round(point.x * kPathUnits), std::round(point.y * kPathUnits));
}

template <typename Path>
void TracePiece(const CurveSegment& s, Path& path) {
  if (std::fabs(s.end.x - s.start.x) + std::fabs(s.end.y - s.start.y) < kShortestCurve)
    path.lineTo(InPathUnits(s.end));
  else
    path.cubicTo(InPathUnits(s.control1), InPathUnits(s.control2), InPathUnits(s.end));
}

// The line of `plan`, anew from each place it breaks.
template <typename Path>
void TraceLine(const ChartRenderer::LinePlan& plan, Path& path) {
  auto start = plan.pieceStarts.begin();
  for (size_t i = 0; i < plan.segments.size(); ++i) {
    const bool anew = i == 0 || (start != plan.pieceStarts.end() && *start == i);
    if (anew && i > 0) ++start;
    if (anew) path.moveTo(InPathUnits(plan.segments[i].start));
    TracePiece(plan.segments[i], path);
  }
}

// The pieces `indices` (in order) of a line, each run of neighbours of one
// stretch of line as one stretch of path.
void TracePieces(const ChartRenderer::LinePlan& plan, const std::vector<std::size_t>& indices, QPainterPath& path) {
  for (size_t k = 0; k < indices.size(); ++k) {
    const size_t i = indices[k];
    if (k == 0 || i != indices[k - 1] + 1 ||
        std::binary_search(plan.pieceStarts.begin(), plan.pieceStarts.end(), i))
      path.moveTo(InPathUnits(plan.segments[i].start));
    TracePiece(plan.segments[i], path);
  }
}

QRectF InPathUnits(const QRectF& rect) {
  return {rect.x() * kPathUnits, rect.y() * kPathUnits, rect.width() * kPathUnits, rect.height() * kPathUnits};
}

// A lone reading between two breaks of a line is drawn as a stroke this long
// (points): one of no length shows nothing.
constexpr double kDotLength = 3 / kPathUnits;

// The line through `points`, each piece from a start of `starts` (the
// places where the line breaks) smoothed on its own.
ChartRenderer::LinePlan PlanLine(const SeriesPicture& series, const std::vector<CurvePoint>& points,
                                 const std::vector<std::size_t>& starts, const std::optional<PixelDevice>& pixels) {
  ChartRenderer::LinePlan plan;
  if (points.size() < 2 || !(series.lineWidth > 0)) return plan;
  size_t from = 0;
  for (size_t k = 0; k <= starts.size(); ++k) {
    const size_t to = k < starts.size() ? starts[k] : points.size();
    if (k > 0) plan.pieceStarts.push_back(plan.segments.size());
    const std::vector<CurvePoint> thinned =
        starts.empty() ? ThinToColumns(points, kThinningCell)
                       : ThinToColumns({points.begin() + from, points.begin() + to}, kThinningCell);
    if (thinned.size() == 1) {
      const CurvePoint a{thinned[0].x - kDotLength / 2, thinned[0].y}, b{thinned[0].x + kDotLength / 2, thinned[0].y};
      plan.segments.push_back({a, a, b, b});
    } else {
      const std::vector<CurveSegment> curve = pixels ? SmoothCurveForPixels(thinned) : SmoothCurve(thinned);
      plan.segments.insert(plan.segments.end(), curve.begin(), curve.end());
    }
    from = to;
  }
  // A line written into the pixels alone needs its curve no more: a
  // picture's cache keeps only its columns.
  if (pixels && CoverPixelColumns(series, *pixels, plan) && plan.stroked.empty()) {
    plan.segments.clear();
    plan.segments.shrink_to_fit();
  }
  return plan;
}

}  // namespace

std::vector<CurvePoint> ChartRenderer::PagePoints(const SeriesPicture& series, double column,
                                                  std::vector<std::size_t>* starts) const {
  std::vector<CurvePoint> points;
  const auto keep = [&](double x, double y) { points.push_back({ToPageX(x), ToPageY(y)}); };
  const size_t count = std::min(series.x.size(), series.y.size());
  if (!(column > 0)) points.reserve(count);
  // Thinned on the way, in columns of the plot: the points are never all
  // made page points. Each piece of a broken line on its own.
  const AxisScale& s = L_.xScale;
  const double width = column > 0 ? (s.maximum - s.minimum) * column / L_.plot.width() : 0;
  size_t from = 0;
  for (size_t k = 0; k <= series.breaks.size(); ++k) {
    const size_t to = k < series.breaks.size() ? std::clamp(series.breaks[k], from, count) : count;
    const size_t start = points.size();
    ColumnThinner thinner(s.minimum, width, keep);
    for (size_t i = from; i < to; ++i)
      if (std::isfinite(series.x[i]) && std::isfinite(series.y[i])) thinner.Add(series.x[i], series.y[i]);
    thinner.Finish();
    if (starts && start > 0 && points.size() > start) starts->push_back(start);
    from = to;
  }
  return points;
}

void ChartRenderer::DrawSeries() {
  p_.save();
  p_.setClipRect(L_.plot);
  p_.setBrush(Qt::NoBrush);
  // Thinning, smoothing and finding what each line covers touch no painter:
  // many points are shared among the cores, and then the lines are drawn in
  // their order, each over the ones before. Lines a picture's cache holds
  // for the same points, pen and plot are not made again.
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
      key.breaks = series.breaks.size();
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
    pagePoints[i] = &madePoints[i];
    plans[i] = &made[i];
    toMake.push_back(i);
  }
  size_t pointCount = 0;
  for (const SeriesPicture& series : chart_.series) pointCount += std::min(series.x.size(), series.y.size());
  // Into a picture the markers are planned with the lines (and kept with
  // them); a page plans them as it writes them.
  std::vector<MarkerPlan> madeMarkers(pixels ? count : 0);
  std::vector<const MarkerPlan*> markers(pixels ? count : 0, nullptr);
  std::vector<bool> making(count, false), markersMaking(count, false);
  for (size_t i : toMake) making[i] = true;
  for (size_t i = 0; pixels && i < count; ++i) {
    const SeriesPicture& series = chart_.series[i];
    if (series.marker == MarkerKind::None) continue;
    const ChartDrawingCache::State::Line* line = kept && !making[i] ? &kept->lines[i] : nullptr;
    if (line && line->markers && line->markerKind == series.marker && line->markerSize == MarkerSize(series)) {
      markers[i] = &*line->markers;
    } else {
      markersMaking[i] = true;
      markers[i] = &madeMarkers[i];
    }
  }
  const auto plan = [&](size_t i) {
    const SeriesPicture& series = chart_.series[i];
    if (making[i]) {
      std::vector<std::size_t> starts;
      madePoints[i] = PagePoints(series, pixels ? 0.0 : kPageColumn, &starts);
      made[i] = PlanLine(series, madePoints[i], starts, pixels);
    }
    if (markersMaking[i]) madeMarkers[i] = PlanMarkers(series, *pagePoints[i]);
  };
  constexpr size_t kPointsForMoreThreads = 20000;
  if (pointCount >= kPointsForMoreThreads && count > 1) {
    OnAllCores(count, plan);
  } else {
    for (size_t i = 0; i < count; ++i) plan(i);
  }
  if (layer_ && !pixels) {
    p_.restore();
    WriteSeries(plans, pagePoints);
    return;
  }
  if (pixels) {
    DrawSeriesPixels(*pixels, plans, markers);
    p_.restore();
  } else {
    for (size_t i = 0; i < count; ++i) DrawLine(chart_.series[i], *plans[i]);
    p_.restore();
    // Markers on the plot's edge are drawn whole, as the spreadsheet does.
    p_.save();
    double largest = 0;
    for (const SeriesPicture& series : chart_.series) largest = std::max(largest, MarkerSize(series));
    p_.setClipRect(L_.plot.adjusted(-largest, -largest, largest, largest));
    for (size_t i = 0; i < count; ++i) DrawMarkers(chart_.series[i], *pagePoints[i]);
    p_.restore();
  }
  if (!kept) return;
  for (size_t i : toMake) kept->lines[i] = {keys[i], std::move(made[i]), std::move(madePoints[i]), {}, {}, 0};
  for (size_t i = 0; i < count; ++i) {
    if (!markersMaking[i]) continue;
    kept->lines[i].markers = std::move(madeMarkers[i]);
    kept->lines[i].markerKind = chart_.series[i].marker;
    kept->lines[i].markerSize = MarkerSize(chart_.series[i]);
  }
}

QRect ChartRenderer::LineClip(const PixelDevice& pixels) const {
  const QPointF a = pixels.map(L_.plot.left(), L_.plot.top()), b = pixels.map(L_.plot.right(), L_.plot.bottom());
  return QRectF(a, b).toAlignedRect().intersected(QRect(QPoint(0, 0), pixels.size));
}

QRect ChartRenderer::MarkerClip(const PixelDevice& pixels) const {
  double largest = 0;
  for (const SeriesPicture& series : chart_.series) largest = std::max(largest, MarkerSize(series));
  const QRectF box = L_.plot.adjusted(-largest, -largest, largest, largest);
  const QPointF a = pixels.map(box.left(), box.top()), b = pixels.map(box.right(), box.bottom());
  return QRectF(a, b).toAlignedRect().intersected(QRect(QPoint(0, 0), pixels.size));
}

void ChartRenderer::DrawSeriesPixels(const PixelDevice& pixels, const std::vector<const LinePlan*>& plans,
                                     const std::vector<const MarkerPlan*>& markers) {
  auto* image = static_cast<QImage*>(p_.device());
  const size_t count = chart_.series.size();
  // The lines in their order: each run of lines written into the pixels
  // alone is shared in stripes; a line the painter must stroke, wholly or
  // in part, is drawn in its place between.
  const QRect lineClip = LineClip(pixels);
  for (size_t i = 0; i < count;) {
    size_t end = i;
    while (end < count && plans[end]->PixelsOnly()) ++end;
    if (end == i) {
      DrawLine(chart_.series[i], *plans[i]);
      ++i;
      continue;
    }
    InStripes(lineClip, [&](const QRect& stripe) {
      for (size_t k = i; k < end; ++k)
        if (plans[k]->byColumns) FillPixelColumns(*image, stripe, ToQColor(chart_.series[k].lineColor), *plans[k]);
    });
    i = end;
  }
  // Then the markers, whole on the plot's edge as the spreadsheet draws
  // them, each series' from its symbol drawn once.
  ChartDrawingCache::State* kept = chart_.drawingCache ? &chart_.drawingCache->Kept() : nullptr;
  std::vector<std::shared_ptr<const MarkerMasks>> masks(count);
  std::vector<MarkerStamps> placed(count);
  bool any = false;
  for (size_t i = 0; i < count; ++i) {
    const SeriesPicture& series = chart_.series[i];
    if (series.marker == MarkerKind::None || !markers[i] || markers[i]->centres.empty()) continue;
    const ChartDrawingCache::State::MarkerKey key{series.marker, MarkerSize(series), pixels.map};
    std::vector<std::pair<ChartDrawingCache::State::MarkerKey, std::shared_ptr<const MarkerMasks>>> none;
    auto& known = kept ? kept->markers : none;
    const auto found = std::find_if(known.begin(), known.end(), [&](const auto& k) { return k.first == key; });
    if (found != known.end()) {
      masks[i] = found->second;
    } else {
      masks[i] = std::make_shared<const MarkerMasks>(MakeMarkerMasks(series.marker, key.size, pixels.map));
      known.emplace_back(key, masks[i]);
    }
    any = true;
  }
  if (!any) return;
  OnAllCores(count, [&](std::size_t i) {
    if (!masks[i]) return;
    std::vector<QPointF> centres;
    centres.reserve(markers[i]->centres.size());
    for (const QPointF& c : markers[i]->centres) centres.push_back(pixels.map(c.x() / kPathUnits, c.y() / kPathUnits));
    placed[i] = PlaceMarkers(*masks[i], centres);
  });
  InStripes(MarkerClip(pixels), [&](const QRect& stripe) {
    for (size_t i = 0; i < count; ++i)
      if (masks[i])
        StampMarkers(*image, stripe, *masks[i], placed[i], markers[i]->band,
                     ToQColor(chart_.series[i].markerBackground), ToQColor(chart_.series[i].markerForeground));
  });
}

void ChartRenderer::DrawLine(const SeriesPicture& series, const LinePlan& plan) {
  const std::vector<CurveSegment>& segments = plan.segments;
  if (segments.empty()) return;
  QPainterPath path;
  if (plan.byColumns) {
    const std::optional<PixelDevice> pixels = PixelDeviceOf(p_);
    if (pixels)
      FillPixelColumns(*static_cast<QImage*>(p_.device()), LineClip(*pixels), ToQColor(series.lineColor), plan);
    if (plan.stroked.empty()) return;
    TracePieces(plan, plan.stroked, path);
  } else {
    path.reserve(static_cast<int>(segments.size()) * 3 + 1);
    TraceLine(plan, path);
  }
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
  SeriesLayer& content = *layer_;
  double largest = 0;
  for (const SeriesPicture& series : chart_.series) largest = std::max(largest, MarkerSize(series));
  const QRectF markerBox = InPathUnits(L_.plot.adjusted(-largest, -largest, largest, largest));
  content.Save();
  content.ClipTo(InPathUnits(L_.plot));
  for (size_t i = 0; i < chart_.series.size(); ++i) {
    if (plans[i]->segments.empty()) continue;
    content.SetPen(LinePen(chart_.series[i]));
    TraceLine(*plans[i], content);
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

ChartRenderer::MarkerPlan ChartRenderer::PlanMarkers(const SeriesPicture& series,
                                                     const std::vector<CurvePoint>& points) const {
  // Markers of one series are all alike: one more in a cell of a fifth of
  // its size that already holds one changes nothing that can be seen. So
  // many that they merge into a band are drawn as one shape, and then a
  // third of the size is fine enough for the band's edges and texture.
  MarkerPlan plan;
  plan.centres = MarkerCentres(points, std::max(kThinningCell, MarkerSize(series) / 5.0), kMarkersOneByOne + 1);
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
std::vector<QPointF> ChartRenderer::MarkerCentres(const std::vector<CurvePoint>& points, double cell,
                                                  std::size_t most) const {
  const QRectF inside = L_.plot.adjusted(-0.01, -0.01, 0.01, 0.01);
  const double left = inside.left(), right = inside.right(), top = inside.top(), bottom = inside.bottom();
  const auto within = [&](const CurvePoint& p) { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; };
  const auto cellOf = [&](const CurvePoint& point) {
    return std::make_pair(static_cast<std::uint64_t>(std::floor((point.x - left) / cell)),
                          static_cast<std::uint64_t>(std::floor((point.y - top) / cell)));
  };
  // Points that go on across the plot (a record in time order) fill one
  // column of cells after the other: the cells of the column at hand are
  // all that need remembering. Others need every cell filled so far.
  bool onward = true;
  std::uint64_t lastColumn = 0;
  for (const CurvePoint& point : points) {
    if (!within(point)) continue;
    const std::uint64_t column = cellOf(point).first;
    if (column < lastColumn) {
      onward = false;
      break;
    }
    lastColumn = column;
  }
  std::unordered_set<std::uint64_t> filled;
  std::uint64_t columnAtHand = ~std::uint64_t{0};
  std::vector<std::uint64_t> rowsAtHand;
  const auto fill = [&](std::uint64_t column, std::uint64_t row) {
    if (!onward) return filled.insert(column << 32 | row).second;
    if (column != columnAtHand) {
      columnAtHand = column;
      rowsAtHand.clear();
    }
    if (std::find(rowsAtHand.begin(), rowsAtHand.end(), row) != rowsAtHand.end()) return false;
    rowsAtHand.push_back(row);
    return true;
  };
  std::vector<QPointF> centres;
  for (const CurvePoint& point : points) {
    if (!within(point)) continue;
    const auto [column, row] = cellOf(point);
    if (!fill(column, row)) continue;
    centres.emplace_back(std::round(point.x * kPathUnits), std::round(point.y * kPathUnits));
    if (centres.size() == most) break;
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
