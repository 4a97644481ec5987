/*
 * Saves a chart as a PDF page drawn anew from its full data or as a PNG of the picture already
 * made, the name's extension choosing which, and turns standard exceptions into the returned text.
 */
#include "preview/ChartSaving.h"

#include <QBuffer>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <string_view>

#include "common/OutputFile.h"
#include "pdfexport/PdfChart.h"
#include "report/ReportInfo.h"

namespace vx {
namespace {

bool EndsWithPdf(const std::string& path) {
  // The extension counts from the last dot: "a.PDF" gives true, "a.pdf.png" false.
  std::string extension = std::filesystem::path(path).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".pdf";
}

}  // namespace

std::string SaveChartFile(const std::string& path, const PreviewChart& chart, const ProgramState& state,
                          const QImage& shown) {
  try {
    if (EndsWithPdf(path)) {
      const sheet::ChartPicture full = chart.FullChart();
      sheet::WriteChartPdf(path, sheet::PagePicture{}, {full}, {},
                           ReportDocumentProperties(state.Organisation, full.title.value_or(""),
                                                    RangeText(chart.bounds), std::time(nullptr)));
      return {};
    }
    // The PNG is encoded in memory first, so a failed encoding returns before the target file is
    // touched.
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !shown.save(&buffer, "PNG")) return "Не удается записать файл";
    WriteUserFile(path, std::string_view(png.constData(), static_cast<size_t>(png.size())), "Не удается записать файл");
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

}  // namespace vx
