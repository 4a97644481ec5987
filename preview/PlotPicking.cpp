#include "preview/PlotPicking.h"

#include <algorithm>
#include <cmath>

#include "common/Convert.h"
#include "stats/StatisticsTable.h"

namespace vx {
namespace {

constexpr double kMinutesPerDay = 24 * 60;

double ToPlotX(const sheet::PlotGeometry& g, double x) {
  return g.plot.left() + (x - g.x.minimum) / (g.x.maximum - g.x.minimum) * g.plot.width();
}
double ToPlotY(const sheet::PlotGeometry& g, double y) {
  return g.plot.bottom() - (y - g.y.minimum) / (g.y.maximum - g.y.minimum) * g.plot.height();
}

// Whole minutes counted from day 0; reading times sit exactly on them, up to
// the last bit of their composition.
double MinuteFloor(double t) { return std::floor(t * kMinutesPerDay + 1e-6); }
double MinuteCeil(double t) { return std::ceil(t * kMinutesPerDay - 1e-6); }

void SetBound(double minutes, std::string& date, std::string& hour, std::string& minute) {
  const double day = std::floor(minutes / kMinutesPerDay);
  const int ofDay = static_cast<int>(minutes - day * kMinutesPerDay);
  date = FormatDate(day, '.');
  hour = std::to_string(ofDay / 60);
  minute = TwoDigits(ofDay % 60);
}

}  // namespace

double TimeAtX(const sheet::PlotGeometry& geometry, double x) {
  const double share = geometry.plot.width() > 0 ? (x - geometry.plot.left()) / geometry.plot.width() : 0;
  return geometry.x.minimum + share * (geometry.x.maximum - geometry.x.minimum);
}

RangeTexts RangeForSpan(double t1, double t2, TDateTime loadedMin, TDateTime loadedMax) {
  const double lowest = MinuteFloor(loadedMin), highest = MinuteCeil(loadedMax);
  const double from = std::clamp(MinuteFloor(std::min(t1, t2)), lowest, highest);
  const double to = std::clamp(MinuteCeil(std::max(t1, t2)), lowest, highest);
  RangeTexts texts;
  SetBound(from, texts.fromDate, texts.fromHour, texts.fromMinute);
  SetBound(to, texts.toDate, texts.toHour, texts.toMinute);
  return texts;
}

NearestReading FindNearestReading(const sheet::ChartPicture& chart, const sheet::PlotGeometry& geometry,
                                  QPointF at, std::size_t seriesCount) {
  NearestReading nearest;
  double best = INFINITY;
  const QRectF inside = geometry.plot.adjusted(-0.5, -0.5, 0.5, 0.5);
  for (size_t s = 0; s < chart.series.size() && s < seriesCount; ++s) {
    const sheet::SeriesPicture& series = chart.series[s];
    const size_t count = std::min(series.x.size(), series.y.size());
    for (size_t i = 0; i < count; ++i) {
      const QPointF p(ToPlotX(geometry, series.x[i]), ToPlotY(geometry, series.y[i]));
      if (!inside.contains(p)) continue;
      const double distance = std::hypot(p.x() - at.x(), p.y() - at.y());
      if (distance < best) {
        best = distance;
        nearest = {static_cast<int>(s), series.x[i], series.y[i]};
      }
    }
  }
  return nearest;
}

std::string ReadingStatusText(const std::string& seriesName, double time, double temperature) {
  const double minutes = std::round(time * kMinutesPerDay);
  const double day = std::floor(minutes / kMinutesPerDay);
  const int ofDay = static_cast<int>(minutes - day * kMinutesPerDay);
  return seriesName + "   " + FormatDate(day, '.') + " " + TwoDigits(ofDay / 60) + ":" + TwoDigits(ofDay % 60) +
         "   " + TemperatureText(temperature) + " °С";
}

}  // namespace vx
