#pragma once
// Where the renderer puts a chart's series when a page carries them as
// content of its own instead of through the painter: the renderer traces
// the lines and markers into the layer with these operations and draws the
// layer's stand-in where the series belong among the chart's other
// drawings; whoever made the layer puts the series in the stand-in's place.
#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRectF>

namespace vx::sheet {

class SeriesLayer {
 public:
  virtual ~SeriesLayer() = default;

  virtual void Save() = 0;
  virtual void Restore() = 0;
  // Everything after, up to the matching Restore, is clipped to `rect`.
  virtual void ClipTo(const QRectF& rect) = 0;
  virtual void SetPen(const QPen& pen) = 0;
  virtual void SetFill(const QColor& color) = 0;

  // Named as QPainterPath's, so that one tracing of a line serves both.
  virtual void moveTo(QPointF to) = 0;
  virtual void lineTo(QPointF to) = 0;
  virtual void cubicTo(QPointF control1, QPointF control2, QPointF to) = 0;
  // `path` moved by `offset`.
  virtual void AddPath(const QPainterPath& path, QPointF offset) = 0;

  virtual void Stroke() = 0;
  // Fills the path by `rule` and strokes it, as a painter with a brush does.
  virtual void FillAndStroke(Qt::FillRule rule) = 0;

  // The picture drawn where the series go.
  virtual QImage StandIn() const = 0;

  // In the layer's units: where the stand-in was drawn (a square of one
  // unit from there) and what the series may cover.
  QPointF standInAt;
  QRectF box;
  bool drawn = false;  // the renderer wrote the series and drew the stand-in
};

}  // namespace vx::sheet
