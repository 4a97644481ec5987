#pragma once
// What the PDF's pages after the chart share: the frame of a page (the
// margins and the band of the running head above the content), the running
// head itself (the report's name, its date and "стр. N из M"), the fonts and
// the laying out of a text in a box. The chart page keeps its own layout.
#include <QFont>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/ExportPages.h"

class QPaintDevice;
class QPainter;
class QRectF;

namespace vx {

// A4 landscape, in points, as the chart page.
inline constexpr double kReportPaperWidth = 841.89;
inline constexpr double kReportPaperHeight = 595.28;

// The content of a page lies within these margins, below the running head.
inline constexpr double kPageMargin = 36;
inline constexpr double kRunningHeadHeight = 20;
inline constexpr double kContentTop = kPageMargin + kRunningHeadHeight;

// Nothing on these pages is set smaller: the pages are read on paper.
inline constexpr double kSmallestPrintedSize = 7;

// Arial (Liberation Sans where Arial is missing) at `size` points, never
// below kSmallestPrintedSize.
QFont PageFont(double size, bool bold = false);

// What the running head says besides the page number.
struct RunningHead {
  std::string report;  // the report's name: its title and file name
  std::string date;    // "05.03.2014 09:30", when the report was made
};

// The pages after the chart, each with the running head drawn above its
// content: page i of `pages` is page `i + 2` of `pages.size() + 1`, the chart
// being the first.
std::vector<sheet::PageDrawer> WithRunningHeads(std::vector<sheet::PageDrawer> pages, const RunningHead& head);

// A device that measures text as the PDF export sets it, for laying out the
// pages before they are drawn. Needs the GUI application for its fonts;
// throws std::runtime_error without one.
class PageMeasure {
 public:
  PageMeasure();
  ~PageMeasure();
  PageMeasure(const PageMeasure&) = delete;
  PageMeasure& operator=(const PageMeasure&) = delete;
  QPaintDevice* Device() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A text broken into the lines a box `width` points wide holds: at blanks,
// inside a word only where the word alone is wider than the box; explicit
// line ends kept. With `maxLines`, a longer text ends its last line in "…".
struct TextLines {
  QStringList lines;
  QFont font;
  double lineHeight = 0;
  double Height() const { return lineHeight * static_cast<double>(lines.size()); }
};
TextLines LayOutText(const QString& text, const QFont& font, double width, QPaintDevice* device,
                     int maxLines = 0);

// Draws the lines in `box`, each aligned by `horizontal` (Qt::AlignLeft,
// Qt::AlignHCenter), all centred in its height or, with `top`, from its top.
void DrawTextLines(QPainter& painter, const TextLines& text, const QRectF& box, int horizontal, bool top = false);

// The widest word of a text in this font (where a box may break it).
double WidestWord(const QString& text, const QFont& font, QPaintDevice* device);

}  // namespace vx
