// Draws a sheet's page with its embedded charts into a PDF file with the chart
// renderer. All lengths are in points: the PDF writer runs at 72 dots per
// inch, so one device unit is one point.
#include <QBuffer>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "chartdraw/ChartPicture.h"
#include "chartdraw/ChartRenderer.h"
#include "common/TextFile.h"
#include "pdfexport/PdfChart.h"
#include "pdfexport/PdfProperties.h"
#include "pdfexport/PdfSeriesLayer.h"

namespace vx::sheet {

namespace {

QPageLayout PageLayoutOf(const PagePicture& page, bool portrait = false) {
  // A4 given in points is recognised as A4, so viewers and printers see the
  // paper by its name; the margins are applied by the drawing itself.
  const QPageSize paper(QSizeF(page.paperWidth, page.paperHeight), QPageSize::Point);
  return QPageLayout(paper, page.landscape && !portrait ? QPageLayout::Landscape : QPageLayout::Portrait,
                     QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

// Shrinks the page's content to fit the printable area, never enlarges it.
double FitScale(const PagePicture& page, const QSizeF& paper, const std::vector<ChartPicture>& charts) {
  if (!page.fitToOnePage) return 1.0;
  const double printableWidth = paper.width() - page.leftMargin - page.rightMargin;
  const double printableHeight = paper.height() - page.topMargin - page.bottomMargin;
  double right = 0, bottom = 0;
  for (const ChartPicture& chart : charts) {
    right = std::max(right, chart.left + chart.width);
    bottom = std::max(bottom, chart.top + chart.height);
  }
  double scale = 1.0;
  if (right > 0 && printableWidth > 0) scale = std::min(scale, printableWidth / right);
  if (bottom > 0 && printableHeight > 0) scale = std::min(scale, printableHeight / bottom);
  return scale;
}

// With `layers` (one per chart), the charts' series are written into them.
QByteArray RenderPdf(const DocumentProperties& properties, std::time_t created, const PagePicture& page,
                     const std::vector<ChartPicture>& charts, const std::vector<PageDrawer>& followingPages,
                     std::vector<PdfSeriesLayer>* layers) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setCreator(QString::fromStdString(properties.creator));
    writer.setTitle(QString::fromStdString(properties.title));
    writer.setDocumentXmpMetadata(XmpMetadata(properties, created));
    writer.setPageLayout(PageLayoutOf(page));
    QPainter painter;
    if (!painter.begin(&writer)) throw std::runtime_error("Не удается начать рисование PDF");
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF paper = writer.pageLayout().fullRect(QPageLayout::Point).size();
    painter.translate(page.leftMargin, page.topMargin);
    const double scale = FitScale(page, paper, charts);
    painter.scale(scale, scale);
    for (size_t i = 0; i < charts.size(); ++i) {
      const ChartPicture& chart = charts[i];
      if (!(chart.width > 0 && chart.height > 0)) continue;
      painter.save();
      painter.translate(chart.left, chart.top);
      DrawChart(painter, chart, layers ? &(*layers)[i] : nullptr);
      painter.restore();
    }
    for (const PageDrawer& draw : followingPages) {
      // A new layout takes effect with the next page.
      writer.setPageLayout(PageLayoutOf(page, draw.Portrait()));
      writer.newPage();
      painter.resetTransform();
      const QSizeF size = writer.pageLayout().fullRect(QPageLayout::Point).size();
      draw(painter, size.width(), size.height());
    }
    painter.end();
  }
  return buffer.data();
}

// The file takes its name only once the whole PDF is written: a failure
// leaves an earlier file of that name as it was.
void SaveWhole(const std::string& path, const QByteArray& bytes, FilePlacing placing) {
  const std::string_view pdf(bytes.constData(), static_cast<size_t>(bytes.size()));
  if (placing == FilePlacing::ReplaceTarget) return WriteUserFile(path, pdf, "Не удается создать файл");
  PendingFile file(path, "Не удается создать файл", placing);
  file.Write(pdf);
  file.Commit();
}

}  // namespace

void WriteChartPdf(const std::string& path, const PagePicture& page, const std::vector<ChartPicture>& charts,
                   const std::vector<PageDrawer>& followingPages, const DocumentProperties& given,
                   FilePlacing placing, const PdfFinisher& finish) {
  // Text is laid out with the fonts of the Qt GUI application; without one
  // Qt would abort the process instead of failing.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    throw std::runtime_error("Не удается создать PDF \"" + path + "\": графическая часть программы не запущена");
  DocumentProperties properties = given;
  if (properties.title.empty()) {
    properties.title = std::filesystem::path(path).stem().string();
    for (const ChartPicture& chart : charts)
      if (chart.title && !chart.title->empty()) {
        properties.title = *chart.title;
        break;
      }
  }
  if (properties.creator.empty()) properties.creator = "Vexplot";
  const std::time_t created = properties.created.value_or(std::time(nullptr));
  std::vector<PdfSeriesLayer> layers(charts.size());
  for (size_t i = 0; i < layers.size(); ++i) layers[i].mark = static_cast<int>(i) + 1;
  QByteArray pdf = RenderPdf(properties, created, page, charts, followingPages, &layers);
  std::optional<std::vector<PdfObjectText>> forms = FormsForLayers(pdf, layers);
  if (!forms) {
    pdf = RenderPdf(properties, created, page, charts, followingPages, nullptr);
    forms.emplace();
  }
  QByteArray whole = WithDocumentInformation(pdf, properties, created, *forms);
  if (finish) whole = QByteArray::fromStdString(finish(whole.toStdString()));
  SaveWhole(path, whole, placing);
}

}  // namespace vx::sheet
