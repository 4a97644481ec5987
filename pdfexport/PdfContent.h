#pragma once
// Drawing operators of a PDF page's content, written here for what the PDF
// writer of our Qt spends most of its time on: the series of a chart with
// many readings. That writer compresses a page's content with zlib's
// default effort, which on the path text of twenty series of 50,000
// readings takes several times longer than making the text; content
// written here is compressed with less effort and placed in the page as a
// form (PdfSeriesLayer.h). The operators are those the writer itself gives
// the same pen, brush and path, so the page looks the same either way.
#include <QColor>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <string>

namespace vx::sheet {

class PdfContent {
 public:
  void Save() { text_ += "q\n"; }
  void Restore() { text_ += "Q\n"; }
  // Everything after, up to the matching Restore, is clipped to `rect`.
  void ClipTo(const QRectF& rect);
  // Colour, width, cap, join (with its miter limit) and dashes of `pen`.
  void SetPen(const QPen& pen);
  void SetFill(const QColor& color);

  // Named as QPainterPath's, so that one tracing of a line serves both.
  void moveTo(QPointF to);
  void lineTo(QPointF to);
  void cubicTo(QPointF control1, QPointF control2, QPointF to);
  // `path` moved by `offset`; a subpath ending where it began is closed.
  void AddPath(const QPainterPath& path, QPointF offset = {});

  void Stroke() { text_ += "S\n"; }
  // Fills the path by `rule` and strokes it, as a painter with a brush does.
  void FillAndStroke(Qt::FillRule rule) { text_ += rule == Qt::WindingFill ? "B\n" : "B*\n"; }

  const std::string& Text() const { return text_; }
  bool Empty() const { return text_.empty(); }

 private:
  // Whole numbers as such (the series are written in whole tenths of a
  // point), others to a thousandth.
  void Number(double value);
  void Point(QPointF point) {
    Number(point.x());
    Number(point.y());
  }
  void Color(const QColor& color);

  std::string text_;
};

}  // namespace vx::sheet
