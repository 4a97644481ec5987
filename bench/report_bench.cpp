// Times a whole report of 20 files × 50,000 readings (reading, correcting,
// the workbook and its save, as the report button runs it, without a window)
// against a bare libxlsxwriter program writing the same 2,000,000 cells, and
// reports the peak memory of the report.
#include <sys/resource.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/DialogLayer.h"
#include "bench/LoggerFileMaker.h"
#include "report/ReportRun.h"
#include "stats/Statistics.h"

namespace {

constexpr int kFiles = 20;
constexpr long long kReadings = 50000;
constexpr int kStepMinutes = 15;
constexpr double kFirstReading = 41703.375;  // 05/03/2014 09:00

// Counts what the report would have shown; nothing is ever opened.
class SilentDialogs : public vx::DialogLayer {
 public:
  int shown = 0;
  void ShowMessage(const std::string&) override { ++shown; }
  void ShowError(const std::string&) override { ++shown; }
  void ShowStopError(const std::string&) override { ++shown; }
  bool AskYesNo(const std::string&) override { return false; }
  std::vector<std::string> OpenFiles(const vx::OpenFilesRequest&) override { return {}; }
  std::optional<std::uint32_t> ChooseColor(std::uint32_t) override { return std::nullopt; }
  std::optional<std::string> ChooseFolder(const std::string&, const std::string&) override {
    return std::nullopt;
  }
  void ShowModal(QWidget&) override {}
  void OpenUrl(const std::string&) override {}
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Processor time of the process: the machine is shared, so wall time alone
// says little about the code.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long PeakMemoryKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

std::string MakeFiles(const std::filesystem::path& dir, vx::ProgramState& state,
                      vx::ReportRequest& request) {
  for (int i = 1; i <= kFiles; ++i) {
    vx::bench::LoggerFileRecipe recipe;
    recipe.count = kReadings;
    recipe.stepMinutes = kStepMinutes;
    recipe.firstReading = kFirstReading;
    recipe.base = 2.0 + i;
    recipe.multiplier = "1.002";
    recipe.addend = "-0.15";
    const std::string path = (dir / ("logger" + std::to_string(i) + ".txt")).string();
    vx::bench::WriteLoggerFile(path, recipe);
    state.SourceFiles.push_back(path);
    state.SeriesInclude[i] = 1;
    ++state.StrokaSt;
    request.seriesNames.push_back("Логгер " + std::to_string(i));
  }
  const double last = kFirstReading + (kReadings - 1) * kStepMinutes / 1440.0;
  request.range = vx::TextsForLoadedRange(kFirstReading, last);
  return dir.string();
}

// The same cells as the report's data sheet: per row of the sheet, a date and
// a temperature for each file, with the report's two cell formats.
struct Timing {
  double wall = 0, cpu = 0;
};

Timing WriteBareWorkbook(const std::string& path) {
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = CpuSeconds();
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  lxw_workbook* workbook = workbook_new_opt(path.c_str(), &options);
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Данные");
  lxw_format* date = workbook_add_format(workbook);
  format_set_num_format(date, "DD/MM/YY h:mm;@");
  format_set_border(date, LXW_BORDER_THIN);
  format_set_align(date, LXW_ALIGN_CENTER);
  lxw_format* value = workbook_add_format(workbook);
  format_set_border(value, LXW_BORDER_THIN);
  format_set_align(value, LXW_ALIGN_CENTER);
  for (long long i = 0; i < kReadings; ++i) {
    const double t = kFirstReading + i * kStepMinutes / 1440.0;
    for (int f = 0; f < kFiles; ++f) {
      const auto row = static_cast<lxw_row_t>(i + 2);
      worksheet_write_number(sheet, row, static_cast<lxw_col_t>(2 * f), t, date);
      worksheet_write_number(sheet, row, static_cast<lxw_col_t>(2 * f + 1), 3.0 + f + 0.01 * (i % 700), value);
    }
  }
  if (workbook_close(workbook) != LXW_NO_ERROR) std::fprintf(stderr, "bare workbook failed\n");
  return {Seconds(start), CpuSeconds() - cpuStart};
}

// Statistics of the same 1,000,000 readings, with both limits set: alone
// over readings already in memory, and as the report makes them beside its
// sheets; each against the report's own time (target: at most 5 % more).
void TimeStatistics(const vx::ReportRequest& plain, const Timing& report) {
  std::vector<std::vector<vx::Reading>> series(kFiles);
  for (int f = 0; f < kFiles; ++f)
    for (long long i = 0; i < kReadings; ++i)
      series[f].push_back({kFirstReading + i * kStepMinutes / 1440.0, 2.0 + f + 3.0 * std::sin(i / 48.0)});
  const vx::AlarmLimits limits{7.0, 0.0, 60};
  double alone = 1e300;
  int alarms = 0;
  for (int round = 0; round < 3; ++round) {
    const double cpuStart = CpuSeconds();
    alarms = 0;
    for (const auto& readings : series) alarms += vx::ComputeStatistics(readings, limits).Alarm();
    alone = std::min(alone, CpuSeconds() - cpuStart);
  }
  vx::ProgramState state = *plain.state;
  state.UpperLimit = limits.upper;
  state.LowerLimit = limits.lower;
  state.AlarmDelay = limits.delayMinutes;
  vx::ReportRequest request = plain;
  request.state = &state;
  request.collectStatistics = true;
  Timing withStats{1e300, 1e300};
  for (int round = 0; round < 2; ++round) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = CpuSeconds();
    const vx::ReportResult result = vx::RunReport(request);
    withStats.wall = std::min(withStats.wall, Seconds(start));
    withStats.cpu = std::min(withStats.cpu, CpuSeconds() - cpuStart);
    if (result.statistics.size() != kFiles) std::printf("statistics: RUN FAILED\n");
  }
  std::printf("statistics of %lld readings from memory: %.3f s processor (%d alarms), %.1f %% of the "
              "report's processor time (target <= 5 %%)\n",
              kFiles * kReadings, alone, alarms, 100 * alone / report.cpu);
  std::printf("report with statistics and limit lines: %.3f s (%.3f s processor), %+.1f %% processor "
              "against the report without\n",
              withStats.wall, withStats.cpu, 100 * (withStats.cpu - report.cpu) / report.cpu);
}

}  // namespace

int main() {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("vexplot-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);

  SilentDialogs dialogs;
  vx::SetDialogs(&dialogs);
  vx::ProgramState state;
  vx::ReportRequest request;
  request.state = &state;
  request.showWhenDone = false;
  request.saveDir = MakeFiles(dir, state, request);

  // Best of a few rounds of each: the machine is shared, and the slowest
  // round mostly measures the neighbours.
  constexpr int kRounds = 2;
  const long memoryBefore = PeakMemoryKb();
  Timing report{1e300, 1e300};
  bool ok = true;
  long reportPeakKb = 0;
  for (int round = 0; round < kRounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = CpuSeconds();
    const vx::ReportResult result = vx::RunReport(request);
    report.wall = std::min(report.wall, Seconds(start));
    report.cpu = std::min(report.cpu, CpuSeconds() - cpuStart);
    ok = ok && result.completed && result.chartedRows.size() == kFiles && dialogs.shown == 0;
    if (round == 0) reportPeakKb = PeakMemoryKb();
  }

  Timing bare{1e300, 1e300};
  for (int round = 0; round < kRounds; ++round) {
    const Timing t = WriteBareWorkbook((dir / "bare.xlsx").string());
    bare.wall = std::min(bare.wall, t.wall);
    bare.cpu = std::min(bare.cpu, t.cpu);
  }

  const double readings = static_cast<double>(kFiles) * kReadings;
  std::printf("report: %d files x %lld readings in %.3f s (%.3f s processor): %.0f readings/s "
              "(%.0f per processor second)%s\n",
              kFiles, kReadings, report.wall, report.cpu, readings / report.wall,
              readings / report.cpu, ok ? "" : " (RUN FAILED)");
  std::printf("bare libxlsxwriter, same %.0f cells: %.3f s (%.3f s processor)\n", 2 * readings,
              bare.wall, bare.cpu);
  std::printf("ratio report / bare: %.2f wall, %.2f processor (target <= 1.3)\n",
              report.wall / bare.wall, report.cpu / bare.cpu);
  std::printf("peak memory: %.1f MB after the report (%.1f MB before it; target < 200 MB)\n",
              reportPeakKb / 1024.0, memoryBefore / 1024.0);

  TimeStatistics(request, report);

  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return ok ? 0 : 1;
}
