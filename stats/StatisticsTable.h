#pragma once
// The statistics table as the workbook sheet, the PDF page and the CSV show
// it: one row per series, the limit columns only for the limits that are set.
#include <optional>
#include <string>
#include <vector>

#include "stats/Statistics.h"

namespace vx {

struct NamedStatistics {
  int row = 0;        // grid row of the series
  std::string name;   // series name as the chart shows it
  SeriesStatistics stats;
};

// One cell's value and how it is to be shown.
struct StatisticsCell {
  enum class Kind {
    Empty,        // the value does not exist
    Text,         // series name, alarm
    Count,        // a whole number
    Temperature,  // °С, two decimals
    DateTime,     // a day count
    Duration,     // minutes, shown as hours and minutes
  };
  Kind kind = Kind::Empty;
  double number = 0;
  std::string text;
};

inline constexpr const char* kStatisticsSheetName = "Статистика";
inline constexpr const char* kAlarmText = "тревога";
inline constexpr const char* kNoAlarmText = "нет";

// One column of the table. `caption` is the column's caption wherever it
// stands alone (the sheet, the page, copied text); a window short of width
// shows related columns under one caption of their `group` ("Верхний
// предел"), each with its `part` of it ("выходов"). A column of no group has
// an empty group and its caption, or a shorter form of it, as its part.
struct StatisticsColumn {
  std::string caption;
  std::string group;
  std::string part;
  bool operator==(const StatisticsColumn&) const = default;
};

std::vector<StatisticsColumn> StatisticsColumns(const AlarmLimits& limits);
// The captions of StatisticsColumns.
std::vector<std::string> StatisticsCaptions(const AlarmLimits& limits);
std::vector<StatisticsCell> StatisticsRow(const NamedStatistics& series, const AlarmLimits& limits);

// The cell as the PDF page prints it: "23,50", "05.03.2014 09:00", "12:30"
// (hours and minutes), "" for an empty cell.
std::string StatisticsCellText(const StatisticsCell& cell);

// "23,50": two decimals with the decimal comma, "-0,00" never.
std::string TemperatureText(double celsius);
// "dd.mm.yyyy hh:mm".
std::string DateTimeText(TDateTime value);
// Whole hours and minutes, "h:mm" ("0:05", "26:30").
std::string DurationText(std::int64_t minutes);
// The limits as the page heading names them: "Верхний предел 8,00 °С, ...".
std::string LimitsText(const AlarmLimits& limits);

// The CSV: UTF-8, comma-separated, decimal point, "yyyy-mm-dd hh:mm", a
// header row of fixed keys, empty fields where a value does not exist.
std::string StatisticsCsv(const std::vector<NamedStatistics>& series);

}  // namespace vx
