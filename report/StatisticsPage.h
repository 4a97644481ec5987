#pragma once
// The PDF's statistics pages after the chart: a heading with the chart title,
// the lines that say what the figures are for (range, limits, delays), the
// table as the sheet "Статистика" holds it and the summary under it. The
// table keeps its type size: rows that do not fit a page go on over further
// pages, and columns that do not fit its width go to pages of their own, the
// series' names and the captions repeated on each.
#include <string>
#include <vector>

#include "report/ReportPages.h"
#include "spreadsheet/ExportPages.h"
#include "stats/StatisticsTable.h"

namespace vx {

struct StatisticsPageContent {
  std::string title;                 // the chart title, may be empty
  std::vector<std::string> context;  // StatisticsContext
  std::vector<NamedStatistics> series;
};

// One drawer per page (at least one, also for no series), laid out for
// paper of this size in points. Needs the GUI application for its fonts;
// throws std::runtime_error without one.
std::vector<sheet::PageDrawer> StatisticsPages(const StatisticsPageContent& content,
                                               double paperWidth = kReportPaperWidth,
                                               double paperHeight = kReportPaperHeight);

}  // namespace vx
