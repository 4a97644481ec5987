#pragma once
// The statistics table as the chart window, the workbook sheet, the PDF page
// and the CSV show it: one row per series, the limit columns only for the
// limits some series is judged by; the lines that say what the figures are
// for; the summary across series under the table.
#include <optional>
#include <string>
#include <vector>

#include "stats/Statistics.h"

namespace vx {

struct NamedStatistics {
  int row = 0;        // grid row of the series
  std::string name;   // series name as the chart shows it
  AlarmLimits limits;      // what the series was judged by
  bool ownLimits = false;  // the row's own limits rather than the common ones
  SeriesStatistics stats;
  // The logger the readings came from (LoggerIdentity), which its
  // excursions' explanations are tied to; empty where not known.
  std::string logger = {};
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
// Which rule raised an alarm, named after the field that set it.
inline constexpr const char* kSingleRuleText = "задержка";
inline constexpr const char* kTotalRuleText = "суммарная задержка";
inline constexpr const char* kBothRulesText = "обе задержки";

// The limit columns of a table: those of a limit or zone that some series
// has. In each limit's columns the row's limit first and the rule that
// raised the alarm last, unless the table stands beside the limits in words
// and these would only repeat them.
struct LimitColumns {
  bool upper = false;
  bool lower = false;
  bool values = true;
  bool reasons = true;
  // The further zones' columns, one group a zone name, in the order the
  // series first have them.
  std::vector<std::string> zones = {};
  // The energy of activation the kinetic temperatures were made with, which
  // their caption states.
  double mktActivationEnergy = kDefaultMktActivationEnergy;
  // The highest kinetic temperature over 24 hours and 30 days, where some
  // series has one.
  bool mktWindows = false;
  bool operator==(const LimitColumns&) const = default;
};
// Every column, for a table that stands alone (the sheet, the page).
LimitColumns LimitColumnsFor(const std::vector<NamedStatistics>& series);
// For a table beside CommonLimitsLine: the rows' limits only where some row
// has limits of its own (otherwise every row's are the common ones, said in
// words), the rules only where some series has a total delay (otherwise an
// alarm has only the one rule), and no highest day's or month's kinetic
// temperature.
LimitColumns CompactLimitColumnsFor(const std::vector<NamedStatistics>& series);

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

std::vector<StatisticsColumn> StatisticsColumns(LimitColumns limits);
// The captions of StatisticsColumns.
std::vector<std::string> StatisticsCaptions(LimitColumns limits);
// A series without readings has its name, 0 and its limits; every other
// cell is empty.
std::vector<StatisticsCell> StatisticsRow(const NamedStatistics& series, const LimitColumns& columns);

// The cell as text: "23,50", "05.03.2014 09:00", "12:30" (hours and
// minutes), "" for an empty cell.
std::string StatisticsCellText(const StatisticsCell& cell);

// "23,50": as a spreadsheet shows the number with the format "0.00", half
// away from zero on the number's shortest decimal text (6.045 -> "6,05",
// -0.005 -> "-0,01"), and "-0,00" never.
std::string TemperatureText(double celsius);
// The same with a decimal point, for the CSV.
std::string TemperatureTextWithPoint(double celsius);
// "dd.mm.yyyy hh:mm".
std::string DateTimeText(TDateTime value);
// "yyyy-mm-dd hh:mm", as the CSV writes times.
std::string IsoDateTimeText(TDateTime value);
// Whole hours and minutes, "h:mm" ("0:05", "26:30").
std::string DurationText(std::int64_t minutes);
// The limits in words: "верхний предел 8,00 °С, нижний предел 2,00 °С,
// задержка тревоги 30 мин, суммарная задержка 120 мин"; each limit with its
// own delays where they differ ("верхний предел 8,00 °С: задержка тревоги
// 60 мин; нижний предел 2,00 °С: задержка тревоги 15 мин"), then the further
// zones ("; зона «Действие»: выше 30,00 °С, задержка тревоги 60 мин"); ""
// without a limit.
std::string LimitsText(const AlarmLimits& limits);
// "СКТ (ΔH = 83,144 кДж/моль)": the kinetic temperature with the energy it
// was made with, wherever it is shown.
std::string MktCaption(double activationEnergy);

// The lines over the table: the visualized range (`range` as the selectors
// show it), CommonLimitsLine, and each row's own limits.
std::vector<std::string> StatisticsContext(const std::string& range, const std::vector<NamedStatistics>& series);
// The common limits and delays where some series is judged by them
// ("Пределы тревоги: верхний предел 8,00 °С, ..."); "" where none is.
std::string CommonLimitsLine(const std::vector<NamedStatistics>& series);

// Under the table: the highest and the lowest reading with their series and
// time, the series of the highest and the lowest mean, and how many series
// raised an alarm ("тревога: 1 из 3 рядов"). Each line's first cell names
// it. Nothing for no series.
std::vector<std::vector<StatisticsCell>> StatisticsSummary(const std::vector<NamedStatistics>& series);
// A summary line as one text: "Самое высокое показание: 9,00 °С, Камера 1,
// 05.03.2014 09:15".
std::string SummaryLineText(const std::vector<StatisticsCell>& line);

// The CSV: UTF-8, comma-separated, decimal point, "yyyy-mm-dd hh:mm", a
// header row of keys, empty fields where a value does not exist. The keys up
// to the visualized range are fixed; after them the further zones as
// zone3_name ... zone3_alarm_reason for as many zones as some series has,
// then the highest 24 hours' and 30 days' kinetic temperature with their
// starts and the energy of activation.
std::string StatisticsCsv(const std::vector<NamedStatistics>& series, TDateTime rangeFrom, TDateTime rangeTo);

// A CSV field as it is, or in quotes (its quotes doubled) where it holds a
// comma, a quote or a line end.
std::string CsvField(const std::string& text);

}  // namespace vx
