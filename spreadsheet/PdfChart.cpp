// Draws a sheet's page with its embedded charts into a PDF file, laid out the
// way a spreadsheet prints an XY chart. All lengths are in points: the PDF
// writer runs at 72 dots per inch, so one device unit is one point.
#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <unordered_set>

#include "common/TextFile.h"
#include "spreadsheet/PdfLineDash.h"
#include "spreadsheet/ChartPicture.h"
#include "spreadsheet/ChartScale.h"
#include "spreadsheet/PdfCurve.h"
#include "spreadsheet/PdfNumberFormat.h"

namespace vx::sheet {

namespace {

constexpr double kChartPadding = 7;    // chart area edge to its contents
constexpr double kTickLength = 4.5;    // major tick marks, outside the plot
constexpr double kLabelGap = 3;        // tick mark to its label
constexpr double kTitleGap = 6;        // between the blocks of the layout
constexpr double kAxisLineWidth = 0.75;
constexpr double kGridLineWidth = 0.75;
constexpr double kMarkerLineWidth = 0.75;
constexpr double kLegendSampleLength = 22;  // line sample in front of a legend name
constexpr double kLegendEntryGap = 12;
// Points of a series closer together than this across the page are thinned,
// and a marker landing in a cell of this size that already holds one of its
// series' markers is left out: half a point is below what paper shows, and
// the largest report (20 x 50,000 readings) is drawn in well under a second.
constexpr double kThinningCell = 0.5;
// A piece of line shorter than this is drawn straight: its curve would bend
// less than the line is wide.
constexpr double kShortestCurve = 1.0;
constexpr double kPathUnits = 10;  // series are written in tenths of a point
// More markers than this in one series are drawn as one shape.
constexpr size_t kMarkersOneByOne = 2000;

const QColor kChartBorderColor(0x86, 0x86, 0x86);
const QColor kMajorGridColor(0xA6, 0xA6, 0xA6);
const QColor kMinorGridColor(0xD9, 0xD9, 0xD9);

QColor ToQColor(Color color) {
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

// "Arial Cyr" is the Cyrillic Arial of older systems and Calibri the
// spreadsheet's default; Liberation Sans has Arial's metrics and Cyrillic.
QFont ToQFont(const FontSpec& face) {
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

QString ToQString(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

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
double MarkerSize(const SeriesPicture& series) { return std::clamp(series.markerSize, 2, 72); }

// Both values of a pair must be numbers for the point to be drawn; the scales
// are chosen from such points alone.
template <typename Visit>
void ForEachPoint(const SeriesPicture& series, Visit visit) {
  const size_t count = std::min(series.x.size(), series.y.size());
  for (size_t i = 0; i < count; ++i)
    if (std::isfinite(series.x[i]) && std::isfinite(series.y[i])) visit(series.x[i], series.y[i]);
}

AxisScale ScaleOf(const ChartPicture& chart, const AxisPicture& axis, bool horizontal) {
  Extent extent;
  for (const SeriesPicture& series : chart.series)
    ForEachPoint(series, [&](double x, double y) { extent.Add(horizontal ? x : y); });
  return ResolveAxisScale(extent.any, extent.minimum, extent.maximum, axis.minimum, axis.maximum,
                          axis.majorUnit);
}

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
  ChartRenderer(QPainter& painter, const ChartPicture& chart) : p_(painter), chart_(chart) {}

  void Draw() {
    Layout();
    DrawChartArea();
    DrawGridlines();
    DrawPlotBorder();
    DrawAxisLines();
    DrawSeries();
    DrawTickLabels();
    DrawAxisTitles();
    DrawTitle();
    DrawLegend();
  }

 private:
  QFontMetricsF Metrics(const QFont& font) const { return QFontMetricsF(font, p_.device()); }

  double MaxWidth(const std::vector<QString>& texts, const QFont& font) const {
    const QFontMetricsF metrics = Metrics(font);
    double widest = 0;
    for (const QString& text : texts) widest = std::max(widest, metrics.horizontalAdvance(text));
    return widest;
  }

  static std::vector<QString> Labels(const std::vector<double>& ticks, const AxisPicture& axis) {
    std::vector<QString> labels;
    labels.reserve(ticks.size());
    for (double tick : ticks) labels.push_back(ToQString(FormatAxisNumber(tick, axis.numberFormat)));
    return labels;
  }

  void Layout() {
    L_.area = QRectF(0, 0, chart_.width, chart_.height);
    L_.xScale = ScaleOf(chart_, chart_.xAxis, true);
    L_.yScale = ScaleOf(chart_, chart_.yAxis, false);
    L_.xTicks = TickValues(L_.xScale.minimum, L_.xScale.maximum, L_.xScale.majorUnit);
    L_.yTicks = TickValues(L_.yScale.minimum, L_.yScale.maximum, L_.yScale.majorUnit);
    L_.xLabels = Labels(L_.xTicks, chart_.xAxis);
    L_.yLabels = Labels(L_.yTicks, chart_.yAxis);

    const QRectF inner = L_.area.adjusted(kChartPadding, kChartPadding, -kChartPadding, -kChartPadding);
    double top = inner.top(), bottom = inner.bottom(), left = inner.left();

    if (HasText(chart_.title)) {
      const QFontMetricsF metrics = Metrics(ToQFont(chart_.titleFont));
      L_.titleText = FittedTitle(metrics, inner.width(), std::max(metrics.height(), inner.height() / 2));
      const double height = TitleHeight(metrics, inner.width(), L_.titleText);
      L_.title = QRectF(inner.left(), top, inner.width(), height);
      top += height + kTitleGap;
    }
    if (chart_.legend && !chart_.series.empty()) {
      const double height = LayoutLegend(inner);
      L_.legend = QRectF(inner.left(), bottom - height, inner.width(), height);
      L_.legendEntries = PlaceLegend(L_.legend);
      bottom -= height + kTitleGap;
    }
    if (HasText(chart_.xAxis.title)) {
      const double height = Metrics(ToQFont(chart_.xAxis.titleFont)).height();
      L_.xTitle = QRectF(inner.left(), bottom - height, inner.width(), height);
      bottom -= height + kTitleGap / 2;
    }
    if (HasText(chart_.yAxis.title)) {
      const double height = Metrics(ToQFont(chart_.yAxis.titleFont)).height();
      L_.yTitle = QRectF(left, top, height, 0);  // vertical extent set with the plot
      left += height + kTitleGap / 2;
    }

    const QFont yFont = ToQFont(chart_.yAxis.tickFont);
    left += MaxWidth(L_.yLabels, yFont) + kLabelGap + kTickLength;
    top += Metrics(yFont).height() / 2;  // room for the half of the top label above the plot
    const double plotRight = PlaceTimeLabels(inner, left);
    bottom -= L_.xLabelBand + kLabelGap + kTickLength;

    L_.plot = QRectF(QPointF(left, top), QPointF(std::max(plotRight, left + 1), std::max(bottom, top + 1)));
    if (HasText(chart_.yAxis.title))
      L_.yTitle = QRectF(L_.yTitle.left(), L_.plot.top(), L_.yTitle.width(), L_.plot.height());
  }

  // Level labels are centred on their ticks; when they would touch they are
  // tilted by 45 degrees to end at their ticks, and when even those crowd
  // only every n-th is shown. Neither the first nor the last may reach out
  // of the chart. Moves the plot's left edge where needed and returns its
  // right edge.
  double PlaceTimeLabels(const QRectF& inner, double& left) {
    const QFont font = ToQFont(chart_.xAxis.tickFont);
    const QFontMetricsF metrics = Metrics(font);
    const double height = metrics.height();
    const double widest = MaxWidth(L_.xLabels, font);
    const double first = L_.xLabels.empty() ? 0.0 : metrics.horizontalAdvance(L_.xLabels.front());
    const double intervals = L_.xTicks.size() > 1 ? static_cast<double>(L_.xTicks.size() - 1) : 1.0;

    double right = inner.right() - widest / 2;
    left = std::max(left, inner.left() + first / 2);
    L_.xLabelBand = height;
    if (widest + 2 * kLabelGap <= (right - left) / intervals) return right;

    L_.xLabelsTilted = true;
    right = inner.right() - height;
    left = std::max(left, inner.left() + first / std::sqrt(2.0));
    const double spacing = (right - left) / intervals;
    const double needed = height * std::sqrt(2.0) + kLabelGap;
    L_.xLabelEvery = spacing > 0 ? std::max<size_t>(1, static_cast<size_t>(std::ceil(needed / spacing))) : 1;
    L_.xLabelBand = (widest + height) / std::sqrt(2.0);
    return right;
  }

  static bool HasText(const std::optional<std::string>& text) { return text && !text->empty(); }

  static constexpr int kTitleFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;

  static double TitleHeight(const QFontMetricsF& metrics, double width, const QString& text) {
    return metrics.boundingRect(QRectF(0, 0, width, 0), kTitleFlags, text).height();
  }

  // The title wrapped to the chart's width; one that would take more than
  // `maxHeight` is cut at the last character that still fits and ends in an
  // ellipsis, so that the plot keeps its room.
  QString FittedTitle(const QFontMetricsF& metrics, double width, double maxHeight) const {
    const QString text = ToQString(*chart_.title);
    if (TitleHeight(metrics, width, text) <= maxHeight) return text;
    const QChar ellipsis(0x2026);
    qsizetype fits = 0, tooLong = text.size();
    while (tooLong - fits > 1) {
      const qsizetype middle = (fits + tooLong) / 2;
      if (TitleHeight(metrics, width, text.left(middle) + ellipsis) <= maxHeight) fits = middle;
      else tooLong = middle;
    }
    return text.left(fits).trimmed() + ellipsis;
  }

  // Legend rows: entries side by side, wrapped to the chart's width, each row
  // centred. Returns the legend's height.
  double LayoutLegend(const QRectF& inner) {
    const QFont font = ToQFont(chart_.legendFont);
    const QFontMetricsF metrics = Metrics(font);
    const double maxText = std::max(10.0, inner.width() - kLegendSampleLength - kLabelGap);
    legendWidths_.clear();
    legendTexts_.clear();
    for (const SeriesPicture& series : chart_.series) {
      QString text = metrics.elidedText(ToQString(series.name), Qt::ElideRight, maxText);
      legendTexts_.push_back(text);
      legendWidths_.push_back(kLegendSampleLength + kLabelGap + metrics.horizontalAdvance(text));
    }
    legendRows_.clear();
    double rowWidth = 0;
    for (size_t i = 0; i < legendWidths_.size(); ++i) {
      const double needed = rowWidth > 0 ? rowWidth + kLegendEntryGap + legendWidths_[i] : legendWidths_[i];
      if (legendRows_.empty() || (rowWidth > 0 && needed > inner.width())) {
        legendRows_.push_back({i});
        rowWidth = legendWidths_[i];
      } else {
        legendRows_.back().push_back(i);
        rowWidth = needed;
      }
    }
    // Entries that would take more than half of the chart's height are left
    // out, as the spreadsheet leaves out what its legend cannot show.
    const auto fitting = static_cast<size_t>(std::max(1.0, std::floor(inner.height() / 2 / LegendRowHeight())));
    if (legendRows_.size() > fitting) legendRows_.resize(fitting);
    return LegendRowHeight() * static_cast<double>(legendRows_.size());
  }

  double LegendRowHeight() const {
    double height = Metrics(ToQFont(chart_.legendFont)).height();
    for (const SeriesPicture& series : chart_.series)
      if (series.marker != MarkerKind::None) height = std::max(height, std::min(MarkerSize(series), 14.0) + 2.0);
    return height;
  }

  std::vector<ChartLayout::LegendEntry> PlaceLegend(const QRectF& box) const {
    std::vector<ChartLayout::LegendEntry> entries;
    const double rowHeight = LegendRowHeight();
    double y = box.top() + rowHeight / 2;
    for (const std::vector<size_t>& row : legendRows_) {
      double width = 0;
      for (size_t i : row) width += legendWidths_[i];
      width += kLegendEntryGap * static_cast<double>(row.size() - 1);
      double x = box.center().x() - width / 2;
      for (size_t i : row) {
        entries.push_back({i, legendTexts_[i], QPointF(x, y)});
        x += legendWidths_[i] + kLegendEntryGap;
      }
      y += rowHeight;
    }
    return entries;
  }

  double ToPageX(double x) const {
    const AxisScale& s = L_.xScale;
    return L_.plot.left() + (x - s.minimum) / (s.maximum - s.minimum) * L_.plot.width();
  }
  double ToPageY(double y) const {
    const AxisScale& s = L_.yScale;
    return L_.plot.bottom() - (y - s.minimum) / (s.maximum - s.minimum) * L_.plot.height();
  }

  void DrawChartArea() {
    p_.setPen(QPen(kChartBorderColor, kAxisLineWidth));
    p_.setBrush(Qt::white);
    p_.drawRect(L_.area.adjusted(kAxisLineWidth / 2, kAxisLineWidth / 2, -kAxisLineWidth / 2, -kAxisLineWidth / 2));
  }

  void DrawGridlines() {
    const AxisScale& xs = L_.xScale;
    const AxisScale& ys = L_.yScale;
    auto vertical = [&](const std::vector<double>& at, const QColor& color) {
      p_.setPen(QPen(color, kGridLineWidth, Qt::SolidLine, Qt::FlatCap));
      for (double x : at) p_.drawLine(QPointF(ToPageX(x), L_.plot.top()), QPointF(ToPageX(x), L_.plot.bottom()));
    };
    auto horizontal = [&](const std::vector<double>& at, const QColor& color) {
      p_.setPen(QPen(color, kGridLineWidth, Qt::SolidLine, Qt::FlatCap));
      for (double y : at) p_.drawLine(QPointF(L_.plot.left(), ToPageY(y)), QPointF(L_.plot.right(), ToPageY(y)));
    };
    // Minor lines first, so that major ones lie over them.
    if (chart_.xAxis.minorGridlines) vertical(TickValues(xs.minimum, xs.maximum, xs.minorUnit), kMinorGridColor);
    if (chart_.yAxis.minorGridlines) horizontal(TickValues(ys.minimum, ys.maximum, ys.minorUnit), kMinorGridColor);
    if (chart_.xAxis.majorGridlines) vertical(L_.xTicks, kMajorGridColor);
    if (chart_.yAxis.majorGridlines) horizontal(L_.yTicks, kMajorGridColor);
  }

  void DrawPlotBorder() {
    if (!chart_.plotAreaBorder) return;
    p_.setPen(QPen(Qt::black, std::max(0.25, chart_.plotAreaBorderWidth)));
    p_.setBrush(Qt::NoBrush);
    p_.drawRect(L_.plot);
  }

  // The vertical axis stands where the horizontal scale crosses it and the
  // other way round: at 0 when a scale spans 0, else at its bound nearest 0.
  double YAxisX() const { return ToPageX(CrossingValue(L_.xScale)); }
  double XAxisY() const { return ToPageY(CrossingValue(L_.yScale)); }

  void DrawAxisLines() {
    p_.setPen(QPen(Qt::black, kAxisLineWidth, Qt::SolidLine, Qt::FlatCap));
    const double ax = YAxisX(), ay = XAxisY();
    p_.drawLine(QPointF(ax, L_.plot.top()), QPointF(ax, L_.plot.bottom()));
    p_.drawLine(QPointF(L_.plot.left(), ay), QPointF(L_.plot.right(), ay));
    for (double y : L_.yTicks) p_.drawLine(QPointF(ax - kTickLength, ToPageY(y)), QPointF(ax, ToPageY(y)));
    for (double x : L_.xTicks) p_.drawLine(QPointF(ToPageX(x), ay), QPointF(ToPageX(x), ay + kTickLength));
  }

  std::vector<CurvePoint> PagePoints(const SeriesPicture& series) const {
    std::vector<CurvePoint> points;
    points.reserve(std::min(series.x.size(), series.y.size()));
    ForEachPoint(series, [&](double x, double y) { points.push_back({ToPageX(x), ToPageY(y)}); });
    return points;
  }

  void DrawSeries() {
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

  void DrawLine(const SeriesPicture& series, const std::vector<CurvePoint>& points) {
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
    p_.setPen(QPen(ToQColor(series.lineColor), series.lineWidth * kPathUnits, PenStyleOf(series.dash), Qt::RoundCap,
                   Qt::RoundJoin));
    p_.drawPath(path);
    p_.restore();
  }

  void DrawMarkers(const SeriesPicture& series, const std::vector<CurvePoint>& points) {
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
  std::vector<QPointF> MarkerCentres(const std::vector<CurvePoint>& points, double cell) const {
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

  void SetMarkerStyle(const SeriesPicture& series, double units = 1) {
    p_.setPen(QPen(ToQColor(series.markerForeground), kMarkerLineWidth * units, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p_.setBrush(ToQColor(series.markerBackground));
  }

  // The symbol of a marker kind in a size x size box centred on (0, 0).
  static QPainterPath MarkerShape(MarkerKind kind, double size) {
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

  static void AddStroke(QPainterPath& path, QPointF from, QPointF to) {
    path.moveTo(from);
    path.lineTo(to);
  }

  void DrawTickLabels() {
    p_.setPen(Qt::black);
    // Vertical axis: right-aligned beside its line, centred on each tick.
    const QFont yFont = ToQFont(chart_.yAxis.tickFont);
    p_.setFont(yFont);
    const double yLabelHeight = Metrics(yFont).height();
    const double yAnchor = chart_.yAxis.tickLabelsLow ? L_.plot.left() : YAxisX();
    for (size_t i = 0; i < L_.yTicks.size(); ++i) {
      const double y = ToPageY(L_.yTicks[i]);
      const QRectF box(0, y - yLabelHeight / 2, yAnchor - kTickLength - kLabelGap, yLabelHeight);
      p_.drawText(box, Qt::AlignRight | Qt::AlignVCenter | Qt::TextDontClip, L_.yLabels[i]);
    }
    // Horizontal axis: "low" puts the labels along the plot's bottom edge even
    // when the axis line crosses higher up.
    const QFont xFont = ToQFont(chart_.xAxis.tickFont);
    p_.setFont(xFont);
    const QFontMetricsF metrics = Metrics(xFont);
    const double top = (chart_.xAxis.tickLabelsLow ? L_.plot.bottom() : XAxisY()) + kTickLength + kLabelGap;
    for (size_t i = 0; i < L_.xTicks.size(); i += L_.xLabelEvery) {
      const double x = ToPageX(L_.xTicks[i]);
      const double width = metrics.horizontalAdvance(L_.xLabels[i]);
      if (!L_.xLabelsTilted) {
        p_.drawText(QRectF(x - width / 2 - 1, top, width + 2, metrics.height()),
                    Qt::AlignCenter | Qt::TextDontClip, L_.xLabels[i]);
        continue;
      }
      // Tilted up to the right by 45 degrees, the label's end at its tick.
      p_.save();
      p_.translate(x, top);
      p_.rotate(-45);
      p_.drawText(QRectF(-width - 1, 0, width + 1, metrics.height()),
                  Qt::AlignRight | Qt::AlignTop | Qt::TextDontClip, L_.xLabels[i]);
      p_.restore();
    }
  }

  void DrawAxisTitles() {
    if (HasText(chart_.xAxis.title)) {
      p_.setFont(ToQFont(chart_.xAxis.titleFont));
      const QRectF box(L_.plot.left(), L_.xTitle.top(), L_.plot.width(), L_.xTitle.height());
      p_.drawText(box, Qt::AlignCenter | Qt::TextDontClip, ToQString(*chart_.xAxis.title));
    }
    if (HasText(chart_.yAxis.title)) {
      p_.setFont(ToQFont(chart_.yAxis.titleFont));
      p_.save();
      // Read from bottom to top, centred on the plot's height.
      p_.translate(L_.yTitle.left(), L_.plot.bottom());
      p_.rotate(-90);
      p_.drawText(QRectF(0, 0, L_.plot.height(), L_.yTitle.width()), Qt::AlignCenter | Qt::TextDontClip,
                  ToQString(*chart_.yAxis.title));
      p_.restore();
    }
  }

  void DrawTitle() {
    if (!HasText(chart_.title)) return;
    p_.setFont(ToQFont(chart_.titleFont));
    p_.setPen(Qt::black);
    p_.drawText(L_.title, kTitleFlags, L_.titleText);
  }

  void DrawLegend() {
    p_.setFont(ToQFont(chart_.legendFont));
    const QFontMetricsF metrics = Metrics(ToQFont(chart_.legendFont));
    for (const ChartLayout::LegendEntry& entry : L_.legendEntries) {
      const SeriesPicture& series = chart_.series[entry.series];
      const QPointF from = entry.origin, to = entry.origin + QPointF(kLegendSampleLength, 0);
      if (series.lineWidth > 0) {
        p_.setPen(QPen(ToQColor(series.lineColor), series.lineWidth, PenStyleOf(series.dash), Qt::FlatCap));
        p_.drawLine(from, to);
      }
      if (series.marker != MarkerKind::None) {
        SetMarkerStyle(series);
        p_.drawPath(MarkerShape(series.marker, std::min(MarkerSize(series), 14.0))
                        .translated((from.x() + to.x()) / 2, from.y()));
        p_.setBrush(Qt::NoBrush);
      }
      p_.setPen(Qt::black);
      const QRectF box(to.x() + kLabelGap, from.y() - metrics.height() / 2,
                       metrics.horizontalAdvance(entry.text) + 1, metrics.height());
      p_.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, entry.text);
    }
  }

  QPainter& p_;
  const ChartPicture& chart_;
  ChartLayout L_;
  std::vector<double> legendWidths_;
  std::vector<QString> legendTexts_;
  std::vector<std::vector<size_t>> legendRows_;
};

QPageLayout PageLayoutOf(const PagePicture& page) {
  // A4 given in points is recognised as A4, so viewers and printers see the
  // paper by its name; the margins are applied by the drawing itself.
  const QPageSize paper(QSizeF(page.paperWidth, page.paperHeight), QPageSize::Point);
  return QPageLayout(paper, page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                     QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

// Shrinks the page's content to fit the printable area, never enlarges it.
double FitScale(const PagePicture& page, const QSizeF& paper, const std::vector<ChartPicture>& charts) {
  if (!page.fitToOnePage) return 1.0;
  const double printableWidth = paper.width() - page.leftMargin - page.rightMargin;
  const double printableHeight = paper.height() - page.topMargin - page.bottomMargin;
  double right = 0, bottom = 0;
  for (const ChartPicture& chart : charts) {
    right = std::max(right, chart.left + chart.width);
    bottom = std::max(bottom, chart.top + chart.height);
  }
  double scale = 1.0;
  if (right > 0 && printableWidth > 0) scale = std::min(scale, printableWidth / right);
  if (bottom > 0 && printableHeight > 0) scale = std::min(scale, printableHeight / bottom);
  return scale;
}

QByteArray RenderPdf(const std::string& title, const PagePicture& page, const std::vector<ChartPicture>& charts,
                     const std::vector<PageDrawer>& followingPages) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setCreator("Vexplot");
    writer.setTitle(ToQString(title));
    writer.setPageLayout(PageLayoutOf(page));
    QPainter painter;
    if (!painter.begin(&writer)) throw std::runtime_error("Не удается начать рисование PDF");
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF paper = writer.pageLayout().fullRect(QPageLayout::Point).size();
    painter.translate(page.leftMargin, page.topMargin);
    const double scale = FitScale(page, paper, charts);
    painter.scale(scale, scale);
    for (const ChartPicture& chart : charts) {
      if (!(chart.width > 0 && chart.height > 0)) continue;
      painter.save();
      painter.translate(chart.left, chart.top);
      ChartRenderer(painter, chart).Draw();
      painter.restore();
    }
    for (const PageDrawer& draw : followingPages) {
      writer.newPage();
      painter.resetTransform();
      draw(painter, paper.width(), paper.height());
    }
    painter.end();
  }
  return buffer.data();
}

// The file is replaced only once the whole PDF is written: a failure leaves
// an earlier file of that name as it was.
void SaveWhole(const std::string& path, const QByteArray& bytes) {
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored))
    throw MakeFileError("Не удается создать файл", path, EISDIR);
  QSaveFile file(QString::fromStdString(path));
  errno = 0;
  if (!file.open(QIODevice::WriteOnly)) throw MakeFileError("Не удается создать файл", path, errno ? errno : EACCES);
  if (file.write(bytes) != bytes.size()) {
    const int error = errno ? errno : EIO;
    file.cancelWriting();
    throw MakeFileError("Ошибка записи файла", path, error);
  }
  errno = 0;
  if (!file.commit()) throw MakeFileError("Ошибка записи файла", path, errno ? errno : EIO);
}

}  // namespace

void WriteChartPdf(const std::string& path, const PagePicture& page, const std::vector<ChartPicture>& charts,
                   const std::vector<PageDrawer>& followingPages) {
  // Text is laid out with the fonts of the Qt GUI application; without one
  // Qt would abort the process instead of failing.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    throw std::runtime_error("Не удается создать PDF \"" + path + "\": графическая часть программы не запущена");
  std::string title = std::filesystem::path(path).stem().string();
  for (const ChartPicture& chart : charts)
    if (chart.title && !chart.title->empty()) {
      title = *chart.title;
      break;
    }
  SaveWhole(path, RenderPdf(title, page, charts, followingPages));
}

}  // namespace vx::sheet
