/*
 * Maps between the plot's coordinates and the axis values by straight proportion, and picks spans
 * and readings through those maps. A dragged span goes through SpanEndAtX at each end and then
 * RangeForSpan, which rounds outward and clamps. Keyboard moves enter at MoveReading, which hands
 * the search to StepReading or ReadingNearestInTime. No state is kept between calls, so the
 * geometry passed in has to be that of the picture on screen. Its axes need a maximum above their
 * minimum, because the maps divide by the difference.
 */
#include "preview/PlotPicking.h"

#include <algorithm>
#include <cmath>

#include "chartdraw/ChartScale.h"
#include "common/Convert.h"
#include "stats/StatisticsTable.h"

namespace vx {
namespace {

constexpr double kMinutesPerDay = 24 * 60;

// Drawn y grows downward, so the axis minimum lies on the plot's bottom. With an axis of 0 to 50
// and a plot from 100 to 300, y = 10 gives 300 - 0.2 * 200 = 260.
double ToPlotY(const sheet::PlotGeometry& g, double y) {
  return g.plot.bottom() - (y - g.y.minimum) / (g.y.maximum - g.y.minimum) * g.plot.height();
}

// The plot with half a point around it: a reading on a bound is drawn.
QRectF PlotWithEdge(const sheet::PlotGeometry& g) { return g.plot.adjusted(-0.5, -0.5, 0.5, 0.5); }

// Whole minutes counted from day 0; reading times sit exactly on them, up to
// the last bit of their composition.
double MinuteFloor(double t) { return std::floor(t * kMinutesPerDay + 1e-6); }
// The tolerance keeps a minute with a rounding error from moving on: 600.0000001 stays 600 here
// instead of becoming 601.
double MinuteCeil(double t) { return std::ceil(t * kMinutesPerDay - 1e-6); }

// Expects whole minutes, since the cast drops a fraction. 1990 minutes are day 1 and 550 minutes
// of it, giving hour "9" and minute "10".
void SetBound(double minutes, std::string& date, std::string& hour, std::string& minute) {
  const double day = std::floor(minutes / kMinutesPerDay);
  const int ofDay = static_cast<int>(minutes - day * kMinutesPerDay);
  date = FormatDate(day, '.');
  hour = std::to_string(ofDay / 60);
  minute = TwoDigits(ofDay % 60);
}

}  // namespace

double TimeAtX(const sheet::PlotGeometry& geometry, double x) {
  // A plot without width gives the axis minimum instead of a division by zero. An x outside the
  // plot is not clamped and gives a time beyond the axis.
  const double share = geometry.plot.width() > 0 ? (x - geometry.plot.left()) / geometry.plot.width() : 0;
  return geometry.x.minimum + share * (geometry.x.maximum - geometry.x.minimum);
}

double XAtTime(const sheet::PlotGeometry& g, double time) {
  return g.plot.left() + (time - g.x.minimum) / (g.x.maximum - g.x.minimum) * g.plot.width();
}

QPointF PointAt(const sheet::PlotGeometry& geometry, double x, double y) {
  return {XAtTime(geometry, x), ToPlotY(geometry, y)};
}

// Shares the widened rectangle with FindNearestReading, so the keys and the pointer agree on which
// readings are drawn.
bool InsidePlot(const sheet::PlotGeometry& geometry, double x, double y) {
  return PlotWithEdge(geometry).contains(PointAt(geometry, x, y));
}

// The first fit is the smallest only because the steps ascend. At 2 minutes per pixel 8 minutes
// are needed, which gives 10; at 400 the need of 1600 exceeds them all and a day is returned.
int SnapStepMinutes(double minutesPerPixel) {
  for (const int step : kSnapStepsMinutes)
    if (step >= kSnapPixels * minutesPerPixel) return step;
  return kSnapStepsMinutes[std::size(kSnapStepsMinutes) - 1];
}

// Distance is measured as drawn, not in time, so the reach is the same at any zoom. Without ticks
// the distance stays infinite and the time at x is used.
SpanEnd SpanEndAtX(const sheet::PlotGeometry& geometry, double x, double reach) {
  const sheet::AxisScale& axis = geometry.x;
  double nearest = INFINITY, tick = 0;
  for (const double t : sheet::TickValues(axis.minimum, axis.maximum, axis.majorUnit)) {
    const double distance = std::abs(XAtTime(geometry, t) - x);
    if (distance < nearest) {
      nearest = distance;
      tick = t;
    }
  }
  if (nearest <= reach) return {tick, true};
  return {TimeAtX(geometry, x), false};
}

RangeTexts RangeForSpan(SpanEnd first, SpanEnd second, TDateTime loadedMin, TDateTime loadedMax, int stepMinutes) {
  // Rounding down belongs to the earlier end and up to the later one, so the order is settled
  // first; each tick flag moves with its time.
  if (second.time < first.time) std::swap(first, second);
  // A step of zero or less would break the divisions below.
  const double step = std::max(stepMinutes, 1);
  // With a step of 30, 10:47 is minute 647 of its day and goes down to 630, 10:30; the other end
  // would go up to 660, 11:00.
  const auto down = [&](const SpanEnd& end) {
    return end.onTick ? std::round(end.time * kMinutesPerDay) : std::floor(MinuteFloor(end.time) / step) * step;
  };
  const auto up = [&](const SpanEnd& end) {
    return end.onTick ? std::round(end.time * kMinutesPerDay) : std::ceil(MinuteCeil(end.time) / step) * step;
  };
  // The limits are widened to whole minutes so that the first and last loaded readings stay
  // inside. The clamps need loadedMin not above loadedMax.
  const double lowest = MinuteFloor(loadedMin), highest = MinuteCeil(loadedMax);
  // Clamping comes after snapping, so a bound at the edge of the loaded range may lie off the
  // step.
  const double from = std::clamp(down(first), lowest, highest);
  const double to = std::clamp(up(second), lowest, highest);
  RangeTexts texts;
  SetBound(from, texts.fromDate, texts.fromHour, texts.fromMinute);
  SetBound(to, texts.toDate, texts.toHour, texts.toMinute);
  return texts;
}

NearestReading FindNearestReading(const sheet::ChartPicture& chart, const sheet::PlotGeometry& geometry,
                                  QPointF at, std::size_t seriesCount) {
  NearestReading nearest;
  double best = INFINITY;
  const QRectF inside = PlotWithEdge(geometry);
  for (size_t s = 0; s < chart.series.size() && s < seriesCount; ++s) {
    const sheet::SeriesPicture& series = chart.series[s];
    const size_t count = std::min(series.x.size(), series.y.size());
    for (size_t i = 0; i < count; ++i) {
      const QPointF p = PointAt(geometry, series.x[i], series.y[i]);
      if (!inside.contains(p)) continue;
      const double distance = std::hypot(p.x() - at.x(), p.y() - at.y());
      // The strict comparison keeps the earlier series and reading when two are equally near.
      if (distance < best) {
        best = distance;
        nearest = {static_cast<int>(s), series.x[i], series.y[i]};
      }
    }
  }
  return nearest;
}

std::optional<std::size_t> StepReading(SeriesPoints points, const sheet::PlotGeometry& geometry, std::size_t from,
                                       int direction) {
  if (direction > 0) {
    for (std::size_t i = from + 1; i < points.count; ++i)
      if (InsidePlot(geometry, points.x[i], points.y[i])) return i;
  } else {
    // The test runs before the decrement, so from 3 the loop visits 2, 1, 0 and from 0 nothing,
    // without wrapping. A start past the end is cut to the count.
    for (std::size_t i = std::min(from, points.count); i-- > 0;)
      if (InsidePlot(geometry, points.x[i], points.y[i])) return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> ReadingNearestInTime(SeriesPoints points, const sheet::PlotGeometry& geometry,
                                                double time) {
  std::optional<std::size_t> nearest;
  double best = INFINITY;
  // Every reading drawn lies on the axis: a time beyond it means its end.
  time = std::clamp(time, geometry.x.minimum, geometry.x.maximum);
  for (std::size_t i = 0; i < points.count; ++i) {
    const double distance = std::abs(points.x[i] - time);
    // A reading outside the plot must not update the best distance, or it would hide a drawn one
    // farther away.
    if (distance < best && InsidePlot(geometry, points.x[i], points.y[i])) {
      best = distance;
      nearest = i;
    }
  }
  return nearest;
}

std::optional<ReadingAt> MoveReading(const std::vector<SeriesPoints>& series, const sheet::PlotGeometry& geometry,
                                     std::optional<ReadingAt> from, ReadingMove move) {
  const double begin = geometry.x.minimum, end = geometry.x.maximum;
  // A position that no longer fits the series is treated like none at all.
  if (!from || from->series >= series.size() || from->index >= series[from->series].count) {
    const double time = move == ReadingMove::First ? begin : move == ReadingMove::Last ? end : (begin + end) / 2;
    for (std::size_t s = 0; s < series.size(); ++s)
      if (const auto index = ReadingNearestInTime(series[s], geometry, time)) return ReadingAt{s, *index};
    return std::nullopt;
  }
  const SeriesPoints& points = series[from->series];
  const double time = points.x[from->index];
  std::optional<std::size_t> next;
  switch (move) {
    case ReadingMove::Previous: next = StepReading(points, geometry, from->index, -1); break;
    case ReadingMove::Next: next = StepReading(points, geometry, from->index, +1); break;
    case ReadingMove::First: next = ReadingNearestInTime(points, geometry, begin); break;
    case ReadingMove::Last: next = ReadingNearestInTime(points, geometry, end); break;
    // The target may fall beyond the axis; ReadingNearestInTime clamps it, so paging ends at the
    // first or last drawn reading.
    case ReadingMove::PageBack: next = ReadingNearestInTime(points, geometry, time - (end - begin) / 10); break;
    case ReadingMove::PageOn: next = ReadingNearestInTime(points, geometry, time + (end - begin) / 10); break;
    case ReadingMove::SeriesBefore:
    case ReadingMove::SeriesAfter: {
      // The nearest series with a reading drawn; unsigned wrap ends the walk.
      const std::size_t step = move == ReadingMove::SeriesAfter ? 1 : static_cast<std::size_t>(-1);
      for (std::size_t s = from->series + step; s < series.size(); s += step)
        if (const auto index = ReadingNearestInTime(series[s], geometry, time)) return ReadingAt{s, *index};
      break;
    }
  }
  return next ? ReadingAt{from->series, *next} : *from;
}

std::string ReadingStatusText(const std::string& seriesName, double time, double temperature) {
  // Rounding before the split carries into the hour and the day: 23:59:40 is shown as 00:00 of the
  // next day.
  const double minutes = std::round(time * kMinutesPerDay);
  const double day = std::floor(minutes / kMinutesPerDay);
  const int ofDay = static_cast<int>(minutes - day * kMinutesPerDay);
  return seriesName + "   " + FormatDate(day, '.') + " " + TwoDigits(ofDay / 60) + ":" + TwoDigits(ofDay % 60) +
         "   " + TemperatureText(temperature) + " °С";
}

}  // namespace vx
