/*
 * Turns the excursion log into display rows and finds its way back from a row, a time or an older
 * entry to an excursion. The functions keep no state; what links them to their callers is an index
 * into log.entries, which is good only for the log it came from. Times are counted in days, hence
 * the factor 1440, and excursions are matched by whole minutes.
 */
#include "preview/ExcursionList.h"

#include <algorithm>
#include <cmath>

#include "preview/PlotPicking.h"

namespace vx {
namespace {

constexpr double kMinute = 1.0 / 1440.0;
// The least time shown on either side of an excursion.
constexpr double kLeastMargin = 30 * kMinute;
// The plot's width the snapping reckons with, in pixels.
constexpr double kPlotPixels = 800;

// Rounding to the minute makes times equal that differ by a floating-point error: 0.5 and
// 0.5000001 both give 720.
long long Minute(TDateTime t) { return std::llround(t * 1440.0); }

// Blank parts leave no separator behind: "a", "" and "b" give "a; b".
std::string Joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts)
    if (!part.empty()) text += (text.empty() ? "" : "; ") + part;
  return text;
}

std::vector<std::string> Texts(const std::vector<StatisticsCell>& cells) {
  std::vector<std::string> texts;
  for (const StatisticsCell& cell : cells) texts.push_back(StatisticsCellText(cell));
  return texts;
}

}  // namespace

ExcursionList ExcursionListOf(const ExcursionLog& log) {
  ExcursionList list;
  list.captions = {"Ряд", "Зона", "Начало", "Конец", "Длительность, ч:мм", "Крайнее, °С", "Тревога", "Пояснение"};
  for (std::size_t i = 0; i < log.entries.size(); ++i) {
    // The log's own cells: ряд, зона, условие, начало, конец, длительность,
    // крайнее, его время, тревога, отметка, причина, меры, кто.
    const std::vector<std::string> cells = Texts(ExcursionRow(log, log.entries[i]));
    ExcursionListRow row;
    row.entry = i;
    row.alarm = log.entries[i].excursion.alarm;
    // Picked by position, so a column moved in ExcursionRow must be moved here too; the condition
    // (2) and the time of the extreme (7) are left out.
    row.cells = {cells[0], cells[1], cells[3], cells[4], cells[5], cells[6], cells[8],
                 Joined({cells[9], cells[10], cells[11], cells[12]})};
    list.rows.push_back(std::move(row));
  }
  for (const UnmatchedExplanation& unmatched : log.unmatched) {
    // ряд, логгер, зона, условие, начало, причина, меры, кто
    const std::vector<std::string> cells = Texts(UnmatchedRow(log, unmatched));
    // `entry` stays empty, which is how the grid knows that there is nothing to show or explain.
    ExcursionListRow row;
    row.cells = {cells[0], cells[2], cells[4], "", "", "", "",
                 std::string(kNotInRecordText) + ": " + Joined({cells[5], cells[6], cells[7]})};
    list.rows.push_back(std::move(row));
  }
  return list;
}

RangeNeighbours NeighboursOf(const FileReadings& file, const RangeBounds& bounds) {
  RangeNeighbours around;
  const std::size_t count = std::min(file.time.size(), file.value.size());
  if (file.inTimeOrder) {
    const auto begin = file.time.begin(), end = file.time.begin() + static_cast<std::ptrdiff_t>(count);
    // With times 1, 2, 2, 5 and a range from 2 to 2, `first` is index 1 and `after` index 3, so
    // the neighbours are the readings at 1 and 5.
    const auto first = std::lower_bound(begin, end, bounds.from);
    const auto after = std::upper_bound(begin, end, bounds.to);
    if (first != begin) {
      const auto i = static_cast<std::size_t>(first - begin) - 1;
      around.before = Reading{file.time[i], file.value[i]};
    }
    if (after != end) {
      const auto i = static_cast<std::size_t>(after - begin);
      around.after = Reading{file.time[i], file.value[i]};
    }
    return around;
  }
  for (std::size_t i = 0; i < count; ++i) {
    const double t = file.time[i];
    // Without time order the whole file is searched; >= and < settle equal times as the binary
    // searches do.
    if (t < bounds.from && (!around.before || t >= around.before->time)) around.before = Reading{t, file.value[i]};
    else if (t > bounds.to && (!around.after || t < around.after->time)) around.after = Reading{t, file.value[i]};
  }
  return around;
}

std::optional<std::size_t> ExcursionAt(const ExcursionLog& log, int row, TDateTime time) {
  std::optional<std::size_t> found;
  double shortest = 0;
  for (std::size_t i = 0; i < log.entries.size(); ++i) {
    const ExcursionLogEntry& entry = log.entries[i];
    const ExcursionRecord& e = entry.excursion;
    if (entry.row != row || Minute(time) < Minute(e.start) || Minute(time) > Minute(e.end)) continue;
    // Strictly shorter, so of equally long excursions the first in the log stays.
    if (!found || e.end - e.start < shortest) {
      found = i;
      shortest = e.end - e.start;
    }
  }
  return found;
}

// Compares what identifies an excursion, not its index, which may differ in a log made again.
std::optional<std::size_t> FindEntry(const ExcursionLog& log, const ExcursionLogEntry& entry) {
  for (std::size_t i = 0; i < log.entries.size(); ++i) {
    const ExcursionLogEntry& e = log.entries[i];
    if (e.row == entry.row && e.zone.name == entry.zone.name &&
        Minute(e.excursion.start) == Minute(entry.excursion.start))
      return i;
  }
  return std::nullopt;
}

RangeTexts ExcursionRange(const ExcursionRecord& excursion, TDateTime loadedMin, TDateTime loadedMax) {
  // An excursion of 60 minutes gets 60 on each side, 180 in all, or 0.225 minutes a pixel for the
  // snapping step; one of 10 minutes gets 30 on each side, 70 in all.
  const double margin = std::max(excursion.end - excursion.start, kLeastMargin);
  const double from = excursion.start - margin, to = excursion.end + margin;
  const int step = SnapStepMinutes((to - from) * 1440.0 / kPlotPixels);
  return RangeForSpan(SpanEnd(from), SpanEnd(to), loadedMin, loadedMax, step);
}

}  // namespace vx
