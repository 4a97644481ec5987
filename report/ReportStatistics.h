#pragma once
// What the report adds for the alarm limits and statistics: the sheet
// "Статистика" with one row per series, and the limit lines on the chart,
// whose points stand on a sheet of their own.
#include <string>
#include <vector>

#include "state/ProgramState.h"
#include "range/VisibleRange.h"
#include "spreadsheet/Spreadsheet.h"
#include "stats/StatisticsTable.h"

namespace vx {

inline constexpr const char* kLimitsSheetName = "Пределы";
inline constexpr const char* kUpperLimitName = "Верхний предел";
inline constexpr const char* kLowerLimitName = "Нижний предел";
inline constexpr sheet::Color kUpperLimitColor = 0x0000FF;  // red
inline constexpr sheet::Color kLowerLimitColor = 0xFF0000;  // blue

AlarmLimits LimitsOf(const ProgramState& state);

// Names the sheet "Статистика" and writes the table from A1: captions bold
// with borders, numbers as numbers, times in the data sheet's date format,
// durations as hours and minutes.
void WriteStatisticsSheet(sheet::Worksheet& ws, const std::vector<NamedStatistics>& series,
                          const AlarmLimits& limits);

// Names the sheet "Пределы", writes the two points of each set limit (the
// range's start and end) and appends one dashed two-point series per limit
// to the chart: upper red, lower blue.
void AddLimitLines(sheet::Worksheet& ws, sheet::Chart& chart, const AlarmLimits& limits,
                   const RangeBounds& range);

}  // namespace vx
