#include "preview/PreviewStatistics.h"

#include <algorithm>

#include "common/OnAllCores.h"

namespace vx {
namespace {

bool SameLimits(const AlarmLimits& a, const AlarmLimits& b) {
  return a.upper == b.upper && a.lower == b.lower && a.delayMinutes == b.delayMinutes;
}

std::vector<Reading> ReadingsOf(const PreviewChart::View& points) {
  std::vector<Reading> readings(points.count);
  for (std::size_t i = 0; i < points.count; ++i) readings[i] = {points.x[i], points.y[i]};
  return readings;
}

}  // namespace

PreviewStatisticsTable PreviewStatistics::Table(const PreviewChart& chart, const AlarmLimits& limits) {
  PreviewStatisticsTable table;
  std::vector<Entry> kept;
  std::vector<std::size_t> series;  // of the chart, each with its entry in `kept`
  std::vector<std::size_t> missing;  // entries of `kept` still to figure
  const std::size_t count = std::min({chart.seriesRows.size(), chart.sources.size(), chart.points.size()});
  for (std::size_t s = 0; chart.chart && s < count && s < chart.chart->series.size(); ++s) {
    if (chart.PointsOf(s).count == 0) continue;
    const std::shared_ptr<const FileReadings>& source = chart.sources[s];
    const auto known = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
      return e.source == source && e.bounds.from == chart.bounds.from && e.bounds.to == chart.bounds.to &&
             SameLimits(e.limits, limits);
    });
    if (known != entries_.end()) {
      kept.push_back(*known);
    } else {
      missing.push_back(kept.size());
      kept.push_back({source, chart.bounds, limits, {}});
    }
    series.push_back(s);
  }
  OnAllCores(missing.size(), [&](std::size_t i) {
    const std::size_t entry = missing[i];
    kept[entry].stats = ComputeStatistics(ReadingsOf(chart.PointsOf(series[entry])), limits);
  });
  computed_ += missing.size();

  if (chart.chart) table.columns = StatisticsColumns(limits);
  for (std::size_t i = 0; i < series.size(); ++i) {
    const sheet::SeriesPicture& picture = chart.chart->series[series[i]];
    const NamedStatistics named{chart.seriesRows[series[i]], picture.name, kept[i].stats};
    PreviewStatisticsRow row;
    row.row = named.row;
    row.color = picture.lineColor;
    row.alarm = named.stats.Alarm();
    for (const StatisticsCell& cell : StatisticsRow(named, limits)) row.cells.push_back(StatisticsCellText(cell));
    table.rows.push_back(std::move(row));
  }
  // Only what this table used is kept: figures of rows unticked or of an
  // earlier range go.
  entries_ = std::move(kept);
  return table;
}

}  // namespace vx
