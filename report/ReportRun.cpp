/*
 * Makes a report workbook from the files of the program state, with two data columns and a chart
 * series for each row that succeeds. Run checks the range, creates and saves the workbook under a
 * free name, sets the files up for reading ahead, then takes the rows in order and finishes. A
 * row's own failure is recorded and the run goes on; a failure of the workbook's storage, of the
 * set-up or of the finish ends the run and removes the unfinished file. Rows count from 1 but
 * SourceFiles from 0, hence the r - 1.
 */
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
#include "report/JournalSheet.h"
#include "report/ReportStatistics.h"
#include "report/RowFigures.h"
#include "report/RunRecords.h"
#include "report/ReportRunSteps.h"
#include "spreadsheet/Spreadsheet.h"

namespace vx {
namespace {

using namespace sheet;

// Rows 1 and 2 hold the series name and the captions, which leaves 1048576 - 3 + 1 = 1048574 rows
// for readings.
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
  // UTF-8 never takes fewer bytes than UTF-16 takes units, so a text this short in bytes needs no
  // counting.
  if (text.size() <= kMaxCellText) return;
  size_t units = 0;
  for (unsigned char c : text) {
    // Continuation bytes (10xxxxxx) are skipped, so each character counts once: "Ряд" has 6 bytes
    // and 3 units. A character of four bytes counts twice.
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
    // The text is typed by the same rules as a cell, so that the facts count as dates what the
    // sheet holds as dates.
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

}  // namespace

namespace reportrun {

// Runs a step that may end the whole run: whatever it throws is shown as a stop error and turned
// into false. The caller then cleans up.
template <class F>
bool ReportRun::Guarded(F&& step) {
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

// The result is moved out on each way out, so a ReportRun serves for one run only. Nothing has
// been created when the range is refused, so that way needs no clean-up; the others remove the
// workbook unless it was finally saved.
ReportResult ReportRun::Run() {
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

bool ReportRun::RangeReadable() {
  const std::string fault = RangeFault(request_.range);
  if (fault.empty()) return true;
  Dialogs().ShowMessage(fault);
  return false;
}

void ReportRun::RemoveUnfinishedWorkbook() {
  // A workbook whose final save is done stays, even if a later step fails. An empty path means
  // that no save under a name has succeeded yet.
  if (finalSaveDone_ || result_.workbookPath.empty()) return;
  if (::unlink(result_.workbookPath.c_str()) != 0 && errno != ENOENT)
    Dialogs().ShowMessage(MakeFileError("Не удается удалить незаконченный отчет", result_.workbookPath, errno).what());
  // Cleared even when the removal failed, so that the result does not name an unfinished report.
  result_.workbookPath.clear();
}

// The sheets have to be counted before the workbook is added, since their number and positions are
// fixed then. Optional sheets take the next free number, and a number left at its default tells
// later steps that the sheet is absent.
void ReportRun::SetUp() {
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
  // With limits, statistics and a journal the count is 6, and the sheet of facts makes it 7.
  app_.SetSheetsInNewWorkbook(request_.infoSheet ? sheets + 1 : sheets);
  // One moment names the file and is the time the report states.
  madeAt_ = std::time(nullptr);
  std::tm local{};
  localtime_r(&madeAt_, &local);
  const std::string stamp = ReportTimeStamp(local);
  workbook_ = &app_.Workbooks().Add();
  // Set before the first save, so that the file carries them from the start.
  workbook_->BuiltinDocumentProperties() =
      ReportDocumentProperties(state_.Organisation, request_.title, RangeText(ReadBounds(request_.range)), madeAt_);
  if (request_.infoSheet) facts_ = StartReportFacts(state_, request_.title, request_.range, madeAt_);
  sheet_ = &app_.ActiveSheet();
  // The first save comes early: it takes the name while the data are still to be read, and gives
  // the clean-up a path to remove.
  SaveUnderNewName(MakeReportBaseName(request_.saveDir, stamp));
  app_.SetVisible(false);
  chart_ = std::make_unique<ReportChartStep>(app_, *workbook_, state_, request_.range,
                                             request_.title);
  if (progress_.setRange) progress_.setRange(static_cast<int>(state_.SourceFiles.size()));
  if (progress_.setPosition) progress_.setPosition(0);
}

// The save itself finds out whether a name is taken, so no other run can slip in between a check
// and the save. Only FileTakenError leads to the next name; other errors end the run. The path is
// recorded after success alone, so the clean-up cannot remove a file that was there before.
void ReportRun::SaveUnderNewName(const std::string& base) {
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

void ReportRun::ProcessRowReportingFailure(int r) {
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

// Each failure is listed and shown, ticked or not, but only a ticked row is named as left out of
// the report.
void ReportRun::RowFailed(int r, const std::string& reason) {
  const std::string& path = state_.SourceFiles[r - 1];
  result_.failedRows.push_back(r);
  Dialogs().ShowDetailedMessage("Ошибка файла - " + path, reason);
  // The row limit is tested first, since SeriesInclude must not be indexed beyond it.
  if (r > kMaxFileRows || state_.SeriesInclude[r] != 1) return;
  if (request_.nameRowsLeftOut) leftOut_.push_back({path, reason, false});
  if (request_.infoSheet) facts_.leftOut.push_back(MakeLeftOutSource(path, SeriesName(r), reason));
}

// Unlike RowFailed it shows no message of its own, and it goes into leftOut_ whether or not the
// request names rows left out; the flag true sets it apart from a failure.
void ReportRun::RowNotFound(int r) {
  const std::string& path = state_.SourceFiles[r - 1];
  result_.notFoundRows.push_back(r);
  leftOut_.push_back({path, kFileNotFoundText, true});
  if (request_.infoSheet) facts_.leftOut.push_back(MakeLeftOutSource(path, SeriesName(r), kFileNotFoundText));
}

// The order matters: a row known to be missing is settled before its file is touched, and an
// unticked row still has its file opened, so that a vanished one is reported. The chart, the facts
// and the figures are added only after the cells are written, so a row that fails earlier leaves
// none of them.
void ReportRun::ProcessRow(int r) {
  const std::string& path = state_.SourceFiles[r - 1];
  // Known to be away since its setup was opened: no file to fail on.
  if (state_.FileMissing(r)) {
    // Only a row whose remembered tick is set is reported as not found; otherwise it is passed
    // over silently.
    if (*state_.SeriesMissingTick[static_cast<size_t>(r)]) RowNotFound(r);
    return;
  }
  CheckReadable(path);
  if (progress_.setPosition) progress_.setPosition(r);
  if (r > kMaxFileRows) throw std::out_of_range("Строка таблицы файлов вне допустимых");
  if (state_.SeriesInclude[r] != 1) return;

  // The sheet that WriteHeaders and the formatting of the block write to.
  sheet_ = &app_.Sheets(2);
  WriteHeaders(r);
  // The row's file as it was read: its cells, its record and its figures.
  ReadBlock block = WriteDataBlock(r);
  // Ten readings end in row 3 + 10 - 1 = 12.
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

// The list of labels may be shorter than the list of files: with two labels, row 3 gets an empty
// one.
std::string ReportRun::SeriesLabel(int r) const {
  return static_cast<size_t>(r) <= request_.seriesLabels.size() ? request_.seriesLabels[r - 1] : std::string();
}

// Runs after SetUp, as it needs the data sheet and the journal's sheet number. readingOfRow_ leads
// from a row to its place in reading_: with row 2 of four unticked, rows 1, 3 and 4 get 0, 1 and
// 2, and row 2 keeps -1. reading_ has to be complete before ReadAhead starts, since ReadRow looks
// its files up there by index.
void ReportRun::StartReading() {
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
      // Row r owns columns 2r - 1 and 2r, so row 3 writes to columns 5 and 6.
      file.cells = std::make_unique<CellStream>(data, kFirstDataRow, 2 * r - 1, 2);
    } catch (...) {
      // Kept for ReadRow to throw, so that it fails this row and not the whole set-up.
      file.failure = std::current_exception();
    }
  }
  readAhead_ = std::make_unique<ReadAhead>(
      reading_.size(), [this](size_t i, ReadingsBudget& budget) { return ReadRow(i, budget); });
  sourceHashes_.Start(request_);
}

// Reads a file once, batch by batch, and feeds each reading to the cells, to the facts' count and
// to the figures, so the three agree. The cells only gather in the row's stream here;
// WriteDataBlock commits them later.
ReadBlock ReportRun::ReadRow(size_t index, ReadingsBudget& budget) const {
  const RowReading& file = reading_[index];
  if (file.failure) std::rethrow_exception(file.failure);
  ReadBlock block;
  // A source that cannot be described fails its row before its cells are
  // written: no series without its record. Its readings are counted as
  // they are written.
  if (request_.infoSheet) block.source = ReadSourceFacts(file.path, file.seriesName, {}, file.layout);
  // Null when the report has no sheet of facts; the readings are then not counted.
  SourceReadings* counted = block.source ? &block.source->readings : nullptr;
  RowFigures figures(FiguresWanted(), file.limits);
  CellStream& cells = *file.cells;
  SheetReadingReader reader(file.path, bounds_, kSheetRows - kFirstDataRow + 1, file.layout);
  ReadingBatch batch;
  for (bool more = true; more && !budget.Stopped();) {
    batch.Clear();
    more = reader.Read(batch, ReadAhead::kBatchReadings);
    // dateTexts has entries for the text dates alone, in reading order, so it needs its own index:
    // readings of kinds Text, Number, Text use entries 0 and 1.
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
        // Even an empty date takes a cell. Each reading must add exactly two, or the values after
        // it would slip into the date column.
        case DateCell::Empty: cells.Add(TypedInput{}); break;
      }
      cells.AddNumber(reading.value);
      if (counted) CountReading(*counted, reading, dateText);
    }
    // When the figures cannot go on, the block is returned at once, with its row count not yet
    // set.
    if (!figures.Add(index, budget, batch.readings)) return block;
  }
  block.rows = cells.Rows();
  // The readings next to the range tell whether an excursion goes on past it.
  const ReadingSurroundings around = collectStatistics_ ? reader.Surroundings() : ReadingSurroundings{};
  block.deviceLine = around.deviceLine;
  figures.Finish(index, budget, file.path, file.layout, bounds_, kSheetRows - kFirstDataRow + 1, around.neighbours,
                 block);
  return block;
}

// Used by both ways of reading a row, so that they work out the same figures.
RowFigures::Wanted ReportRun::FiguresWanted() const {
  RowFigures::Wanted wanted;
  wanted.statistics = collectStatistics_;
  wanted.mktActivationEnergy = activationEnergy_;
  if (journalSheet_ > 0) wanted.journal = JournalRequestOf();
  return wanted;
}

JournalRequest ReportRun::JournalRequestOf() const {
  const RangeBounds range = ReadBounds(request_.range);
  return {state_.JournalTimes, range.from, range.to};
}

// A name given in the request wins, even an empty one; rows beyond that list are named after their
// file.
std::string ReportRun::SeriesName(int r) const {
  if (static_cast<size_t>(r) <= request_.seriesNames.size()) return request_.seriesNames[r - 1];
  return SeriesNameFromPath(state_.SourceFiles[r - 1]);
}

void ReportRun::WriteHeaders(int r) {
  const std::string name = SeriesName(r);
  // Checked before a cell is touched, so that a name too long leaves no half-written header.
  CheckFitsInCell(name);
  Worksheet& ws = *sheet_;
  const int dateColumn = 2 * r - 1, temperatureColumn = 2 * r;
  Range title = ws.Range(ws.Cells(1, dateColumn), ws.Cells(1, temperatureColumn));
  title.Merge(false);
  // The text format goes on before the value, so that a name such as "2014" stays a text.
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

ReadBlock ReportRun::WriteDataBlock(int r) {
  if (request_.cellsFromTexts) return ValueTableBlock(r);
  // A row that was not queued holds -1, which as size_t lies past the end, so at() throws instead
  // of reading another row's file.
  RowReading& file = reading_.at(static_cast<size_t>(readingOfRow_.at(static_cast<size_t>(r))));
  ReadBlock block = readAhead_->Take(static_cast<size_t>(readingOfRow_[r]));
  // Tested before the commit, so a file without readings in the range fails its row and puts no
  // data cells on the sheet.
  if (block.rows == 0) throw std::runtime_error("В файле нет показаний внутри визуализируемого диапазона");
  FormatDataBlock(file.cells->Commit());
  return block;
}

// Hands on a number only for dates the sheet shows as dates; a plain number goes on as text.
// dateText must be set when the cell is a text, and is not looked at otherwise.
void ReportRun::CountReading(SourceReadings& counted, const SheetReading& reading, const std::string* dateText) {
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

// The other way to fill a row, used when the cells are to be made from texts: the whole table is
// read at once and assigned to the range, which types each text itself. Nothing is read ahead, and
// the facts, cells and figures are produced here in turn.
ReadBlock ReportRun::ValueTableBlock(int r) {
  Worksheet& ws = *sheet_;
  const std::string& path = state_.SourceFiles[r - 1];
  ReadBlock read;
  if (request_.infoSheet) read.source = ReadSourceFacts(path, SeriesName(r), {});
  std::vector<Reading> readings;
  // The readings as numbers are asked for only when the statistics or the journal need them.
  const ValueTable table = ReadValueTable(path, ReadBounds(request_.range), kSheetRows - kFirstDataRow + 1,
                                          collectStatistics_ || journalSheet_ > 0 ? &readings : nullptr);
  // The facts were read with no readings; they are filled in now that the table is known.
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

// Borders and centring go on both columns, the date format on the first alone.
int ReportRun::FormatDataBlock(Range block) {
  Worksheet& ws = *sheet_;
  block.Borders().SetLineStyle(xlContinuous);
  block.SetHorizontalAlignment(xlCenter);
  ws.Range(ws.Cells(block.Row(), block.Column()), ws.Cells(block.LastRow(), block.Column()))
      .SetNumberFormatLocal(kDataSheetDateFormatLocal);
  return block.LastRow();
}

}  // namespace reportrun

// Requests that contradict themselves are the caller's mistake and throw here, before a run
// begins; failures during the run are shown in dialogs and told by the result instead.
ReportResult RunReport(const ReportRequest& request, const ReportProgress& progress) {
  if (!request.state) throw std::invalid_argument("RunReport: no program state");
  if (request.signature && (!request.pdf || !request.infoSheet))
    throw std::invalid_argument("RunReport: a signed PDF needs the facts' pages");
  return reportrun::ReportRun(request, progress).Run();
}

}  // namespace vx
