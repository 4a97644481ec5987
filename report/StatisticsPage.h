#pragma once
// The PDF's pages of the statistics and of the excursion log after the
// chart: the table as the sheet "Статистика" holds it with the summary
// under it, and the log as the sheet "Отклонения" holds it, the
// explanations listed apart on pages of their own.
#include <string>
#include <vector>

#include "report/TablePages.h"
#include "stats/ExcursionLog.h"

namespace vx {

struct StatisticsPageContent {
  std::string title;                 // the chart title, may be empty
  std::vector<std::string> context;  // StatisticsContext
  std::vector<NamedStatistics> series;
};

std::vector<sheet::PageDrawer> StatisticsPages(const StatisticsPageContent& content,
                                               double paperWidth = kReportPaperWidth,
                                               double paperHeight = kReportPaperHeight);

struct ExcursionPageContent {
  std::string title;
  std::vector<std::string> context;  // the range
  ExcursionLog log;
};

// The log's pages ("Журнал отклонений"), then, where some explanation's
// excursion is no longer in the record, the pages of those.
std::vector<sheet::PageDrawer> ExcursionPages(const ExcursionPageContent& content,
                                              double paperWidth = kReportPaperWidth,
                                              double paperHeight = kReportPaperHeight);

}  // namespace vx
