// Charts through libxlsxwriter: the object model's chart, series, axes,
// legend, plot area and title as the library's chart.
#include <cmath>

#include "common/XmlText.h"
#include "xlsx/XlsxBridge.h"

namespace vx::sheet {
namespace {

// Chart types not listed here are drawn as a smooth scatter chart without markers, so this always
// returns a scatter kind. A type of another family needs its own case.
uint8_t ChartKind(int type) {
  switch (type) {
    case xlXYScatter: return LXW_CHART_SCATTER;
    case xlXYScatterSmooth: return LXW_CHART_SCATTER_SMOOTH_WITH_MARKERS;
    case xlXYScatterLines: return LXW_CHART_SCATTER_STRAIGHT_WITH_MARKERS;
    case xlXYScatterLinesNoMarkers: return LXW_CHART_SCATTER_STRAIGHT;
    default: return LXW_CHART_SCATTER_SMOOTH;
  }
}

// A style without a case, xlMarkerStyleNone among them, gives no marker. AddSeries tests for
// xlMarkerStyleNone itself before it sets size and colours.
uint8_t MarkerKindFor(int style) {
  switch (style) {
    case xlMarkerStyleSquare: return LXW_CHART_MARKER_SQUARE;
    case xlMarkerStyleDiamond: return LXW_CHART_MARKER_DIAMOND;
    case xlMarkerStyleTriangle: return LXW_CHART_MARKER_TRIANGLE;
    case xlMarkerStyleStar: return LXW_CHART_MARKER_STAR;
    case xlMarkerStyleCircle: return LXW_CHART_MARKER_CIRCLE;
    case xlMarkerStylePlus: return LXW_CHART_MARKER_PLUS;
    case xlMarkerStyleDot: return LXW_CHART_MARKER_SHORT_DASH;  // made "dot" after writing
    case xlMarkerStyleDash: return LXW_CHART_MARKER_LONG_DASH;  // made "dash" after writing
    case xlMarkerStyleX: return LXW_CHART_MARKER_X;
    case xlMarkerStyleAutomatic: return LXW_CHART_MARKER_AUTOMATIC;
    default: return LXW_CHART_MARKER_NONE;
  }
}

// The model counts rows and columns from 1, the library from 0. The area B2:B10 (rows 2 to 10,
// column 2) becomes rows 1 to 9, column 1. Both corners are inclusive. A row or column of 0 would
// wrap round in the unsigned types, so the reference must be a resolved one.
void Reference(const CellRef& ref, lxw_row_t& r1, lxw_col_t& c1, lxw_row_t& r2, lxw_col_t& c2) {
  r1 = static_cast<lxw_row_t>(ref.row1 - 1);
  c1 = static_cast<lxw_col_t>(ref.col1 - 1);
  r2 = static_cast<lxw_row_t>(ref.row2 - 1);
  c2 = static_cast<lxw_col_t>(ref.col2 - 1);
}

// The series' line: colour and width, or none. Further line properties of a
// series (its dash style) are set here as well.
lxw_chart_line SeriesLine(const Series& s, int index) {
  const LineFormat& border = s.GetBorder();
  lxw_chart_line line{};
  if (border.LineStyle() == xlLineStyleNone) {
    line.none = LXW_TRUE;
  } else {
    // The index counts from 0 and picks the default colour of a series that has none of its own. A
    // missing weight counts as xlMedium.
    line.color = LxwColor(border.GetColor().value_or(DefaultSeriesColor(index)));
    line.width = static_cast<float>(LineFormat::WeightPoints(border.Weight().value_or(xlMedium)));
    // LineDash follows the file format's list of dash types.
    line.dash_type = static_cast<uint8_t>(LineDashOf(s.GetFormat().GetLine().DashStyle()));
  }
  return line;
}

}  // namespace

// The chart is anchored to the first cell, so both offsets are measured from the sheet's top left
// corner and the shape's position needs no search for the cell beneath it.
void XlsxBridge::InsertChart(lxw_worksheet* ws, const Chart& chart) {
  const Shape& shape = chart.GetShape();
  lxw_chart_options options{};
  // Points to pixels at 96 per inch; the library's chart is 480 x 288 pixels.
  options.x_offset = static_cast<int32_t>(std::lround(shape.Left() * 4.0 / 3.0));
  options.y_offset = static_cast<int32_t>(std::lround(shape.Top() * 4.0 / 3.0));
  // The size is given as a scale of the library's default chart: a shape 360 points wide is 480
  // pixels, scale 1.0, and one 216 points high is 288 pixels, also 1.0.
  options.x_scale = shape.Width() * 4.0 / 3.0 / 480.0;
  options.y_scale = shape.Height() * 4.0 / 3.0 / 288.0;
  // Moves and sizes with the cells beneath it, as a chart the application
  // places itself; the exact corners are written afterwards.
  options.object_position = LXW_OBJECT_MOVE_AND_SIZE;
  worksheet_insert_chart_opt(ws, 0, 0, MakeChart(chart), &options);
}

// The library keeps pointers to the strings it is given until the
// workbook is closed.
const char* XlsxBridge::Keep(std::string text) {
  // Each string has its own allocation. When the vector grows it moves only the owning pointers,
  // so addresses handed out earlier stay valid; with plain strings in the vector, a short text
  // stored inside the string object would move with it.
  strings_.push_back(std::make_unique<std::string>(std::move(text)));
  return strings_.back()->c_str();
}

// A text shown in the chart. The library writes chart texts as they are,
// characters XML forbids among them, which no XML reader accepts: a title
// pasted with one would make the whole workbook unreadable.
const char* XlsxBridge::KeepChartText(std::string text) { return Keep(WithoutCharactersXmlForbids(text)); }

// A font without a name leaves the library's name field null. Size and weight fall back to the
// caller's defaults, which differ by use: 14 bold for the chart title, 10 bold for axis titles, 10
// regular for tick labels and the legend.
lxw_chart_font XlsxBridge::Font(const FontFormat& font, double defaultSize, bool defaultBold) {
  lxw_chart_font f{};
  if (font.Name()) f.name = const_cast<char*>(KeepChartText(*font.Name()));
  f.size = font.Size().value_or(defaultSize);
  // Zero in this field means "not set", and titles are bold by default, so regular weight has to
  // be asked for explicitly.
  f.bold = font.Bold().value_or(defaultBold) ? LXW_TRUE : LXW_EXPLICIT_FALSE;
  return f;
}

// The series is created without ranges, and each one is then set by numbers, which spares building
// and quoting formula strings. Parts that have no cell reference are left unset.
void XlsxBridge::AddSeries(lxw_chart* c, const Series& s, int index) {
  lxw_chart_series* series = chart_add_series(c, nullptr, nullptr);
  lxw_row_t r1, r2;
  lxw_col_t c1, c2;
  if (s.XValues().ref) {
    Reference(*s.XValues().ref, r1, c1, r2, c2);
    // The categories of a scatter chart are its x values. The sheet's name goes through Keep
    // unaltered, because it has to match the name of the worksheet it refers to.
    chart_series_set_categories(series, Keep(s.XValues().ref->sheet->Name()), r1, c1, r2, c2);
  }
  if (s.Values().ref) {
    Reference(*s.Values().ref, r1, c1, r2, c2);
    chart_series_set_values(series, Keep(s.Values().ref->sheet->Name()), r1, c1, r2, c2);
  }
  if (s.Name().ref) {
    Reference(*s.Name().ref, r1, c1, r2, c2);
    // Only the first cell of the name's area is used. A reference takes precedence over a literal
    // name, and an empty literal leaves the series unnamed.
    chart_series_set_name_range(series, Keep(s.Name().ref->sheet->Name()), r1, c1);
  } else if (!s.Name().literal.empty()) {
    chart_series_set_name(series, KeepChartText(s.Name().literal));
  }
  lxw_chart_line line = SeriesLine(s, index);
  chart_series_set_line(series, &line);
  // Without a marker style the library's choice for the chart type stands. Size and colours are
  // passed on only for a marker that is shown, each colour only if the model has one.
  if (const auto style = s.MarkerStyle()) {
    chart_series_set_marker_type(series, MarkerKindFor(*style));
    if (*style != xlMarkerStyleNone) {
      chart_series_set_marker_size(series, static_cast<uint8_t>(s.MarkerSize()));
      if (const auto fg = s.MarkerForegroundColor()) {
        lxw_chart_line markerLine{};
        markerLine.color = LxwColor(*fg);
        chart_series_set_marker_line(series, &markerLine);
      }
      if (const auto bg = s.MarkerBackgroundColor()) {
        lxw_chart_fill markerFill{};
        markerFill.color = LxwColor(*bg);
        chart_series_set_marker_fill(series, &markerFill);
      }
    }
  }
}

void XlsxBridge::SetAxis(lxw_chart_axis* axis, const Axis& a) {
  if (a.HasTitle()) {
    chart_axis_set_name(axis, KeepChartText(a.GetAxisTitle().Text()));
    lxw_chart_font f = Font(a.GetAxisTitle().GetFont(), 10, true);
    chart_axis_set_name_font(axis, &f);
  }
  lxw_chart_font tick = Font(a.GetTickLabels().GetFont(), 10, false);
  chart_axis_set_num_font(axis, &tick);
  switch (a.TickLabelPosition()) {
    case xlTickLabelPositionLow: chart_axis_set_label_position(axis, LXW_CHART_AXIS_LABEL_POSITION_LOW); break;
    case xlTickLabelPositionHigh: chart_axis_set_label_position(axis, LXW_CHART_AXIS_LABEL_POSITION_HIGH); break;
    case xlTickLabelPositionNone: chart_axis_set_label_position(axis, LXW_CHART_AXIS_LABEL_POSITION_NONE); break;
    default: break;
  }
  // Both kinds of gridlines are set whether on or off, so that the model's answer replaces the
  // library's default for the axis.
  chart_axis_major_gridlines_set_visible(axis, a.HasMajorGridlines());
  chart_axis_minor_gridlines_set_visible(axis, a.HasMinorGridlines());
  // A limit or unit that the model leaves empty is not set, and the application then scales that
  // part of the axis itself.
  if (a.MinimumScale()) chart_axis_set_min(axis, *a.MinimumScale());
  if (a.MaximumScale()) chart_axis_set_max(axis, *a.MaximumScale());
  if (a.MajorUnit()) chart_axis_set_major_unit(axis, *a.MajorUnit());
}

lxw_chart* XlsxBridge::MakeChart(const Chart& chart) {
  lxw_chart* c = workbook_add_chart(workbook_, ChartKind(chart.ChartType()));
  if (!c) file_.Fail("Не удалось записать диаграмму");
  // The model numbers series from 1, while default colours are chosen from 0, hence the i - 1.
  for (int i = 1; i <= chart.SeriesCount(); ++i) AddSeries(c, chart.GetSeries(i), i - 1);
  SetAxis(c->x_axis, chart.XAxis());
  SetAxis(c->y_axis, chart.YAxis());
  if (!chart.HasLegend()) {
    chart_legend_set_position(c, LXW_CHART_LEGEND_NONE);
  } else {
    const LegendObject& legend = chart.GetLegend();
    switch (legend.Position()) {
      case xlLegendPositionBottom: chart_legend_set_position(c, LXW_CHART_LEGEND_BOTTOM); break;
      case xlLegendPositionTop: chart_legend_set_position(c, LXW_CHART_LEGEND_TOP); break;
      case xlLegendPositionLeft: chart_legend_set_position(c, LXW_CHART_LEGEND_LEFT); break;
      case xlLegendPositionCorner: chart_legend_set_position(c, LXW_CHART_LEGEND_TOP_RIGHT); break;
      default: chart_legend_set_position(c, LXW_CHART_LEGEND_RIGHT); break;
    }
    lxw_chart_font f = Font(legend.GetFont(), 10, false);
    chart_legend_set_font(c, &f);
  }
  const PlotAreaObject& plot = chart.GetPlotArea();
  const LineFormat& frame = plot.GetBorder();
  // There are three cases: no frame hides the line, a frame with a weight or colour is written
  // out, and one with neither keeps the library's default. If only one of the two is given, the
  // other is filled in below.
  if (frame.LineStyle() == xlLineStyleNone) {
    lxw_chart_line none{};
    none.none = LXW_TRUE;
    chart_plotarea_set_line(c, &none);
  } else if (frame.Weight() || frame.GetColor()) {
    lxw_chart_line line{};
    line.color = frame.GetColor() ? LxwColor(*frame.GetColor()) : 0x808080;  // the automatic frame is grey
    line.width = static_cast<float>(LineFormat::WeightPoints(frame.Weight().value_or(xlHairline)));
    chart_plotarea_set_line(c, &line);
  }
  if (plot.GetInterior().ColorIndex() == xlColorIndexNone) {
    lxw_chart_fill none{};
    none.none = LXW_TRUE;
    chart_plotarea_set_fill(c, &none);
  }
  const TitleObject& title = chart.GetChartTitle();
  // A title that is switched on but has no text counts as no title.
  if (chart.HasTitle() && !title.Text().empty()) {
    chart_title_set_name(c, KeepChartText(title.Text()));
    lxw_chart_font f = Font(title.GetFont(), 14, true);
    chart_title_set_name_font(c, &f);
  } else {
    // Leaving the title unset is not enough: the application may then show the name of a single
    // series as an automatic title.
    chart_title_off(c);
  }
  return c;
}

}  // namespace vx::sheet
