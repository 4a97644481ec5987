#pragma once
// The report run's steps, one object for the run: set up, the rows and their
// files read ahead (ReportRun.cpp), then the sheets after the data, the PDF
// and the register (ReportFinish.cpp).
#include <algorithm>
#include <cstddef>
#include <ctime>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "report/ReadAhead.h"
#include "report/ReportChart.h"
#include "report/ReportData.h"
#include "report/ReportInfo.h"
#include "report/ReportPages.h"
#include "report/ReportRun.h"
#include "report/RowFigures.h"
#include "report/RunRecords.h"
#include "report/StatisticsPage.h"
#include "spreadsheet/Spreadsheet.h"
#include "stats/Journal.h"
#include "stats/JournalTable.h"

namespace vx::reportrun {

using namespace sheet;

class ReportRun {
 public:
  ReportRun(const ReportRequest& request, const ReportProgress& progress)
      : request_(request), state_(*request.state), progress_(progress),
        collectStatistics_(request.statisticsSheet || request.collectStatistics),
        activationEnergy_(request.state->MktActivationEnergy) {}

  ReportResult Run();

 private:
  // Set-up and the final steps: a failure ends the run in the general error box.
  template <class F>
  bool Guarded(F&& step);

  // A range that cannot be read, or that ends before it starts, would fail
  // every row alike and blame the files: it is told once, before any
  // workbook exists.
  bool RangeReadable();

  // A run whose final save did not go through leaves no workbook: the one of
  // its first save is empty, and no report. One that cannot be removed (its
  // folder became read-only) is named, so that nobody takes it for a report.
  void RemoveUnfinishedWorkbook();

  // The rows of files not found were never read: the saved report is said
  // to lack them.
  // Counted among the rows meant for the report: those ticked and those the
  // setup had ticked.
  // Where the desktop cannot open the report, the user still learns where
  // it went.
  void OpenFinishedReport(const std::string& path);

  void SetUp();

  // The first save takes the report's name, only where no file has it: a
  // name another report took first (one started in the same second, in this
  // process or another) sends it on to the next suffix, and an earlier
  // report is never overwritten. From then until the final save the
  // workbook is unfinished: an interrupted run removes it (the workbook keeps
  // it registered so from the moment it takes the name).
  void SaveUnderNewName(const std::string& base);

  // Each grid row is one unit of failure: its message, then the next row.
  void ProcessRowReportingFailure(int r);

  // The row's message, its reason behind it; a ticked row is remembered as
  // left out of the report.
  void RowFailed(int r, const std::string& reason);

  // A row kept for a file not found, which its setup had ticked.
  void RowNotFound(int r);

  // One message before the finished report takes the screen: "В отчет не
  // вошли 1 из 6 файлов:" and the files, their reasons behind. The rows meant
  // for the report are the ticked ones and those of files not found.
  void NameRowsLeftOut() const;

  int IncludableRows() const { return std::min(static_cast<int>(state_.SourceFiles.size()), kMaxFileRows); }

  void ProcessRow(int r);

  std::string SeriesLabel(int r) const;

  // An included row's file, read on a reading thread into its block of
  // cells. The block is opened here, on the sheet's thread, before the
  // reading starts; the reading touches nothing else of the workbook.
  struct RowReading {
    std::string path, seriesName, layout;
    AlarmLimits limits;
    std::unique_ptr<CellStream> cells;
    std::exception_ptr failure;  // the block could not be opened: the row's failure
  };

  // The included rows' files, read ahead in row order on every core while
  // the rows before them are written.
  void StartReading();

  // On a reading thread: file `index`'s readings streamed into its row's
  // two columns as they are read, the date and the corrected value of each
  // as the cells take their texts, counted for its record and kept for its
  // figures. Touches only the row's own block, its file and the request.
  ReadBlock ReadRow(size_t index, ReadingsBudget& budget) const;

  RowFigures::Wanted FiguresWanted() const;

  JournalRequest JournalRequestOf() const;


  std::string SeriesName(int r) const;

  void WriteHeaders(int r);

  // The row's block of cells as its file came to on its reading thread; a
  // file that failed part way leaves no cell of its block.
  ReadBlock WriteDataBlock(int r);

  // The sources table's count and its earliest and latest reading, as the
  // date cells hold them.
  static void CountReading(SourceReadings& counted, const SheetReading& reading, const std::string* dateText);

  // The block as texts in one put (the reference form), on this thread.
  ReadBlock ValueTableBlock(int r);

  // Borders, centring and the date column's format; returns the block's last row.
  int FormatDataBlock(Range block);

  void Finish();

  static void LayOutPage(PageSetupObject& page);

  void ExportPdf();

  // One line in the register, after every file of the report is written.
  void EnterInRegister();

  const ReportRequest& request_;
  const ProgramState& state_;
  const ReportProgress& progress_;
  ReportResult result_;
  Application app_;
  Workbook* workbook_ = nullptr;
  Worksheet* sheet_ = nullptr;
  std::string baseName_;
  bool finalSaveDone_ = false;
  std::unique_ptr<ReportChartStep> chart_;
  RangeBounds bounds_{};
  std::vector<RowReading> reading_;  // the included rows', in row order
  std::vector<int> readingOfRow_;    // by grid row: its index there, or -1
  // Gone before the rows' blocks, which its threads fill.
  std::unique_ptr<ReadAhead> readAhead_;
  SourceHashes sourceHashes_;
  bool collectStatistics_;
  // The sheets of the limit lines' points, of the excursion log (and its
  // pages) and of the journal; 0 without.
  int limitsSheet_ = 0, logSheet_ = 0, journalSheet_ = 0;
  std::vector<NamedJournal> journals_;  // charted series in grid order
  double activationEnergy_ = kDefaultMktActivationEnergy;  // read by the reading threads
  std::time_t madeAt_ = 0;
  ReportFacts facts_;
  // Rows meant for the report that are not in it, in grid order.
  struct LeftOutRow {
    std::string path, reason;
    bool notFound = false;
  };
  std::vector<LeftOutRow> leftOut_;

  StatisticsPageContent PageContent() const;

  // The pages after the chart name the report by its title and file.
  RunningHead PagesHead() const;
};

}  // namespace vx::reportrun
