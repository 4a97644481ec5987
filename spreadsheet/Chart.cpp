// Charts, their series, axes and formats.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "spreadsheet/EngineInternal.h"

namespace vx::sheet {
namespace {

// The buffer of 16 holds the longest result, "0x" with eight digits and the closing zero. Digits
// are upper case and not padded: 255 gives 0xFF.
std::string Hex(Color color) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%X", static_cast<unsigned>(color));
  return buffer;
}

// Needed ahead of the axis setters' comparisons: every ordered comparison with NaN is false, so a
// NaN would pass them and be stored.
void CheckFinite(double value, const char* what) {
  if (!std::isfinite(value)) throw SheetError(std::string(what) + ": значение не является конечным числом");
}

// Throws before its caller assigns anything, so a series given a bad formula keeps the reference
// it had.
CellRef RequireReference(const Workbook& workbook, const std::string& formula) {
  const auto ref = ParseReference(workbook, formula);
  if (!ref) throw SheetError("Текст \"" + formula + "\" не является ссылкой на ячейки листа");
  return *ref;
}

}  // namespace

// Both ends pass, 0x0 and 0xFFFFFF; a value with any bit above the lower 24 is refused. The
// setters call this before they store, so a refused colour leaves the old one in place.
void CheckRgb(Color color) {
  if (color > 0xFFFFFF)
    throw SheetError("Цвет " + Hex(color) + " не является цветом RGB (допустимо от 0x0 до 0xFFFFFF)");
}

// `index` counts from zero and must not be negative, as the remainder would then be negative too.
// After the sixth colour the palette starts again: index 7 gives 7 % 6 = 1, so 0x317DED, which is
// red 0xED, green 0x7D, blue 0x31.
Color DefaultSeriesColor(int index) {
  // The default palette's accent colours, 0x00BBGGRR.
  static const Color kPalette[] = {0xC47244, 0x317DED, 0xA5A5A5, 0x00C0FF, 0xD59B5B, 0x47AD70};
  return kPalette[index % 6];
}

// ---------------------------------------------------------------------------
// Formats

void FontFormat::SetSize(double size) {
  // The finite test is there for NaN, which neither range comparison would catch; 1 and 409
  // themselves are allowed.
  if (!std::isfinite(size) || size < 1 || size > 409)
    throw SheetError("Размер шрифта должен быть от 1 до 409, а не " + std::to_string(size));
  size_ = size;
}

void LineFormat::SetColor(Color color) {
  CheckRgb(color);
  color_ = color;
}

void LineFormat::SetWeight(int weight) {
  if (weight != xlHairline && weight != xlThin && weight != xlMedium && weight != xlThick)
    throw SheetError("Недопустимая толщина линии: " + std::to_string(weight));
  weight_ = weight;
}

void LineFormat::SetLineStyle(int style) {
  if (style != xlContinuous && style != xlAutomatic && style != xlLineStyleNone)
    throw SheetError("Недопустимый тип линии: " + std::to_string(style));
  style_ = style;
}

// The default branch takes in medium and also any number that is not one of the named weights, so
// this never throws; SetWeight is where unknown weights are refused.
double LineFormat::WeightPoints(int weight) {
  switch (weight) {
    case xlHairline: return 0.25;
    case xlThin: return 0.75;
    case xlThick: return 3.0;
    default: return 2.25;  // medium
  }
}

// Keeps the mso number as given; LineDashOf turns such a number into the dash kind.
void LineFormatObject::SetDashStyle(int style) {
  switch (style) {
    case msoLineSolid: case msoLineSquareDot: case msoLineRoundDot: case msoLineDash:
    case msoLineDashDot: case msoLineLongDash: case msoLineLongDashDot: case msoLineLongDashDotDot:
      dash_ = style;
      return;
    default:
      throw SheetError("Недопустимый тип штриха линии: " + std::to_string(style));
  }
}

// No dash style set counts as solid, and so does a number not listed here.
LineDash LineDashOf(std::optional<int> msoDashStyle) {
  switch (msoDashStyle.value_or(msoLineSolid)) {
    case msoLineSquareDot: return LineDash::SquareDot;
    case msoLineRoundDot: return LineDash::RoundDot;
    case msoLineDash: return LineDash::Dash;
    case msoLineDashDot: return LineDash::DashDot;
    case msoLineLongDash: return LineDash::LongDash;
    case msoLineLongDashDot: return LineDash::LongDashDot;
    case msoLineLongDashDotDot: return LineDash::LongDashDotDot;
    default: return LineDash::Solid;
  }
}

void InteriorFormat::SetColorIndex(int index) {
  // The two named values are let through apart from the numbered colours, which run from 1 to 56
  // inclusive.
  if (index != xlColorIndexAutomatic && index != xlColorIndexNone && (index < 1 || index > 56))
    throw SheetError("Недопустимый индекс цвета: " + std::to_string(index));
  colorIndex_ = index;
}

void LegendObject::SetPosition(int position) {
  switch (position) {
    case xlLegendPositionBottom: case xlLegendPositionTop: case xlLegendPositionLeft:
    case xlLegendPositionRight: case xlLegendPositionCorner:
      position_ = position;
      return;
    default:
      throw SheetError("Недопустимое положение легенды: " + std::to_string(position));
  }
}

// ---------------------------------------------------------------------------
// Axis

void Axis::SetTickLabelPosition(int position) {
  if (position != xlTickLabelPositionLow && position != xlTickLabelPositionNextToAxis &&
      position != xlTickLabelPositionHigh && position != xlTickLabelPositionNone)
    throw SheetError("Недопустимое положение подписей оси: " + std::to_string(position));
  tickLabelPosition_ = position;
}

// Compared only with a maximum that was set; an automatic one sets no limit. Equal bounds are
// refused. The order of calls matters when both bounds move: going from 0..10 to 20..30, a minimum
// of 20 is refused while the maximum is still 10, so the maximum goes first.
void Axis::SetMinimumScale(double value) {
  CheckFinite(value, "Минимум оси");
  if (maximum_ && value >= *maximum_)
    throw SheetError("Минимум оси (" + std::to_string(value) + ") должен быть меньше максимума (" +
                     std::to_string(*maximum_) + ")");
  minimum_ = value;
}

// The mirror of SetMinimumScale: going down from 20..30 to 0..10, the minimum must be set first,
// as 10 is not above 20.
void Axis::SetMaximumScale(double value) {
  CheckFinite(value, "Максимум оси");
  if (minimum_ && value <= *minimum_)
    throw SheetError("Максимум оси (" + std::to_string(value) + ") должен быть больше минимума (" +
                     std::to_string(*minimum_) + ")");
  maximum_ = value;
}

void Axis::SetMajorUnit(double value) {
  if (!std::isfinite(value) || value <= 0)
    throw SheetError("Цена основных делений оси должна быть положительным числом");
  majorUnit_ = value;
}

// Turning IsAuto off keeps the value the axis shows; until it is set, that
// is the automatic value, which the drawing still chooses from the data.
void Axis::SetMinimumScaleIsAuto(bool on) { if (on) minimum_.reset(); }
// Dropping the maximum also lifts the limit it put on SetMinimumScale.
void Axis::SetMaximumScaleIsAuto(bool on) { if (on) maximum_.reset(); }
void Axis::SetMajorUnitIsAuto(bool on) { if (on) majorUnit_.reset(); }

// ---------------------------------------------------------------------------
// Series

void Series::SetXValues(const std::string& formula) { x_ = {RequireReference(chart_->Parent(), formula), {}}; }
// The whole pair is replaced, so nothing kept beside the previous reference outlives it.
void Series::SetValues(const std::string& formula) { y_ = {RequireReference(chart_->Parent(), formula), {}}; }
void Series::SetXValues(const Range& range) { x_ = {range.Ref(), {}}; }
void Series::SetValues(const Range& range) { y_ = {range.Ref(), {}}; }

// A text that reads as a reference links the name to cells; any other text is the name itself, an
// empty one included. Only a text that begins with "=" and does not read as a reference is
// refused, instead of showing a mistyped formula as the name.
void Series::SetName(const std::string& nameOrFormula) {
  if (auto ref = ParseReference(chart_->Parent(), nameOrFormula)) {
    name_ = {ref, {}};
    return;
  }
  // The empty test comes first because front() may not be called on an empty string.
  if (!nameOrFormula.empty() && nameOrFormula.front() == '=')
    throw SheetError("Текст \"" + nameOrFormula + "\" не является ссылкой на ячейки листа");
  name_ = {std::nullopt, nameOrFormula};
}

void Series::SetMarkerStyle(int style) {
  switch (style) {
    case xlMarkerStyleNone: case xlMarkerStyleSquare: case xlMarkerStyleDiamond:
    case xlMarkerStyleTriangle: case xlMarkerStyleStar: case xlMarkerStyleCircle:
    case xlMarkerStylePlus: case xlMarkerStyleDot: case xlMarkerStyleDash: case xlMarkerStyleX:
    case xlMarkerStyleAutomatic:
      markerStyle_ = style;
      return;
    default:
      throw SheetError("Недопустимый тип маркера: " + std::to_string(style));
  }
}

void Series::SetMarkerSize(int size) {
  if (size < 2 || size > 72)
    throw SheetError("Размер маркера должен быть от 2 до 72, а не " + std::to_string(size));
  markerSize_ = size;
}

void Series::SetMarkerForegroundColor(Color color) { CheckRgb(color); markerFg_ = color; }
void Series::SetMarkerBackgroundColor(Color color) { CheckRgb(color); markerBg_ = color; }

// Each series is allocated on its own, so the reference returned stays valid while more are added.
// It ends when SetSourceData clears the list.
Series& SeriesCollectionObject::NewSeries() {
  series_.push_back(std::make_unique<Series>(*chart_));
  return *series_.back();
}

// Numbers count from 1: Item(1) is series_[0], while 0 and Count() + 1 throw.
Series& SeriesCollectionObject::Item(int index) {
  if (index < 1 || index > Count())
    throw SheetError("В диаграмме нет ряда с номером " + std::to_string(index));
  return *series_[index - 1];
}

// ---------------------------------------------------------------------------
// Chart

Chart::Chart(Workbook& workbook) : workbook_(&workbook) {}

void Chart::SetName(const std::string& name) {
  if (name.empty()) throw SheetError("Имя диаграммы не может быть пустым");
  // A chart placed on a worksheet skips these checks: its name only has to be non-empty.
  if (!sheet_) {  // the name of its chart sheet
    if (name.find_first_of(":\\/?*[]") != std::string::npos)
      throw SheetError("Имя листа \"" + name + "\" содержит недопустимые символы : \\ / ? * [ ]");
    if (workbook_->FindSheet(name)) throw SheetError("Лист с именем \"" + name + "\" уже есть в книге");
  }
  name_ = name;
}

void Chart::SetChartType(int type) {
  if (type != xlXYScatter && type != xlXYScatterSmooth && type != xlXYScatterSmoothNoMarkers &&
      type != xlXYScatterLines && type != xlXYScatterLinesNoMarkers)
    throw SheetError("Тип диаграммы " + std::to_string(type) + " не поддерживается (только точечные)");
  chartType_ = type;
}

// Replaces all the series the chart had, so references to them must not be used afterwards. A
// wrong `plotBy` throws before anything is cleared.
void Chart::SetSourceData(const Range& source, int plotBy) {
  if (plotBy != xlColumns && plotBy != xlRows)
    throw SheetError("Недопустимый способ построения рядов: " + std::to_string(plotBy));
  const CellRef block = source.Ref();
  series_.series_.clear();
  const bool byColumns = plotBy == xlColumns;
  const int first = byColumns ? block.col1 : block.row1;
  const int last = byColumns ? block.col2 : block.row2;
  // One column or one row of the block, over the block's full extent in the other direction.
  const auto line = [&](int i) {
    return byColumns ? CellRef{block.sheet, block.row1, i, block.row2, i}
                     : CellRef{block.sheet, i, block.col1, i, block.col2};
  };
  // The first line holds the X values when there is more than one.
  const bool hasX = last > first;
  // Columns 1 to 3 plotted by columns give two series, from columns 2 and 3, both with column 1 as
  // X. A single column gives one series without X values.
  for (int i = hasX ? first + 1 : first; i <= last; ++i) {
    Series& s = series_.NewSeries();
    if (hasX) s.x_ = {line(first), {}};
    s.y_ = {line(i), {}};
  }
}

// Moves the chart between worksheets, or to a sheet of its own, which a null `sheet_` stands for.
// The sheets' lists hold plain pointers, so the chart must leave the old list whenever `sheet_`
// changes.
Chart& Chart::Location(int where, const std::string& sheetName) {
  if (where == xlLocationAsObject) {
    Worksheet& target = workbook_->Sheets(sheetName);
    // Taking the chart out before adding it keeps it from being listed twice when the target is
    // the sheet it is already on; it then moves to the end of the list.
    if (sheet_) {
      auto& charts = sheet_->charts_;
      charts.erase(std::remove(charts.begin(), charts.end(), this), charts.end());
    }
    sheet_ = &target;
    target.charts_.push_back(this);
    workbook_->Activate(target);
    return *this;
  }
  if (where == xlLocationAsNewSheet) {
    if (sheetName.empty()) throw SheetError("Не задано имя листа диаграммы");
    if (workbook_->FindSheet(sheetName)) throw SheetError("Лист с именем \"" + sheetName + "\" уже есть в книге");
    if (sheet_) {
      auto& charts = sheet_->charts_;
      charts.erase(std::remove(charts.begin(), charts.end(), this), charts.end());
      // From here on SetName holds the chart's name to the rules for sheet names.
      sheet_ = nullptr;
    }
    name_ = sheetName;
    return *this;
  }
  throw SheetError("Недопустимое размещение диаграммы: " + std::to_string(where));
}

// The reference is to the chart's own axis, so settings made through it change the chart directly.
// The group is tested first, so a non-primary one is refused whatever the type.
Axis& Chart::Axes(int type, int group) {
  if (group != xlPrimary) throw SheetError("Вспомогательные оси не поддерживаются");
  if (type == xlCategory) return xAxis_;
  if (type == xlValue) return yAxis_;
  throw SheetError("Недопустимый тип оси: " + std::to_string(type));
}

const Series& Chart::GetSeries(int index) const {
  // The cast lets the const getter share Item's range check; Item changes nothing, and the result
  // goes out as const.
  return const_cast<SeriesCollectionObject&>(series_).Item(index);
}

}  // namespace vx::sheet
