#pragma once
// The chart drawn into a picture with the PDF export's renderer: the window
// shows it, copies it and saves it as PNG.
#include <QImage>
#include <QSize>

#include "chartdraw/ChartPicture.h"
#include "chartdraw/ChartRenderer.h"

namespace vx {

// `chart` laid out to fill `pixels`, one point drawn as `pixelsPerPoint`
// pixels (96/72 on a usual screen, 1 to match a PDF rasterised at 72 dpi).
// The chart's own place and size are ignored. `geometry` receives where the
// plot went, in chart coordinates (points).
QImage RenderChartImage(const sheet::ChartPicture& chart, QSize pixels, double pixelsPerPoint,
                        sheet::PlotGeometry* geometry = nullptr);

// The chart sized to fill `pixels` at `pixelsPerPoint`, at the origin.
sheet::ChartPicture FittedChart(sheet::ChartPicture chart, QSize pixels, double pixelsPerPoint);

}  // namespace vx
