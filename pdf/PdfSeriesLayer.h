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

#include "spreadsheet/PdfContent.h"
#include "spreadsheet/PdfProperties.h"

namespace vx::sheet {

struct PdfSeriesLayer {
  int mark = 1;  // the stand-in's height in pixels, one per layer of a page
  PdfContent content;
  // In the content's units: where the stand-in was drawn (a square of one
  // unit from there) and what the content may cover.
  QPointF standInAt;
  QRectF box;
  bool drawn = false;  // the renderer wrote the content and drew the stand-in

  QImage StandIn() const;
};

// The forms that take the place of the drawn layers' stand-ins in `pdf`;
// nullopt when some stand-in is not found as the one image of its size (a
// writer that stores pictures otherwise gets its series drawn by the
// painter instead).
std::optional<std::vector<PdfObjectText>> FormsForLayers(const QByteArray& pdf,
                                                         const std::vector<PdfSeriesLayer>& layers);

}  // namespace vx::sheet
