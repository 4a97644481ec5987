#pragma once
// Draws a chart onto any painter, laid out the way a spreadsheet draws an XY
// chart: the PDF export draws its pages with it, the chart window its picture.
// Lengths are in points; the painter's device gives the text its size, so a
// device at 72 dots per inch (a PDF writer, an image set to 72 dpi) draws one
// point as one device unit, and a scaled painter shows the same chart larger.
#include <QRectF>

#include "spreadsheet/ChartPicture.h"
#include "spreadsheet/ChartScale.h"

class QPainter;

namespace vx::sheet {

// Where the plot of a drawn chart lies, in the chart's own coordinates (its
// top-left corner at 0, 0), and the scales its axes were given.
struct PlotGeometry {
  QRectF plot;
  AxisScale x, y;
};

// Draws `chart` (width x height points) with its top-left corner at the
// painter's origin and returns where its plot went.
PlotGeometry DrawChart(QPainter& painter, const ChartPicture& chart);

}  // namespace vx::sheet
