#pragma once
// A chart with its series, axes, titles, legend and plot area, and the shape
// that places it on a sheet.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "spreadsheet/Cells.h"
#include "spreadsheet/Constants.h"
#include "spreadsheet/LineStyle.h"

namespace vx::sheet {

class Workbook;
class Worksheet;
class Range;
class Chart;

// A font of a chart element; unset members keep the application's default.
class FontFormat {
 public:
  void SetSize(double size);  // points, 1..409
  void SetBold(bool bold) { bold_ = bold; }
  void SetName(const std::string& name) { name_ = name; }
  std::optional<double> Size() const { return size_; }
  std::optional<bool> Bold() const { return bold_; }
  std::optional<std::string> Name() const { return name_; }
 private:
  std::optional<double> size_;
  std::optional<bool> bold_;
  std::optional<std::string> name_;
};

// The whole text of a title (Characters with neither start nor length).
class TitleCharacters {
 public:
  explicit TitleCharacters(std::string& text, FontFormat& font) : text_(text), font_(font) {}
  void SetText(const std::string& text) { text_ = text; }
  const std::string& Text() const { return text_; }
  FontFormat& Font() { return font_; }
 private:
  std::string& text_;
  FontFormat& font_;
};

// Chart title or axis title.
class TitleObject {
 public:
  TitleCharacters Characters() { return TitleCharacters(text_, font_); }
  FontFormat& Font() { return font_; }
  const std::string& Text() const { return text_; }
  const FontFormat& GetFont() const { return font_; }
 private:
  std::string text_;
  FontFormat font_;
};

class LineFormat {  // a border of a chart element
 public:
  void SetColor(Color color);  // 0x00BBGGRR; refuses values above 0xFFFFFF
  void SetWeight(int weight);  // xlHairline, xlThin, xlMedium, xlThick
  void SetLineStyle(int style);  // xlContinuous, xlAutomatic, xlLineStyleNone
  std::optional<Color> GetColor() const { return color_; }
  std::optional<int> Weight() const { return weight_; }
  std::optional<int> LineStyle() const { return style_; }
  // Width in points of a weight, as saved and drawn (medium = 2.25).
  static double WeightPoints(int weight);
 private:
  std::optional<Color> color_;
  std::optional<int> weight_;
  std::optional<int> style_;
};

// The line of a chart element's format (Format.Line): its dash style.
class LineFormatObject {
 public:
  void SetDashStyle(int style);  // msoLine...; refuses other values
  std::optional<int> DashStyle() const { return dash_; }  // nullopt: solid
 private:
  std::optional<int> dash_;
};

class ChartFormatObject {  // Format of a chart element
 public:
  LineFormatObject& Line() { return line_; }
  const LineFormatObject& GetLine() const { return line_; }
 private:
  LineFormatObject line_;
};

class InteriorFormat {
 public:
  void SetColorIndex(int index);  // xlColorIndexAutomatic or xlColorIndexNone
  int ColorIndex() const { return colorIndex_; }
 private:
  int colorIndex_ = xlColorIndexAutomatic;
};

class LegendObject {
 public:
  FontFormat& Font() { return font_; }
  const FontFormat& GetFont() const { return font_; }
  void SetPosition(int position);  // xlLegendPosition...
  int Position() const { return position_; }
 private:
  FontFormat font_;
  int position_ = xlLegendPositionRight;
};

class PlotAreaObject {
 public:
  LineFormat& Border() { return border_; }
  InteriorFormat& Interior() { return interior_; }
  const LineFormat& GetBorder() const { return border_; }
  const InteriorFormat& GetInterior() const { return interior_; }
 private:
  LineFormat border_;
  InteriorFormat interior_;
};

class TickLabelsObject {
 public:
  FontFormat& Font() { return font_; }
  const FontFormat& GetFont() const { return font_; }
 private:
  FontFormat font_;
};

class Axis {
 public:
  void SetHasTitle(bool on) { hasTitle_ = on; }
  bool HasTitle() const { return hasTitle_; }
  TitleObject& AxisTitle() { return title_; }
  const TitleObject& GetAxisTitle() const { return title_; }
  void SetTickLabelPosition(int position);
  int TickLabelPosition() const { return tickLabelPosition_; }
  TickLabelsObject& TickLabels() { return tickLabels_; }
  const TickLabelsObject& GetTickLabels() const { return tickLabels_; }
  void SetHasMajorGridlines(bool on) { majorGridlines_ = on; }
  void SetHasMinorGridlines(bool on) { minorGridlines_ = on; }
  bool HasMajorGridlines() const { return majorGridlines_; }
  bool HasMinorGridlines() const { return minorGridlines_; }

  // Setting a value fixes it; setting IsAuto on returns it to automatic.
  void SetMinimumScale(double value);
  void SetMaximumScale(double value);
  void SetMajorUnit(double value);  // refuses 0, negative and non-finite units
  void SetMinimumScaleIsAuto(bool on);
  void SetMaximumScaleIsAuto(bool on);
  void SetMajorUnitIsAuto(bool on);
  bool MinimumScaleIsAuto() const { return !minimum_; }
  bool MaximumScaleIsAuto() const { return !maximum_; }
  bool MajorUnitIsAuto() const { return !majorUnit_; }
  // nullopt = automatic
  std::optional<double> MinimumScale() const { return minimum_; }
  std::optional<double> MaximumScale() const { return maximum_; }
  std::optional<double> MajorUnit() const { return majorUnit_; }

 private:
  bool hasTitle_ = false;
  TitleObject title_;
  int tickLabelPosition_ = xlTickLabelPositionNextToAxis;
  TickLabelsObject tickLabels_;
  bool majorGridlines_ = false, minorGridlines_ = false;
  std::optional<double> minimum_, maximum_, majorUnit_;
};

// A series' X values, Y values or name: a reference into a worksheet, or
// (for the name) a literal text.
struct SeriesSource {
  std::optional<CellRef> ref;
  std::string literal;
};

class Series {
 public:
  explicit Series(Chart& chart) : chart_(&chart) {}
  // "=Лист2!R3C5:R40C5" (R1C1, also A1) – the sheet must exist.
  void SetXValues(const std::string& formula);
  void SetValues(const std::string& formula);
  void SetXValues(const Range& range);
  void SetValues(const Range& range);
  // A reference formula ("=Лист2!R1C1:R1C1") or a plain text.
  void SetName(const std::string& nameOrFormula);
  LineFormat& Border() { return border_; }
  ChartFormatObject& Format() { return format_; }
  void SetMarkerStyle(int style);  // xlMarkerStyle...; refuses other values
  void SetMarkerSize(int size);    // 2..72, refuses others
  void SetMarkerForegroundColor(Color color);  // refuses values above 0xFFFFFF
  void SetMarkerBackgroundColor(Color color);

  const SeriesSource& XValues() const { return x_; }
  const SeriesSource& Values() const { return y_; }
  const SeriesSource& Name() const { return name_; }
  const LineFormat& GetBorder() const { return border_; }
  const ChartFormatObject& GetFormat() const { return format_; }
  std::optional<int> MarkerStyle() const { return markerStyle_; }  // nullopt: the chart type's
  int MarkerSize() const { return markerSize_; }
  std::optional<Color> MarkerForegroundColor() const { return markerFg_; }
  std::optional<Color> MarkerBackgroundColor() const { return markerBg_; }

 private:
  friend class Chart;
  Chart* chart_;
  SeriesSource x_, y_, name_;
  LineFormat border_;
  ChartFormatObject format_;
  std::optional<int> markerStyle_;
  int markerSize_ = 5;
  std::optional<Color> markerFg_, markerBg_;
};

class SeriesCollectionObject {
 public:
  explicit SeriesCollectionObject(Chart& chart) : chart_(&chart) {}
  Series& NewSeries();  // appended last
  Series& Item(int index);  // 1-based
  int Count() const { return static_cast<int>(series_.size()); }
 private:
  friend class Chart;
  Chart* chart_;
  std::vector<std::unique_ptr<Series>> series_;
};

// Position and size of an embedded chart on its sheet, in points.
class Shape {
 public:
  void SetLeft(double v) { left_ = v; }
  void SetTop(double v) { top_ = v; }
  void SetWidth(double v);   // refuses values below 0
  void SetHeight(double v);
  double Left() const { return left_; }
  double Top() const { return top_; }
  double Width() const { return width_; }
  double Height() const { return height_; }
 private:
  double left_ = 0, top_ = 0, width_ = 360, height_ = 216;
};

class Chart {
 public:
  explicit Chart(Workbook& workbook);
  Chart(const Chart&) = delete;
  Chart& operator=(const Chart&) = delete;

  void SetName(const std::string& name);
  const std::string& Name() const { return name_; }
  void SetChartType(int type);  // the XY scatter kinds only
  int ChartType() const { return chartType_; }
  // The block's first column (row with xlRows) is X, each further one a series.
  void SetSourceData(const Range& source, int plotBy = xlColumns);
  // xlLocationAsObject: moves the chart onto the named worksheet and returns
  // it (the same object; the chart sheet it came from is removed).
  Chart& Location(int where, const std::string& sheetName);

  Axis& Axes(int type, int group = xlPrimary);  // xlCategory (X) or xlValue (Y)
  void SetHasLegend(bool on) { hasLegend_ = on; }
  bool HasLegend() const { return hasLegend_; }
  LegendObject& Legend() { return legend_; }
  PlotAreaObject& PlotArea() { return plotArea_; }
  SeriesCollectionObject& SeriesCollection() { return series_; }
  Series& SeriesCollection(int index) { return series_.Item(index); }
  void SetHasTitle(bool on) { hasTitle_ = on; }
  bool HasTitle() const { return hasTitle_; }
  TitleObject& ChartTitle() { return title_; }

  // Read-only views for saving and drawing.
  const Axis& XAxis() const { return xAxis_; }
  const Axis& YAxis() const { return yAxis_; }
  const LegendObject& GetLegend() const { return legend_; }
  const PlotAreaObject& GetPlotArea() const { return plotArea_; }
  const TitleObject& GetChartTitle() const { return title_; }
  int SeriesCount() const { return series_.Count(); }
  const Series& GetSeries(int index) const;  // 1-based
  Worksheet* Sheet() const { return sheet_; }  // nullptr while on its chart sheet
  Shape& GetShape() { return shape_; }
  const Shape& GetShape() const { return shape_; }
  Workbook& Parent() const { return *workbook_; }

 private:
  friend class Workbook;
  friend class ChartsCollection;
  Workbook* workbook_;
  Worksheet* sheet_ = nullptr;
  std::string name_;
  int chartType_ = xlXYScatterSmoothNoMarkers;
  Axis xAxis_, yAxis_;
  bool hasLegend_ = true;
  LegendObject legend_;
  PlotAreaObject plotArea_;
  SeriesCollectionObject series_{*this};
  bool hasTitle_ = false;
  TitleObject title_;
  Shape shape_;
};

}  // namespace vx::sheet
