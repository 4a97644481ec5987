// What the PDF export draws: the page and its charts, resolved from the
// object model into plain values.
#include <sys/stat.h>

#include <cmath>
#include <limits>

#include <optional>
#include <tuple>

#include "chartdraw/ChartScale.h"
#include "chartdraw/ColumnThinning.h"
#include "common/Convert.h"
#include "common/NumericLocaleGuard.h"
#include "pdfexport/PdfChart.h"
#include "pdfexport/SheetExport.h"
#include "spreadsheet/EngineInternal.h"

namespace vx::sheet {
namespace {

MarkerKind KindOf(int style) {
  switch (style) {
    case xlMarkerStyleSquare: return MarkerKind::Square;
    case xlMarkerStyleDiamond: return MarkerKind::Diamond;
    case xlMarkerStyleTriangle: return MarkerKind::Triangle;
    case xlMarkerStyleStar: return MarkerKind::Star;
    case xlMarkerStyleCircle: return MarkerKind::Circle;
    case xlMarkerStylePlus: return MarkerKind::Plus;
    case xlMarkerStyleDot: return MarkerKind::Dot;
    case xlMarkerStyleDash: return MarkerKind::Dash;
    case xlMarkerStyleX: return MarkerKind::X;
    default: return MarkerKind::None;
  }
}

// The marker a series gets from its chart type when none was set: none for
// the kinds without markers, else the application's rotation of symbols.
MarkerKind AutomaticMarker(int chartType, int index) {
  if (chartType == xlXYScatterSmoothNoMarkers || chartType == xlXYScatterLinesNoMarkers) return MarkerKind::None;
  static const MarkerKind kRotation[] = {MarkerKind::Diamond, MarkerKind::Square, MarkerKind::Triangle,
                                         MarkerKind::X,       MarkerKind::Star,   MarkerKind::Circle,
                                         MarkerKind::Plus};
  return kRotation[index % 7];
}

// The values of a block of cells in order, row by row, read as they are
// kept (a streamed block from its file, in pieces); NaN where a cell holds
// no number.
class BlockValues {
 public:
  explicit BlockValues(const CellRef& ref) : ref_(ref), row_(ref.row1) {
    for (int col = ref.col1; col <= ref.col2; ++col) columns_.emplace_back(*ref.sheet, col, ref.row1);
  }
  std::size_t Count() const {
    return static_cast<std::size_t>(ref_.row2 - ref_.row1 + 1) * static_cast<std::size_t>(ref_.col2 - ref_.col1 + 1);
  }
  double Next() {
    ColumnCells& cells = columns_[column_];
    double value = std::numeric_limits<double>::quiet_NaN();
    if (!cells.AtEnd() && cells.Row() == row_) {
      if (cells.Kind() == CellValue::Kind::Number) value = cells.Number();
      cells.Next();
    }
    if (++column_ == columns_.size()) {
      column_ = 0;
      ++row_;
    }
    return value;
  }

 private:
  CellRef ref_;
  std::vector<ColumnCells> columns_;
  std::size_t column_ = 0;
  int row_;
};

// A series' X and Y values in pairs: f(x, y) for each, X as 1, 2, ... where
// the series has none; X and Y of unequal length pair up as far as both go.
template <class F>
void ForEachPair(const Series& s, F f) {
  if (!s.Values().ref) return;
  BlockValues y(*s.Values().ref);
  std::optional<BlockValues> x;
  std::size_t count = y.Count();
  if (s.XValues().ref) {
    x.emplace(*s.XValues().ref);
    count = std::min(count, x->Count());
  }
  for (std::size_t k = 1; k <= count; ++k) {
    const double xv = x ? x->Next() : static_cast<double>(k);
    f(xv, y.Next());
  }
}

// Where the columns of thinning start and how wide they are: the time
// axis' bounds, found from the points where they are automatic.
std::pair<double, double> ThinningColumns(const Chart& chart, int columns) {
  const Axis& axis = chart.XAxis();
  std::optional<double> minimum = axis.MinimumScale(), maximum = axis.MaximumScale();
  if (!minimum || !maximum || !(*maximum > *minimum)) {
    bool any = false;
    double low = 0, high = 0;
    for (int i = 1; i <= chart.SeriesCount(); ++i)
      ForEachPair(chart.GetSeries(i), [&](double x, double y) {
        if (!std::isfinite(x) || !std::isfinite(y)) return;
        low = any ? std::min(low, x) : x;
        high = any ? std::max(high, x) : x;
        any = true;
      });
    const AxisScale scale = ResolveAxisScale(any, low, high, minimum, maximum, axis.MajorUnit());
    minimum = scale.minimum;
    maximum = scale.maximum;
  }
  return {*minimum, (*maximum - *minimum) / columns};
}

std::string TextOf(const CellRef& ref) {
  const CellValue v = ref.sheet->Value(ref.row1, ref.col1);
  if (v.kind == CellValue::Kind::Text) return v.text;
  if (v.kind == CellValue::Kind::Number) return FloatToStr(v.number);
  return {};
}

FontChoice Resolve(const FontFormat& font, FontChoice base) {
  if (font.Name()) base.name = *font.Name();
  if (font.Size()) base.size = *font.Size();
  if (font.Bold()) base.bold = *font.Bold();
  return base;
}

// Tick labels are linked to the format of the first value cell, as in the
// application.
std::string LinkedFormat(const Chart& chart, bool xAxis) {
  for (int i = 1; i <= chart.SeriesCount(); ++i) {
    const SeriesSource& source = xAxis ? chart.GetSeries(i).XValues() : chart.GetSeries(i).Values();
    if (source.ref) return source.ref->sheet->NumberFormatAt(source.ref->row1, source.ref->col1);
  }
  return "General";
}

AxisPicture AxisOf(const Chart& chart, const Axis& axis, bool xAxis) {
  AxisPicture a;
  if (axis.HasTitle()) a.title = axis.GetAxisTitle().Text();
  a.titleFont = Resolve(axis.GetAxisTitle().GetFont(), a.titleFont);
  a.tickFont = Resolve(axis.GetTickLabels().GetFont(), a.tickFont);
  a.minimum = axis.MinimumScale();
  a.maximum = axis.MaximumScale();
  a.majorUnit = axis.MajorUnit();
  a.majorGridlines = axis.HasMajorGridlines();
  a.minorGridlines = axis.HasMinorGridlines();
  a.tickLabelsLow = axis.TickLabelPosition() == xlTickLabelPositionLow;
  a.numberFormat = LinkedFormat(chart, xAxis);
  return a;
}

struct Paper {
  int code;
  double width, height;  // points, portrait
};

constexpr Paper kPapers[] = {
    {xlPaperLetter, 612, 792}, {5, 612, 1008},         {8, 841.89, 1190.55},
    {xlPaperA4, 595.28, 841.89}, {11, 419.53, 595.28}, {13, 515.91, 728.5},
};

std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

}  // namespace

int PageColumns(double width) {
  // Two columns a point across the whole chart: the plot, narrower than the
  // chart, then still has more than the renderer keeps.
  constexpr double kColumnsPerPoint = 2;
  return std::isfinite(width) && width > 0 ? static_cast<int>(std::ceil(std::min(width, 1e5) * kColumnsPerPoint)) : 0;
}

ChartPicture ToChartPicture(const Chart& chart, int columns) {
  ChartPicture picture;
  double origin = 0, width = 0;
  if (columns > 0) std::tie(origin, width) = ThinningColumns(chart, columns);
  const Shape& shape = chart.GetShape();
  picture.left = shape.Left();
  picture.top = shape.Top();
  picture.width = shape.Width();
  picture.height = shape.Height();
  const TitleObject& title = chart.GetChartTitle();
  if (chart.HasTitle() && !title.Text().empty()) picture.title = title.Text();
  picture.titleFont = Resolve(title.GetFont(), picture.titleFont);
  for (int i = 1; i <= chart.SeriesCount(); ++i) {
    const Series& s = chart.GetSeries(i);
    SeriesPicture p;
    if (s.Name().ref) p.name = TextOf(*s.Name().ref);
    else if (!s.Name().literal.empty()) p.name = s.Name().literal;
    else p.name = "Ряд" + std::to_string(i);
    if (columns > 0) {
      // Pairs that are not two numbers are never drawn: they are left out
      // here, and the rest thinned as they are read.
      ColumnThinner thinner(origin, width, [&](double x, double y) {
        p.x.push_back(x);
        p.y.push_back(y);
      });
      ForEachPair(s, [&](double x, double y) {
        if (std::isfinite(x) && std::isfinite(y)) thinner.Add(x, y);
      });
      thinner.Finish();
    } else {
      ForEachPair(s, [&](double x, double y) {
        p.x.push_back(x);
        p.y.push_back(y);
      });
    }
    const LineFormat& border = s.GetBorder();
    p.lineColor = border.GetColor().value_or(DefaultSeriesColor(i - 1));
    p.lineWidth = border.LineStyle() == xlLineStyleNone ? 0.0
                                                        : LineFormat::WeightPoints(border.Weight().value_or(xlMedium));
    p.dash = LineDashOf(s.GetFormat().GetLine().DashStyle());
    const auto style = s.MarkerStyle();
    p.marker = style && *style != xlMarkerStyleAutomatic ? KindOf(*style) : AutomaticMarker(chart.ChartType(), i - 1);
    p.markerForeground = s.MarkerForegroundColor().value_or(p.lineColor);
    p.markerBackground = s.MarkerBackgroundColor().value_or(p.lineColor);
    p.markerSize = s.MarkerSize();
    picture.series.push_back(std::move(p));
  }
  picture.xAxis = AxisOf(chart, chart.XAxis(), true);
  picture.yAxis = AxisOf(chart, chart.YAxis(), false);
  picture.legend = chart.HasLegend();
  picture.legendFont = Resolve(chart.GetLegend().GetFont(), picture.legendFont);
  const LineFormat& frame = chart.GetPlotArea().GetBorder();
  picture.plotAreaBorder = frame.LineStyle() != xlLineStyleNone;
  picture.plotAreaBorderWidth = LineFormat::WeightPoints(frame.Weight().value_or(xlHairline));
  return picture;
}

PagePicture ToPagePicture(const PageSetupObject& setup, bool fitToOnePage) {
  PagePicture page;
  page.landscape = setup.Orientation() == xlLandscape;
  for (const Paper& paper : kPapers)
    if (paper.code == setup.PaperSize()) {
      page.paperWidth = paper.width;
      page.paperHeight = paper.height;
    }
  page.leftMargin = setup.LeftMargin();
  page.rightMargin = setup.RightMargin();
  page.topMargin = setup.TopMargin();
  page.bottomMargin = setup.BottomMargin();
  page.headerMargin = setup.HeaderMargin();
  page.footerMargin = setup.FooterMargin();
  page.fitToOnePage = fitToOnePage;
  return page;
}

void Worksheet::ExportAsFixedFormat(int type, const std::string& fileName) {
  ExportAsFixedFormat(type, fileName, {});
}

void Worksheet::ExportAsFixedFormat(int type, const std::string& fileName,
                                    const std::vector<PageDrawer>& followingPages) {
  ExportAsFixedFormat(type, fileName, followingPages, FilePlacing::Replace);
}

void Worksheet::ExportAsFixedFormat(int type, const std::string& fileName,
                                    const std::vector<PageDrawer>& followingPages, FilePlacing placing,
                                    const PdfFinisher& finish) {
  if (type != xlTypePDF) throw SheetError("Формат экспорта " + std::to_string(type) + " не поддерживается");
  if (fileName.empty()) throw SheetError("Не задано имя файла PDF");
  const bool hasExtension = fileName.size() >= 4 && LowerAscii(fileName.substr(fileName.size() - 4)) == ".pdf";
  const std::string path = hasExtension ? fileName : fileName + ".pdf";
  // A sheet with nothing to print is refused, as a spreadsheet application
  // refuses it, rather than written as a blank page that looks like a report.
  if (charts_.empty() && UsedRows() == 0) throw SheetError("Лист \"" + name_ + "\" пуст: печатать нечего");
  // Each series read as it is kept and thinned to the page's resolution
  // there and then: the page never holds a million points.
  std::vector<ChartPicture> charts;
  for (const Chart* chart : charts_)
    charts.push_back(ToChartPicture(*chart, PageColumns(chart->GetShape().Width())));
  const auto fit = pageSetup_.FitToPages();
  // A chart taller than the printable height is shrunk onto one sheet of
  // paper rather than split with a sliver on a second page.
  const bool fitToOne = fit ? (fit->first == 1 && fit->second == 1) : !charts.empty();
  // The PDF writer replaces the file only once it is complete, through a
  // file that has no name until then.
  try {
    const NumericLocaleGuard numbersInC;
    // The document's properties go with it, as an export that includes them does.
    WriteChartPdf(path, ToPagePicture(pageSetup_, fitToOne), charts, followingPages,
                  workbook_->BuiltinDocumentProperties(), placing, finish);
  } catch (const SheetError&) {
    throw;
  } catch (const FileExistsError& e) {
    throw FileTakenError(e.what());
  } catch (const std::exception& e) {
    throw SheetError("Не удается создать файл PDF \"" + path + "\". " + e.what());
  }
}

}  // namespace vx::sheet
