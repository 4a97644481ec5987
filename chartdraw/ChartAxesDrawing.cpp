// Axes step of the chart renderer: the chart area, grid lines, plot frame,
// axis lines with their ticks, tick labels, axis titles and the chart title.
#include "chartdraw/ChartRendererParts.h"


namespace vx::sheet {

void ChartRenderer::DrawBackground() {
  const std::optional<PixelDevice> pixels = PixelDeviceOf(p_);
  if (!pixels || !chart_.drawingCache) {
    DrawChartArea();
    DrawGridlines();
    DrawPlotBorder();
    DrawAxisLines();
    return;
  }
  ChartDrawingCache::State& kept = chart_.drawingCache->Kept();
  ChartDrawingCache::State::BackgroundKey key;
  key.size = pixels->size;
  key.device = pixels->map;
  const double area[4] = {L_.area.left(), L_.area.top(), L_.area.width(), L_.area.height()};
  const double plot[4] = {L_.plot.left(), L_.plot.top(), L_.plot.width(), L_.plot.height()};
  const double scales[8] = {L_.xScale.minimum, L_.xScale.maximum, L_.xScale.majorUnit, L_.xScale.minorUnit,
                            L_.yScale.minimum, L_.yScale.maximum, L_.yScale.majorUnit, L_.yScale.minorUnit};
  std::copy(area, area + 4, key.area);
  std::copy(plot, plot + 4, key.plot);
  std::copy(scales, scales + 8, key.scales);
  const bool grid[4] = {chart_.xAxis.minorGridlines, chart_.yAxis.minorGridlines, chart_.xAxis.majorGridlines,
                        chart_.yAxis.majorGridlines};
  std::copy(grid, grid + 4, key.grid);
  key.frame = chart_.plotAreaBorder;
  key.frameWidth = chart_.plotAreaBorderWidth;
  if (kept.background.isNull() || !(kept.backgroundKey == key)) {
    // Drawn once into a picture of its own, as it would be drawn here.
    QImage layer(pixels->size, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    QPainter painter(&layer);
    painter.setRenderHints(p_.renderHints());
    painter.setTransform(p_.deviceTransform());
    ChartRenderer background(painter, chart_);
    background.L_ = L_;
    background.DrawChartArea();
    background.DrawGridlines();
    background.DrawPlotBorder();
    background.DrawAxisLines();
    painter.end();
    kept.background = std::move(layer);
    kept.backgroundKey = key;
  }
  p_.save();
  p_.resetTransform();
  p_.drawImage(0, 0, kept.background);
  p_.restore();
}

void ChartRenderer::DrawChartArea() {
  p_.setPen(QPen(kChartBorderColor, kAxisLineWidth));
  p_.setBrush(Qt::white);
  p_.drawRect(L_.area.adjusted(kAxisLineWidth / 2, kAxisLineWidth / 2, -kAxisLineWidth / 2, -kAxisLineWidth / 2));
}

// A line across or along the page with flat ends: into a picture, the
// rectangle it covers is filled, the same shape at a small part of the
// stroke's cost; a page keeps the line.
void ChartRenderer::StraightLine(QPointF from, QPointF to, const QColor& color, double width) {
  if (pixelDevice_) {
    const bool across = from.y() == to.y();
    const QRectF box = across ? QRectF(QPointF(std::min(from.x(), to.x()), from.y() - width / 2),
                                       QPointF(std::max(from.x(), to.x()), from.y() + width / 2))
                              : QRectF(QPointF(from.x() - width / 2, std::min(from.y(), to.y())),
                                       QPointF(from.x() + width / 2, std::max(from.y(), to.y())));
    p_.fillRect(box, color);
    return;
  }
  p_.setPen(QPen(color, width, Qt::SolidLine, Qt::FlatCap));
  p_.drawLine(from, to);
}

void ChartRenderer::DrawGridlines() {
  const AxisScale& xs = L_.xScale;
  const AxisScale& ys = L_.yScale;
  auto vertical = [&](const std::vector<double>& at, const QColor& color) {
    for (double x : at)
      StraightLine(QPointF(ToPageX(x), L_.plot.top()), QPointF(ToPageX(x), L_.plot.bottom()), color, kGridLineWidth);
  };
  auto horizontal = [&](const std::vector<double>& at, const QColor& color) {
    for (double y : at)
      StraightLine(QPointF(L_.plot.left(), ToPageY(y)), QPointF(L_.plot.right(), ToPageY(y)), color, kGridLineWidth);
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
  const QColor black(Qt::black);
  const double ax = YAxisX(), ay = XAxisY();
  StraightLine(QPointF(ax, L_.plot.top()), QPointF(ax, L_.plot.bottom()), black, kAxisLineWidth);
  StraightLine(QPointF(L_.plot.left(), ay), QPointF(L_.plot.right(), ay), black, kAxisLineWidth);
  for (double y : L_.yTicks)
    StraightLine(QPointF(ax - kTickLength, ToPageY(y)), QPointF(ax, ToPageY(y)), black, kAxisLineWidth);
  for (double x : L_.xTicks)
    StraightLine(QPointF(ToPageX(x), ay), QPointF(ToPageX(x), ay + kTickLength), black, kAxisLineWidth);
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
