/*
 * Turns the series of a chart's rows into the texts of the statistics table, figuring only what
 * the last table cannot supply. Table looks each series up in entries_ through Known, figures the
 * missing ones in parallel, then builds columns, rows and summary from all of them together.
 * ReadingsToFigure makes the same lookup without computing, so a caller can weigh the work first.
 * Both depend on entries_, which Table replaces at its end, so a later call can reuse only the
 * series of the table before it.
 */
#include "preview/PreviewStatistics.h"

#include <algorithm>

#include "common/OnAllCores.h"
#include "preview/ExcursionList.h"

namespace vx {
namespace {

std::vector<Reading> ReadingsOf(const PreviewChart::View& points) {
  std::vector<Reading> readings(points.count);
  for (std::size_t i = 0; i < points.count; ++i) readings[i] = {points.x[i], points.y[i]};
  return readings;
}

// How many of the chart's series are those of its rows: the limit lines
// follow them.
std::size_t RowSeriesCount(const PreviewChart& chart) {
  if (!chart.chart) return 0;
  // The shortest list sets the count, so an index below it is valid in all four: 3 rows against 5
  // chart series give 3.
  return std::min({chart.seriesRows.size(), chart.sources.size(), chart.points.size(), chart.chart->series.size()});
}

}  // namespace

const PreviewStatistics::Entry* PreviewStatistics::Known(const PreviewChart& chart, std::size_t s,
                                                         const AlarmLimits& limits, double activationEnergy) const {
  const auto known = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
    // Sources are compared by address, not by content; the shared_ptr held in the entry keeps that
    // address from being reused by other readings.
    return e.source == chart.sources[s] && e.bounds.from == chart.bounds.from && e.bounds.to == chart.bounds.to &&
           e.limits == limits && e.stats.mktActivationEnergy == activationEnergy;
  });
  // Points into entries_, so the entry must be copied before Table replaces that vector.
  return known == entries_.end() ? nullptr : &*known;
}

std::size_t PreviewStatistics::ReadingsToFigure(const PreviewChart& chart, const ProgramState& state) const {
  std::size_t readings = 0;
  for (std::size_t s = 0; s < RowSeriesCount(chart); ++s)
    if (!Known(chart, s, state.LimitsOfRow(chart.seriesRows[s]), state.MktActivationEnergy))
      readings += chart.PointsOf(s).count;
  return readings;
}

PreviewStatisticsTable PreviewStatistics::Table(const PreviewChart& chart, const ProgramState& state,
                                                std::atomic<std::size_t>* done) {
  PreviewStatisticsTable table;
  // kept and series run in parallel, while missing holds positions in kept: with series 0 known, 1
  // empty and 2 new, series is {0, 2} and missing is {1}.
  std::vector<Entry> kept;
  std::vector<std::size_t> series;  // of the chart, each with its entry in `kept`
  std::vector<std::size_t> missing;  // entries of `kept` still to figure
  for (std::size_t s = 0; s < RowSeriesCount(chart); ++s) {
    if (chart.PointsOf(s).count == 0) continue;
    const AlarmLimits limits = state.LimitsOfRow(chart.seriesRows[s]);
    if (const Entry* known = Known(chart, s, limits, state.MktActivationEnergy)) {
      kept.push_back(*known);
    } else {
      missing.push_back(kept.size());
      kept.push_back({chart.sources[s], chart.bounds, limits, {}});
    }
    series.push_back(s);
  }
  // Each task writes only the stats of its own entry and kept no longer grows, so no lock is
  // needed; the counter is shared and therefore atomic.
  OnAllCores(missing.size(), [&](std::size_t i) {
    const std::size_t entry = missing[i];
    // As the report makes them: with the energy stated and the readings
    // next to the range, which tell an excursion cut by it.
    const Entry& e = kept[entry];
    const RangeNeighbours around = e.source ? NeighboursOf(*e.source, e.bounds) : RangeNeighbours{};
    kept[entry].stats = ComputeStatistics(ReadingsOf(chart.PointsOf(series[entry])), e.limits,
                                          {state.MktActivationEnergy, around});
    if (done) ++*done;
  });
  computed_ += missing.size();

  std::vector<NamedStatistics> named;
  // Without a chart, series is empty, so the loops that dereference chart.chart do not run.
  for (std::size_t i = 0; i < series.size(); ++i) {
    const int row = chart.seriesRows[series[i]];
    named.push_back({row, chart.chart->series[series[i]].name, kept[i].limits,
                     row >= 1 && row <= kStyleTableSize && state.SeriesLimits[row].has_value(), kept[i].stats,
                     kept[i].source ? kept[i].source->logger : std::string()});
  }
  const LimitColumns columns = CompactLimitColumnsFor(named);
  if (chart.chart) table.columns = StatisticsColumns(columns);
  for (std::size_t i = 0; i < series.size(); ++i) {
    PreviewStatisticsRow row;
    row.row = named[i].row;
    row.color = chart.chart->series[series[i]].lineColor;
    row.alarm = named[i].stats.Alarm();
    for (const StatisticsCell& cell : StatisticsRow(named[i], columns)) row.cells.push_back(StatisticsCellText(cell));
    table.rows.push_back(std::move(row));
  }
  table.limits = CommonLimitsLine(named);
  for (const auto& line : StatisticsSummary(named)) table.summary.push_back(SummaryLineText(line));
  // Only what this table used is kept: figures of rows unticked or of an
  // earlier range go.
  entries_ = std::move(kept);
  named_ = std::move(named);
  return table;
}

}  // namespace vx
