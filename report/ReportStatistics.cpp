#include "report/ReportStatistics.h"

namespace vx {
namespace {

using namespace sheet;

constexpr const char* kDateFormatLocal = "ДД/ММ/ГГ Ч:ММ;@";  // as on the data sheet
constexpr const char* kTemperatureFormat = "0.00";   // shown with the decimal comma
constexpr const char* kDurationFormat = "[h]:mm";    // hours beyond a day keep counting
constexpr const char* kCountFormat = "0";

void SetCaptionStyle(Range range) {
  range.Borders().SetLineStyle(xlContinuous);
  range.SetHorizontalAlignment(xlCenter);
  range.Font().SetBold(true);
}

void WriteCell(Range cell, const StatisticsCell& value) {
  using Kind = StatisticsCell::Kind;
  switch (value.kind) {
    case Kind::Empty:
      break;
    case Kind::Text:
      cell.SetNumberFormat("@");
      cell.SetValue2(value.text);
      break;
    case Kind::Count:
      cell.SetValue2(value.number);
      cell.SetNumberFormat(kCountFormat);
      break;
    case Kind::Temperature:
      cell.SetValue2(value.number);
      cell.SetNumberFormat(kTemperatureFormat);
      break;
    case Kind::DateTime:
      cell.SetValue2(value.number);
      cell.SetNumberFormatLocal(kDateFormatLocal);
      break;
    case Kind::Duration:
      cell.SetValue2(value.number / 1440.0);  // minutes as a part of days
      cell.SetNumberFormat(kDurationFormat);
      break;
  }
  cell.Borders().SetLineStyle(xlContinuous);
  cell.SetHorizontalAlignment(xlCenter);
}

void AddLimitLine(Worksheet& ws, Chart& chart, int column, const char* name, double value,
                  Color color) {
  Range caption = ws.Cells(1, column);
  caption.SetValue2(name);
  SetCaptionStyle(caption);
  Range points = ws.Range(ws.Cells(2, column), ws.Cells(3, column));
  points.SetValue2(value);
  points.Borders().SetLineStyle(xlContinuous);
  points.SetHorizontalAlignment(xlCenter);
  ws.Cells(1, column).SetColumnWidth(16);

  Series& series = chart.SeriesCollection().NewSeries();
  series.SetXValues(ws.Range(ws.Cells(2, 1), ws.Cells(3, 1)));
  series.SetValues(points);
  series.SetName(ws.Cells(1, column).Ref().FormulaR1C1());
  series.Border().SetColor(color);
  series.Border().SetWeight(xlMedium);
  series.Format().Line().SetDashStyle(msoLineDash);
}

}  // namespace

AlarmLimits LimitsOf(const ProgramState& state) {
  return {state.UpperLimit, state.LowerLimit, state.AlarmDelay};
}

void WriteStatisticsSheet(Worksheet& ws, const std::vector<NamedStatistics>& series,
                          const AlarmLimits& limits) {
  ws.SetName(kStatisticsSheetName);
  const std::vector<std::string> captions = StatisticsCaptions(limits);
  for (size_t i = 0; i < captions.size(); ++i) {
    Range caption = ws.Cells(1, static_cast<int>(i) + 1);
    caption.SetValue2(captions[i]);
    SetCaptionStyle(caption);
    caption.SetColumnWidth(i == 0 ? 20 : 16);
  }
  int row = 2;
  for (const NamedStatistics& s : series) {
    const std::vector<StatisticsCell> cells = StatisticsRow(s, limits);
    for (size_t i = 0; i < cells.size(); ++i) WriteCell(ws.Cells(row, static_cast<int>(i) + 1), cells[i]);
    ++row;
  }
}

void AddLimitLines(Worksheet& ws, Chart& chart, const AlarmLimits& limits, const RangeBounds& range) {
  ws.SetName(kLimitsSheetName);
  Range caption = ws.Cells(1, 1);
  caption.SetValue2("Время");
  SetCaptionStyle(caption);
  ws.Cells(2, 1).SetValue2(range.from);
  ws.Cells(3, 1).SetValue2(range.to);
  Range times = ws.Range(ws.Cells(2, 1), ws.Cells(3, 1));
  times.SetNumberFormatLocal(kDateFormatLocal);
  times.Borders().SetLineStyle(xlContinuous);
  times.SetHorizontalAlignment(xlCenter);
  ws.Cells(1, 1).SetColumnWidth(16);
  if (limits.upper) AddLimitLine(ws, chart, 2, kUpperLimitName, *limits.upper, kUpperLimitColor);
  if (limits.lower) AddLimitLine(ws, chart, 3, kLowerLimitName, *limits.lower, kLowerLimitColor);
}

}  // namespace vx
