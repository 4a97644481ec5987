#include <stdexcept>

#include "spreadsheet/ChartPicture.h"

namespace vx::sheet {

void WriteChartPdf(const std::string& path, const PagePicture&, const std::vector<ChartPicture>&) {
  throw std::runtime_error("PDF export is not available: " + path);
}

}  // namespace vx::sheet
