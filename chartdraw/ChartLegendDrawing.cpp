// Legend step of the chart renderer: entries wrapped into centred rows
// below the plot, each a line sample with its marker and the series name.
#include "chartdraw/ChartRendererParts.h"
#include "chartdraw/LineDashPen.h"

#include <QPainterPath>
#include <cmath>

namespace vx::sheet {

// Legend rows: entries side by side, wrapped to the chart's width, each row
// centred. Returns the legend's height.
double ChartRenderer::LayoutLegend(const QRectF& inner) {
  const QFont font = ToQFont(chart_.legendFont);
  const QFontMetricsF metrics = Metrics(font);
  const double maxText = std::max(10.0, inner.width() - kLegendSampleLength - kLabelGap);
  legendWidths_.clear();
  legendTexts_.clear();
  for (const SeriesPicture& series : chart_.series) {
    QString text = metrics.elidedText(ToQString(series.name), Qt::ElideRight, maxText);
    legendTexts_.push_back(text);
    legendWidths_.push_back(kLegendSampleLength + kLabelGap + metrics.horizontalAdvance(text));
  }
  legendRows_.clear();
  double rowWidth = 0;
  for (size_t i = 0; i < legendWidths_.size(); ++i) {
    const double needed = rowWidth > 0 ? rowWidth + kLegendEntryGap + legendWidths_[i] : legendWidths_[i];
    if (legendRows_.empty() || (rowWidth > 0 && needed > inner.width())) {
      legendRows_.push_back({i});
      rowWidth = legendWidths_[i];
    } else {
      legendRows_.back().push_back(i);
      rowWidth = needed;
    }
  }
  // Entries that would take more than half of the chart's height are left
  // out, as the spreadsheet leaves out what its legend cannot show.
  const auto fitting = static_cast<size_t>(std::max(1.0, std::floor(inner.height() / 2 / LegendRowHeight())));
  if (legendRows_.size() > fitting) legendRows_.resize(fitting);
  return LegendRowHeight() * static_cast<double>(legendRows_.size());
}

double ChartRenderer::LegendRowHeight() const {
  double height = Metrics(ToQFont(chart_.legendFont)).height();
  for (const SeriesPicture& series : chart_.series)
    if (series.marker != MarkerKind::None) height = std::max(height, std::min(MarkerSize(series), 14.0) + 2.0);
  return height;
}

std::vector<ChartLayout::LegendEntry> ChartRenderer::PlaceLegend(const QRectF& box) const {
  std::vector<ChartLayout::LegendEntry> entries;
  const double rowHeight = LegendRowHeight();
  double y = box.top() + rowHeight / 2;
  for (const std::vector<size_t>& row : legendRows_) {
    double width = 0;
    for (size_t i : row) width += legendWidths_[i];
    width += kLegendEntryGap * static_cast<double>(row.size() - 1);
    double x = box.center().x() - width / 2;
    for (size_t i : row) {
      entries.push_back({i, legendTexts_[i], QPointF(x, y)});
      x += legendWidths_[i] + kLegendEntryGap;
    }
    y += rowHeight;
  }
  return entries;
}

void ChartRenderer::DrawLegend() {
  p_.setFont(ToQFont(chart_.legendFont));
  const QFontMetricsF metrics = Metrics(ToQFont(chart_.legendFont));
  for (const ChartLayout::LegendEntry& entry : L_.legendEntries) {
    const SeriesPicture& series = chart_.series[entry.series];
    const QPointF from = entry.origin, to = entry.origin + QPointF(kLegendSampleLength, 0);
    if (series.lineWidth > 0) {
      p_.setPen(QPen(ToQColor(series.lineColor), series.lineWidth, PenStyleOf(series.dash), Qt::FlatCap));
      p_.drawLine(from, to);
    }
    if (series.marker != MarkerKind::None) {
      SetMarkerStyle(series);
      p_.drawPath(MarkerShape(series.marker, std::min(MarkerSize(series), 14.0))
                      .translated((from.x() + to.x()) / 2, from.y()));
      p_.setBrush(Qt::NoBrush);
    }
    p_.setPen(Qt::black);
    const QRectF box(to.x() + kLabelGap, from.y() - metrics.height() / 2,
                     metrics.horizontalAdvance(entry.text) + 1, metrics.height());
    p_.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, entry.text);
  }
}

}  // namespace vx::sheet
