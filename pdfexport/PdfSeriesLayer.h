#pragma once
// A chart's series on a page, written by the chart renderer as content of
// their own (PdfContent.h) instead of through the painter. Where the series
// belong among the chart's other drawings, the renderer draws a stand-in: a
// picture of one pixel's width whose height tells the page's stand-ins
// apart. Once the page is written, each stand-in's image object is replaced
// by a form holding its series (in the update that also carries the
// document's information, PdfProperties.h), so the series lie exactly where
// and under what the painter would have drawn them.
#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <optional>
#include <vector>

#include "chartdraw/SeriesLayer.h"
#include "pdfexport/PdfContent.h"
#include "pdfexport/PdfProperties.h"

namespace vx::sheet {

struct PdfSeriesLayer : SeriesLayer {
  int mark = 1;  // the stand-in's height in pixels, one per layer of a page
  PdfContent content;

  void Save() override { content.Save(); }
  void Restore() override { content.Restore(); }
  void ClipTo(const QRectF& rect) override { content.ClipTo(rect); }
  void SetPen(const QPen& pen) override { content.SetPen(pen); }
  void SetFill(const QColor& color) override { content.SetFill(color); }
  void moveTo(QPointF to) override { content.moveTo(to); }
  void lineTo(QPointF to) override { content.lineTo(to); }
  void cubicTo(QPointF control1, QPointF control2, QPointF to) override { content.cubicTo(control1, control2, to); }
  void AddPath(const QPainterPath& path, QPointF offset) override { content.AddPath(path, offset); }
  void Stroke() override { content.Stroke(); }
  void FillAndStroke(Qt::FillRule rule) override { content.FillAndStroke(rule); }
  QImage StandIn() const override;
};

// The forms that take the place of the drawn layers' stand-ins in `pdf`;
// nullopt when some stand-in is not found as the one image of its size (a
// writer that stores pictures otherwise gets its series drawn by the
// painter instead).
std::optional<std::vector<PdfObjectText>> FormsForLayers(const QByteArray& pdf,
                                                         const std::vector<PdfSeriesLayer>& layers);

}  // namespace vx::sheet
