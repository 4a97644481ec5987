/*
 * Draws a signature's box as PDF operators: a white ground, a frame, then the lines of text as
 * filled outlines. The text is laid out in Qt's coordinates at a fixed large size, with y running
 * down, then scaled to points and flipped as the path is written. The first line is bold, and one
 * size is shared by all the lines.
 */
#include "pdf/SignatureAppearance.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <charconv>

#include "pdf/SigningCredentials.h"

namespace vx::pdf {
namespace {

constexpr double kPadding = 3;
constexpr double kLargest = 9;  // the facts page's text

// Letters are drawn at this size and scaled to theirs: a font takes whole
// pixel sizes only.
constexpr int kDrawnSize = 100;

QFont LetterFont(bool bold) {
  QFont font;
  font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
  font.setPixelSize(kDrawnSize);
  font.setBold(bold);
  return font;
}

void Number(std::string& out, double value) {
  char text[32];
  // to_chars ignores the locale, so the decimal separator is a point as PDF needs: 1.5 becomes
  // "1.50 ".
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
  out.append(text, ec == std::errc() ? end : text);
  out += ' ';
}

// The path's outlines as PDF path operators, y turned upwards within `height`.
void AppendPath(std::string& out, const QPainterPath& path, double height) {
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    // Qt stores a curve as three elements, two control points and the end, which match the
    // operands of "c"; the two extra elements are skipped afterwards.
    if (e.type == QPainterPath::CurveToElement && i + 2 < path.elementCount()) {
      const QPainterPath::Element c2 = path.elementAt(i + 1), end = path.elementAt(i + 2);
      for (const auto& p : {e, c2, end}) {
        Number(out, p.x);
        Number(out, height - p.y);
      }
      out += "c\n";
      i += 2;
      continue;
    }
    Number(out, e.x);
    Number(out, height - e.y);
    out += e.type == QPainterPath::MoveToElement ? "m\n" : "l\n";
  }
}

}  // namespace

std::string SignatureAppearanceContent(double width, double height, const std::vector<std::string>& lines) {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    throw SigningError("Не удается нарисовать подпись: графическая часть программы не запущена");
  std::string out = "q\n1 g\n0 0 ";
  Number(out, width);
  Number(out, height);
  // The frame is inset by 0.4, half its line width of 0.8, so the stroke stays inside the box.
  out += "re f\n0.12 0.23 0.55 RG 0.8 w\n0.4 0.4 ";
  Number(out, width - 0.8);
  Number(out, height - 0.8);
  out += "re S\n0.05 0.12 0.45 rg\n";
  if (lines.empty()) return out + "Q\n";
  // One size for all the lines, as large as the box allows.
  double size = std::min(kLargest, (height - 2 * kPadding) / (1.25 * static_cast<double>(lines.size())));
  // With a height of 36 and three lines the size starts at 30 / 3.75 = 8 points. Each line is
  // measured at the size left by those before it, so a line of 200 points in a room of 100 brings
  // 8 down to 4 for all.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const double room = width - 2 * kPadding;
    const double wide = QFontMetricsF(LetterFont(i == 0)).horizontalAdvance(QString::fromStdString(lines[i])) *
                        size / kDrawnSize;
    if (wide > room && wide > 0) size = std::max(3.0, size * room / wide);
  }
  const double scale = size / kDrawnSize;
  QPainterPath path;
  // At height 36 with three lines a step is 10 points, so the first line's middle lies 8 points
  // from the top; at size 8 the scale is 0.08, which makes that 100 drawn units.
  const double step = (height - 2 * kPadding) / static_cast<double>(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const QFont font = LetterFont(i == 0);
    const QFontMetricsF metrics(font);
    // The line's middle at the middle of its step.
    const double baseline = (kPadding + step * (static_cast<double>(i) + 0.5)) / scale +
                            (metrics.ascent() - metrics.descent()) / 2;
    path.addText(QPointF(kPadding / scale, baseline), font, QString::fromStdString(lines[i]));
  }
  AppendPath(out, QTransform::fromScale(scale, scale).map(path), height);
  out += "f\nQ\n";
  return out;
}

}  // namespace vx::pdf
