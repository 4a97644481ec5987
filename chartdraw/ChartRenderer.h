#pragma once
// Draws a chart onto any painter, laid out the way a spreadsheet draws an XY
// chart: the PDF export draws its pages with it, the chart window its picture.
// Lengths are in points; the painter's device gives the text its size, so a
// device at 72 dots per inch (a PDF writer, an image set to 72 dpi) draws one
// point as one device unit, and a scaled painter shows the same chart larger.
#include <QRectF>

#include <memory>

#include "chartdraw/ChartPicture.h"
#include "chartdraw/ChartScale.h"

class QPainter;

namespace vx::sheet {

// Where the plot of a drawn chart lies, in the chart's own coordinates (its
// top-left corner at 0, 0), and the scales its axes were given.
struct PlotGeometry {
  QRectF plot;
  AxisScale x, y;
};

class SeriesLayer;

// Draws `chart` (width x height points) with its top-left corner at the
// painter's origin and returns where its plot went. Onto a page, with
// `seriesLayer`, the series are written into the layer and a stand-in is
// drawn in their place (SeriesLayer.h).
PlotGeometry DrawChart(QPainter& painter, const ChartPicture& chart, SeriesLayer* seriesLayer = nullptr);

// What drawing a chart into a picture made ready, kept for its next drawing:
// each line's pixel columns (a new colour, marker or name draws them again
// without making them anew) and the chart's background with its grid lines
// for the size and scales it was drawn at. A chart window keeps one with
// the pictures it draws (ChartPicture::drawingCache); a page keeps none.
class ChartDrawingCache {
 public:
  ChartDrawingCache();
  ~ChartDrawingCache();
  ChartDrawingCache(const ChartDrawingCache&) = delete;
  ChartDrawingCache& operator=(const ChartDrawingCache&) = delete;
  // The series' points are new: their lines are made anew.
  void PointsChanged();

  struct State;  // ChartRendererParts.h
  State& Kept() { return *state_; }

 private:
  std::unique_ptr<State> state_;
};

}  // namespace vx::sheet
