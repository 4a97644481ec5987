#include "preview/ChartImage.h"

#include <QPainter>

namespace vx {

sheet::ChartPicture FittedChart(sheet::ChartPicture chart, QSize pixels, double pixelsPerPoint) {
  chart.left = 0;
  chart.top = 0;
  chart.width = pixels.width() / pixelsPerPoint;
  chart.height = pixels.height() / pixelsPerPoint;
  return chart;
}

QImage RenderChartImage(const sheet::ChartPicture& chart, QSize pixels, double pixelsPerPoint,
                        sheet::PlotGeometry* geometry) {
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  // At 72 dots per inch the renderer measures its text in points, as on the
  // PDF page; the painter's scale then makes the points pixels.
  constexpr double kDotsPerMeterAt72Dpi = 72 / 0.0254;
  image.setDotsPerMeterX(static_cast<int>(std::lround(kDotsPerMeterAt72Dpi)));
  image.setDotsPerMeterY(static_cast<int>(std::lround(kDotsPerMeterAt72Dpi)));
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(pixelsPerPoint, pixelsPerPoint);
  // A chart fitted already is drawn as it is, without a copy of its points.
  const sheet::ChartPicture fitted = FittedChart(sheet::ChartPicture{}, pixels, pixelsPerPoint);
  const bool fits = chart.left == fitted.left && chart.top == fitted.top && chart.width == fitted.width &&
                    chart.height == fitted.height;
  const sheet::PlotGeometry drawn =
      sheet::DrawChart(painter, fits ? chart : FittedChart(chart, pixels, pixelsPerPoint));
  if (geometry) *geometry = drawn;
  return image;
}

}  // namespace vx
