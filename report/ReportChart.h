#pragma once
// The chart step of the report run: the first row that reaches it creates the
// report's one chart on the first sheet, every later row appends its series.
#include <optional>
#include <string>

#include "state/ProgramState.h"
#include "range/VisibleRange.h"
#include "spreadsheet/Spreadsheet.h"

namespace vx {

// The sheet names a new workbook has while the report is built; the series
// formulas name the data sheet literally.
inline constexpr const char* kNewChartSheetName = "Лист1";
inline constexpr const char* kNewDataSheetName = "Лист2";
// The display format of the data sheet's date-time cells, which the chart's
// time axis labels take over.
inline constexpr const char* kDataSheetDateFormatLocal = "ДД/ММ/ГГ Ч:ММ;@";

// The chart's marker style for a stored marker kind 1..9 (4 is the circle,
// 8 the X); nullopt for 0 and for values outside 1..9.
std::optional<int> ChartMarkerStyle(int storedKind);

// "=Лист2!R<row1>C<column>:R<row2>C<column>", one column of the data sheet.
std::string DataColumnFormula(int row1, int row2, int column);

// Line colour and weight, and the row's marker unless it has none.
void FormatSeries(sheet::Series& series, const ProgramState& state, int row);

class ReportChartStep {
 public:
  ReportChartStep(sheet::Application& app, sheet::Workbook& workbook, const ProgramState& state,
                  const RangeTexts& range, std::string title);

  // Grid row `row`, whose readings fill data sheet rows 3..lastDataRow of its
  // two columns, becomes the next series. Throws what the chart refuses; the
  // count has been raised all the same.
  void AddRow(int row, int lastDataRow);

  int IncludedSeriesCount() const { return includedSeriesCount_; }
  sheet::Chart* ReportChart() const { return chart_; }

 private:
  void Create(int row, int lastDataRow);
  void Append(int row, int lastDataRow);

  sheet::Application& app_;
  sheet::Workbook& workbook_;
  const ProgramState& state_;
  const RangeTexts& range_;
  std::string title_;
  int includedSeriesCount_ = 0;
  sheet::Chart* chart_ = nullptr;
};

}  // namespace vx
