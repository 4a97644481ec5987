#pragma once
// The report button's part before the run: the request made of what the main
// window's controls hold, and the check that something is to be reported.
#include <string>
#include <vector>

#include "range/RangeChoice.h"
#include "report/ReportRun.h"

namespace vx {

inline constexpr const char* kNothingIncluded = "Не выбран ни один файл";

// What the main window's controls hold for a report; the chart window draws
// the same.
struct ReportControls {
  std::vector<std::string> seriesNames;  // name cells of grid rows 1..n
  std::vector<std::string> seriesLabels; // label cells of grid rows 1..n
  RangeTexts range;                      // the six selector texts as they stand
  RangeChoice rangeRule;                 // the rule they follow (a setup's, or the whole loaded range)
  std::string saveDir;                   // the save directory field
  std::string title;                     // the title field
  bool pdf = false;                      // "Сделать копию в формате PDF"
  bool statisticsSheet = false;          // "Лист статистики"
  bool infoSheet = false;                // "Сведения об отчете"
  bool journal = false;                  // "Журнал температуры"
};

// True when at least one file row 1..rows has its include flag at 1.
bool AnyRowIncluded(const ProgramState& state, int rows);

// A report the button starts, or the message it shows instead.
struct PreparedReport {
  std::string message;  // empty when the report runs
  ReportRequest request;
};

// Nothing runs while no grid row is included: the run would make an empty
// workbook. Where a setup's date rule gave a range that no file's readings
// reach into, the message says so and names the range, in place of
// "Не выбран ни один файл".
PreparedReport PrepareReport(const ProgramState& state, ReportControls controls,
                             bool showWhenDone);

}  // namespace vx
