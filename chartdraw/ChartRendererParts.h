#pragma once
// The chart renderer's pieces, shared by its steps (layout, axes and labels,
// series, legend), each in its own source. Not for use outside the renderer.
#include <QColor>
#include <QImage>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chartdraw/ChartPicture.h"
#include "chartdraw/ChartRenderer.h"
#include "chartdraw/ChartScale.h"
#include "chartdraw/SmoothCurve.h"

namespace vx::sheet {

inline constexpr double kChartPadding = 7;    // chart area edge to its contents
inline constexpr double kTickLength = 4.5;    // major tick marks, outside the plot
inline constexpr double kLabelGap = 3;        // tick mark to its label
inline constexpr double kTitleGap = 6;        // between the blocks of the layout
inline constexpr double kAxisLineWidth = 0.75;
inline constexpr double kGridLineWidth = 0.75;
inline constexpr double kMarkerLineWidth = 0.75;
inline constexpr double kLegendSampleLength = 22;  // line sample in front of a legend name
inline constexpr double kLegendEntryGap = 12;
// Points of a series closer together than this across the page are thinned,
// and a marker landing in a cell of this size that already holds one of its
// series' markers is left out: half a point is below what paper shows, and
// the largest report (20 x 50,000 readings) is drawn in well under a second.
// Each column keeps its first, lowest, highest and last point, so no spike
// is lost.
inline constexpr double kThinningCell = 0.5;
// A page (the PDF) draws a series from its points thinned to columns of this
// many points across the plot first, as the chart window thins to its pixel
// columns: a line is far wider than such a column, and the page's paths stay
// short however many readings the series has.
inline constexpr double kPageColumn = 1.0;
// A piece of line shorter than this is drawn straight: its curve would bend
// less than the line is wide.
inline constexpr double kShortestCurve = 1.0;
inline constexpr double kPathUnits = 10;  // series are written in tenths of a point
// More markers than this in one series are drawn as one shape.
inline constexpr size_t kMarkersOneByOne = 2000;

inline const QColor kChartBorderColor(0x86, 0x86, 0x86);
inline const QColor kMajorGridColor(0xA6, 0xA6, 0xA6);
inline const QColor kMinorGridColor(0xD9, 0xD9, 0xD9);

inline QColor ToQColor(Color color) {
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

// "Arial Cyr" is the Cyrillic Arial of older systems and Calibri the
// spreadsheet's default; Liberation Sans has Arial's metrics and Cyrillic.
inline QFont ToQFont(const FontChoice& face) {
  QFont font;
  const QString name = QString::fromStdString(face.name);
  QStringList families;
  const QString lower = name.toLower();
  if (!(lower == "arial cyr" || lower == "arial" || lower == "calibri" || name.isEmpty()))
    families << name;
  families << "Liberation Sans" << "DejaVu Sans";
  font.setFamilies(families);
  font.setPointSizeF(face.size > 0 ? face.size : 10.0);
  font.setBold(face.bold);
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

inline QString ToQString(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

struct Extent {
  bool any = false;
  double minimum = 0, maximum = 0;
  void Add(double v) {
    if (!std::isfinite(v)) return;
    minimum = any ? std::min(minimum, v) : v;
    maximum = any ? std::max(maximum, v) : v;
    any = true;
  }
};

// The sizes a marker can have; the engine refuses others, this keeps a stray
// value from drawing a page-sized symbol.
inline double MarkerSize(const SeriesPicture& series) { return std::clamp(series.markerSize, 2, 72); }

// Both values of a pair must be numbers for the point to be drawn; the scales
// are chosen from such points alone.
template <typename Visit>
void ForEachPoint(const SeriesPicture& series, Visit visit) {
  const size_t count = std::min(series.x.size(), series.y.size());
  for (size_t i = 0; i < count; ++i)
    if (std::isfinite(series.x[i]) && std::isfinite(series.y[i])) visit(series.x[i], series.y[i]);
}

AxisScale ScaleOf(const ChartPicture& chart, const AxisPicture& axis, bool horizontal);

// The part of a pixel column that a line covers, in device pixels.
struct ColumnSpan {
  double top = INFINITY, bottom = -INFINITY;
  void Add(double y) {
    top = std::min(top, y);
    bottom = std::max(bottom, y);
  }
};

// A transform that only scales and moves, as QTransform::map computes it,
// without a call per point.
struct ScaleAndMove {
  double m11, m22, dx, dy;
  QPointF operator()(double x, double y) const { return {m11 * x + dx, m22 * y + dy}; }
  bool operator==(const ScaleAndMove&) const = default;
};

// Into a picture a wide antialiased stroke costs some microseconds a piece,
// and a dense zigzag (noisy readings thinned to a few points a column) far
// more: twenty such series took seconds. A line running from left to right
// is drawn instead as what it covers in each pixel column, widened by the
// pen's half width. It looks the same at that resolution; the PDF keeps its
// exact path, and a line of a few pieces keeps the stroke. A piece whose
// curve swings back across more than the pen's half width (a jump between
// readings of uneven steps, a file out of time order) is stroked on its own
// over the columns. Markers are stamped from their symbol drawn once at the
// picture's scale. The columns of the picture are shared among the cores,
// each drawing every line and marker in order across its own stripe.
struct PixelDevice {
  ScaleAndMove map;
  QSize size;
};

// The picture's pixels when the painter draws into one that lines can be
// written into column by column, with a transform that only scales and
// moves; nullopt for any other device (the PDF).
std::optional<PixelDevice> PixelDeviceOf(QPainter& painter);

// Where everything of one chart goes, in the chart's own coordinates.
struct ChartLayout {
  QRectF area;
  QRectF title;
  QString titleText;  // as drawn: cut short when it would crowd out the plot
  QRectF plot;
  QRectF xTitle, yTitle;
  QRectF legend;
  AxisScale xScale, yScale;
  std::vector<double> xTicks, yTicks;
  std::vector<QString> xLabels, yLabels;
  bool xLabelsTilted = false;
  size_t xLabelEvery = 1;  // 2: every other label, when even tilted ones crowd
  double xLabelBand = 0;   // height taken by the time labels below the plot
  struct LegendEntry {
    size_t series;
    QString text;
    QPointF origin;  // left end of the line sample, on the text's middle
  };
  std::vector<LegendEntry> legendEntries;
};

class ChartRenderer {
 public:
  ChartRenderer(QPainter& painter, const ChartPicture& chart, SeriesLayer* seriesLayer = nullptr)
      : p_(painter), chart_(chart), pixelDevice_(PixelDeviceOf(painter).has_value()), layer_(seriesLayer) {}

  PlotGeometry Draw() {
    Layout();
    DrawBackground();
    DrawSeries();
    DrawTickLabels();
    DrawAxisTitles();
    DrawTitle();
    DrawLegend();
    return {L_.plot, L_.xScale, L_.yScale};
  }

 private:
  // Layout (ChartLayout.cpp).
  QFontMetricsF Metrics(const QFont& font) const { return QFontMetricsF(font, p_.device()); }
  double MaxWidth(const std::vector<QString>& texts, const QFont& font) const;
  static std::vector<QString> Labels(const std::vector<double>& ticks, const AxisPicture& axis);
  void Layout();
  double PlaceTimeLabels(const QRectF& inner, double& left);
  static bool HasText(const std::optional<std::string>& text) { return text && !text->empty(); }
  static constexpr int kTitleFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
  static double TitleHeight(const QFontMetricsF& metrics, double width, const QString& text);
  QString FittedTitle(const QFontMetricsF& metrics, double width, double maxHeight) const;
  double ToPageX(double x) const {
    const AxisScale& s = L_.xScale;
    return L_.plot.left() + (x - s.minimum) / (s.maximum - s.minimum) * L_.plot.width();
  }
  double ToPageY(double y) const {
    const AxisScale& s = L_.yScale;
    return L_.plot.bottom() - (y - s.minimum) / (s.maximum - s.minimum) * L_.plot.height();
  }

  // Axes and labels (ChartAxesDrawing.cpp).
  // The chart area, grid lines, plot frame and axis lines: from the cache
  // when it holds them for this picture's size and scales.
  void DrawBackground();
  void StraightLine(QPointF from, QPointF to, const QColor& color, double width);
  void DrawChartArea();
  void DrawGridlines();
  void DrawPlotBorder();
  // The vertical axis stands where the horizontal scale crosses it and the
  // other way round: at 0 when a scale spans 0, else at its bound nearest 0.
  double YAxisX() const { return ToPageX(CrossingValue(L_.xScale)); }
  double XAxisY() const { return ToPageY(CrossingValue(L_.yScale)); }
  void DrawAxisLines();
  void DrawTickLabels();
  void DrawAxisTitles();
  void DrawTitle();

  // Series (ChartSeriesDrawing.cpp).
  // The series' points on the page; with `column` (points), thinned to
  // columns of that width across the plot. `starts` receives the places of
  // the points where the line breaks.
  std::vector<CurvePoint> PagePoints(const SeriesPicture& series, double column,
                                     std::vector<std::size_t>* starts = nullptr) const;
  void DrawSeries();

 public:
  // A stretch of a line that crosses each pixel column once: what it
  // covers in each column from `firstColumn` on, widened by the pen, and how
  // far its curve reaches across (device pixels).
  struct ColumnRun {
    long firstColumn = 0;
    std::vector<ColumnSpan> widened;
    double startX = 0, endX = 0;
  };
  // A line made ready to draw: its curve and, drawn by pixel columns, its
  // stretches (more than one where the line comes back over columns it
  // crossed, as a second read-out does), and the pieces left to the stroke,
  // by their place in `segments`, in order.
  struct LinePlan {
    std::vector<CurveSegment> segments;
    bool byColumns = false;
    std::vector<ColumnRun> runs;
    double halfWidth = 0;
    std::vector<std::size_t> stroked;
    // Where the line starts anew, by the place in `segments` (a gap in the
    // record); a piece of one point is one short segment, a dot.
    std::vector<std::size_t> pieceStarts;
    // Nothing of it needs the painter.
    bool PixelsOnly() const { return segments.empty() || (byColumns && stroked.empty()); }
  };
  // The markers of a series to draw: their centres and shape in tenths of
  // a point, one by one or as one band.
  struct MarkerPlan {
    std::vector<QPointF> centres;
    QPainterPath shape;
    bool band = false;
  };

 private:
  void DrawLine(const SeriesPicture& series, const LinePlan& plan);
  // Into a picture: the lines and markers written into its pixels.
  void DrawSeriesPixels(const PixelDevice& pixels, const std::vector<const LinePlan*>& plans,
                        const std::vector<const MarkerPlan*>& markers);
  // Onto a page with a layer: the lines and markers written into it, and
  // the stand-in drawn in their place.
  void WriteSeries(const std::vector<const LinePlan*>& plans,
                   const std::vector<const std::vector<CurvePoint>*>& pagePoints);
  // Where lines and markers are written into a picture: the plot, and the
  // plot with room for whole markers on its edge (device pixels).
  QRect LineClip(const PixelDevice& pixels) const;
  QRect MarkerClip(const PixelDevice& pixels) const;
  MarkerPlan PlanMarkers(const SeriesPicture& series, const std::vector<CurvePoint>& points) const;
  void DrawMarkers(const SeriesPicture& series, const std::vector<CurvePoint>& points);
  // No more than `most` of them, the first.
  std::vector<QPointF> MarkerCentres(const std::vector<CurvePoint>& points, double cell,
                                     std::size_t most = SIZE_MAX) const;
  void SetMarkerStyle(const SeriesPicture& series, double units = 1);
  static QPen LinePen(const SeriesPicture& series);
  static QPen MarkerPen(const SeriesPicture& series, double units);

 public:
  static QPainterPath MarkerShape(MarkerKind kind, double size);

 private:
  static void AddStroke(QPainterPath& path, QPointF from, QPointF to);

  // Legend (ChartLegendDrawing.cpp).
  double LayoutLegend(const QRectF& inner);
  double LegendRowHeight() const;
  std::vector<ChartLayout::LegendEntry> PlaceLegend(const QRectF& box) const;
  void DrawLegend();

  QPainter& p_;
  const ChartPicture& chart_;
  bool pixelDevice_;  // a picture of pixels, not a page
  SeriesLayer* layer_;
  ChartLayout L_;
  std::vector<double> legendWidths_;
  std::vector<QString> legendTexts_;
  std::vector<std::vector<size_t>> legendRows_;
};

// Drawing straight into a picture's pixels (ChartPixelDrawing.cpp).

// Fills `plan` with what its line covers in each pixel column; false where
// that cannot stand for the stroke (a dash, a line of a few pieces).
bool CoverPixelColumns(const SeriesPicture& series, const PixelDevice& pixels, ChartRenderer::LinePlan& plan);
// The columns of a line planned so, written in `color` into `image` within
// `clip` (device pixels).
void FillPixelColumns(QImage& image, const QRect& clip, const QColor& color, const ChartRenderer::LinePlan& plan);

// A marker's symbol at a picture's scale: what its fill and what its outline
// cover, drawn once for each quarter of a pixel its centre can fall on.
struct MarkerMasks {
  static constexpr int kPhases = 4;
  int side = 0;  // of the square a mask is drawn in, pixels; the centre's pixel at side / 2
  // The coverage (0..255) within the box it reaches, row by row, each row
  // `stride` long (whole chunks of kChunk, the rest 0); the box from the
  // square's corner.
  static constexpr int kChunk = 16;
  struct Mask {
    QRect box;
    int stride = 0;
    std::vector<uchar> cover;
  };
  std::vector<Mask> fill, outline;  // kPhases x kPhases
};
MarkerMasks MakeMarkerMasks(MarkerKind kind, double size, const ScaleAndMove& map);
// Where the masks of markers at `centres` (device pixels) go: each mask's
// corner and the quarter pixel it is drawn for, and the box of them all.
struct MarkerStamps {
  struct Stamp {
    int x, y, phase;
  };
  std::vector<Stamp> stamps;
  QRect box;
};
MarkerStamps PlaceMarkers(const MarkerMasks& masks, const std::vector<QPointF>& centres);
// The markers stamped into `image` within `clip`: each over the ones before,
// or as a band, all fills first and every outline over them, as a page
// draws one shape of them all.
void StampMarkers(QImage& image, const QRect& clip, const MarkerMasks& masks, const MarkerStamps& placed, bool band,
                  const QColor& fill, const QColor& outline);
// Runs draw(stripe) for stripes of `area` side by side, on the machine's
// cores when the area is wide enough to share.
void InStripes(const QRect& area, const std::function<void(const QRect&)>& draw);

// What a chart window keeps between drawings of its chart.
struct ChartDrawingCache::State {
  std::uint64_t pointsVersion = 1;
  // What a line's plan was made for: the same points (of the same version,
  // and alike at both ends), drawn the same way onto the same plot.
  struct LineKey {
    std::uint64_t pointsVersion = 0;
    ScaleAndMove device{};
    double plot[4] = {}, scales[4] = {};
    double lineWidth = 0;
    LineDash dash = LineDash::Solid;
    std::size_t count = 0, breaks = 0;
    double ends[4] = {};
    bool operator==(const LineKey&) const = default;
  };
  struct Line {
    LineKey key;
    ChartRenderer::LinePlan plan;
    std::vector<CurvePoint> pagePoints;
    // The markers on those points, for a symbol of this kind and size.
    std::optional<ChartRenderer::MarkerPlan> markers;
    MarkerKind markerKind = MarkerKind::None;
    double markerSize = 0;
  };
  std::vector<Line> lines;  // by series
  // The background's picture, for the device, layout and scales it shows.
  struct BackgroundKey {
    QSize size;
    ScaleAndMove device{};
    double area[4] = {}, plot[4] = {}, scales[8] = {};
    bool grid[4] = {};
    bool frame = false;
    double frameWidth = 0;
    bool operator==(const BackgroundKey&) const = default;
  };
  BackgroundKey backgroundKey;
  QImage background;
  // The marker symbols drawn for the picture's scale.
  struct MarkerKey {
    MarkerKind kind = MarkerKind::None;
    double size = 0;
    ScaleAndMove device{};
    bool operator==(const MarkerKey&) const = default;
  };
  std::vector<std::pair<MarkerKey, std::shared_ptr<const MarkerMasks>>> markers;
};

}  // namespace vx::sheet
