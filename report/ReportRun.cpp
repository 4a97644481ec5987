#include "report/ReportRun.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <exception>
#include <fstream>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <vector>

#include "state/DialogLayer.h"
#include "state/LoadFlow.h"
#include "common/Convert.h"
#include "common/TextFile.h"
#include "loggerfile/SeriesName.h"
#include "report/ReadAhead.h"
#include "report/ReportChart.h"
#include "report/ReportData.h"
#include "report/ReportFormat.h"
#include "report/ReportInfo.h"
#include "report/InfoPage.h"
#include "report/JournalPage.h"
#include "report/JournalSheet.h"
#include "report/ReportPages.h"
#include "report/ReportStatistics.h"
#include "report/RowFigures.h"
#include "report/RunRecords.h"
#include "report/StatisticsPage.h"
#include "spreadsheet/Spreadsheet.h"

namespace vx {
namespace {

using namespace sheet;

constexpr int kFirstDataRow = 3;
constexpr int kSheetRows = 1048576;
constexpr double kTemperatureColumnWidth = 15;

// Opens and closes the file at once: a file that went away since loading is
// reported even when its row is left out of the report.
void CheckReadable(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw MakeFileError("Не удается открыть файл", path, errno ? errno : ENOENT);
}

// A cell holds at most 32767 characters (UTF-16 units). A longer series name
// would be found only when the finished workbook is saved, and fail the whole
// report: it fails its own row instead.
void CheckFitsInCell(const std::string& text) {
  constexpr size_t kMaxCellText = 32767;
  if (text.size() <= kMaxCellText) return;
  size_t units = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) ++units;
    if (c >= 0xF0) ++units;  // outside the BMP: a surrogate pair
  }
  if (units > kMaxCellText)
    throw std::length_error("Имя ряда длиннее " + std::to_string(kMaxCellText) + " знаков");
}

// What the sources table says of a row's readings, from the date texts as
// the sheet reads them.
SourceReadings ReadingsOf(const ValueTable& table) {
  SourceReadings readings;
  for (const std::vector<std::string>& row : table) {
    const TypedInput input = ReadTypedInput(row[0]);
    std::optional<double> date;
    if (input.value.kind == CellValue::Kind::Number && input.isDate) date = input.value.number;
    CountSourceReading(readings, date, row[0]);
  }
  return readings;
}

void SetCaptionStyle(Range range) {
  range.Borders().SetLineStyle(xlContinuous);
  range.SetHorizontalAlignment(xlCenter);
  range.Font().SetBold(true);
}

class ReportRun {
 public:
  ReportRun(const ReportRequest& request, const ReportProgress& progress)
      : request_(request), state_(*request.state), progress_(progress),
        collectStatistics_(request.statisticsSheet || request.collectStatistics),
        activationEnergy_(request.state->MktActivationEnergy) {}

  ReportResult Run() {
    if (!RangeReadable()) return std::move(result_);
    if (!Guarded([&] {
          SetUp();
          StartReading();
        })) {
      RemoveUnfinishedWorkbook();
      return std::move(result_);
    }
    const int rows = static_cast<int>(state_.SourceFiles.size());
    for (int r = 1; r <= rows; ++r)
      if (!Guarded([&] { ProcessRowReportingFailure(r); })) {
        RemoveUnfinishedWorkbook();
        return std::move(result_);
      }
    result_.completed = Guarded([&] { Finish(); });
    if (!result_.completed) RemoveUnfinishedWorkbook();
    return std::move(result_);
  }

 private:
  // Set-up and the final steps: a failure ends the run in the general error box.
  template <class F>
  bool Guarded(F&& step) {
    try {
      step();
      return true;
    } catch (const std::exception& e) {
      Dialogs().ShowStopError(e.what());
    } catch (...) {
      Dialogs().ShowStopError("Неизвестная ошибка");
    }
    return false;
  }

  // A range that cannot be read, or that ends before it starts, would fail
  // every row alike and blame the files: it is told once, before any
  // workbook exists.
  bool RangeReadable() {
    const std::string fault = RangeFault(request_.range);
    if (fault.empty()) return true;
    Dialogs().ShowMessage(fault);
    return false;
  }

  // A run whose final save did not go through leaves no workbook: the one of
  // its first save is empty, and no report. One that cannot be removed (its
  // folder became read-only) is named, so that nobody takes it for a report.
  void RemoveUnfinishedWorkbook() {
    if (finalSaveDone_ || result_.workbookPath.empty()) return;
    if (::unlink(result_.workbookPath.c_str()) != 0 && errno != ENOENT)
      Dialogs().ShowMessage(MakeFileError("Не удается удалить незаконченный отчет", result_.workbookPath, errno).what());
    result_.workbookPath.clear();
  }

  // The rows of files not found were never read: the saved report is said
  // to lack them.
  // Counted among the rows meant for the report: those ticked and those the
  // setup had ticked.
  // Where the desktop cannot open the report, the user still learns where
  // it went.
  void OpenFinishedReport(const std::string& path) {
    if (Dialogs().OpenDocument(path)) return;
    // Saved is what matters; that no program showed it comes after.
    std::string message = "Отчет сохранен в файле:\n" + path;
    if (!result_.pdfPath.empty()) message += "\nКопия в формате PDF:\n" + result_.pdfPath;
    Dialogs().ShowMessage(message + "\nОткрыть его не удалось: не найдена программа для таких файлов.");
  }

  void SetUp() {
    app_.SetOpenDocumentHandler([this](const std::string& path) { OpenFinishedReport(path); });
    // The limit lines' points get a fourth sheet of their own, so that the
    // data sheet's column pairs and the third sheet stay as they are.
    // The sheet "Сведения" comes after all of them.
    int sheets = AnyLimitIncluded(state_, static_cast<int>(state_.SourceFiles.size())) ? 4 : 3;
    if (sheets == 4) limitsSheet_ = 4;
    // With the statistics, the excursion log follows on a sheet of its own.
    if (limitsSheet_ > 0 && request_.statisticsSheet) logSheet_ = ++sheets;
    // The journal after them, if its range allows one.
    if (request_.journal) {
      const RangeBounds bounds = ReadBounds(request_.range);
      if (const std::string fault = JournalRangeFault(bounds.from, bounds.to); fault.empty()) {
        journalSheet_ = ++sheets;
      } else {
        result_.journalLeftOut = true;
        Dialogs().ShowMessage(fault);
      }
    }
    app_.SetSheetsInNewWorkbook(request_.infoSheet ? sheets + 1 : sheets);
    // One moment names the file and is the time the report states.
    madeAt_ = std::time(nullptr);
    std::tm local{};
    localtime_r(&madeAt_, &local);
    const std::string stamp = ReportTimeStamp(local);
    workbook_ = &app_.Workbooks().Add();
    workbook_->BuiltinDocumentProperties() =
        ReportDocumentProperties(state_.Organisation, request_.title, RangeText(ReadBounds(request_.range)), madeAt_);
    if (request_.infoSheet) facts_ = StartReportFacts(state_, request_.title, request_.range, madeAt_);
    sheet_ = &app_.ActiveSheet();
    SaveUnderNewName(MakeReportBaseName(request_.saveDir, stamp));
    app_.SetVisible(false);
    chart_ = std::make_unique<ReportChartStep>(app_, *workbook_, state_, request_.range,
                                               request_.title);
    if (progress_.setRange) progress_.setRange(static_cast<int>(state_.SourceFiles.size()));
    if (progress_.setPosition) progress_.setPosition(0);
  }

  // The first save takes the report's name, only where no file has it: a
  // name another report took first (one started in the same second, in this
  // process or another) sends it on to the next suffix, and an earlier
  // report is never overwritten. From then until the final save the
  // workbook is unfinished: an interrupted run removes it (the workbook keeps
  // it registered so from the moment it takes the name).
  void SaveUnderNewName(const std::string& base) {
    constexpr int kMostNames = 10000;
    for (int n = 1; n <= kMostNames; ++n) {
      baseName_ = UniqueReportBaseName(base, n);
      try {
        workbook_->SaveAs(baseName_, FilePlacing::NewName);
      } catch (const FileTakenError&) {
        continue;
      }
      result_.workbookPath = workbook_->FullName();
      return;
    }
    throw std::runtime_error("Не удается выбрать имя отчета: заняты все имена от " + base);
  }

  // Each grid row is one unit of failure: its message, then the next row.
  void ProcessRowReportingFailure(int r) {
    try {
      ProcessRow(r);
    } catch (const sheet::WorkbookStorageError& e) {
      // Not the row's file: the workbook itself cannot be written, as when
      // its final save fails.
      throw MakeFileError("Ошибка записи файла", result_.workbookPath, e.Error());
    } catch (const std::bad_alloc&) {
      RowFailed(r, "Недостаточно памяти");
    } catch (const std::exception& e) {
      RowFailed(r, e.what());
    } catch (...) {
      RowFailed(r, "Неизвестная ошибка");
    }
  }

  // The row's message, its reason behind it; a ticked row is remembered as
  // left out of the report.
  void RowFailed(int r, const std::string& reason) {
    const std::string& path = state_.SourceFiles[r - 1];
    result_.failedRows.push_back(r);
    Dialogs().ShowDetailedMessage("Ошибка файла - " + path, reason);
    if (r > kMaxFileRows || state_.SeriesInclude[r] != 1) return;
    if (request_.nameRowsLeftOut) leftOut_.push_back({path, reason, false});
    if (request_.infoSheet) facts_.leftOut.push_back(MakeLeftOutSource(path, SeriesName(r), reason));
  }

  // A row kept for a file not found, which its setup had ticked.
  void RowNotFound(int r) {
    const std::string& path = state_.SourceFiles[r - 1];
    result_.notFoundRows.push_back(r);
    leftOut_.push_back({path, kFileNotFoundText, true});
    if (request_.infoSheet) facts_.leftOut.push_back(MakeLeftOutSource(path, SeriesName(r), kFileNotFoundText));
  }

  // One message before the finished report takes the screen: "В отчет не
  // вошли 1 из 6 файлов:" and the files, their reasons behind. The rows meant
  // for the report are the ticked ones and those of files not found.
  void NameRowsLeftOut() const {
    if (leftOut_.empty()) return;
    const int meant = static_cast<int>(result_.notFoundRows.size()) +
                      static_cast<int>(std::count(state_.SeriesInclude.begin() + 1,
                                                  state_.SeriesInclude.begin() + 1 + IncludableRows(), 1));
    std::string text = "В отчет не вошли " + std::to_string(leftOut_.size()) + " из " + std::to_string(meant) +
                       (meant % 10 == 1 && meant % 100 != 11 ? " файла:" : " файлов:");
    std::string details;
    for (const LeftOutRow& row : leftOut_) {
      text += "\n" + row.path + (row.notFound ? std::string(" - ") + kFileNotFoundText : std::string());
      details += (details.empty() ? "" : "\n") + row.path + ": " + row.reason;
    }
    Dialogs().ShowDetailedMessage(text, details);
  }

  int IncludableRows() const { return std::min(static_cast<int>(state_.SourceFiles.size()), kMaxFileRows); }

  void ProcessRow(int r) {
    const std::string& path = state_.SourceFiles[r - 1];
    // Known to be away since its setup was opened: no file to fail on.
    if (state_.FileMissing(r)) {
      if (*state_.SeriesMissingTick[static_cast<size_t>(r)]) RowNotFound(r);
      return;
    }
    CheckReadable(path);
    if (progress_.setPosition) progress_.setPosition(r);
    if (r > kMaxFileRows) throw std::out_of_range("Строка таблицы файлов вне допустимых");
    if (state_.SeriesInclude[r] != 1) return;

    sheet_ = &app_.Sheets(2);
    WriteHeaders(r);
    // The row's file as it was read: its cells, its record and its figures.
    ReadBlock block = WriteDataBlock(r);
    chart_->AddRow(r, kFirstDataRow + block.rows - 1);
    result_.chartedRows.push_back(r);
    if (block.source) facts_.sources.push_back(std::move(*block.source));
    // A series whose readings the sheet holds as texts only is on the chart
    // all the same: it gets a row without figures, never a failure.
    const bool own = state_.SeriesLimits[r].has_value();
    if (block.statistics)
      result_.statistics.push_back({r, SeriesName(r), state_.LimitsOfRow(r), own, std::move(*block.statistics),
                                    LoggerIdentity(block.deviceLine, path)});
    if (block.journal) journals_.push_back({r, SeriesName(r), SeriesLabel(r), own, std::move(*block.journal)});
    sheet_ = &app_.Sheets(2);
  }

  std::string SeriesLabel(int r) const {
    return static_cast<size_t>(r) <= request_.seriesLabels.size() ? request_.seriesLabels[r - 1] : std::string();
  }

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
  void StartReading() {
    if (request_.cellsFromTexts) return;
    bounds_ = ReadBounds(request_.range);
    Worksheet& data = app_.Sheets(2);
    const int rows = std::min(static_cast<int>(state_.SourceFiles.size()), kMaxFileRows);
    readingOfRow_.assign(static_cast<size_t>(rows) + 1, -1);
    for (int r = 1; r <= rows; ++r) {
      // A file its setup found away has no turn to be read for.
      if (state_.SeriesInclude[r] != 1 || state_.FileMissing(r)) continue;
      readingOfRow_[r] = static_cast<int>(reading_.size());
      RowReading& file = reading_.emplace_back();
      file.path = state_.SourceFiles[r - 1];
      file.seriesName = SeriesName(r);
      file.layout = state_.SeriesLayout[static_cast<size_t>(r)];
      if (collectStatistics_ || journalSheet_ > 0) file.limits = state_.LimitsOfRow(r);
      try {
        file.cells = std::make_unique<CellStream>(data, kFirstDataRow, 2 * r - 1, 2);
      } catch (...) {
        file.failure = std::current_exception();
      }
    }
    readAhead_ = std::make_unique<ReadAhead>(
        reading_.size(), [this](size_t i, ReadingsBudget& budget) { return ReadRow(i, budget); });
    sourceHashes_.Start(request_);
  }

  // On a reading thread: file `index`'s readings streamed into its row's
  // two columns as they are read, the date and the corrected value of each
  // as the cells take their texts, counted for its record and kept for its
  // figures. Touches only the row's own block, its file and the request.
  ReadBlock ReadRow(size_t index, ReadingsBudget& budget) const {
    const RowReading& file = reading_[index];
    if (file.failure) std::rethrow_exception(file.failure);
    ReadBlock block;
    // A source that cannot be described fails its row before its cells are
    // written: no series without its record. Its readings are counted as
    // they are written.
    if (request_.infoSheet) block.source = ReadSourceFacts(file.path, file.seriesName, {}, file.layout);
    SourceReadings* counted = block.source ? &block.source->readings : nullptr;
    RowFigures figures(FiguresWanted(), file.limits);
    CellStream& cells = *file.cells;
    SheetReadingReader reader(file.path, bounds_, kSheetRows - kFirstDataRow + 1, file.layout);
    ReadingBatch batch;
    for (bool more = true; more && !budget.Stopped();) {
      batch.Clear();
      more = reader.Read(batch, ReadAhead::kBatchReadings);
      size_t text = 0;
      for (size_t i = 0; i < batch.readings.size(); ++i) {
        const SheetReading& reading = batch.readings[i];
        const std::string* dateText = nullptr;
        switch (reading.dateCell) {
          case DateCell::DateTime: cells.AddDateTime(reading.date, true); break;
          case DateCell::Date: cells.AddDateTime(reading.date, false); break;
          case DateCell::Number: cells.AddNumber(reading.date); break;
          case DateCell::Text:
            dateText = &batch.dateTexts.at(text++).second;
            cells.AddText(*dateText);
            break;
          case DateCell::Empty: cells.Add(TypedInput{}); break;
        }
        cells.AddNumber(reading.value);
        if (counted) CountReading(*counted, reading, dateText);
      }
      if (!figures.Add(index, budget, batch.readings)) return block;
    }
    block.rows = cells.Rows();
    // The readings next to the range tell whether an excursion goes on past it.
    const ReadingSurroundings around = collectStatistics_ ? reader.Surroundings() : ReadingSurroundings{};
    block.deviceLine = around.deviceLine;
    figures.Finish(index, budget, file.path, bounds_, kSheetRows - kFirstDataRow + 1, around.neighbours, block);
    return block;
  }

  RowFigures::Wanted FiguresWanted() const {
    RowFigures::Wanted wanted;
    wanted.statistics = collectStatistics_;
    wanted.mktActivationEnergy = activationEnergy_;
    if (journalSheet_ > 0) wanted.journal = JournalRequestOf();
    return wanted;
  }

  JournalRequest JournalRequestOf() const {
    const RangeBounds range = ReadBounds(request_.range);
    return {state_.JournalTimes, range.from, range.to};
  }


  std::string SeriesName(int r) const {
    if (static_cast<size_t>(r) <= request_.seriesNames.size()) return request_.seriesNames[r - 1];
    return SeriesNameFromPath(state_.SourceFiles[r - 1]);
  }

  void WriteHeaders(int r) {
    const std::string name = SeriesName(r);
    CheckFitsInCell(name);
    Worksheet& ws = *sheet_;
    const int dateColumn = 2 * r - 1, temperatureColumn = 2 * r;
    Range title = ws.Range(ws.Cells(1, dateColumn), ws.Cells(1, temperatureColumn));
    title.Merge(false);
    title.SetNumberFormat("@");
    title.SetValue2(name);
    SetCaptionStyle(title);

    Range date = ws.Cells(2, dateColumn);
    date.SetValue2("Дата");
    SetCaptionStyle(date);

    Range temperature = ws.Cells(2, temperatureColumn);
    temperature.SetColumnWidth(kTemperatureColumnWidth);
    temperature.SetValue2("Температура");
    SetCaptionStyle(temperature);
  }

  // The row's block of cells as its file came to on its reading thread; a
  // file that failed part way leaves no cell of its block.
  ReadBlock WriteDataBlock(int r) {
    if (request_.cellsFromTexts) return ValueTableBlock(r);
    RowReading& file = reading_.at(static_cast<size_t>(readingOfRow_.at(static_cast<size_t>(r))));
    ReadBlock block = readAhead_->Take(static_cast<size_t>(readingOfRow_[r]));
    if (block.rows == 0) throw std::runtime_error("В файле нет показаний внутри визуализируемого диапазона");
    FormatDataBlock(file.cells->Commit());
    return block;
  }

  // The sources table's count and its earliest and latest reading, as the
  // date cells hold them.
  static void CountReading(SourceReadings& counted, const SheetReading& reading, const std::string* dateText) {
    std::string text;
    std::optional<double> date;
    switch (reading.dateCell) {
      case DateCell::DateTime:
      case DateCell::Date: date = reading.date; break;
      case DateCell::Number: text = FloatToStr(reading.date); break;
      case DateCell::Text: text = *dateText; break;
      case DateCell::Empty: break;
    }
    CountSourceReading(counted, date, std::move(text));
  }

  // The block as texts in one put (the reference form), on this thread.
  ReadBlock ValueTableBlock(int r) {
    Worksheet& ws = *sheet_;
    const std::string& path = state_.SourceFiles[r - 1];
    ReadBlock read;
    if (request_.infoSheet) read.source = ReadSourceFacts(path, SeriesName(r), {});
    std::vector<Reading> readings;
    const ValueTable table = ReadValueTable(path, ReadBounds(request_.range), kSheetRows - kFirstDataRow + 1,
                                            collectStatistics_ || journalSheet_ > 0 ? &readings : nullptr);
    if (read.source) read.source->readings = ReadingsOf(table);
    read.rows = static_cast<int>(table.size());
    const int lastDataRow = kFirstDataRow + read.rows - 1;
    Range block = ws.Range(ws.Cells(kFirstDataRow, 2 * r - 1), ws.Cells(lastDataRow, 2 * r));
    block.SetFormulaR1C1Local(table);
    FormatDataBlock(block);
    const ReadingSurroundings around =
        collectStatistics_ ? ReadSurroundings(path, ReadBounds(request_.range)) : ReadingSurroundings{};
    read.deviceLine = around.deviceLine;
    RowFigures::Take(readings, FiguresWanted(), state_.LimitsOfRow(r), around.neighbours, read);
    return read;
  }

  // Borders, centring and the date column's format; returns the block's last row.
  int FormatDataBlock(Range block) {
    Worksheet& ws = *sheet_;
    block.Borders().SetLineStyle(xlContinuous);
    block.SetHorizontalAlignment(xlCenter);
    ws.Range(ws.Cells(block.Row(), block.Column()), ws.Cells(block.LastRow(), block.Column()))
        .SetNumberFormatLocal(kDataSheetDateFormatLocal);
    return block.LastRow();
  }

  void Finish() {
    sheet_ = &app_.Sheets(1);
    LayOutPage(sheet_->PageSetup());
    app_.ActiveWindow().SetZoom(130);
    app_.Sheets(1).SetName("График");
    app_.Sheets(2).SetName("Данные");
    const RangeBounds bounds = ReadBounds(request_.range);
    if (collectStatistics_) result_.excursions = BuildExcursionLog(result_.statistics, state_.Explanations, bounds.from, bounds.to);
    if (request_.statisticsSheet)
      WriteStatisticsSheet(app_.Sheets(3), result_.statistics,
                           StatisticsContext(RangeText(bounds), result_.statistics));
    if (logSheet_ > 0)
      WriteExcursionSheet(app_.Sheets(logSheet_), result_.excursions, {"Визуализируемый диапазон: " + RangeText(bounds)});
    std::vector<ChartedSeries> charted;
    for (int r : result_.chartedRows) charted.push_back({r, SeriesName(r)});
    const std::vector<LimitLine> lines = LimitLinesOf(state_, charted);
    if (!lines.empty() && chart_->ReportChart() && limitsSheet_ > 0)
      AddLimitLines(app_.Sheets(limitsSheet_), *chart_->ReportChart(), lines, ReadBounds(request_.range));
    if (journalSheet_ > 0)
      WriteJournalSheet(app_.Sheets(journalSheet_), journals_, state_.Organisation,
                        RangeText(ReadBounds(request_.range)));
    if (request_.infoSheet) WriteInfoSheet(app_.Sheets(workbook_->WorksheetCount()), facts_);
    sheet_ = &app_.Sheets(1);
    workbook_->Save();
    finalSaveDone_ = true;
    if (request_.pdf) ExportPdf();
    EnterInRegister();
    NameRowsLeftOut();  // before the finished report takes the screen
    if (request_.showWhenDone) app_.SetVisible(true);
  }

  static void LayOutPage(PageSetupObject& page) {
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

  void ExportPdf() {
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

  // One line in the register, after every file of the report is written.
  void EnterInRegister() {
    if (request_.registerPath.empty()) return;
    try {
      AppendToRegister(request_.registerPath,
                       RunRegisterRecord(request_, result_, facts_, madeAt_, sourceHashes_.Take()));
    } catch (const std::exception& e) {
      result_.registerFault = e.what();
      Dialogs().ShowMessage(std::string("Отчет не внесен в реестр отчетов: ") + e.what());
    }
  }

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

  StatisticsPageContent PageContent() const {
    return {request_.title, StatisticsContext(RangeText(ReadBounds(request_.range)), result_.statistics),
            result_.statistics};
  }

  // The pages after the chart name the report by its title and file.
  RunningHead PagesHead() const {
    const std::string file = baseName_.substr(baseName_.find_last_of('/') + 1);
    return {request_.title.empty() ? file : request_.title + " — " + file, DateTimeText(LocalDateTime(madeAt_))};
  }
};

}  // namespace

ReportResult RunReport(const ReportRequest& request, const ReportProgress& progress) {
  if (!request.state) throw std::invalid_argument("RunReport: no program state");
  if (request.signature && (!request.pdf || !request.infoSheet))
    throw std::invalid_argument("RunReport: a signed PDF needs the facts' pages");
  return ReportRun(request, progress).Run();
}

}  // namespace vx
