#pragma once
// The PDF's journal pages: upright A4, one month of one series a page, ready
// to print and sign. A header with the organisation, the series' name, its
// label, the month and the limits; the table of the days; under it the line
// for the responsible person's signature.
#include <string>
#include <vector>

#include "report/ReportPages.h"
#include "spreadsheet/ExportPages.h"
#include "stats/JournalTable.h"

namespace vx {

struct JournalPageContent {
  std::string organisation;  // may be empty: a line to write it on
  std::vector<NamedJournal> series;
};

// The table is set at 8 pt, at 7 pt where a month needs it to fit its page
// (four set times and both limits), and a month too long even then goes on
// over the next page with its captions repeated. One drawer per page, each
// for upright paper (paperWidth < paperHeight). Needs the GUI application
// for its fonts; throws std::runtime_error without one.
std::vector<sheet::PageDrawer> JournalPages(const JournalPageContent& content, double paperWidth = kReportPaperHeight,
                                            double paperHeight = kReportPaperWidth);

}  // namespace vx
