// Axes step of the chart renderer: the chart area, grid lines, plot frame,
// axis lines with their ticks, tick labels, axis titles and the chart title.
#include "spreadsheet/ChartRendererParts.h"


namespace vx::sheet {

void ChartRenderer::DrawChartArea() {
  p_.setPen(QPen(kChartBorderColor, kAxisLineWidth));
  p_.setBrush(Qt::white);
  p_.drawRect(L_.area.adjusted(kAxisLineWidth / 2, kAxisLineWidth / 2, -kAxisLineWidth / 2, -kAxisLineWidth / 2));
}

void ChartRenderer::DrawGridlines() {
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

void ChartRenderer::DrawPlotBorder() {
  if (!chart_.plotAreaBorder) return;
  p_.setPen(QPen(Qt::black, std::max(0.25, chart_.plotAreaBorderWidth)));
  p_.setBrush(Qt::NoBrush);
  p_.drawRect(L_.plot);
}

void ChartRenderer::DrawAxisLines() {
  p_.setPen(QPen(Qt::black, kAxisLineWidth, Qt::SolidLine, Qt::FlatCap));
  const double ax = YAxisX(), ay = XAxisY();
  p_.drawLine(QPointF(ax, L_.plot.top()), QPointF(ax, L_.plot.bottom()));
  p_.drawLine(QPointF(L_.plot.left(), ay), QPointF(L_.plot.right(), ay));
  for (double y : L_.yTicks) p_.drawLine(QPointF(ax - kTickLength, ToPageY(y)), QPointF(ax, ToPageY(y)));
  for (double x : L_.xTicks) p_.drawLine(QPointF(ToPageX(x), ay), QPointF(ToPageX(x), ay + kTickLength));
}

void ChartRenderer::DrawTickLabels() {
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

void ChartRenderer::DrawAxisTitles() {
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

void ChartRenderer::DrawTitle() {
  if (!HasText(chart_.title)) return;
  p_.setFont(ToQFont(chart_.titleFont));
  p_.setPen(Qt::black);
  p_.drawText(L_.title, kTitleFlags, L_.titleText);
}

}  // namespace vx::sheet
