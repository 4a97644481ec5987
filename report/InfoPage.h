#pragma once
// The PDF's last pages: the facts of the sheet "Сведения", each source as a
// block of its own, the rows left out of the report, then the signature
// lines. Text wraps within the page;
// a block goes whole to the next page when it does not fit, and the pages
// are counted in their headings when there is more than one.
#include <vector>

#include "report/ReportInfo.h"
#include "spreadsheet/ChartPicture.h"

namespace vx {

// One drawer per page, for paper of this size in points (the report's:
// A4 landscape). Needs the GUI application for its fonts; throws
// std::runtime_error without one.
std::vector<sheet::PageDrawer> InfoPages(const ReportFacts& facts, double paperWidth = 841.89,
                                         double paperHeight = 595.28);

}  // namespace vx
