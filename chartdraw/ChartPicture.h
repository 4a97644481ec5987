#pragma once
// A chart as it is to be drawn: the engine resolves its object model (series
// references, automatic flags, cell formats) into this plain description, and
// the PDF export draws it. Lengths are in points (1/72 inch); colours are
// 0x00BBGGRR, red in the low byte.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "spreadsheet/LineStyle.h"

class QPainter;

namespace vx::sheet {

class ChartDrawingCache;

struct FontChoice {
  std::string name = "Calibri";  // "Arial Cyr" is drawn as Arial
  double size = 10.0;
  bool bold = false;
};

// Excel's marker styles, by their automation values.
enum class MarkerKind {
  None,      // xlMarkerStyleNone (-4142)
  Square,    // 1
  Diamond,   // 2
  Triangle,  // 3
  Star,      // 5
  Circle,    // 8
  Plus,      // 9
  Dot,       // -4118, the short bar
  Dash,      // -4115, the long bar
  X,         // -4168
};

struct SeriesPicture {
  std::string name;            // legend text
  std::vector<double> x, y;    // points in order; a pair with a non-number is skipped
  Color lineColor = 0;
  double lineWidth = 2.25;     // points; medium weight
  LineDash dash = LineDash::Solid;
  MarkerKind marker = MarkerKind::None;
  Color markerForeground = 0;
  Color markerBackground = 0xFFFFFF;
  int markerSize = 5;          // points, 2..72
  // The places of the points the line does not join to the point before: it
  // starts anew there (a gap in the record, in the chart window). A report's
  // series has none: the spreadsheet joins every point.
  std::vector<std::size_t> breaks{};
};

struct AxisPicture {
  std::optional<std::string> title;  // no title when empty optional
  FontChoice titleFont{"Calibri", 10.0, true};
  FontChoice tickFont{"Calibri", 10.0, false};
  // nullopt = automatic (chosen from the data as a spreadsheet does)
  std::optional<double> minimum, maximum, majorUnit;
  bool majorGridlines = false;
  bool minorGridlines = false;
  bool tickLabelsLow = false;  // labels along the plot's low edge whatever the crossing
  // Number format code of the tick labels, e.g. "DD/MM/YY h:mm;@" or "General".
  std::string numberFormat = "General";
};

struct ChartPicture {
  // Place of the chart on its sheet's page, from the top-left of the printable area.
  double left = 0, top = 0, width = 670, height = 490;
  std::optional<std::string> title;
  FontChoice titleFont{"Calibri", 14.0, true};
  std::vector<SeriesPicture> series;
  AxisPicture xAxis;  // time axis
  AxisPicture yAxis;  // temperature axis
  bool legend = true;
  FontChoice legendFont{"Calibri", 10.0, false};
  bool plotAreaBorder = true;
  double plotAreaBorderWidth = 0.25;  // hairline
  // What the renderer made ready when it last drew this chart into a picture
  // (ChartRenderer.h); whoever draws the same chart again keeps it here.
  std::shared_ptr<ChartDrawingCache> drawingCache;
};

struct PagePicture {
  bool landscape = true;
  // Paper in points; A4 is 595.28 x 841.89.
  double paperWidth = 595.28, paperHeight = 841.89;
  double leftMargin = 52, rightMargin = 52, topMargin = 55, bottomMargin = 55;
  double headerMargin = 53, footerMargin = 53;
  // Shrink the page's content so that it fits one sheet of paper.
  bool fitToOnePage = true;
};

}  // namespace vx::sheet
