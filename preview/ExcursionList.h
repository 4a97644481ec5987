#pragma once
// The chart window's list of excursions under the statistics table, made of
// the excursion log the report writes: one row an excursion in time order,
// then the explanations whose excursion the record no longer holds. Also
// what a choice in the list or on the plot leads to: the excursion under a
// reading, and the range that shows one excursion whole.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "preview/ReadingsCache.h"
#include "range/VisibleRange.h"
#include "stats/ExcursionLog.h"

namespace vx {

inline constexpr const char* kExplainText = "Пояснение...";
inline constexpr const char* kShowExcursionText = "Показать на графике";
inline constexpr const char* kNotInRecordText = "нет в записи";

struct ExcursionListRow {
  // The log's entry; none for an explanation listed apart.
  std::optional<std::size_t> entry;
  std::vector<std::string> cells;
  bool alarm = false;
  bool operator==(const ExcursionListRow&) const = default;
};

struct ExcursionList {
  std::vector<std::string> captions;
  std::vector<ExcursionListRow> rows;
  bool operator==(const ExcursionList&) const = default;
};

// Series, zone, start, end, duration, extreme, alarm and comment: the mark
// of a range's cut, then the explanation's cause, action and who.
ExcursionList ExcursionListOf(const ExcursionLog& log);

// The readings of `file` next to the range outside it, as the report's
// reading finds them: the latest before its start (of one time, the last in
// the file) and the earliest after its end (the first in the file).
RangeNeighbours NeighboursOf(const FileReadings& file, const RangeBounds& bounds);

// The excursion of grid row `row` that holds `time`, from its start to its
// end; of several (a warning level around an action level) the shortest,
// the one farthest beyond.
std::optional<std::size_t> ExcursionAt(const ExcursionLog& log, int row, TDateTime time);

// The same excursion in a log made again: its series' row, zone and start.
std::optional<std::size_t> FindEntry(const ExcursionLog& log, const ExcursionLogEntry& entry);

// The range that shows an excursion whole in the middle of the plot, with as
// much again around it as it lasts (half an hour at least) on either side,
// snapped to round times and kept inside the loaded range.
RangeTexts ExcursionRange(const ExcursionRecord& excursion, TDateTime loadedMin, TDateTime loadedMax);

}  // namespace vx
