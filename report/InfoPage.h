#pragma once
// The PDF's last pages: the facts of the sheet "Сведения", each source as a
// block of its own, the rows left out of the report, then the signature
// lines, which never stand alone: the last lines of the facts go with them
// to their page. Text wraps within the page; a block goes whole to the next
// page when it does not fit.
#include <string>
#include <vector>

#include "report/ReportInfo.h"
#include "report/ReportPages.h"
#include "spreadsheet/ExportPages.h"

namespace vx {

// One drawer per page, for paper of this size in points (the report's:
// A4 landscape). Needs the GUI application for its fonts; throws
// std::runtime_error without one.
std::vector<sheet::PageDrawer> InfoPages(const ReportFacts& facts, double paperWidth = kReportPaperWidth,
                                         double paperHeight = kReportPaperHeight);

// Where a signature line stands for a signature shown over it: the page
// among those pages (from 0) and the box after the line's caption
// ("Составил:"), down over the room left to write by hand, in points from
// the paper's top left corner.
struct SignatureLinePlace {
  std::string caption;  // "Составил"
  std::size_t page = 0;
  double left = 0, top = 0, width = 0, height = 0;
};
std::vector<SignatureLinePlace> SignatureLinePlaces(const ReportFacts& facts, double paperWidth = kReportPaperWidth,
                                                    double paperHeight = kReportPaperHeight);

// The texts each of those pages holds under its heading, in order.
std::vector<std::vector<std::string>> InfoPageTexts(const ReportFacts& facts, double paperWidth = kReportPaperWidth,
                                                    double paperHeight = kReportPaperHeight);

}  // namespace vx
