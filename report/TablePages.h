#pragma once
// A table on the PDF's pages after the chart: a heading with the chart
// title, the lines that say what the figures are for, the table and the
// lines under it. The table keeps its type size: rows that do not fit a page
// go on over further pages, and columns that do not fit its width go to
// pages of their own (a group's columns together), the first column and
// the captions repeated on each.
#include <cstddef>
#include <string>
#include <vector>

#include "report/ReportPages.h"
#include "spreadsheet/ExportPages.h"
#include "stats/StatisticsTable.h"

namespace vx {

struct PagedTable {
  std::string heading;               // "Статистика"
  std::string title;                 // the chart title, may be empty
  std::vector<std::string> lines;    // above the table
  std::vector<StatisticsColumn> columns;
  std::vector<std::vector<std::string>> rows;  // the cells' texts
  std::vector<bool> highlighted;     // rows that stand out: an alarm
  // Columns of long texts (an explanation), which wrap into as many lines as
  // they need; the first column's names keep to a few.
  std::vector<std::size_t> textColumns = {};
  std::vector<std::string> after = {};  // under the table
};

// One drawer per page (at least one, also for no rows), laid out for paper
// of this size in points. Needs the GUI application for its fonts; throws
// std::runtime_error without one.
std::vector<sheet::PageDrawer> TablePages(const PagedTable& table, double paperWidth = kReportPaperWidth,
                                          double paperHeight = kReportPaperHeight);

}  // namespace vx
