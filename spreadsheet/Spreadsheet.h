#pragma once
// The in-process spreadsheet engine: the automation object model the report
// is written against, with the behaviour of a Russian-language spreadsheet
// application behind it. It keeps the workbook in memory, saves it as .xlsx
// and exports a sheet with its charts to PDF.
//
// Usage (every member keeps its automation name; setters are SetXxx):
//
//   using namespace vx::sheet;
//   Application app;                        // app.SetOpenDocumentHandler(...)
//   app.SetSheetsInNewWorkbook(3);
//   Workbook& wb = app.Workbooks().Add();   // "Лист1", "Лист2", "Лист3"
//   Worksheet* ws = &app.ActiveSheet();     // "Лист1"
//   wb.SaveAs(baseName);                    // ".xlsx" added
//   app.SetVisible(false);
//   ws = &app.Sheets(2);
//   Range title = ws->Range(ws->Cells(1, 1), ws->Cells(1, 2));
//   title.Merge(false); title.SetNumberFormat("@"); title.SetValue2("Имя");
//   title.Borders().SetLineStyle(xlContinuous); title.Font().SetBold(true);
//   Range block = ws->Range(ws->Cells(3, 1), ws->Cells(40, 2));
//   block.SetFormulaR1C1Local({{"05.03.2014 09:00", "23,50000"}, ...});
//   Chart& c = wb.Charts().Add(); c.SetName("Отчет 1"); c.SetChartType(73);
//   c.SetSourceData(block, xlColumns);
//   Chart& chart = c.Location(xlLocationAsObject, "Лист1");  // the same object, now embedded
//   Shape& s = ws->Shapes().Item(ws->ChartObjects().Count()); s.SetLeft(1); ...
//   chart.Axes(xlCategory, xlPrimary).AxisTitle().Characters().SetText("Время");
//   Series& sn = chart.SeriesCollection().NewSeries();
//   sn.SetXValues("=Лист2!R3C5:R40C5"); sn.SetValues("=Лист2!R3C6:R40C6");
//   ws->PageSetup().SetOrientation(xlLandscape); app.ActiveWindow().SetZoom(130);
//   app.Sheets(2).SetName("Данные");       // series references follow the sheet
//   wb.Save(); ws->ExportAsFixedFormat(xlTypePDF, baseName);  // ".pdf" added
//   app.SetVisible(true);                   // opens the saved workbook via the handler
//
// A call the application would refuse throws SheetError with a message that
// says what was refused. Objects returned by reference live as long as their
// workbook; a Range is a small value (sheet plus corners).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/OutputFile.h"
#include "spreadsheet/ChartPicture.h"

namespace vx::sheet {

class SheetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A save or an export told to take a name nobody has found it taken.
class FileTakenError : public SheetError {
 public:
  using SheetError::SheetError;
};

// The workbook's own storage beside it (the cells kept aside until the
// save) could not be written, as on a full disk: no source file is to
// blame, and the workbook cannot be finished. `Error()` is the errno.
class WorkbookStorageError : public SheetError {
 public:
  WorkbookStorageError(const std::string& what, int error) : SheetError(what), error_(error) {}
  int Error() const { return error_; }

 private:
  int error_;
};

// The automation constants the report passes.
inline constexpr int xlContinuous = 1;
inline constexpr int xlLineStyleNone = -4142;
inline constexpr int xlAutomatic = -4105;
inline constexpr int xlCenter = -4108;
inline constexpr int xlLeft = -4131;
inline constexpr int xlRight = -4152;
inline constexpr int xlTop = -4160;
inline constexpr int xlBottom = -4107;
inline constexpr int xlGeneral = 1;
inline constexpr int xlColumns = 2;
inline constexpr int xlRows = 1;
inline constexpr int xlLocationAsObject = 2;
inline constexpr int xlLocationAsNewSheet = 1;
inline constexpr int xlCategory = 1;
inline constexpr int xlValue = 2;
inline constexpr int xlPrimary = 1;
inline constexpr int xlTickLabelPositionLow = -4134;
inline constexpr int xlTickLabelPositionNextToAxis = 4;
inline constexpr int xlTickLabelPositionHigh = -4127;
inline constexpr int xlTickLabelPositionNone = -4142;
inline constexpr int xlLegendPositionBottom = -4107;
inline constexpr int xlLegendPositionTop = -4160;
inline constexpr int xlLegendPositionLeft = -4131;
inline constexpr int xlLegendPositionRight = -4152;
inline constexpr int xlLegendPositionCorner = 2;
inline constexpr int xlHairline = 1;
inline constexpr int xlThin = 2;
inline constexpr int xlMedium = -4138;
inline constexpr int xlThick = 4;
inline constexpr int xlColorIndexAutomatic = -4105;
inline constexpr int xlColorIndexNone = -4142;
inline constexpr int xlXYScatter = -4169;
inline constexpr int xlXYScatterSmooth = 72;
inline constexpr int xlXYScatterSmoothNoMarkers = 73;
inline constexpr int xlXYScatterLines = 74;
inline constexpr int xlXYScatterLinesNoMarkers = 75;
inline constexpr int xlMarkerStyleNone = -4142;
inline constexpr int xlMarkerStyleSquare = 1;
inline constexpr int xlMarkerStyleDiamond = 2;
inline constexpr int xlMarkerStyleTriangle = 3;
inline constexpr int xlMarkerStyleStar = 5;
inline constexpr int xlMarkerStyleCircle = 8;
inline constexpr int xlMarkerStylePlus = 9;
inline constexpr int xlMarkerStyleDot = -4118;
inline constexpr int xlMarkerStyleDash = -4115;
inline constexpr int xlMarkerStyleX = -4168;
inline constexpr int xlMarkerStyleAutomatic = -4105;
inline constexpr int xlPortrait = 1;
inline constexpr int xlLandscape = 2;
inline constexpr int xlPaperA4 = 9;
inline constexpr int xlPaperLetter = 1;
inline constexpr int xlTypePDF = 0;
// Dash styles of a line's format (Format.Line.DashStyle).
inline constexpr int msoLineSolid = 1;
inline constexpr int msoLineSquareDot = 2;
inline constexpr int msoLineRoundDot = 3;
inline constexpr int msoLineDash = 4;
inline constexpr int msoLineDashDot = 5;
inline constexpr int msoLineLongDash = 7;
inline constexpr int msoLineLongDashDot = 8;
inline constexpr int msoLineLongDashDotDot = 9;

class Application;
class Workbook;
class Worksheet;
class Chart;
class SpillFile;
class SpilledCellWriter;

// ---------------------------------------------------------------------------
// Cells

// One cell's value as the sheet keeps it. Dates are numbers (day counts) with
// a date number format, as in the application.
struct CellValue {
  enum class Kind : std::uint8_t { Empty, Number, Text };
  Kind kind = Kind::Empty;
  double number = 0;
  std::string text;
  bool operator==(const CellValue&) const = default;
};

// Reads one typed text as a Russian user's input is read: a day-first date
// or date-time ("05.03.2014 09:00", "05.03.2014", "05/03/2014 9:00") gives a
// day count with `isDate`, a decimal-comma number ("23,50000", "-7,25000",
// "1 234,5") a number, anything else stays text. A leading "=" is not a
// formula here (the engine keeps no formulas): the text is kept as typed.
struct TypedInput {
  CellValue value;
  bool isDate = false;     // the cell then gets a date display format
  bool hasTime = false;
};
TypedInput ReadTypedInput(const std::string& text);

// The day count a date-time cell holds for a date (day count) and a time of
// day, as typed input makes it: the time counts backwards from a negative
// day count. Whoever must meet such a cell exactly (a chart's axis bound on
// a reading's minute) takes its value from here.
double DateTimeValue(double days, int hour, int minute, int second = 0);

// Russian number-format letters ("ДД/ММ/ГГ Ч:ММ;@") to the stored format code
// ("DD/MM/YY h:mm;@"). Quoted text and escaped characters are kept.
std::string NumberFormatFromLocal(const std::string& local);

// A block of cells on one sheet, 1-based, inclusive corners. Held parsed (the
// sheet object, never its name), so that renaming the sheet carries over.
struct CellRef {
  Worksheet* sheet = nullptr;
  int row1 = 1, col1 = 1, row2 = 1, col2 = 1;
  bool operator==(const CellRef&) const = default;
  // "=Лист2!R3C5:R40C5" with the sheet's current name (quoted when needed).
  std::string FormulaR1C1() const;
};

class BordersObject;
class RangeFont;

// A rectangle of cells of one worksheet; a small value, copied freely.
class Range {
 public:
  Range(Worksheet& sheet, int row1, int col1, int row2, int col2);

  void Merge(bool across = false);
  void SetNumberFormat(const std::string& code);        // stored code, "@" = text
  void SetNumberFormatLocal(const std::string& local);  // Russian letters
  void SetValue2(const std::string& text);  // text kept as text
  void SetValue2(double number);
  // Every cell of the range read as typed input; `table` has the range's
  // shape (rows × columns) or a single value that fills the whole range.
  void SetFormulaR1C1Local(const std::vector<std::vector<std::string>>& table);
  void SetFormulaR1C1Local(const std::string& text);
  BordersObject Borders();
  void SetHorizontalAlignment(int alignment);  // xlCenter, xlLeft, xlRight, xlGeneral
  void SetVerticalAlignment(int alignment);    // xlTop, xlCenter, xlBottom
  void SetWrapText(bool wrap);                 // lines of a text shown one under the other
  RangeFont Font();
  void SetColumnWidth(double width);  // in characters, every column of the range
  void SetRowHeight(double points);   // every row of the range, 0..409
  // Rows.AutoFit: each row of the range as high as the wrapped texts of its
  // cells need at their columns' widths (cells of merged areas left out);
  // a row of one line gets the default height back.
  void AutoFitRows();
  void Select();                      // activates the range's sheet

  // Read back (the top-left cell for the single-value getters).
  CellValue Value2() const;
  std::string NumberFormat() const;
  int Row() const { return row1_; }
  int Column() const { return col1_; }
  int LastRow() const { return row2_; }
  int LastColumn() const { return col2_; }
  Worksheet& Parent() const { return *sheet_; }
  CellRef Ref() const;

 private:
  friend class BordersObject;
  friend class RangeFont;
  Worksheet* sheet_;
  int row1_, col1_, row2_, col2_;
};

class BordersObject {
 public:
  explicit BordersObject(Range range) : range_(range) {}
  // xlContinuous (thin border around every cell) or xlLineStyleNone.
  void SetLineStyle(int style);
 private:
  Range range_;
};

class RangeFont {
 public:
  explicit RangeFont(Range range) : range_(range) {}
  void SetBold(bool bold);
 private:
  Range range_;
};

// Cells put into a block of a sheet row after row, as SetFormulaR1C1Local
// puts typed texts, from values already read the way typed input reads
// their texts (ReadTypedInput): a block of a million readings is kept in a
// temporary file beside the workbook instead of in memory. The block's cells
// must be empty, without format and outside merged areas. Nothing shows on
// the sheet until Commit; a stream dropped without it leaves the sheet as it
// was. A stream is opened and committed on the thread that owns the sheet;
// in between, its cells may be added on another thread (one at a time),
// which touches only the stream and the workbook's spill file: files are
// read into their blocks side by side. Throws SheetError.
class CellStream {
 public:
  // The block's top-left cell and its number of columns.
  CellStream(Worksheet& sheet, int row, int column, int columns);
  ~CellStream();
  CellStream(const CellStream&) = delete;
  CellStream& operator=(const CellStream&) = delete;

  // The next cell, left to right, then the next row.
  void Add(const TypedInput& cell);
  void AddNumber(double number);
  void AddDateTime(double dayCount, bool hasTime);  // a date typed with or without its time
  void AddText(std::string_view text);

  int Rows() const;  // complete rows so far
  // Puts the cells on the sheet and returns their block. Refuses a block
  // without rows or with its last row unfinished.
  sheet::Range Commit();

 private:
  SpilledCellWriter& Next();
  void CheckFree() const;
  Worksheet& sheet_;
  SpillFile& spill_;
  int row_, column_, columns_;
  std::vector<std::unique_ptr<SpilledCellWriter>> writers_;
  std::vector<double> dateWidths_;  // per column, 0 without dates
  long long cells_ = 0;
  std::uint64_t spillStart_ = 0, appendsAtStart_ = 0;
  bool committed_ = false;
};

// ---------------------------------------------------------------------------
// Charts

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

// ---------------------------------------------------------------------------
// Sheets

class PageSetupObject {
 public:
  void SetOrientation(int orientation);  // xlPortrait, xlLandscape
  void SetPaperSize(int paper);          // xlPaperA4, xlPaperLetter, other codes of the file format
  // Margins in points (72 to the inch); refuse negative values.
  void SetLeftMargin(double pt);
  void SetRightMargin(double pt);
  void SetTopMargin(double pt);
  void SetBottomMargin(double pt);
  void SetHeaderMargin(double pt);
  void SetFooterMargin(double pt);
  // Fit the printed page to wide × tall sheets of paper (0 = not limited).
  void SetFitToPages(int wide, int tall);

  int Orientation() const { return orientation_; }
  int PaperSize() const { return paperSize_; }
  double LeftMargin() const { return left_; }
  double RightMargin() const { return right_; }
  double TopMargin() const { return top_; }
  double BottomMargin() const { return bottom_; }
  double HeaderMargin() const { return header_; }
  double FooterMargin() const { return footer_; }
  // Explicit fit; a sheet holding a chart is fitted to one page when not set.
  std::optional<std::pair<int, int>> FitToPages() const { return fit_; }

 private:
  int orientation_ = xlPortrait;
  int paperSize_ = xlPaperA4;
  double left_ = 0.7 * 72, right_ = 0.7 * 72, top_ = 0.75 * 72, bottom_ = 0.75 * 72;
  double header_ = 0.3 * 72, footer_ = 0.3 * 72;
  std::optional<std::pair<int, int>> fit_;
};

class ChartObjectsCollection {
 public:
  explicit ChartObjectsCollection(Worksheet& sheet) : sheet_(&sheet) {}
  int Count() const;
 private:
  Worksheet* sheet_;
};

// The shapes of a sheet: its embedded charts, in the order they were placed.
class ShapesCollection {
 public:
  explicit ShapesCollection(Worksheet& sheet) : sheet_(&sheet) {}
  int Count() const;
  Shape& Item(int index);  // 1-based
 private:
  Worksheet* sheet_;
};

class Worksheet {
 public:
  Worksheet(Workbook& workbook, std::string name);
  Worksheet(const Worksheet&) = delete;
  Worksheet& operator=(const Worksheet&) = delete;
  ~Worksheet();

  const std::string& Name() const { return name_; }
  // Refuses an empty name, more than 31 characters, any of : \ / ? * [ ]
  // and a name another sheet of the workbook already has.
  void SetName(const std::string& name);

  sheet::Range Cells(int row, int column);  // 1-based; refuses 0 and beyond the sheet
  sheet::Range Range(const sheet::Range& topLeft, const sheet::Range& bottomRight);
  sheet::Range Range(const std::string& a1);  // "A1", "B2:C5"
  ChartObjectsCollection ChartObjects() { return ChartObjectsCollection(*this); }
  ShapesCollection Shapes() { return ShapesCollection(*this); }
  PageSetupObject& PageSetup() { return pageSetup_; }
  const PageSetupObject& GetPageSetup() const { return pageSetup_; }
  // type xlTypePDF; ".pdf" is added to a name without it. The page and the
  // embedded charts are drawn; a failure throws SheetError naming the file.
  void ExportAsFixedFormat(int type, const std::string& fileName);
  // The same, with further pages of the same paper drawn after the sheet's,
  // and the finished bytes handed to `finish` before they are saved.
  void ExportAsFixedFormat(int type, const std::string& fileName,
                           const std::vector<PageDrawer>& followingPages);
  // The same under a name nobody has (FilePlacing::NewName): FileTakenError
  // when a file has it, which is left as it is.
  void ExportAsFixedFormat(int type, const std::string& fileName,
                           const std::vector<PageDrawer>& followingPages, FilePlacing placing,
                           const PdfFinisher& finish = {});

  Workbook& Parent() const { return *workbook_; }
  double Zoom() const { return zoom_; }
  const std::vector<Chart*>& EmbeddedCharts() const { return charts_; }

  // Cell storage, read by saving and by the chart conversion.
  struct Style;
  CellValue Value(int row, int column) const;  // Empty outside the used area
  std::string NumberFormatAt(int row, int column) const;  // "General" when none
  int UsedRows() const;     // last row with a value or a format, 0 when none
  int UsedColumns() const;
  std::optional<double> ColumnWidth(int column) const;  // nullopt = default width
  std::optional<double> RowHeight(int row) const;       // nullopt = default height
  struct Merge { int row1, col1, row2, col2; };
  const std::vector<Merge>& Merges() const { return merges_; }

  struct Impl;
  const Impl& Storage() const { return *impl_; }

 private:
  friend class Range;
  friend class BordersObject;
  friend class RangeFont;
  friend class Workbook;
  friend class Chart;
  friend class Application;
  friend class Window;
  friend class ShapesCollection;
  friend class CellStream;
  Workbook* workbook_;
  std::string name_;
  PageSetupObject pageSetup_;
  double zoom_ = 100;
  std::vector<Chart*> charts_;  // owned by the workbook
  std::vector<Merge> merges_;
  std::unique_ptr<Impl> impl_;
};

class ChartsCollection {
 public:
  explicit ChartsCollection(Workbook& wb) : workbook_(&wb) {}
  // A new chart sheet (placed after the last sheet); its chart.
  Chart& Add();
 private:
  Workbook* workbook_;
};

class Window {
 public:
  explicit Window(Application& app) : app_(&app) {}
  void SetZoom(double percent);  // 10..400, the active sheet's view
  double Zoom() const;
 private:
  Application* app_;
};

class Workbook {
 public:
  Workbook(Application& app, int sheetCount);
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;
  ~Workbook();

  // ".xlsx" is added unless the name already ends with it. The file is
  // replaced only once the new one is complete; a failure throws SheetError
  // and leaves an earlier file as it was. With FilePlacing::NewName the
  // name is taken only where no file has it (FileTakenError otherwise): a
  // name reserved against every other run at the moment it is written; the
  // file then counts as unfinished until the next Save replaces it, and a
  // process interrupted meanwhile removes it (UnfinishedFile).
  void SaveAs(const std::string& fileName, FilePlacing placing = FilePlacing::Replace);
  void Save();  // under the name of the last SaveAs
  const std::string& FullName() const { return fullName_; }  // absolute; empty before SaveAs
  ChartsCollection Charts() { return ChartsCollection(*this); }

  int WorksheetCount() const { return static_cast<int>(sheets_.size()); }
  Worksheet& Sheets(int index);  // 1-based
  Worksheet& Sheets(const std::string& name);  // refuses a name that does not exist
  Worksheet* FindSheet(const std::string& name) const;
  // The active sheet; nullptr while a chart sheet is active.
  Worksheet* ActiveWorksheet() const { return active_; }
  void Activate(Worksheet& sheet) { active_ = &sheet; }
  const std::vector<std::unique_ptr<Chart>>& AllCharts() const { return charts_; }
  Application& Parent() const { return *app_; }
  // The temporary file that keeps streamed cells, opened beside the saved
  // workbook (in the temporary folder before the first save). Engine use.
  SpillFile& CellSpill();
  const SpillFile* CellSpillIfOpen() const { return spill_.get(); }
  // Saved into the workbook (title, subject, creator as the document's
  // author, the author as its company, the creation time) and carried into
  // the PDF a sheet exports.
  DocumentProperties& BuiltinDocumentProperties() { return properties_; }
  const DocumentProperties& BuiltinDocumentProperties() const { return properties_; }

 private:
  friend class ChartsCollection;
  friend class Chart;
  friend class Worksheet;
  void WriteFile(const std::string& path, FilePlacing placing = FilePlacing::Replace);
  Application* app_;
  std::vector<std::unique_ptr<Worksheet>> sheets_;
  std::vector<std::unique_ptr<Chart>> charts_;  // embedded and on chart sheets
  Worksheet* active_ = nullptr;
  std::string fullName_;
  std::unique_ptr<UnfinishedFile> unfinished_;  // saved under a new name, not yet again
  std::unique_ptr<SpillFile> spill_;
  DocumentProperties properties_;
};

class WorkbooksCollection {
 public:
  explicit WorkbooksCollection(Application& app) : app_(&app) {}
  Workbook& Add();  // SheetsInNewWorkbook sheets "Лист1".., the first active
  int Count() const;
  Workbook& Item(int index);
 private:
  Application* app_;
};

class Application {
 public:
  Application();
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  void SetSheetsInNewWorkbook(int count);  // 1..255
  int SheetsInNewWorkbook() const { return sheetsInNewWorkbook_; }
  WorkbooksCollection Workbooks() { return WorkbooksCollection(*this); }
  Workbook& ActiveWorkbook();
  Worksheet& ActiveSheet();   // of the active workbook
  Worksheet& Sheets(int index);  // of the active workbook, 1-based
  Window ActiveWindow() { return Window(*this); }

  // Visible := true opens the active workbook's saved file through the
  // handler (when one is installed and opening is enabled).
  void SetVisible(bool visible);
  bool Visible() const { return visible_; }
  void SetOpenDocumentHandler(std::function<void(const std::string& path)> handler) {
    openDocument_ = std::move(handler);
  }
  // Tests and batch runs switch opening off.
  void SetOpenOnShow(bool on) { openOnShow_ = on; }

 private:
  friend class WorkbooksCollection;
  int sheetsInNewWorkbook_ = 3;
  std::vector<std::unique_ptr<Workbook>> workbooks_;
  bool visible_ = false;
  bool openOnShow_ = true;
  std::function<void(const std::string&)> openDocument_;
};

// ---------------------------------------------------------------------------
// Drawing

// The plain description of an embedded chart that the PDF export draws:
// references resolved into values and texts, automatic settings as nullopt.
// With `columns`, each series is thinned for drawing that many columns across
// its time axis (ColumnThinning.h) as its cells are read.
ChartPicture ToChartPicture(const Chart& chart, int columns = 0);
// Columns across the time axis for a chart `width` points wide on a page:
// finer than the renderer's own thinning of what reaches the plot.
int PageColumns(double width);
PagePicture ToPagePicture(const PageSetupObject& setup, bool fitToOnePage);

}  // namespace vx::sheet
