#pragma once
// The report run: turns the included file rows into the workbook (and PDF).
// The main window's report button, the benchmark and vexplot-report all call
// RunReport; messages go through the dialog layer.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "state/ProgramState.h"
#include "range/VisibleRange.h"
#include "report/ReportSigning.h"
#include "stats/ExcursionLog.h"
#include "stats/StatisticsTable.h"

namespace vx {

struct ReportRequest {
  // Grid rows 1..n in order: the series name shown in the row's name cell.
  // The row's file is state.SourceFiles[r - 1]; include flags, colours,
  // markers and chart settings are read from `state`.
  std::vector<std::string> seriesNames;
  const ProgramState* state = nullptr;
  RangeTexts range;  // the six selector texts as they stand
  std::string saveDir;  // text of the save directory field
  std::string title;    // chart title, empty for none
  bool pdf = false;     // also write the PDF copy of the chart sheet
  // Open the finished workbook with the desktop's default application.
  bool showWhenDone = true;
  // The third sheet "Статистика" and, with the PDF, its second page.
  bool statisticsSheet = false;
  // The figures of every charted series in the result, also without the sheet.
  bool collectStatistics = false;
  // Each file's block put as the texts a user would type, in one array, as
  // the report first made it: the reference form that tests compare the
  // streamed cells with.
  bool cellsFromTexts = false;
  // The last sheet "Сведения" and, with the PDF, its last pages: where the
  // report's figures came from and room to sign. The PDF then carries the
  // same facts as its file "vexplot-facts.json".
  bool infoSheet = false;
  // At the end, one message naming the ticked rows that failed and so did
  // not enter the report, before it is opened: the window's run. The
  // command line tells them by its exit status.
  bool nameRowsLeftOut = false;
  // The sheet "Журнал" and, with the PDF, the journal pages after the
  // statistics: the journal of every charted series, day by day, at the
  // state's JournalTimes.
  bool journal = false;
  // Grid rows 1..n: the label shown in the row's label cell, which the
  // journal names.
  std::vector<std::string> seriesLabels;
  // The PDF signed in the field of the signature's meaning; needs `pdf` and
  // `infoSheet` (the lines to sign are on the facts' last page).
  std::optional<ReportSignature> signature;
  // The register the report is entered in; empty for none.
  std::string registerPath;
};

struct ReportProgress {
  std::function<void(int maximum)> setRange;  // before the row loop: 0..maximum
  std::function<void(int position)> setPosition;
};

struct ReportResult {
  bool completed = false;           // false when set-up or the final steps failed
  // Written workbook, empty if none: a run whose final save failed removes
  // the empty workbook of its first save.
  std::string workbookPath;
  std::string pdfPath;              // written PDF, empty if none
  std::vector<int> failedRows;      // grid rows reported with "Ошибка файла - "
  // Grid rows whose series is on the chart and styled; a row that failed
  // part-way through its chart step is in failedRows only.
  std::vector<int> chartedRows;
  // Grid rows kept for a setup's file that was not found, which the setup
  // had ticked: never read, named after the run as not in the report
  // ("файл не найден"), not failed.
  std::vector<int> notFoundRows;
  // The signature the PDF carries, when one was asked for and made.
  std::optional<pdf::SignatureState> signature;
  // Why the report could not be entered in the register, if so.
  std::string registerFault;
  // Per charted series, in grid order, when the sheet or the figures were asked for.
  std::vector<NamedStatistics> statistics;
  // Their excursions in time order with their explanations, as the sheet
  // "Отклонения" and --excursions-csv show them.
  ExcursionLog excursions;

  // The journal was asked for, but its range is too long for one: told
  // with JournalRangeFault, the rest of the report made.
  bool journalLeftOut = false;
  bool Alarm() const {
    for (const NamedStatistics& s : statistics)
      if (s.stats.Alarm()) return true;
    return false;
  }
};

ReportResult RunReport(const ReportRequest& request, const ReportProgress& progress = {});

}  // namespace vx
