#pragma once
// What the pointer picks on the drawn chart: a span of the time axis that
// becomes the visualized range, and the reading nearest to the pointer.
// Positions are in the chart's own coordinates (points, as drawn).
#include <QPointF>
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/DateTime.h"
#include "range/VisibleRange.h"
#include "spreadsheet/ChartPicture.h"
#include "spreadsheet/ChartRenderer.h"

namespace vx {

// The time at x on the plot's time axis.
double TimeAtX(const sheet::PlotGeometry& geometry, double x);

// The six selector texts for the span between two times of the time axis, in
// either order: the earlier end down and the later end up to a whole minute,
// both clamped to the loaded range [loadedMin, loadedMax], written as the
// selectors' items are (hour "0".."23", minute "00".."59").
RangeTexts RangeForSpan(double t1, double t2, TDateTime loadedMin, TDateTime loadedMax);

struct NearestReading {
  int series = -1;  // index into the chart's series; -1 when there is none
  double x = 0, y = 0;
};
// The reading nearest to `at` of the first `seriesCount` series (those of
// readings, not the limit lines after them), measured as drawn; readings
// outside the plot do not count.
NearestReading FindNearestReading(const sheet::ChartPicture& chart, const sheet::PlotGeometry& geometry,
                                  QPointF at, std::size_t seriesCount = SIZE_MAX);

// "Склад 3   05.03.2014 09:00   23,50 °С": the series name, the reading's
// time and its temperature with two decimals, rounded as the statistics
// table rounds.
std::string ReadingStatusText(const std::string& seriesName, double time, double temperature);

}  // namespace vx
