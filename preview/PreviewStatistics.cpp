#include "preview/PreviewStatistics.h"

#include <algorithm>

namespace vx {
namespace {

bool SameLimits(const AlarmLimits& a, const AlarmLimits& b) {
  return a.upper == b.upper && a.lower == b.lower && a.delayMinutes == b.delayMinutes;
}

std::vector<Reading> ReadingsOf(const PreviewChart::Points& points) {
  const std::size_t count = std::min(points.x.size(), points.y.size());
  std::vector<Reading> readings(count);
  for (std::size_t i = 0; i < count; ++i) readings[i] = {points.x[i], points.y[i]};
  return readings;
}

}  // namespace

const SeriesStatistics& PreviewStatistics::StatisticsOf(const PreviewChart& chart, std::size_t series,
                                                        const AlarmLimits& limits, std::vector<Entry>& kept) {
  const std::shared_ptr<const FileReadings>& source = chart.sources[series];
  const auto same = [&](const Entry& e) {
    return e.source == source && e.bounds.from == chart.bounds.from && e.bounds.to == chart.bounds.to &&
           SameLimits(e.limits, limits);
  };
  const auto known = std::find_if(entries_.begin(), entries_.end(), same);
  if (known != entries_.end()) {
    kept.push_back(*known);
  } else {
    kept.push_back({source, chart.bounds, limits, ComputeStatistics(ReadingsOf(chart.points[series]), limits)});
    ++computed_;
  }
  return kept.back().stats;
}

PreviewStatisticsTable PreviewStatistics::Table(const PreviewChart& chart, const AlarmLimits& limits) {
  PreviewStatisticsTable table;
  std::vector<Entry> kept;
  const std::size_t count = std::min({chart.seriesRows.size(), chart.sources.size(), chart.points.size()});
  if (chart.chart) {
    table.captions = StatisticsCaptions(limits);
    for (std::size_t s = 0; s < count && s < chart.chart->series.size(); ++s) {
      if (chart.points[s].x.empty()) continue;
      const sheet::SeriesPicture& picture = chart.chart->series[s];
      const NamedStatistics named{chart.seriesRows[s], picture.name, StatisticsOf(chart, s, limits, kept)};
      PreviewStatisticsRow row;
      row.row = named.row;
      row.color = picture.lineColor;
      row.alarm = named.stats.Alarm();
      for (const StatisticsCell& cell : StatisticsRow(named, limits)) row.cells.push_back(StatisticsCellText(cell));
      table.rows.push_back(std::move(row));
    }
  }
  // Only what this table used is kept: figures of rows unticked or of an
  // earlier range go.
  entries_ = std::move(kept);
  return table;
}

}  // namespace vx
