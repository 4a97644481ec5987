#pragma once
// What the pointer picks on the drawn chart: a span of the time axis that
// becomes the visualized range, and the reading nearest to the pointer.
// Positions are in the chart's own coordinates (points, as drawn).
#include <QPointF>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "chartdraw/ChartPicture.h"
#include "chartdraw/ChartRenderer.h"
#include "common/DateTime.h"
#include "range/VisibleRange.h"

namespace vx {

// The time at x on the plot's time axis, and back.
double TimeAtX(const sheet::PlotGeometry& geometry, double x);
double XAtTime(const sheet::PlotGeometry& geometry, double time);
// Where a reading is drawn.
QPointF PointAt(const sheet::PlotGeometry& geometry, double x, double y);
// Whether a reading is drawn inside the plot: fixed axis bounds cut off
// readings beyond them, which then cannot be pointed at.
bool InsidePlot(const sheet::PlotGeometry& geometry, double x, double y);

// A dragged span snaps to the smallest of these steps (minutes: 1, 5, 10,
// 15, 30 minutes, 1, 2, 3, 6, 12 hours, a day) that is at least
// kSnapPixels wide on the screen, so that it starts and ends at times a
// user would type.
inline constexpr int kSnapStepsMinutes[] = {1, 5, 10, 15, 30, 60, 120, 180, 360, 720, 1440};
constexpr double kSnapPixels = 4;
// The step for a plot where one pixel spans `minutesPerPixel`.
int SnapStepMinutes(double minutesPerPixel);

// One end of a dragged span: a time of the axis, which snaps to the step,
// or the time of a tick the drag started or ended on, which stays.
struct SpanEnd {
  SpanEnd(double t = 0, bool tick = false) : time(t), onTick(tick) {}
  double time;
  bool onTick;
};
// The end at x: the tick's time when a tick of the time axis lies within
// `reach` of x (both in the chart's points), else the time at x.
SpanEnd SpanEndAtX(const sheet::PlotGeometry& geometry, double x, double reach);

// The six selector texts for the span between two ends, in either order:
// the earlier end down and the later end up to a multiple of
// `stepMinutes`, a tick's end to its nearest minute, both clamped to the
// loaded range [loadedMin, loadedMax], written as the selectors' items are
// (hour "0".."23", minute "00".."59").
RangeTexts RangeForSpan(SpanEnd first, SpanEnd second, TDateTime loadedMin, TDateTime loadedMax,
                        int stepMinutes = 1);

struct NearestReading {
  int series = -1;  // index into the chart's series; -1 when there is none
  double x = 0, y = 0;
};
// The reading nearest to `at` of the first `seriesCount` series (those of
// readings, not the limit lines after them), measured as drawn; readings
// outside the plot do not count.
NearestReading FindNearestReading(const sheet::ChartPicture& chart, const sheet::PlotGeometry& geometry,
                                  QPointF at, std::size_t seriesCount = SIZE_MAX);

// The readings of one series, wherever they are kept.
struct SeriesPoints {
  const double* x = nullptr;
  const double* y = nullptr;
  std::size_t count = 0;
};
// Stepping through the readings from the keyboard, among those inside the
// plot only: the next one after `from` in file order (`direction` +1) or
// before it (-1); nullopt when there is none.
std::optional<std::size_t> StepReading(SeriesPoints points, const sheet::PlotGeometry& geometry, std::size_t from,
                                       int direction);
// The reading inside the plot nearest in time to `time` (the first or the
// last drawn for a time before or after the axis); nullopt when none is
// inside.
std::optional<std::size_t> ReadingNearestInTime(SeriesPoints points, const sheet::PlotGeometry& geometry,
                                                double time);

// The reading the keys name: series and reading, both from 0.
struct ReadingAt {
  std::size_t series = 0, index = 0;
  bool operator==(const ReadingAt&) const = default;
};
// The keys' moves: the reading before or after in the series (Left,
// Right), its first and last drawn (Home, End), a tenth of the time axis
// back or on (Page Up, Page Down), the series before or after at the same
// time (Up, Down).
enum class ReadingMove { Previous, Next, First, Last, PageBack, PageOn, SeriesBefore, SeriesAfter };
// Where `move` leads from `from`, among the readings drawn inside the plot;
// a move past the end stays. Without `from` (the first key): the first
// series' reading in the middle of the axis, or its first or last for
// First and Last. nullopt when no reading is drawn.
std::optional<ReadingAt> MoveReading(const std::vector<SeriesPoints>& series, const sheet::PlotGeometry& geometry,
                                     std::optional<ReadingAt> from, ReadingMove move);

// "Склад 3   05.03.2014 09:00   23,50 °С": the series name, the reading's
// time and its temperature with two decimals, rounded as the statistics
// table rounds.
std::string ReadingStatusText(const std::string& seriesName, double time, double temperature);

}  // namespace vx
