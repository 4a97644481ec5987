#include "report/ReportStatistics.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "chartdraw/AxisNumberFormat.h"
#include "report/SheetFit.h"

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

// A caption of the table wraps within its column.
void SetWrappedCaptionStyle(Range range) {
  SetCaptionStyle(range);
  range.SetVerticalAlignment(xlCenter);
  range.SetWrapText(true);
}

// What the cell shows in its format, for the width of its column.
std::string ShownText(const StatisticsCell& cell) {
  if (cell.kind == StatisticsCell::Kind::DateTime) return FormatAxisNumber(cell.number, NumberFormatFromLocal(kDateFormatLocal));
  return StatisticsCellText(cell);
}

// Texts (a series' name) wrap in their cells; numbers and dates are shown whole.
void Fit(ColumnFit& fit, int column, const StatisticsCell& cell) {
  if (cell.kind == StatisticsCell::Kind::Text) fit.Wrapping(column, cell.text);
  else if (cell.kind != StatisticsCell::Kind::Empty) fit.OneLine(column, ShownText(cell));
}

// A table cell is bordered and centred; a summary cell stands free.
void WriteCell(Range cell, const StatisticsCell& value, bool bordered = true) {
  using Kind = StatisticsCell::Kind;
  switch (value.kind) {
    case Kind::Empty:
      break;
    case Kind::Text:
      cell.SetNumberFormat("@");
      cell.SetValue2(value.text);
      cell.SetWrapText(true);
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
  if (!bordered) return;
  cell.Borders().SetLineStyle(xlContinuous);
  cell.SetHorizontalAlignment(xlCenter);
  cell.SetVerticalAlignment(xlCenter);
}

void AddLimitLine(Worksheet& ws, Chart& chart, const LimitLine& line) {
  const int column = line.column;
  Range caption = ws.Cells(1, column);
  caption.SetValue2(line.name);
  SetCaptionStyle(caption);
  Range points = ws.Range(ws.Cells(2, column), ws.Cells(3, column));
  points.SetValue2(line.value);
  points.Borders().SetLineStyle(xlContinuous);
  points.SetHorizontalAlignment(xlCenter);
  ws.Cells(1, column).SetColumnWidth(16);

  Series& series = chart.SeriesCollection().NewSeries();
  series.SetXValues(ws.Range(ws.Cells(2, 1), ws.Cells(3, 1)));
  series.SetValues(points);
  series.SetName(ws.Cells(1, column).Ref().FormulaR1C1());
  series.Border().SetColor(line.color);
  series.Border().SetWeight(xlMedium);
  series.Format().Line().SetDashStyle(msoLineDash);
}

// The row's colour at 60 %: its own line stays recognisably its, and apart
// from its readings.
Color DarkerShade(TColor color) {
  Color shade = 0;
  for (int shift = 0; shift <= 16; shift += 8)
    shade |= static_cast<Color>(std::lround(((color >> shift) & 0xFF) * 0.6)) << shift;
  return shade;
}

// Writes the cells of one line of texts and numbers from column 1: a table
// row, or a summary line, whose series' name wraps in the table's column
// rather than widening it.
void WriteLine(Worksheet& ws, int row, const std::vector<StatisticsCell>& cells, bool tableRow, ColumnFit& fit) {
  for (size_t i = 0; i < cells.size(); ++i) {
    WriteCell(ws.Cells(row, static_cast<int>(i) + 1), cells[i], tableRow);
    if (tableRow || i == 0 || cells[i].kind != StatisticsCell::Kind::Text) Fit(fit, static_cast<int>(i) + 1, cells[i]);
  }
}

}  // namespace

void WriteStatisticsSheet(Worksheet& ws, const std::vector<NamedStatistics>& series,
                          const std::vector<std::string>& context) {
  ws.SetName(kStatisticsSheetName);
  int row = 1;
  // What the figures are for stands above them, one line a cell.
  for (const std::string& line : context) {
    Range cell = ws.Cells(row++, 1);
    cell.SetNumberFormat("@");
    cell.SetValue2(line);
  }
  if (!context.empty()) ++row;
  const LimitColumns columns = LimitColumnsFor(series);
  const std::vector<std::string> captions = StatisticsCaptions(columns);
  // The columns as wide as their texts, the lines above left out: each
  // stands alone in its row and runs on over the empty cells beside it.
  ColumnFit fit;
  const int captionRow = row;
  for (size_t i = 0; i < captions.size(); ++i) {
    Range caption = ws.Cells(row, static_cast<int>(i) + 1);
    caption.SetValue2(captions[i]);
    SetWrappedCaptionStyle(caption);
    fit.Caption(static_cast<int>(i) + 1, captions[i]);
  }
  ++row;
  for (const NamedStatistics& s : series) WriteLine(ws, row++, StatisticsRow(s, columns), true, fit);
  const std::vector<std::vector<StatisticsCell>> summary = StatisticsSummary(series);
  if (!summary.empty()) ++row;
  for (const auto& line : summary) WriteLine(ws, row++, line, false, fit);
  fit.Apply(ws);
  ws.Range(ws.Cells(captionRow, 1), ws.Cells(row - 1, 1)).AutoFitRows();
}

std::vector<LimitLine> LimitLinesOf(const ProgramState& state, const std::vector<ChartedSeries>& charted) {
  std::vector<LimitLine> lines;
  const AlarmLimits common = state.CommonLimits();
  const bool commonInUse = std::any_of(charted.begin(), charted.end(), [&](const ChartedSeries& s) {
    return s.row < 1 || s.row > kStyleTableSize || !state.SeriesLimits[s.row];
  });
  if (commonInUse && common.upper) lines.push_back({true, *common.upper, kUpperLimitName, kUpperLimitColor, 2});
  if (commonInUse && common.lower) lines.push_back({false, *common.lower, kLowerLimitName, kLowerLimitColor, 3});
  const size_t commonLines = lines.size();
  int column = 4;
  for (const ChartedSeries& s : charted) {
    if (s.row < 1 || s.row > kStyleTableSize || !state.SeriesLimits[s.row]) continue;
    const AlarmLimits& own = *state.SeriesLimits[s.row];
    for (const bool upper : {true, false}) {
      const std::optional<double>& value = upper ? own.upper : own.lower;
      if (!value) continue;
      const char* what = upper ? ": верхний предел" : ": нижний предел";
      const auto drawn = std::find_if(lines.begin(), lines.end(), [&](const LimitLine& l) {
        return l.upper == upper && l.value == *value;
      });
      if (drawn == lines.end()) {
        lines.push_back({upper, *value, s.name + what, DarkerShade(state.SeriesColor[s.row]), column++});
      } else if (drawn - lines.begin() >= static_cast<std::ptrdiff_t>(commonLines)) {
        drawn->name.insert(drawn->name.size() - std::char_traits<char>::length(what), ", " + s.name);
      }
    }
  }
  return lines;
}

bool AnyLimitIncluded(const ProgramState& state, int rows) {
  for (int r = 1; r <= rows && r <= kMaxFileRows; ++r)
    if (state.SeriesInclude[r] == 1 && state.LimitsOfRow(r).Any()) return true;
  return false;
}

void AddLimitLines(Worksheet& ws, Chart& chart, const std::vector<LimitLine>& lines, const RangeBounds& range) {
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
  for (const LimitLine& line : lines) AddLimitLine(ws, chart, line);
}

}  // namespace vx
