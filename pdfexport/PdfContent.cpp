/*
 * Turns pens, colours and paths into PDF operators appended to one string, operands first and the
 * operator after them. Each computed number ends in a blank, so the next operand or operator can
 * follow directly. Path calls only collect segments; the pen and fill must be set before a path is
 * begun, as PDF allows no colour change inside one.
 */
#include "pdfexport/PdfContent.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace vx::sheet {

namespace {

// `value` with `decimals` places at most, trailing zeros left out, and a
// blank after it.
void AppendNumber(std::string& text, double value, int decimals) {
  // Number caps magnitudes at 1e9, so the longest text is a sign, ten digits, a point and three
  // decimals: 15 characters.
  char digits[32];
  char* end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals).ptr;
  // Zeros are cut only behind a point: 2.500 becomes 2.5 and 1.0000 becomes 1, while a whole 100
  // keeps its zeros.
  if (std::find(digits, end, '.') != end) {
    while (end[-1] == '0') --end;
    if (end[-1] == '.') --end;
  }
  // For example, -0.0004 rounds to -0.000 and is trimmed to this.
  if (end - digits == 2 && digits[0] == '-' && digits[1] == '0') {  // "-0"
    digits[0] = '0';
    end = digits + 1;
  }
  text.append(digits, end);
  text += ' ';
}

}  // namespace

void PdfContent::Number(double value) {
  // A point thousands of kilometres off the page goes in as one far beyond
  // it in the same direction: readers take numbers of limited size only.
  constexpr double kFarthest = 1e9;
  // clamp would let NaN through, so it is caught first; infinities end at plus or minus 1e9.
  value = std::isnan(value) ? 0.0 : std::clamp(value, -kFarthest, kFarthest);
  AppendNumber(text_, value, std::nearbyint(value) == value ? 0 : 3);
}

void PdfContent::Color(const QColor& color) {
  const QColor rgb = color.toRgb();
  // Four decimals tell every one of the 256 steps apart.
  for (const double part : {rgb.redF(), rgb.greenF(), rgb.blueF()}) AppendNumber(text_, part, 4);
}

// W takes the rectangle as the clip and n drops it unpainted. A further clip can only narrow this
// one; Restore brings back the wider area.
void PdfContent::ClipTo(const QRectF& rect) {
  Number(rect.x());
  Number(rect.y());
  Number(rect.width());
  Number(rect.height());
  text_ += "re W n\n";
}

void PdfContent::SetPen(const QPen& pen) {
  Color(pen.color());
  text_ += "RG\n";
  Number(pen.widthF());
  text_ += "w ";
  switch (pen.capStyle()) {
    case Qt::SquareCap: text_ += "2 J "; break;
    case Qt::RoundCap: text_ += "1 J "; break;
    default: text_ += "0 J "; break;
  }
  switch (pen.joinStyle()) {
    case Qt::BevelJoin: text_ += "2 j "; break;
    case Qt::RoundJoin: text_ += "1 j "; break;
    default:
      Number(pen.miterLimit());
      text_ += "M 0 j ";
      break;
  }
  // Dashes in units of the pen's width, as the painter gives them.
  const double width = pen.widthF() < 0.001 ? 1.0 : pen.widthF();
  // Written for solid pens too, as an empty array, or an earlier pen's dashes would stay in force.
  // Width 2 with pattern 4, 2 gives lengths 8 and 4.
  text_ += '[';
  if (pen.style() != Qt::SolidLine)
    for (const qreal dash : pen.dashPattern()) Number(std::max(dash * width, 0.0001));
  text_ += "] ";
  Number(pen.style() != Qt::SolidLine ? pen.dashOffset() * width : 0.0);
  text_ += "d\n";
}

void PdfContent::SetFill(const QColor& color) {
  Color(color);
  text_ += "rg\n";
}

void PdfContent::moveTo(QPointF to) {
  Point(to);
  text_ += "m\n";
}

void PdfContent::lineTo(QPointF to) {
  Point(to);
  text_ += "l\n";
}

void PdfContent::cubicTo(QPointF control1, QPointF control2, QPointF to) {
  Point(control1);
  Point(control2);
  Point(to);
  text_ += "c\n";
}

void PdfContent::AddPath(const QPainterPath& path, QPointF offset) {
  int start = -1;
  const auto closeIfBack = [&](int last) {
    // Closing joins both ends as a corner; left open, each would get a cap.
    if (start >= 0 && path.elementAt(start).x == path.elementAt(last).x &&
        path.elementAt(start).y == path.elementAt(last).y)
      text_ += "h\n";
  };
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element& element = path.elementAt(i);
    const QPointF at = QPointF(element.x, element.y) + offset;
    switch (element.type) {
      case QPainterPath::MoveToElement:
        if (i > 0) closeIfBack(i - 1);
        moveTo(at);
        start = i;
        break;
      case QPainterPath::LineToElement:
        lineTo(at);
        break;
      case QPainterPath::CurveToElement: {
        // A curve fills three elements: its first control point, then the second one and the end
        // as data elements, which the loop skips.
        const QPainterPath::Element& second = path.elementAt(i + 1);
        const QPainterPath::Element& end = path.elementAt(i + 2);
        cubicTo(at, QPointF(second.x, second.y) + offset, QPointF(end.x, end.y) + offset);
        i += 2;
        break;
      }
      case QPainterPath::CurveToDataElement:
        break;
    }
  }
  if (path.elementCount() > 0) closeIfBack(path.elementCount() - 1);
}

}  // namespace vx::sheet
