// The chart renderer's lines and markers written straight into a picture's
// pixels (ChartRendererParts.h says why): the columns a line covers, the
// marker symbols stamped from masks, and the stripes the cores share.
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>

#include "chartdraw/ChartRendererParts.h"
#include "common/OnAllCores.h"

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

// Where between its ends (0 < t < 1) the curve of a piece turns up or down:
// the roots of dy/dt. A dense line's pieces swing beyond the readings they
// join there, and the columns must reach as far as the curve does.
int TurnsInHeight(const CurveSegment& s, double turns[2]) {
  const double d0 = s.control1.y - s.start.y, d1 = s.control2.y - s.control1.y, d2 = s.end.y - s.control2.y;
  const double a = d0 - 2 * d1 + d2, b = 2 * (d1 - d0), c = d0;
  int count = 0;
  const auto keep = [&](double t) {
    if (t > 0 && t < 1) turns[count++] = t;
  };
  if (std::fabs(a) < 1e-12) {
    if (std::fabs(b) > 1e-12) keep(-c / b);
  } else if (const double disc = b * b - 4 * a * c; disc >= 0) {
    const double root = std::sqrt(disc);
    const double t1 = (-b - root) / (2 * a), t2 = (-b + root) / (2 * a);
    keep(std::min(t1, t2));
    if (t2 != t1) keep(std::max(t1, t2));
  }
  return count;
}

// Whether a piece's curve, in device pixels, runs from left to right but for
// swings back of at most `slack`: what it covers in each column is then one
// span, as the columns keep it.
bool RunsAcross(const CurveSegment& s, const ScaleAndMove& map, double slack) {
  const double a = map(s.start.x, 0).x(), b = map(s.end.x, 0).x();
  const double c1 = map(s.control1.x, 0).x(), c2 = map(s.control2.x, 0).x();
  return b >= a - slack && std::min(c1, c2) >= a - slack && std::max(c1, c2) <= b + slack;
}

// `over` laid on `under` with coverage `alpha` (0..255), both opaque.
inline QRgb Mix(QRgb under, int red, int green, int blue, int alpha) {
  const auto mix = [alpha](int over, int below) { return (over * alpha + below * (255 - alpha) + 127) / 255; };
  return qRgb(mix(red, qRed(under)), mix(green, qGreen(under)), mix(blue, qBlue(under)));
}

// into[k] = max(into[k], cover[k]) for a chunk of MarkerMasks::kChunk, at
// once: the band of a dense series' markers stamps hundreds of thousands.
inline void MostOf(uchar* into, const uchar* cover) {
  using Chunk = std::uint8_t __attribute__((vector_size(MarkerMasks::kChunk)));
  Chunk a, b;
  std::memcpy(&a, into, sizeof a);
  std::memcpy(&b, cover, sizeof b);
  const Chunk larger = reinterpret_cast<Chunk>(a > b);
  a = (a & larger) | (b & ~larger);
  std::memcpy(into, &a, sizeof a);
}

// A colour laid on opaque pixels by coverage, many times over: red and blue
// mixed at once in one word, as the raster engine mixes them.
struct Paint {
  explicit Paint(const QColor& color) : solid(color.rgb() | 0xFF000000u) {}
  void On(QRgb& pixel, uchar cover) const {
    if (!cover) return;
    if (cover == 255) {
      pixel = solid;
      return;
    }
    const unsigned a = cover, b = 255 - cover;
    unsigned rb = (solid & 0xFF00FFu) * a + (pixel & 0xFF00FFu) * b;
    rb = (rb + ((rb >> 8) & 0xFF00FFu) + 0x800080u) >> 8;
    unsigned g = (solid & 0x00FF00u) * a + (pixel & 0x00FF00u) * b;
    g = (g + ((g >> 8) & 0x00FF00u) + 0x008000u) >> 8;
    pixel = 0xFF000000u | (rb & 0xFF00FFu) | (g & 0x00FF00u);
  }
  QRgb solid;
};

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

namespace {

// Columns are covered a quarter of a pixel at a time: a steep line's pen
// reaches from each point of it only so far across.
constexpr int kSubColumns = 4;

// What the pieces `indices` of a line cover, widened by the pen.
ChartRenderer::ColumnRun CoverRun(const std::vector<CurveSegment>& segments, const std::vector<std::size_t>& indices,
                                  const ScaleAndMove& map, double halfWidth, double slack) {
  ChartRenderer::ColumnRun run;
  double left = INFINITY, right = -INFINITY;
  for (const std::size_t i : indices) {
    left = std::min(left, map(segments[i].start.x, 0).x() - slack);
    right = std::max(right, map(segments[i].end.x, 0).x() + slack);
  }
  const long first = static_cast<long>(std::floor(left)), last = static_cast<long>(std::floor(right));
  // The centre line's heights in each quarter column, from `first`.
  std::vector<ColumnSpan> spans(static_cast<size_t>(last - first + 1) * kSubColumns);
  double startX = INFINITY, endX = -INFINITY;  // where the curve itself reaches
  const auto cover = [&](QPointF from, QPointF to) {
    if (to.x() < from.x()) std::swap(from, to);
    startX = std::min(startX, from.x());
    endX = std::max(endX, to.x());
    const auto sub = [&](QPointF p) { return QPointF((p.x() - first) * kSubColumns, p.y()); };
    CoverPiece(sub(from), sub(to), 0, spans);
  };
  for (const std::size_t i : indices) {
    const CurveSegment& s = segments[i];
    const QPointF a = map(s.start.x, s.start.y);
    const QPointF b = map(s.end.x, s.end.y);
    const bool curved = std::fabs(s.end.x - s.start.x) + std::fabs(s.end.y - s.start.y) >= kShortestCurve;
    if (!curved) {
      cover(a, b);
      continue;
    }
    // Straight pieces between points of the curve two to a pixel across
    // (one for a piece within a pixel, a dense line's), and at its turns.
    const double across = std::fabs(b.x() - a.x());
    const int pieces = across < 1 ? 1 : std::min(static_cast<int>(std::ceil(across)) * 2, 64);
    double turns[2];
    const int turnCount = TurnsInHeight(s, turns);
    QPointF from = a;
    int turn = 0;
    for (int k = 1; k <= pieces; ++k) {
      const double t = static_cast<double>(k) / pieces;
      for (; turn < turnCount && turns[turn] < t; ++turn) {
        const QPointF at = BezierAt(s, turns[turn], map);
        cover(from, at);
        from = at;
      }
      const QPointF to = k == pieces ? b : BezierAt(s, t, map);
      cover(from, to);
      from = to;
    }
  }
  // Widened by the pen: a column takes in the quarters whose middle lies
  // within the half width of its own, each as far up and down as a round
  // pen reaches from there. A column is then written where the pen covers
  // at least about half of it, as the edges of a steep stroke are.
  const long reach = static_cast<long>(std::ceil(halfWidth * kSubColumns));
  std::vector<double> extra;  // by the quarter's place from the column's first, from -reach
  for (long o = -reach; o < kSubColumns + reach; ++o) {
    const double apart = std::fabs((o + 0.5) / kSubColumns - 0.5);
    extra.push_back(apart <= halfWidth ? std::sqrt(halfWidth * halfWidth - apart * apart) : -1);
  }
  const long columns = last - first + 1;
  const long quarters = static_cast<long>(spans.size());
  run.widened.resize(static_cast<size_t>(columns));
  for (long c = 0; c < columns; ++c)
    for (long o = -reach; o < kSubColumns + reach; ++o) {
      const long q = c * kSubColumns + o;
      const double e = extra[o + reach];
      if (q < 0 || q >= quarters || e < 0 || !std::isfinite(spans[q].top)) continue;
      run.widened[c].Add(spans[q].top - e);
      run.widened[c].Add(spans[q].bottom + e);
    }
  run.firstColumn = first;
  run.startX = startX;
  run.endX = endX;
  return run;
}

}  // namespace

bool CoverPixelColumns(const SeriesPicture& series, const PixelDevice& pixels, ChartRenderer::LinePlan& plan) {
  constexpr size_t kFewestPieces = 8;
  const std::vector<CurveSegment>& segments = plan.segments;
  if (series.dash != LineDash::Solid) return false;  // a dash is the stroke's own
  if (segments.size() < kFewestPieces) return false;

  const ScaleAndMove& map = pixels.map;
  const double halfWidth = series.lineWidth * map.m11 / 2;
  // A swing back within the pen's reach stays inside what the pen covers
  // around the piece anyway.
  const double slack = std::max(0.5, halfWidth);
  // The pieces that run across, in stretches that cross each column once;
  // a piece that starts back over columns crossed begins a new one.
  std::vector<std::vector<std::size_t>> stretches;
  std::vector<std::size_t> stroked;
  std::size_t across = 0;
  double reached = -INFINITY;
  for (size_t i = 0; i < segments.size(); ++i) {
    const CurveSegment& s = segments[i];
    if (!RunsAcross(s, map, slack)) {
      stroked.push_back(i);
      continue;
    }
    const double a = map(s.start.x, 0).x(), b = map(s.end.x, 0).x();
    if (stretches.empty() || a < reached - slack) stretches.emplace_back();
    stretches.back().push_back(i);
    reached = std::max(reached, b);
    ++across;
  }
  // A line back and forth all the time (readings in no order) is the
  // stroke's.
  if (across < kFewestPieces || stretches.size() * kFewestPieces > across) return false;
  for (const auto& stretch : stretches)
    if (map(segments[stretch.back()].end.x, 0).x() - map(segments[stretch.front()].start.x, 0).x() > 100000)
      return false;
  plan.runs.clear();
  for (const auto& stretch : stretches) plan.runs.push_back(CoverRun(segments, stretch, map, halfWidth, slack));
  plan.byColumns = true;
  plan.halfWidth = halfWidth;
  plan.stroked = std::move(stroked);
  return true;
}

namespace {

// One stretch of a line, written into the picture within `area`.
void FillRun(QImage& image, const QRect& area, const QColor& color, const ChartRenderer::ColumnRun& run,
             double halfWidth) {
  const long first = run.firstColumn;
  const std::vector<ColumnSpan>& widened = run.widened;
  const QRect clip = area.intersected(image.rect());
  if (clip.isEmpty()) return;
  // Written straight into the picture, each column's span solid with its
  // two ends shaded by how much of their pixel they cover.
  const QRgb solid = color.rgb();
  const double startX = run.startX - halfWidth;
  const double endX = run.endX + halfWidth;
  uchar* bits = image.bits();
  const qsizetype bytesPerLine = image.bytesPerLine();
  const int red = color.red(), green = color.green(), blue = color.blue();
  const auto blend = [&](long x, long y, double cover) {
    const int alpha = static_cast<int>(255 * std::clamp(cover, 0.0, 1.0) + 0.5);
    if (alpha <= 0) return;
    QRgb& pixel = reinterpret_cast<QRgb*>(bits + y * bytesPerLine)[x];
    pixel = Mix(pixel, red, green, blue, alpha);
  };
  // The solid middles of the columns, [inner, outer) each, are written row
  // by row afterwards: a column at a time would step a whole row of the
  // picture from pixel to pixel.
  const long from = std::max(0L, clip.left() - first);
  const long to = std::min(static_cast<long>(widened.size()), clip.right() + 1 - first);
  if (from >= to) return;
  // Of the columns from `from` on.
  std::vector<int> inners(static_cast<size_t>(to - from), 0), outers(inners.size(), 0);
  long leftmost = LONG_MAX, rightmost = LONG_MIN;  // of those counted from `from`
  for (long c = from; c < to; ++c) {
    const long x = first + c;
    if (!std::isfinite(widened[c].top)) continue;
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
      inners[c - from] = static_cast<int>(inner);
      outers[c - from] = static_cast<int>(outer);
      if (inner < outer) {
        leftmost = std::min(leftmost, c - from);
        rightmost = std::max(rightmost, c - from);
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
      QRgb* row = reinterpret_cast<QRgb*>(bits + y * bytesPerLine) + (first + from + block);
      if (y >= wholeTop && y < wholeBottom) {
        std::fill_n(row, count, solid);
        continue;
      }
      for (long c = 0; c < count; ++c)
        row[c] = static_cast<unsigned>(y - inner[c]) < static_cast<unsigned>(height[c]) ? solid : row[c];
    }
  }
}

}  // namespace

void FillPixelColumns(QImage& image, const QRect& area, const QColor& color, const ChartRenderer::LinePlan& plan) {
  for (const ChartRenderer::ColumnRun& run : plan.runs) FillRun(image, area, color, run, plan.halfWidth);
}

MarkerMasks MakeMarkerMasks(MarkerKind kind, double size, const ScaleAndMove& map) {
  MarkerMasks masks;
  const double pen = kMarkerLineWidth * map.m11;
  masks.side = 2 * static_cast<int>(std::ceil((size * std::max(map.m11, map.m22) + pen) / 2)) + 4;
  const QPainterPath shape = ChartRenderer::MarkerShape(kind, size);
  for (int py = 0; py < MarkerMasks::kPhases; ++py)
    for (int px = 0; px < MarkerMasks::kPhases; ++px)
      for (const bool outline : {false, true}) {
        QImage mask(masks.side, masks.side, QImage::Format_Alpha8);
        mask.fill(0);
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        // The centre's pixel is side / 2; the phase moves the centre on
        // within it, from its left or top edge.
        painter.translate(masks.side / 2 + static_cast<double>(px) / MarkerMasks::kPhases,
                          masks.side / 2 + static_cast<double>(py) / MarkerMasks::kPhases);
        painter.scale(map.m11, map.m22);
        if (outline) {
          painter.setPen(QPen(Qt::black, kMarkerLineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
          painter.setBrush(Qt::NoBrush);
        } else {
          painter.setPen(Qt::NoPen);
          painter.setBrush(Qt::black);
        }
        painter.drawPath(shape);
        painter.end();
        // Kept from the first to the last row and column it covers.
        QRect box;
        for (int y = 0; y < mask.height(); ++y)
          for (int x = 0; x < mask.width(); ++x)
            if (mask.constScanLine(y)[x]) box |= QRect(x, y, 1, 1);
        constexpr int chunk = MarkerMasks::kChunk;
        MarkerMasks::Mask kept{box, (box.width() + chunk - 1) / chunk * chunk, {}};
        kept.cover.assign(static_cast<size_t>(kept.stride) * box.height(), 0);
        for (int y = box.top(); y <= box.bottom(); ++y)
          std::copy(mask.constScanLine(y) + box.left(), mask.constScanLine(y) + box.right() + 1,
                    kept.cover.begin() + static_cast<std::ptrdiff_t>(y - box.top()) * kept.stride);
        (outline ? masks.outline : masks.fill).push_back(std::move(kept));
      }
  return masks;
}

MarkerStamps PlaceMarkers(const MarkerMasks& masks, const std::vector<QPointF>& centres) {
  MarkerStamps placed;
  placed.stamps.reserve(centres.size());
  const int half = masks.side / 2;
  for (const QPointF& c : centres) {
    // The nearest quarter of a pixel.
    const long qx = std::lround(c.x() * MarkerMasks::kPhases), qy = std::lround(c.y() * MarkerMasks::kPhases);
    const int x = static_cast<int>(std::floor(static_cast<double>(qx) / MarkerMasks::kPhases));
    const int y = static_cast<int>(std::floor(static_cast<double>(qy) / MarkerMasks::kPhases));
    const int phase = static_cast<int>((qy - static_cast<long>(y) * MarkerMasks::kPhases) * MarkerMasks::kPhases +
                                       (qx - static_cast<long>(x) * MarkerMasks::kPhases));
    placed.stamps.push_back({x - half, y - half, phase});
    placed.box |= QRect(x - half, y - half, masks.side, masks.side);
  }
  return placed;
}

void StampMarkers(QImage& image, const QRect& area, const MarkerMasks& masks, const MarkerStamps& placed, bool band,
                  const QColor& fill, const QColor& outline) {
  const QRect clip = area.intersected(image.rect()).intersected(placed.box);
  if (clip.isEmpty() || masks.side == 0) return;
  // The stamps that reach into the clip.
  std::vector<MarkerStamps::Stamp> stamps;
  for (const MarkerStamps::Stamp& s : placed.stamps)
    if (s.x <= clip.right() && s.x + masks.side > clip.left() && s.y <= clip.bottom() && s.y + masks.side > clip.top())
      stamps.push_back(s);
  if (stamps.empty()) return;
  uchar* bits = image.bits();
  const qsizetype bytesPerLine = image.bytesPerLine();
  const Paint fillPaint(fill), outlinePaint(outline);
  // Laid on the picture within the clip: the coverage of `box`, row by row
  // `stride` apart, in `paint`.
  const auto lay = [&](const uchar* cover, int stride, const QRect& box, const Paint& paint) {
    const QRect part = box.intersected(clip);
    for (int y = part.top(); y <= part.bottom(); ++y) {
      const uchar* c = cover + static_cast<size_t>(y - box.top()) * stride + (part.left() - box.left());
      QRgb* row = reinterpret_cast<QRgb*>(bits + y * bytesPerLine);
      for (int x = part.left(); x <= part.right(); ++x, ++c) paint.On(row[x], *c);
    }
  };
  const auto at = [](const MarkerMasks::Mask& mask, const MarkerStamps::Stamp& s) {
    return mask.box.translated(s.x, s.y);
  };
  if (!band) {
    for (const MarkerStamps::Stamp& s : stamps) {
      const MarkerMasks::Mask& f = masks.fill[s.phase];
      const MarkerMasks::Mask& o = masks.outline[s.phase];
      if (!f.cover.empty()) lay(f.cover.data(), f.stride, at(f, s), fillPaint);
      if (!o.cover.empty()) lay(o.cover.data(), o.stride, at(o, s), outlinePaint);
    }
    return;
  }
  // A band: what all fills cover and what all outlines cover, each the most
  // any marker covers a pixel, laid as two shapes. The masks go in whole, a
  // chunk of pixels at a time; only the clip is laid.
  QRect box;
  for (const MarkerStamps::Stamp& s : stamps) box |= QRect(s.x, s.y, masks.side, masks.side);
  const int width = box.width() + MarkerMasks::kChunk;  // room for a mask's last chunk
  std::vector<uchar> fills(static_cast<size_t>(width) * box.height()), outlines(fills.size());
  for (const MarkerStamps::Stamp& s : stamps)
    for (const bool outlined : {false, true}) {
      const MarkerMasks::Mask& mask = (outlined ? masks.outline : masks.fill)[s.phase];
      const QRect placedBox = at(mask, s);
      uchar* into = (outlined ? outlines : fills).data() + static_cast<size_t>(placedBox.top() - box.top()) * width +
                    (placedBox.left() - box.left());
      const uchar* cover = mask.cover.data();
      for (int y = 0; y < placedBox.height(); ++y, into += width, cover += mask.stride)
        for (int c = 0; c < mask.stride; c += MarkerMasks::kChunk) MostOf(into + c, cover + c);
    }
  // Both in one pass: the fill, then the outline over it.
  const QRect part = box.intersected(clip);
  for (int y = part.top(); y <= part.bottom(); ++y) {
    const size_t from = static_cast<size_t>(y - box.top()) * width + (part.left() - box.left());
    QRgb* row = reinterpret_cast<QRgb*>(bits + y * bytesPerLine) + part.left();
    for (int x = 0; x < part.width(); ++x) {
      fillPaint.On(row[x], fills[from + x]);
      outlinePaint.On(row[x], outlines[from + x]);
    }
  }
}

void InStripes(const QRect& area, const std::function<void(const QRect&)>& draw) {
  // Stripes of at least a few cache lines of pixels, a few for each core so
  // that one slow stripe keeps no other core waiting.
  constexpr int kNarrowest = 64;
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const int count = std::clamp(area.width() / kNarrowest, 1, 2 * cores);
  if (count <= 1) {
    draw(area);
    return;
  }
  OnAllCores(static_cast<std::size_t>(count), [&](std::size_t i) {
    const auto edge = [&](std::size_t k) {
      return area.left() + static_cast<int>(static_cast<long>(area.width()) * static_cast<long>(k) / count);
    };
    draw(QRect(edge(i), area.top(), edge(i + 1) - edge(i), area.height()));
  });
}

}  // namespace vx::sheet
