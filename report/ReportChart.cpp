/*
 * Builds the report's scatter chart one grid row at a time, from readings already laid out on the
 * data sheet. The first row creates the chart, places it on the chart sheet and sets its axes,
 * legend and title; each later row only adds a series to it. Both paths share the column
 * arithmetic and the line and marker styling, so a row looks the same whichever path it takes. The
 * chart pointer and the row count carry the state between calls.
 */
#include "report/ReportChart.h"

#include <stdexcept>
#include <utility>

#include "report/ReportAxes.h"

namespace vx {

using namespace sheet;

namespace {

constexpr int kFirstDataRow = 3;
constexpr double kChartLeft = 1, kChartTop = 1, kChartWidth = 670, kChartHeight = 490;

// Each grid row owns two neighbouring columns, numbered from 1: row 1 has columns 1 and 2, row 3
// has 5 and 6. The block on the data sheet must be written by the same rule.
int DateColumn(int row) { return 2 * row - 1; }
int TemperatureColumn(int row) { return 2 * row; }

// The name is a reference to row 1 of the date column, not a copied text: row 2 gives
// "=Лист2!R1C3:R1C3".
std::string SeriesNameFormula(int row) {
  return DataColumnFormula(1, 1, DateColumn(row));
}

}  // namespace

std::optional<int> ChartMarkerStyle(int storedKind) {
  switch (storedKind) {
    case 1: return xlMarkerStyleSquare;
    case 2: return xlMarkerStyleDiamond;
    case 3: return xlMarkerStyleTriangle;
    case 4: return xlMarkerStyleCircle;
    case 5: return xlMarkerStyleStar;
    case 6: return xlMarkerStyleDot;
    case 7: return xlMarkerStyleDash;
    case 8: return xlMarkerStyleX;
    case 9: return xlMarkerStylePlus;
    default: return std::nullopt;
  }
}

std::string DataColumnFormula(int row1, int row2, int column) {
  const std::string c = std::to_string(column);
  return std::string("=") + kNewDataSheetName + "!R" + std::to_string(row1) + "C" + c + ":R" +
         std::to_string(row2) + "C" + c;
}

void FormatSeries(Series& series, const ProgramState& state, int row) {
  series.Border().SetColor(state.SeriesColor[row]);
  series.Border().SetWeight(xlMedium);
  const int kind = state.SeriesMarkerStyle[row];
  if (kind == 0) return;  // a plain line: the stored marker colours and size mean nothing
  series.SetMarkerForegroundColor(state.SeriesMarkerForeColor[row]);
  series.SetMarkerBackgroundColor(state.SeriesMarkerBackColor[row]);
  // A kind outside 1..9 sets no style here, yet its colours and size are still applied.
  if (const std::optional<int> style = ChartMarkerStyle(kind)) series.SetMarkerStyle(*style);
  series.SetMarkerSize(state.SeriesMarkerSize[row]);
}

// The state and the range are held by reference and must outlive the step; the title is its own
// copy.
ReportChartStep::ReportChartStep(Application& app, Workbook& workbook, const ProgramState& state,
                                 const RangeTexts& range, std::string title)
    : app_(app), workbook_(workbook), state_(state), range_(range), title_(std::move(title)) {}

void ReportChartStep::AddRow(int row, int lastDataRow) {
  // Raised before the work, so a creation that throws is not tried again: the next row goes to
  // Append.
  ++includedSeriesCount_;
  if (includedSeriesCount_ == 1)
    Create(row, lastDataRow);
  else
    Append(row, lastDataRow);
}

void ReportChartStep::Create(int row, int lastDataRow) {
  Chart& sheetChart = workbook_.Charts().Add();
  // Kept at once, so that if a later step throws, the following rows still have a chart to append
  // to.
  chart_ = &sheetChart;
  sheetChart.SetName("Отчет 1");
  sheetChart.SetChartType(xlXYScatterSmoothNoMarkers);
  Worksheet& data = app_.Sheets(2);
  sheetChart.SetSourceData(data.Range(data.Cells(kFirstDataRow, DateColumn(row)),
                                      data.Cells(lastDataRow, TemperatureColumn(row))),
                           xlColumns);
  // Moving the chart onto the worksheet yields another chart object, so the pointer is replaced
  // and the earlier reference is not used again.
  chart_ = &sheetChart.Location(xlLocationAsObject, kNewChartSheetName);

  Worksheet& chartSheet = app_.Sheets(1);
  Shape& shape = chartSheet.Shapes().Item(chartSheet.ChartObjects().Count());
  shape.SetLeft(kChartLeft);
  shape.SetTop(kChartTop);
  shape.SetWidth(kChartWidth);
  shape.SetHeight(kChartHeight);
  chartSheet.Range("A1").Select();

  Chart& chart = *chart_;
  SetTimeAxisTitle(chart);
  chart.SetHasLegend(true);
  chart.Legend().Font().SetSize(8);
  chart.Legend().Font().SetName("Arial Cyr");
  chart.Legend().SetPosition(xlLegendPositionBottom);
  FormatAxes(chart);
  chart.PlotArea().Border().SetWeight(xlHairline);
  chart.PlotArea().Border().SetLineStyle(xlAutomatic);
  FormatSeries(chart.SeriesCollection(1), state_, row);
  chart.SeriesCollection(1).SetName(SeriesNameFormula(row));
  chart.PlotArea().Interior().SetColorIndex(xlColorIndexAutomatic);
  SetAxisScales(chart, state_, range_);
  if (!title_.empty()) {
    chart.SetHasTitle(true);
    chart.ChartTitle().Characters().SetText(title_);
  } else {
    chart.SetHasTitle(false);
  }
}

void ReportChartStep::Append(int row, int lastDataRow) {
  // Without a chart (its creation failed at once) there is nothing to append to.
  if (!chart_) throw std::runtime_error("Диаграмма отчёта не создана");
  Series& series = chart_->SeriesCollection().NewSeries();
  // With row 2 and last data row 10, X is "=Лист2!R3C3:R10C3" and the values are the same rows of
  // column 4.
  series.SetXValues(DataColumnFormula(kFirstDataRow, lastDataRow, DateColumn(row)));
  series.SetValues(DataColumnFormula(kFirstDataRow, lastDataRow, TemperatureColumn(row)));
  series.SetName(SeriesNameFormula(row));
  // The series just appended, not the one numbered by the count: after a
  // creation that failed before its series existed the two differ, and the
  // count's number would style another row's line or none.
  FormatSeries(series, state_, row);
}

}  // namespace vx
