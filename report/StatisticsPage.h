#pragma once
// The PDF's statistics page after the chart: a heading with the chart title
// and the visualized range, then the table as the sheet "Статистика" holds it.
// A table longer than a page goes on over further pages, captions repeated.
#include <string>
#include <vector>

#include "spreadsheet/ChartPicture.h"
#include "stats/StatisticsTable.h"

namespace vx {

struct StatisticsPageContent {
  std::string title;  // the chart title, may be empty
  std::string range;  // "05.03.2014 09:00 - 12.03.2014 17:30"
  AlarmLimits limits;
  std::vector<NamedStatistics> series;
};

// Series rows on one page.
inline constexpr size_t kStatisticsRowsPerPage = 20;

// One drawer per page of the table (at least one, also for no series).
std::vector<sheet::PageDrawer> StatisticsPages(const StatisticsPageContent& content);

}  // namespace vx
