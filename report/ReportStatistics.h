#pragma once
// What the report adds for the alarm limits and statistics: the sheet
// "Статистика" with one row per series, and the limit lines on the chart,
// whose points stand on a sheet of their own.
#include <string>
#include <vector>

#include "state/ProgramState.h"
#include "range/VisibleRange.h"
#include "spreadsheet/Spreadsheet.h"
#include "stats/ExcursionLog.h"
#include "stats/StatisticsTable.h"

namespace vx {

inline constexpr const char* kLimitsSheetName = "Пределы";
inline constexpr const char* kUpperLimitName = "Верхний предел";
inline constexpr const char* kLowerLimitName = "Нижний предел";
// Dark red and dark blue: no row of the palette has them, so a limit line is
// never taken for a series.
inline constexpr sheet::Color kUpperLimitColor = 0x0000C0;
inline constexpr sheet::Color kLowerLimitColor = 0xC00000;

// Names the sheet "Статистика" and writes from A1 the context lines, then
// the table (captions bold with borders, numbers as numbers, times in the
// data sheet's date format, durations as hours and minutes), then the
// summary across series.
void WriteStatisticsSheet(sheet::Worksheet& ws, const std::vector<NamedStatistics>& series,
                          const std::vector<std::string>& context);

// Names the sheet "Отклонения" and writes from A1 the context lines and the
// notes of logs cut short, then the log's table in time order (or
// "Отклонений нет."), then the explanations whose excursions the record no
// longer holds under their own heading and captions.
void WriteExcursionSheet(sheet::Worksheet& ws, const ExcursionLog& log, const std::vector<std::string>& context);

// A series on the chart: its grid row and name.
struct ChartedSeries {
  int row = 0;
  std::string name;
};

// One dashed line of a limit or zone across the time axis.
struct LimitLine {
  bool upper = true;  // above: the line of an upper limit or of a zone above
  double value = 0;
  std::string name;
  sheet::Color color = 0;
  int column = 0;  // of its points on the sheet "Пределы"
};

// The lines of the limits and zones the charted series are judged by, each
// threshold of a direction drawn once: the common ones ("Верхний предел"
// dark red in column 2, "Нижний предел" dark blue in column 3, then the
// further zones named by their names in colours of their own) where some
// series has no limits of its own; then the rows' own ones not already
// drawn, named "<name>: верхний предел" ("<name>: Действие") in a darker
// shade of the row's colour (rows sharing one limit share its line and its
// name).
std::vector<LimitLine> LimitLinesOf(const ProgramState& state, const std::vector<ChartedSeries>& charted);

// True when some included row of the first `rows` is judged by a limit: the
// report then needs the sheet of the lines' points.
bool AnyLimitIncluded(const ProgramState& state, int rows);

// Names the sheet "Пределы", writes the two points of each line (the
// range's start and end) and appends one dashed two-point series per line
// to the chart.
void AddLimitLines(sheet::Worksheet& ws, sheet::Chart& chart, const std::vector<LimitLine>& lines,
                   const RangeBounds& range);

}  // namespace vx
