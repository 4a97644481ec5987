#pragma once
// A chart as it is to be drawn: the engine resolves its object model (series
// references, automatic flags, cell formats) into this plain description, and
// the PDF export draws it. Lengths are in points (1/72 inch); colours are
// 0x00BBGGRR, red in the low byte.
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/OutputFile.h"

class QPainter;

namespace vx::sheet {

using Color = std::uint32_t;

class ChartDrawingCache;

struct FontSpec {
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

// Dash kinds of a line, in the order the file format lists them.
enum class LineDash { Solid, RoundDot, SquareDot, Dash, DashDot, LongDash, LongDashDot, LongDashDotDot };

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
  FontSpec titleFont{"Calibri", 10.0, true};
  FontSpec tickFont{"Calibri", 10.0, false};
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
  FontSpec titleFont{"Calibri", 14.0, true};
  std::vector<SeriesPicture> series;
  AxisPicture xAxis;  // time axis
  AxisPicture yAxis;  // temperature axis
  bool legend = true;
  FontSpec legendFont{"Calibri", 10.0, false};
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

// What a document says about itself: a PDF's information dictionary and
// metadata, a workbook's document properties.
struct DocumentProperties {
  std::string title;
  std::string author;   // the person or organisation that made the report; may be empty
  std::string subject;
  std::string creator;  // the program that made the document ("Vexplot 1.0")
  std::optional<std::time_t> created;  // nullopt: the moment the file is written
};

// Draws one more page of the same paper after the charts' page: the painter
// works in points from the paper's top-left corner.
using PageDrawer = std::function<void(QPainter& painter, double paperWidth, double paperHeight)>;

// The finished PDF's bytes turned into those saved (a file embedded, a
// signature added) before anything is written; when it throws, nothing is.
using PdfFinisher = std::function<std::string(std::string pdf)>;

// Draws the page with its charts into a PDF file, then the following pages;
// throws std::runtime_error with a message naming the file when it cannot be
// written. An empty title gives the first chart's title or the file's name,
// an empty creator the program's name. The file takes its name as
// `placing` says; with ReplaceTarget the path is written as a path a user
// names (WriteUserFile: a pipe into, a link's target).
void WriteChartPdf(const std::string& path, const PagePicture& page,
                   const std::vector<ChartPicture>& charts,
                   const std::vector<PageDrawer>& followingPages = {},
                   const DocumentProperties& properties = {},
                   FilePlacing placing = FilePlacing::ReplaceTarget, const PdfFinisher& finish = {});

}  // namespace vx::sheet
