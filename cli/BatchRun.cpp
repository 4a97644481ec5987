#include "cli/BatchRun.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>

#include "state/Loader.h"
#include "common/Convert.h"
#include "common/DateTime.h"
#include "common/OutputFile.h"
#include "common/TextFile.h"
#include "cli/RegisterRun.h"
#include "cli/SetupOptions.h"
#include "cli/SigningRun.h"
#include "report/ReportRun.h"
#include "state/ReportSetup.h"

namespace vx::cli {
namespace {

void CheckOutputDir(const std::string& dir) {
  const std::string shown = dir.empty() ? "." : dir;
  struct stat st {};
  if (::stat(shown.c_str(), &st) != 0)
    throw UsageError("Папка для сохранения не найдена: \"" + shown + "\"");
  if (!S_ISDIR(st.st_mode)) throw UsageError("Не является папкой: \"" + shown + "\"");
  if (::access(shown.c_str(), W_OK | X_OK) != 0)
    throw UsageError("Нет права записи в папку для сохранения: \"" + shown + "\"");
}

int IncludedRowCount(const LoadOutcome& loaded, const ProgramState& state) {
  int count = 0;
  for (const BatchRow& row : loaded.rows) count += state.SeriesInclude[row.row] == 1;
  return count;
}

// The workbook's name comes back absolute from the save; the PDF's is built
// from the output directory as given. A script reading the lines gets both in
// the same form.
std::string AbsolutePath(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  return ec ? path : absolute.lexically_normal().string();
}

// A CSV goes where the user points: a file is replaced only by a complete
// one, a pipe or a device is written into. `failure` names what could not
// be written.
bool WriteCsvFile(const std::string& path, const std::string& csv, const std::string& failure, Console& console) {
  try {
    WriteUserFile(path, csv, failure);
    return true;
  } catch (const FileError& error) {
    console.Message(error.what());
    return false;
  }
}

// "05/03/2014 09:00", as the reading lines and the grid's interval write it.
std::string ReadingTimeText(TDateTime t) {
  const DateParts p = DecodeDateTime(t);
  return FormatDate(t, '/') + " " + TwoDigits(p.hour) + ":" + TwoDigits(p.minute);
}

bool Contains(const std::vector<int>& rows, int row) {
  for (int r : rows)
    if (r == row) return true;
  return false;
}

}  // namespace

LoadOutcome LoadFiles(const std::vector<std::string>& files, ProgramState& state, Console& console,
                      const std::vector<std::string>& layouts) {
  LoadOutcome outcome;
  const int rowsBefore = state.FileRowCount();
  // One file at a time: the interactive load stops at a failing file, an
  // unattended run names it and goes on.
  const std::vector<FileLoadOutcome> loaded = LoadEachFile(state, files, {}, layouts);
  for (size_t i = 0; i < loaded.size(); ++i) {
    const FileLoadOutcome& file = loaded[i];
    if (!file.row) {
      // A reading's error names the file and the line on a second line; it
      // is printed as a line of its own, not as an escaped line break.
      const size_t lineEnd = file.fault.find('\n');
      console.Message("Файл пропущен - " + file.path + ": " + file.fault.substr(0, lineEnd));
      if (lineEnd != std::string::npos) console.Message(file.fault.substr(lineEnd + 1));
      ++outcome.skipped;
      if (file.kind == LoadFault::LayoutNotConfirmed && !state.ImportLayout.empty()) outcome.layoutInDoubt = true;
      continue;
    }
    if (!file.row->notice.empty()) console.Message("Файл " + file.path + ": " + file.row->notice);
    BatchRow row;
    row.fileIndex = static_cast<int>(i) + 1;
    row.row = rowsBefore + static_cast<int>(outcome.rows.size()) + 1;
    row.path = file.row->path;
    // The name goes into the workbook, which holds UTF-8 only; a name in
    // another code page is read as the Cyrillic one.
    row.seriesName = DecodeText(file.row->name);
    row.label = file.row->label;
    row.interval = file.row->interval;
    outcome.rows.push_back(std::move(row));
  }
  return outcome;
}

void ApplySeriesStyles(const CliOptions& options, LoadOutcome& loaded, ProgramState& state) {
  for (BatchRow& row : loaded.rows) {
    const auto style = options.series.find(row.fileIndex);
    if (style != options.series.end())
      ApplySeriesStyle(style->second, row.row, state, row.seriesName);
  }
}

RangeTexts RangeFor(const CliOptions& options, const ProgramState& state,
                    const CalendarDay& today) {
  // A bound given alone beside a setup's rule replaces that bound of it.
  RangeTexts texts = options.range ? RangeTextsFor(*options.range, today, state.min, state.m)
                                   : TextsForLoadedRange(state.min, state.m);
  if (options.from) SetRangeTexts(*options.from, false, texts);
  if (options.to) SetRangeTexts(*options.to, true, texts);
  return texts;
}

int LeaveOutRowsOutside(const LoadOutcome& loaded, const RangeTexts& range, ProgramState& state,
                        Console& console) {
  const RangeBounds bounds = ReadBounds(range);
  int leftOut = 0;
  for (const BatchRow& row : loaded.rows) {
    const std::optional<ReadingExtent>& extent = state.SeriesExtent[static_cast<size_t>(row.row)];
    if (state.SeriesInclude[row.row] != 1 || PlaceExtent(extent, bounds) != RowPlacement::Outside) continue;
    state.SeriesInclude[row.row] = 0;
    console.Message("Файл вне диапазона, в отчет не входит - " + row.path + " (" +
                    ReadingTimeText(extent->earliest) + " - " + ReadingTimeText(extent->latest) + ")");
    ++leftOut;
  }
  return leftOut;
}

int SaveSetup(const CliOptions& options, Console& console) {
  std::error_code ec;
  const std::string currentDir = std::filesystem::current_path(ec).string();
  try {
    WriteSetupFile(*options.saveSetupFile, SetupFromOptions(options, currentDir));
  } catch (const SetupError& error) {
    console.Message(error.what());
    return kExitUsage;
  }
  console.Path(AbsolutePath(*options.saveSetupFile));
  return kExitAllIn;
}

int RunBatch(const CliOptions& options, Console& console) {
  // A relative range is the one of the day the run starts, also when the
  // run goes on past midnight.
  const CalendarDay today = LocalToday();
  if (options.saveSetupFile) return SaveSetup(options, console);
  if (options.countersign) return RunCountersign(options, console);
  CheckOutputDir(options.outputDir);
  // The certificate and its password are checked before any file is read:
  // a wrong one leaves nothing behind.
  std::optional<ReportSignature> signature;
  if (options.signCertificate) {
    try {
      signature = SignatureOfOptions(options, kMakerMeaning);
    } catch (const pdf::SigningError& error) {
      console.Message(error.what());
      console.Message("Отчет не записан");
      return kExitUsage;
    }
  }
  ConsoleDialogs dialogs(console);
  ScopedDialogs installed(dialogs);

  ProgramState state;
  ApplyChartSettings(options, state);
  state.ImportLayout = options.importLayout;
  std::vector<std::string> layouts;
  for (size_t i = 0; i < options.files.size(); ++i) {
    const auto style = options.series.find(static_cast<int>(i) + 1);
    layouts.push_back(style != options.series.end() ? style->second.layout.value_or("") : "");
  }
  LoadOutcome loaded = LoadFiles(options.files, state, console, layouts);
  if (loaded.layoutInDoubt) {
    console.Message("Формат таблицы не определен, отчет не записан (укажите его: --import \"delimiter=...\")");
    return kExitUsage;
  }
  if (loaded.rows.empty()) {
    console.Message("Ни один файл не загружен, отчет не записан");
    return kExitUsage;
  }
  if (!state.AnyReadingLoaded) {
    // Without a single reading there is no range to show and nothing to chart.
    console.Message("В загруженных файлах нет ни одного показания, отчет не записан");
    return kExitUsage;
  }
  ApplySeriesStyles(options, loaded, state);
  // Rows a setup leaves unticked are its choice, not files left out.
  std::vector<int> untickedBySetup;
  for (const BatchRow& row : loaded.rows)
    if (state.SeriesInclude[row.row] != 1) untickedBySetup.push_back(row.row);
  if (IncludedRowCount(loaded, state) == 0) {
    console.Message("В настройке не отмечен ни один загруженный файл, отчет не записан");
    return kExitUsage;
  }

  const RangeTexts range = RangeFor(options, state, today);
  const RangeBounds bounds = ReadBounds(range);
  if (bounds.from > bounds.to) {
    console.Message("Начало визуализируемого диапазона (" + range.fromDate + " " + range.fromHour +
                    ":" + range.fromMinute + ") позже его конца (" + range.toDate + " " +
                    range.toHour + ":" + range.toMinute + "), отчет не записан");
    return kExitUsage;
  }
  const int leftOut = LeaveOutRowsOutside(loaded, range, state, console);
  if (IncludedRowCount(loaded, state) == 0) {
    console.Message("Ни один файл не попадает в диапазон, отчет не записан");
    return kExitUsage;
  }

  ReportRequest request;
  for (const BatchRow& row : loaded.rows) {
    request.seriesNames.push_back(row.seriesName);
    request.seriesLabels.push_back(row.label);
  }
  request.state = &state;
  request.range = range;
  request.saveDir = options.outputDir;
  request.title = options.title;
  request.pdf = options.pdf;
  request.showWhenDone = false;
  request.statisticsSheet = options.stats;
  request.infoSheet = options.info;
  request.journal = options.journal;
  request.collectStatistics = options.statsCsv.has_value() || options.excursionsCsv.has_value() || options.failOnAlarm;
  request.signature = signature;
  request.registerPath = RegisterPathOfProgram();
  ReportProgress progress;
  progress.setRange = [&console](int maximum) { console.Progress(0, maximum); };
  progress.setPosition = [&console](int position) { console.Progress(position, 0); };

  ReportResult result;
  try {
    result = RunReport(request, progress);
  } catch (const std::exception& error) {
    console.Message(error.what());
    result.completed = false;
  }
  console.EndProgress();
  if (!result.completed) {
    console.Message("Отчет не записан");
    return kExitUsage;
  }

  // With a CSV on standard output, the paths step aside to standard error.
  const bool csvToOutput = (options.statsCsv && *options.statsCsv == "-") ||
                           (options.excursionsCsv && *options.excursionsCsv == "-");
  const auto path = [&](const std::string& p) {
    if (csvToOutput) console.Message(AbsolutePath(p));
    else console.Path(AbsolutePath(p));
  };
  path(result.workbookPath);
  if (!result.pdfPath.empty()) path(result.pdfPath);
  if (result.signature) console.Message("Подпись: " + SignatureText(*result.signature));
  bool csvWritten = true;
  // Both CSVs the one way: to standard output, or to a file named after.
  const auto writeCsv = [&](const std::optional<std::string>& target, const std::string& csv, const char* failure) {
    if (!target) return;
    if (*target == "-") {
      console.Data(csv);
    } else if (WriteCsvFile(*target, csv, failure, console)) {
      path(*target);
    } else {
      csvWritten = false;
    }
  };
  if (options.statsCsv)
    writeCsv(options.statsCsv, StatisticsCsv(result.statistics, bounds.from, bounds.to),
             "Не удается записать файл статистики");
  if (options.excursionsCsv)
    writeCsv(options.excursionsCsv, ExcursionsCsv(result.excursions), "Не удается записать журнал отклонений");

  if (options.failOnAlarm && result.Alarm()) {
    for (const NamedStatistics& s : result.statistics)
      if (s.stats.Alarm()) console.Message("Тревога - " + s.name);
    return kExitAlarm;
  }
  bool allIn = loaded.skipped == 0 && leftOut == 0 && (!options.pdf || !result.pdfPath.empty()) &&
               csvWritten && result.registerFault.empty() && !result.journalLeftOut;
  for (const BatchRow& row : loaded.rows)
    if (!Contains(untickedBySetup, row.row) &&
        (!Contains(result.chartedRows, row.row) || Contains(result.failedRows, row.row)))
      allIn = false;
  return allIn ? kExitAllIn : kExitSomeLeftOut;
}

}  // namespace vx::cli
