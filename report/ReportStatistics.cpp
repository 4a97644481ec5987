#include "report/ReportStatistics.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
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

namespace {

// The further common zones' lines, dark and apart from the palette's row
// colours and from each other (0x00BBGGRR): orange, purple, dark green,
// brown, teal, dark magenta.
constexpr Color kZoneLineColors[] = {0x0070D0, 0x800060, 0x206000, 0x204080, 0x707000, 0x700090};

// What a row's own line is called: "<name>: верхний предел", "<name>: Действие".
std::string OwnLineSuffix(const AlarmZone& zone) {
  if (zone.name == kUpperZoneName) return ": верхний предел";
  if (zone.name == kLowerZoneName) return ": нижний предел";
  return ": " + zone.name;
}

}  // namespace

namespace {

// The log's entries below their captions from `row`, streamed as the data
// sheet's cells are: a log may hold thousands of excursions, and a cell put
// one at a time takes its own formats. The formats go to the block's
// columns after, each by the kind of its cells; each column's width is
// measured on its different texts. Returns the block.
Range WriteLogEntries(Worksheet& ws, int row, const ExcursionLog& log, ColumnFit& fit) {
  using Kind = StatisticsCell::Kind;
  const int count = static_cast<int>(ExcursionColumns().size());
  CellStream cells(ws, row, 1, count);
  std::vector<std::unordered_set<std::string>> measured(static_cast<size_t>(count));
  std::vector<Kind> kinds(static_cast<size_t>(count), Kind::Empty);
  const auto measure = [&](size_t c, const StatisticsCell& cell) {
    if (cell.kind != Kind::DateTime) {
      if (measured[c].insert(StatisticsCellText(cell)).second) Fit(fit, static_cast<int>(c) + 1, cell);
      return;
    }
    // Dates are as wide as their hour's digits: the column is measured on
    // its first one, at the day's last minute.
    if (kinds[c] == Kind::DateTime) return;
    StatisticsCell latest = cell;
    latest.number = std::floor(cell.number) + 1439.0 / 1440.0;
    Fit(fit, static_cast<int>(c) + 1, latest);
  };
  for (const ExcursionLogEntry& entry : log.entries) {
    const std::vector<StatisticsCell> line = ExcursionRow(log, entry);
    for (size_t c = 0; c < line.size(); ++c) {
      const StatisticsCell& cell = line[c];
      switch (cell.kind) {
        case Kind::Empty: cells.Add(TypedInput{}); continue;
        case Kind::Text: cells.AddText(cell.text); break;
        case Kind::DateTime: cells.AddDateTime(cell.number, true); break;
        case Kind::Duration: cells.AddNumber(cell.number / 1440.0); break;  // minutes as a part of days
        case Kind::Count:
        case Kind::Temperature: cells.AddNumber(cell.number); break;
      }
      measure(c, cell);
      kinds[c] = cell.kind;
    }
  }
  Range block = cells.Commit();
  block.Borders().SetLineStyle(xlContinuous);
  block.SetHorizontalAlignment(xlCenter);
  block.SetVerticalAlignment(xlCenter);
  for (int c = 1; c <= count; ++c) {
    Range column = ws.Range(ws.Cells(row, c), ws.Cells(block.LastRow(), c));
    switch (kinds[static_cast<size_t>(c) - 1]) {
      case Kind::DateTime: column.SetNumberFormatLocal(kDateFormatLocal); break;
      case Kind::Duration: column.SetNumberFormat(kDurationFormat); break;
      case Kind::Temperature: column.SetNumberFormat(kTemperatureFormat); break;
      case Kind::Count: column.SetNumberFormat(kCountFormat); break;
      // Names and explanations wrap in their columns.
      case Kind::Text: column.SetWrapText(true); break;
      case Kind::Empty: break;
    }
  }
  return block;
}

}  // namespace

void WriteExcursionSheet(Worksheet& ws, const ExcursionLog& log, const std::vector<std::string>& context) {
  ws.SetName(kExcursionSheetName);
  int row = 1;
  const auto textLine = [&](const std::string& line) {
    Range cell = ws.Cells(row++, 1);
    cell.SetNumberFormat("@");
    cell.SetValue2(line);
  };
  for (const std::string& line : context) textLine(line);
  for (const std::string& note : log.notes) textLine(note);
  if (row > 1) ++row;
  ColumnFit fit;
  const auto captions = [&](const std::vector<StatisticsColumn>& columns) {
    for (size_t i = 0; i < columns.size(); ++i) {
      Range caption = ws.Cells(row, static_cast<int>(i) + 1);
      caption.SetValue2(columns[i].caption);
      SetWrappedCaptionStyle(caption);
      fit.Caption(static_cast<int>(i) + 1, columns[i].caption);
    }
    ++row;
  };
  // The explanations whose excursions are gone stand first, where they are
  // seen; the log's cells stream below every cell of their columns.
  const int firstFitted = row;
  if (!log.unmatched.empty()) {
    Range heading = ws.Cells(row++, 1);
    heading.SetValue2(kUnmatchedHeading);
    heading.Font().SetBold(true);
    captions(UnmatchedColumns());
    for (const UnmatchedExplanation& u : log.unmatched) WriteLine(ws, row++, UnmatchedRow(log, u), true, fit);
    ++row;
  }
  if (log.entries.empty()) {
    textLine(EmptyLogText(log));
    fit.Apply(ws);
    ws.Range(ws.Cells(firstFitted, 1), ws.Cells(row - 1, 1)).AutoFitRows();
    return;
  }
  captions(ExcursionColumns());
  const Range block = WriteLogEntries(ws, row, log, fit);
  fit.Apply(ws);
  // The rows' heights where a text may wrap: the captions always, the
  // entries only where some has an explanation or a name longer than its
  // column grows.
  const bool wrapping = std::any_of(log.entries.begin(), log.entries.end(), [](const ExcursionLogEntry& e) {
    return e.explanation.has_value() || e.series.size() > static_cast<size_t>(kMostWrappingWidth);
  });
  ws.Range(ws.Cells(firstFitted, 1), ws.Cells(wrapping ? block.LastRow() : row - 1, 1)).AutoFitRows();
}

std::vector<LimitLine> LimitLinesOf(const ProgramState& state, const std::vector<ChartedSeries>& charted) {
  std::vector<LimitLine> lines;
  const AlarmLimits common = state.CommonLimits();
  const bool commonInUse = std::any_of(charted.begin(), charted.end(), [&](const ChartedSeries& s) {
    return s.row < 1 || s.row > kStyleTableSize || !state.SeriesLimits[s.row];
  });
  int column = 4;
  if (commonInUse) {
    if (common.upper) lines.push_back({true, *common.upper, kUpperLimitName, kUpperLimitColor, 2});
    if (common.lower) lines.push_back({false, *common.lower, kLowerLimitName, kLowerLimitColor, 3});
    for (size_t i = 0; i < common.zones.size(); ++i) {
      const AlarmZone& zone = common.zones[i];
      lines.push_back({zone.above, zone.threshold, zone.name, kZoneLineColors[i % std::size(kZoneLineColors)], column++});
    }
  }
  const size_t commonLines = lines.size();
  for (const ChartedSeries& s : charted) {
    if (s.row < 1 || s.row > kStyleTableSize || !state.SeriesLimits[s.row]) continue;
    for (const AlarmZone& zone : ZonesOf(*state.SeriesLimits[s.row])) {
      const std::string what = OwnLineSuffix(zone);
      const auto drawn = std::find_if(lines.begin(), lines.end(), [&](const LimitLine& l) {
        return l.upper == zone.above && l.value == zone.threshold;
      });
      if (drawn == lines.end()) {
        lines.push_back({zone.above, zone.threshold, s.name + what, DarkerShade(state.SeriesColor[s.row]), column++});
      } else if (drawn - lines.begin() >= static_cast<std::ptrdiff_t>(commonLines) &&
                 drawn->name.size() > what.size() &&
                 drawn->name.compare(drawn->name.size() - what.size(), what.size(), what) == 0) {
        drawn->name.insert(drawn->name.size() - what.size(), ", " + s.name);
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
