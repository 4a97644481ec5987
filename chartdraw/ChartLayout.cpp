// Layout step of the chart renderer: where the title, the legend, the axis
// titles, the tick labels and the plot go, and the scales of both axes.
#include "chartdraw/ChartRendererParts.h"

#include <cmath>

#include "chartdraw/AxisNumberFormat.h"
#include "common/OnAllCores.h"

namespace vx::sheet {

AxisScale ScaleOf(const ChartPicture& chart, const AxisPicture& axis, bool horizontal) {
  // The time axis of a report has its bounds: its many readings need no look.
  if (BothBoundsFixed(axis.minimum, axis.maximum))
    return ResolveAxisScale(false, 0, 0, axis.minimum, axis.maximum, axis.majorUnit);
  // Many readings are looked at on all cores, each series by one.
  std::vector<Extent> extents(chart.series.size());
  const auto look = [&](std::size_t s) {
    ForEachPoint(chart.series[s], [&](double x, double y) { extents[s].Add(horizontal ? x : y); });
  };
  std::size_t points = 0;
  for (const SeriesPicture& series : chart.series) points += series.x.size();
  constexpr std::size_t kPointsForMoreThreads = 100000;
  if (points >= kPointsForMoreThreads) {
    OnAllCores(chart.series.size(), look);
  } else {
    for (std::size_t s = 0; s < chart.series.size(); ++s) look(s);
  }
  Extent extent;
  for (const Extent& e : extents)
    if (e.any) {
      extent.Add(e.minimum);
      extent.Add(e.maximum);
    }
  return ResolveAxisScale(extent.any, extent.minimum, extent.maximum, axis.minimum, axis.maximum,
                          axis.majorUnit);
}

double ChartRenderer::MaxWidth(const std::vector<QString>& texts, const QFont& font) const {
  const QFontMetricsF metrics = Metrics(font);
  double widest = 0;
  for (const QString& text : texts) widest = std::max(widest, metrics.horizontalAdvance(text));
  return widest;
}

std::vector<QString> ChartRenderer::Labels(const std::vector<double>& ticks, const AxisPicture& axis) {
  std::vector<QString> labels;
  labels.reserve(ticks.size());
  for (double tick : ticks) labels.push_back(ToQString(FormatAxisNumber(tick, axis.numberFormat)));
  return labels;
}

void ChartRenderer::Layout() {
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
double ChartRenderer::PlaceTimeLabels(const QRectF& inner, double& left) {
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

double ChartRenderer::TitleHeight(const QFontMetricsF& metrics, double width, const QString& text) {
  return metrics.boundingRect(QRectF(0, 0, width, 0), kTitleFlags, text).height();
}

// The title wrapped to the chart's width; one that would take more than
// `maxHeight` is cut at the last character that still fits and ends in an
// ellipsis, so that the plot keeps its room.
QString ChartRenderer::FittedTitle(const QFontMetricsF& metrics, double width, double maxHeight) const {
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

}  // namespace vx::sheet

namespace vx::sheet {

PlotGeometry DrawChart(QPainter& painter, const ChartPicture& chart, SeriesLayer* seriesLayer) {
  return ChartRenderer(painter, chart, seriesLayer).Draw();
}

}  // namespace vx::sheet
