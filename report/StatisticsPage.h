#pragma once
// The PDF's statistics pages after the chart: a heading with the chart title,
// the lines that say what the figures are for (range, limits, delays), the
// table as the sheet "Статистика" holds it and the summary under it. What
// does not fit a page goes on over further pages, the table's captions
// repeated on each.
#include <string>
#include <vector>

#include "spreadsheet/ChartPicture.h"
#include "stats/StatisticsTable.h"

namespace vx {

struct StatisticsPageContent {
  std::string title;                 // the chart title, may be empty
  std::vector<std::string> context;  // StatisticsContext
  std::vector<NamedStatistics> series;
};

// The paper of the report's pages: A4 landscape, in points.
inline constexpr double kStatisticsPaperHeight = 595.28;

// One drawer per page (at least one, also for no series), laid out for
// paper `paperHeight` points high.
std::vector<sheet::PageDrawer> StatisticsPages(const StatisticsPageContent& content,
                                               double paperHeight = kStatisticsPaperHeight);

}  // namespace vx
