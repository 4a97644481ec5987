/*
 * Brings a report run to its end: the remaining sheets are written and the workbook is saved, and
 * only then come the optional PDF, the register entry and the messages. The steps pass their
 * findings on through result_: the excursions are built before the sheet and the PDF pages that
 * list them, and the PDF step settles pdfPath and signature before the register record is made
 * from result_. The exceptions that the PDF and register steps catch turn into messages, since the
 * workbook is on disk by then.
 */
#include "report/ReportRunSteps.h"

#include <string>
#include <vector>

#include "common/Convert.h"
#include "report/InfoPage.h"
#include "report/JournalPage.h"
#include "report/JournalSheet.h"
#include "report/ReportFormat.h"
#include "report/ReportStatistics.h"
#include "state/DialogLayer.h"
#include "state/LoadFlow.h"

namespace vx::reportrun {

void ReportRun::OpenFinishedReport(const std::string& path) {
  if (Dialogs().OpenDocument(path)) return;
  // Saved is what matters; that no program showed it comes after.
  std::string message = "Отчет сохранен в файле:\n" + path;
  if (!result_.pdfPath.empty()) message += "\nКопия в формате PDF:\n" + result_.pdfPath;
  Dialogs().ShowMessage(message + "\nОткрыть его не удалось: не найдена программа для таких файлов.");
}

// Builds two texts side by side: a short list of paths, marked where the file was not found, and
// the details with a reason for each row.
void ReportRun::NameRowsLeftOut() const {
  if (leftOut_.empty()) return;
  // Adds the rows not found to the rows still flagged 1. The groups are taken as separate: a row
  // in notFoundRows that still carried 1 would count twice. Rows count from 1, so element 0 is
  // skipped and SeriesInclude must hold at least IncludableRows() + 1 elements.
  const int meant = static_cast<int>(result_.notFoundRows.size()) +
                    static_cast<int>(std::count(state_.SeriesInclude.begin() + 1,
                                                state_.SeriesInclude.begin() + 1 + IncludableRows(), 1));
  // The noun follows the last number: 1, 21 and 101 take "файла", while 5, 12, 11 and 111 take
  // "файлов".
  std::string text = "В отчет не вошли " + std::to_string(leftOut_.size()) + " из " + std::to_string(meant) +
                     (meant % 10 == 1 && meant % 100 != 11 ? " файла:" : " файлов:");
  std::string details;
  for (const LeftOutRow& row : leftOut_) {
    text += "\n" + row.path + (row.notFound ? std::string(" - ") + kFileNotFoundText : std::string());
    details += (details.empty() ? "" : "\n") + row.path + ": " + row.reason;
  }
  Dialogs().ShowDetailedMessage(text, details);
}

void ReportRun::Finish() {
  sheet_ = &app_.Sheets(1);
  LayOutPage(sheet_->PageSetup());
  app_.ActiveWindow().SetZoom(130);
  app_.Sheets(1).SetName("График");
  app_.Sheets(2).SetName("Данные");
  const RangeBounds bounds = ReadBounds(request_.range);
  // Must precede both WriteExcursionSheet here and ExcursionPages in ExportPdf, which read
  // result_.excursions.
  if (collectStatistics_) result_.excursions = BuildExcursionLog(result_.statistics, state_.Explanations, bounds.from, bounds.to);
  if (request_.statisticsSheet)
    WriteStatisticsSheet(app_.Sheets(3), result_.statistics,
                         StatisticsContext(RangeText(bounds), result_.statistics));
  if (logSheet_ > 0)
    WriteExcursionSheet(app_.Sheets(logSheet_), result_.excursions, {"Визуализируемый диапазон: " + RangeText(bounds)});
  std::vector<ChartedSeries> charted;
  for (int r : result_.chartedRows) charted.push_back({r, SeriesName(r)});
  const std::vector<LimitLine> lines = LimitLinesOf(state_, charted);
  // The lines need a limit to draw, a chart to draw on and a sheet for their data; if one is
  // lacking, the chart stays without them.
  if (!lines.empty() && chart_->ReportChart() && limitsSheet_ > 0)
    AddLimitLines(app_.Sheets(limitsSheet_), *chart_->ReportChart(), lines, ReadBounds(request_.range));
  if (journalSheet_ > 0)
    WriteJournalSheet(app_.Sheets(journalSheet_), journals_, state_.Organisation,
                      RangeText(ReadBounds(request_.range)));
  // The facts go on the last sheet, whose index equals the sheet count, so it moves with the
  // optional sheets before it.
  if (request_.infoSheet) WriteInfoSheet(app_.Sheets(workbook_->WorksheetCount()), facts_);
  sheet_ = &app_.Sheets(1);
  workbook_->Save();
  // If Save throws, the flag stays unset and the PDF, the register and the messages are all
  // skipped.
  finalSaveDone_ = true;
  if (request_.pdf) ExportPdf();
  // Comes after ExportPdf because the record is made from result_, which by now holds the PDF's
  // path and signature or lacks them.
  EnterInRegister();
  NameRowsLeftOut();  // before the finished report takes the screen
  if (request_.showWhenDone) app_.SetVisible(true);
}

void ReportRun::LayOutPage(PageSetupObject& page) {
  page.SetOrientation(xlLandscape);
  page.SetPaperSize(xlPaperA4);
  page.SetLeftMargin(52);
  page.SetRightMargin(52);
  page.SetTopMargin(55);
  page.SetBottomMargin(55);
  page.SetFooterMargin(53);
  page.SetHeaderMargin(53);
  // The chart is 670 points wide, more than A4 landscape holds between
  // these margins: without fitting, its right edge would go to a second page.
  page.SetFitToPages(1, 1);
}

// Gathers the extra pages in a fixed order: statistics, excursions, journals, facts. They are
// handed over as drawers together with the export of the chart's sheet.
void ReportRun::ExportPdf() {
  try {
    std::vector<PageDrawer> pages;
    if (request_.statisticsSheet) pages = StatisticsPages(PageContent());
    if (logSheet_ > 0)
      for (PageDrawer& page : ExcursionPages({request_.title, {"Визуализируемый диапазон: " +
                                                               RangeText(ReadBounds(request_.range))},
                                              result_.excursions}))
        pages.push_back(std::move(page));
    if (journalSheet_ > 0)
      for (PageDrawer& page : JournalPages({state_.Organisation, journals_})) pages.push_back(std::move(page));
    // Has to be counted before the facts pages are added: two statistics pages and one excursion
    // page give 3 + 1 = 4, so the facts begin on page 5.
    const size_t pagesBefore = pages.size() + 1;  // the chart's page first
    if (request_.infoSheet)
      for (PageDrawer& page : InfoPages(facts_)) pages.push_back(std::move(page));
    // Under the workbook's name, never over a file of that name; its
    // facts and signature go in before it takes the name.
    sheet_->ExportAsFixedFormat(xlTypePDF, baseName_, WithRunningHeads(std::move(pages), PagesHead()),
                                FilePlacing::NewName,
                                [&](std::string pdf) {
                                  return FinishedReportPdf(std::move(pdf), request_, facts_, madeAt_, pagesBefore,
                                                           result_.signature);
                                });
    // Set last, so a failed export leaves no path for OpenFinishedReport to name as a copy.
    result_.pdfPath = baseName_ + ".pdf";
  } catch (const std::exception& e) {
    // A signature asked for and not made says why.
    result_.signature.reset();
    Dialogs().ShowMessage(request_.signature ? std::string("Ошибка создания PDF\n") + e.what()
                                             : std::string("Ошибка создания PDF"));
  } catch (...) {
    Dialogs().ShowMessage("Ошибка создания PDF");
  }
}

// An empty path means that no register is kept. A failure is shown and also stays in
// registerFault, while the saved report is left as it is.
void ReportRun::EnterInRegister() {
  if (request_.registerPath.empty()) return;
  try {
    AppendToRegister(request_.registerPath,
                     RunRegisterRecord(request_, result_, facts_, madeAt_, sourceHashes_.Take()));
  } catch (const std::exception& e) {
    result_.registerFault = e.what();
    Dialogs().ShowMessage(std::string("Отчет не внесен в реестр отчетов: ") + e.what());
  }
}

// Uses the same range text and context as the statistics sheet in Finish, so that the PDF and the
// workbook agree.
StatisticsPageContent ReportRun::PageContent() const {
  return {request_.title, StatisticsContext(RangeText(ReadBounds(request_.range)), result_.statistics),
          result_.statistics};
}

RunningHead ReportRun::PagesHead() const {
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole name;
  // "reports/a" gives "a".
  const std::string file = baseName_.substr(baseName_.find_last_of('/') + 1);
  return {request_.title.empty() ? file : request_.title + " — " + file, DateTimeText(LocalDateTime(madeAt_))};
}

}  // namespace vx::reportrun
