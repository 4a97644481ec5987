#pragma once
// The statistics table under the chart in the chart window: one row per
// series of the chart, with the texts that the statistics sheet and the PDF
// page show, the series' colour and whether it raised an alarm. The figures
// are made again only where the readings, the range or the limits changed,
// so that a new colour or name redraws without them.
#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "preview/PreviewChart.h"
#include "stats/StatisticsTable.h"

namespace vx {

struct PreviewStatisticsRow {
  int row = 0;                     // grid row of the series
  std::vector<std::string> cells;  // the series name first
  sheet::Color color = 0;          // of the series' line
  bool alarm = false;
  bool operator==(const PreviewStatisticsRow&) const = default;
};

// The window is short of width: the columns that would only repeat the
// common limits said in `limits` are left out (CompactLimitColumnsFor).
// Each row's own limits stand in its columns, not in a line of their own,
// which would push the table out of a small window.
struct PreviewStatisticsTable {
  std::vector<StatisticsColumn> columns;
  std::vector<PreviewStatisticsRow> rows;
  std::string limits;                // CommonLimitsLine, beside the table
  std::vector<std::string> summary;  // lines under the table
  bool operator==(const PreviewStatisticsTable&) const = default;
};

class PreviewStatistics {
 public:
  // The table of the series of `chart`'s rows, each judged by its row's
  // limits in `state`. `done` counts the series figured.
  PreviewStatisticsTable Table(const PreviewChart& chart, const ProgramState& state,
                               std::atomic<std::size_t>* done = nullptr);
  // The readings Table would take to make figures it does not have: what
  // decides whether the table is made while the window waits.
  std::size_t ReadingsToFigure(const PreviewChart& chart, const ProgramState& state) const;
  // Series whose figures were made so far.
  std::size_t SeriesComputed() const { return computed_; }
  // The figures of the last table's series, with their names, limits and
  // loggers, as the report's excursion log is made of them.
  const std::vector<NamedStatistics>& Series() const { return named_; }

 private:
  // What a series' figures depend on: the kept readings of its file, the
  // range taken from them (with the readings next to it), the limits and
  // the energy of activation (which the figures keep).
  struct Entry {
    std::shared_ptr<const FileReadings> source;
    RangeBounds bounds;
    AlarmLimits limits;
    SeriesStatistics stats;
  };
  // The entry of series `s` of `chart` among the figures of the last table.
  const Entry* Known(const PreviewChart& chart, std::size_t s, const AlarmLimits& limits,
                     double activationEnergy) const;

  std::vector<Entry> entries_;  // of the last table
  std::vector<NamedStatistics> named_;
  std::size_t computed_ = 0;
};

}  // namespace vx
