/*
 * Turns the statistics of the series and the excursion log into PagedTable values and hands them
 * to TablePages, which lays them out and gives back one drawer per page. Cells become plain
 * strings through Texts, and each row of the two main tables gets its own flag in highlighted,
 * which shades it as an alarm. Explanations without an excursion go into a second table, whose
 * pages follow the log's.
 */
#include "report/StatisticsPage.h"

namespace vx {
namespace {

std::vector<std::string> Texts(const std::vector<StatisticsCell>& cells) {
  std::vector<std::string> texts;
  for (const StatisticsCell& cell : cells) texts.push_back(StatisticsCellText(cell));
  return texts;
}

// Reads the alarm off the finished cells, so the shading agrees with what the row says.
bool RaisedAlarm(const std::vector<StatisticsCell>& cells) {
  for (const StatisticsCell& cell : cells)
    if (cell.kind == StatisticsCell::Kind::Text && cell.text == kAlarmText) return true;
  return false;
}

// The explanation's three texts, the last columns of either table.
std::vector<std::size_t> LastThree(std::size_t columns) { return {columns - 3, columns - 2, columns - 1}; }

}  // namespace

std::vector<sheet::PageDrawer> StatisticsPages(const StatisticsPageContent& content, double paperWidth,
                                               double paperHeight) {
  PagedTable table{"Статистика", content.title, content.context, {}, {}, {}};
  // One choice of limit columns serves the captions and the rows, or cells would slip under wrong
  // captions.
  const LimitColumns which = LimitColumnsFor(content.series);
  table.columns = StatisticsColumns(which);
  for (const NamedStatistics& s : content.series) {
    const std::vector<StatisticsCell> cells = StatisticsRow(s, which);
    table.rows.push_back(Texts(cells));
    table.highlighted.push_back(RaisedAlarm(cells));
  }
  for (const auto& line : StatisticsSummary(content.series)) table.after.push_back(SummaryLineText(line));
  return TablePages(table, paperWidth, paperHeight);
}

std::vector<sheet::PageDrawer> ExcursionPages(const ExcursionPageContent& content, double paperWidth,
                                              double paperHeight) {
  const ExcursionLog& log = content.log;
  PagedTable table{"Журнал отклонений", content.title, content.context, ExcursionColumns(), {}, {}};
  table.lines.insert(table.lines.end(), log.notes.begin(), log.notes.end());
  // Taken while the columns are still there: 9 columns give 6, 7 and 8.
  table.textColumns = LastThree(table.columns.size());
  for (const ExcursionLogEntry& entry : log.entries) {
    const std::vector<StatisticsCell> cells = ExcursionRow(log, entry);
    table.rows.push_back(Texts(cells));
    table.highlighted.push_back(entry.excursion.alarm);
  }
  if (log.entries.empty()) {
    // With no entries only a sentence is shown. The indices left in textColumns now point past the
    // end, and the measuring skips them.
    table.columns.clear();
    table.after.push_back(EmptyLogText(log));
  }
  std::vector<sheet::PageDrawer> pages = TablePages(table, paperWidth, paperHeight);
  if (log.unmatched.empty()) return pages;
  PagedTable unmatched{kUnmatchedHeading, content.title, {}, UnmatchedColumns(), {}, {}};
  unmatched.textColumns = LastThree(unmatched.columns.size());
  for (const UnmatchedExplanation& u : log.unmatched) unmatched.rows.push_back(Texts(UnmatchedRow(log, u)));
  // Laid out apart, this table starts on a new page and counts its own continuation pages.
  for (sheet::PageDrawer& page : TablePages(unmatched, paperWidth, paperHeight)) pages.push_back(std::move(page));
  return pages;
}

}  // namespace vx
