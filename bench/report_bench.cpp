// Times a whole report of 20 files × 50,000 readings (reading, correcting,
// the workbook and its save, as the report button runs it, without a window)
// against a bare libxlsxwriter program writing the same 2,000,000 cells
// (constant-memory mode), against the compressor alone deflating the
// report's data sheet part at the level the save uses on one thread, and
// against pigz at level 1 on all the cores compressing the same part from a
// file: the floor a report on every core can approach. Rounds are
// interleaved and the best of each is compared, since the machine is
// shared. Also reports the peak memory, what the statistics and the daily
// journal add to the report, and what signing the PDF and entering the
// report in the register add.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>
#include <zlib.h>

#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

#include "bench/LoggerFileMaker.h"
#include "common/OnAllCores.h"
#include "common/TextFile.h"
#include "pdf/PdfFile.h"
#include "report/ReportRun.h"
#include "state/DialogLayer.h"
#include "stats/Statistics.h"
#include "tests/support/TestCertificates.h"
#include "zip/ParallelDeflate.h"
#include "zip/ZipReader.h"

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

// The readings of file `i`, the same whichever kind of file holds them.
vx::bench::LoggerFileRecipe RecipeOf(int i) {
  vx::bench::LoggerFileRecipe recipe;
  recipe.count = kReadings;
  recipe.stepMinutes = kStepMinutes;
  recipe.firstReading = kFirstReading;
  recipe.base = 2.0 + i;
  return recipe;
}

std::string MakeFiles(const std::filesystem::path& dir, vx::ProgramState& state,
                      vx::ReportRequest& request) {
  for (int i = 1; i <= kFiles; ++i) {
    vx::bench::LoggerFileRecipe recipe = RecipeOf(i);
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

// One thread deflating the whole part in one call, at the save's level.
Timing CompressAlone(const std::string& xml) {
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = CpuSeconds();
  z_stream z{};
  deflateInit2(&z, vx::sheet::ParallelDeflate::kLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, static_cast<uLong>(xml.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(xml.data()));
  z.avail_in = static_cast<uInt>(xml.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  deflateEnd(&z);
  return {Seconds(start), CpuSeconds() - cpuStart};
}

// `pigz -1 -p N -c` on the part's file, written beside it, as a process of
// its own; nullopt when there is no pigz to run.
std::optional<Timing> RunPigz(const std::string& part, std::size_t threads) {
  const std::string out = part + ".gz", cores = std::to_string(threads);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0) ::_exit(126);
    ::execlp("pigz", "pigz", "-1", "-p", cores.c_str(), "-c", part.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || ::wait4(child, &status, 0, &usage) != child) return std::nullopt;
  const double wall = Seconds(start);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return Timing{wall, usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                          (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6};
}

// Statistics of the same 1,000,000 readings judged by `limits`: alone over
// readings already in memory, and as the report makes them beside its
// sheets, with the sheets "Статистика" and "Отклонения" and the limit lines;
// each against the report's own time (target: at most 5 % more).
void TimeStatistics(const vx::ReportRequest& plain, const Timing& report, const char* what,
                    const vx::AlarmLimits& limits) {
  std::vector<std::vector<vx::Reading>> series(kFiles);
  for (int f = 0; f < kFiles; ++f)
    for (long long i = 0; i < kReadings; ++i)
      series[f].push_back({kFirstReading + i * kStepMinutes / 1440.0, 2.0 + f + 3.0 * std::sin(i / 48.0)});
  double alone = 1e300;
  int alarms = 0;
  std::size_t logged = 0;
  for (int round = 0; round < 3; ++round) {
    const double cpuStart = CpuSeconds();
    alarms = 0;
    logged = 0;
    for (const auto& readings : series) {
      const vx::SeriesStatistics s = vx::ComputeStatistics(readings, limits);
      alarms += s.Alarm();
      for (const vx::Excursions* e : {s.upper ? &*s.upper : nullptr, s.lower ? &*s.lower : nullptr})
        if (e) logged += e->log.size();
      for (const vx::Excursions& e : s.zones) logged += e.log.size();
    }
    alone = std::min(alone, CpuSeconds() - cpuStart);
  }
  vx::ProgramState state = *plain.state;
  state.SetCommonLimits(limits);
  vx::ReportRequest request = plain;
  request.state = &state;
  request.collectStatistics = true;
  request.statisticsSheet = true;
  Timing withStats{1e300, 1e300};
  std::size_t inLog = 0;
  for (int round = 0; round < 5; ++round) {  // as many rounds as the report without, best of each
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = CpuSeconds();
    const vx::ReportResult result = vx::RunReport(request);
    withStats.wall = std::min(withStats.wall, Seconds(start));
    withStats.cpu = std::min(withStats.cpu, CpuSeconds() - cpuStart);
    if (result.statistics.size() != kFiles) std::printf("statistics: RUN FAILED\n");
    inLog = result.excursions.entries.size();
    std::error_code removed;
    std::filesystem::remove(result.workbookPath, removed);
  }
  std::printf("statistics (%s) of %lld readings from memory: %.3f s processor (%d alarms, %zu excursions "
              "logged), %.1f %% of the report's processor time (target <= 5 %%)\n",
              what, kFiles * kReadings, alone, alarms, logged, 100 * alone / report.cpu);
  const double extra = (withStats.cpu - report.cpu) / report.cpu;
  std::printf("report with statistics, excursion log and limit lines (%s): %.3f s (%.3f s processor), %zu "
              "excursions on the log's sheet, %+.1f %% processor against the report without (target <= +5 %%) %s\n",
              what, withStats.wall, withStats.cpu, inLog, 100 * extra, extra <= 0.05 ? "ok" : "OVER");
}

// Eight zones: the fridge procedure's two limits, each with its own delay,
// and six zones above and below, of each rule, across the readings' swing.
vx::AlarmLimits EightZones() {
  vx::AlarmLimits limits{7.0, 0.0, 60, 240};
  limits.upperDelayMinutes = 60;
  limits.lowerDelayMinutes = 15;
  limits.zones = {{"Предупреждение", true, 5, std::nullopt, 600}, {"Действие", true, 6, 30, std::nullopt},
                  {"Жара", true, 8, 0, std::nullopt},            {"Холод", false, 1, 10, std::nullopt},
                  {"Мороз", false, -0.5, std::nullopt, 120},     {"Край", false, -1, 60, 240}};
  return limits;
}

Timing BestOfRounds(const vx::ReportRequest& request, int rounds, size_t statistics = 0) {
  Timing best{1e300, 1e300};
  for (int round = 0; round < rounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = CpuSeconds();
    const vx::ReportResult result = vx::RunReport(request);
    best.wall = std::min(best.wall, Seconds(start));
    best.cpu = std::min(best.cpu, CpuSeconds() - cpuStart);
    if (!result.completed || result.statistics.size() != statistics || result.journalLeftOut)
      std::printf("RUN FAILED\n");
    std::error_code removed;
    std::filesystem::remove(result.workbookPath, removed);
    if (!result.pdfPath.empty()) std::filesystem::remove(result.pdfPath, removed);
  }
  return best;
}

void PrintExtra(const char* what, const Timing& with, const Timing& without, const char* against) {
  const double extra = (with.cpu - without.cpu) / without.cpu;
  std::printf("%s: %.3f s (%.3f s processor), %+.1f %% processor against %s (target <= +5 %%) %s\n", what, with.wall,
              with.cpu, 100 * extra, against, extra <= 0.05 ? "ok" : "OVER");
}

// Rounds of `a` and `b` interleaved, best of each: the neighbours on a
// shared machine slow both alike.
std::pair<Timing, Timing> BestOfInterleaved(const vx::ReportRequest& a, const vx::ReportRequest& b, int rounds,
                                            size_t statistics = 0) {
  Timing bestA{1e300, 1e300}, bestB{1e300, 1e300};
  for (int round = 0; round < rounds; ++round) {
    for (auto [request, best] : {std::pair{&a, &bestA}, std::pair{&b, &bestB}}) {
      const Timing t = BestOfRounds(*request, 1, statistics);
      best->wall = std::min(best->wall, t.wall);
      best->cpu = std::min(best->cpu, t.cpu);
    }
  }
  return {bestA, bestB};
}

// The journal of the same series (521 days each, at two set times): on the
// plain report, on the report with the statistics and both limits, and
// its pages on the report's PDF; each against the same report without it,
// their rounds interleaved.
void TimeJournal(const vx::ReportRequest& plain) {
  constexpr int kRounds = 7;
  vx::ReportRequest request = plain;
  request.journal = true;
  const auto [without, with] = BestOfInterleaved(plain, request, kRounds);
  PrintExtra("report with the journal sheet", with, without, "the report without");

  vx::ProgramState state = *plain.state;
  state.UpperLimit = 7.0;
  state.LowerLimit = 0.0;
  state.AlarmDelay = 60;
  state.AlarmTotalDelay = 240;
  vx::ReportRequest judged = plain;
  judged.state = &state;
  judged.collectStatistics = true;
  judged.statisticsSheet = true;
  vx::ReportRequest judgedJournal = judged;
  judgedJournal.journal = true;
  const auto [judgedWithout, judgedWith] = BestOfInterleaved(judged, judgedJournal, kRounds, kFiles);
  PrintExtra("report with statistics, limit lines and the journal", judgedWith, judgedWithout,
             "the same without the journal");

  vx::ReportRequest pdf = plain;
  pdf.pdf = true;
  vx::ReportRequest pages = pdf;
  pages.journal = true;
  const auto [withPdf, withPages] = BestOfInterleaved(pdf, pages, 3);
  std::printf("report with the PDF: %.3f s (%.3f s processor); with the journal and its %d pages: %.3f s "
              "(%.3f s processor)\n",
              withPdf.wall, withPdf.cpu, kFiles * 18, withPages.wall, withPages.cpu);
}

// The report with its PDF and facts, signed (an RSA key of 2048 bits) and
// not, in interleaved rounds, best of each (target: signing adds at most
// 50 ms); and the report without its facts entered in the register and in
// none: its sources hashed once more for the register.
void TimeSigningAndRegister(const vx::ReportRequest& plain, const std::filesystem::path& dir) {
  vx::test::TestAuthority authority;
  vx::test::CertificateOptions signer;
  signer.rsa = true;
  const std::string p12 = authority.WriteSigner((dir / "signer.p12").string(), signer);
  vx::SecretText password;
  password.Append(signer.password);
  vx::ReportRequest unsignedPdf = plain;
  unsignedPdf.pdf = true;
  unsignedPdf.infoSheet = true;
  vx::ReportRequest signedPdf = unsignedPdf;
  const auto opening = std::chrono::steady_clock::now();
  signedPdf.signature = vx::ReportSignature{vx::pdf::SigningCredentials::FromPkcs12(p12, password), "составил"};
  const double opened = Seconds(opening);
  vx::ReportRequest entered = plain;
  entered.registerPath = (dir / "register.jsonl").string();
  const vx::ReportRequest* requests[] = {&unsignedPdf, &signedPdf, &plain, &entered};
  double best[4] = {1e300, 1e300, 1e300, 1e300}, cpu[4] = {1e300, 1e300, 1e300, 1e300};
  bool ok = true;
  for (int round = 0; round < 5; ++round)
    for (int i = 0; i < 4; ++i) {
      const auto start = std::chrono::steady_clock::now();
      const double cpuStart = CpuSeconds();
      const vx::ReportResult result = vx::RunReport(*requests[i]);
      best[i] = std::min(best[i], Seconds(start));
      cpu[i] = std::min(cpu[i], CpuSeconds() - cpuStart);
      ok = ok && result.completed && (i != 1 || result.signature);
      std::error_code ec;
      for (const std::string& path : {result.workbookPath, result.pdfPath})
        if (!path.empty()) std::filesystem::remove(path, ec);
    }
  // The signature alone on the report's PDF, out of the noise of the whole run.
  const vx::ReportResult one = vx::RunReport(unsignedPdf);
  const std::string pdfBytes = vx::ReadFileBytes(one.pdfPath);
  vx::pdf::SignatureRequest alone;
  alone.credentials = signedPdf.signature->credentials;
  alone.fieldName = "Составил";
  alone.reason = "составил";
  alone.time = std::time(nullptr);
  alone.places = {{"Составил", vx::pdf::PdfFile(pdfBytes).Pages().size() - 1, 100, 100, 300, 33}};
  double signOnly = 1e300;
  for (int round = 0; round < 20; ++round) {
    const auto start = std::chrono::steady_clock::now();
    ok = ok && !vx::pdf::SignPdf(pdfBytes, alone).empty();
    signOnly = std::min(signOnly, Seconds(start));
  }
  std::printf("opening the certificate file (first time, with OpenSSL's providers): %.1f ms; signing the report's "
              "PDF (%.1f MB) alone: %.1f ms\n",
              opened * 1000, pdfBytes.size() / 1048576.0, signOnly * 1000);
  const double signing = (best[1] - best[0]) * 1000;
  std::printf("report with PDF and facts: %.3f s, signed: %.3f s: signing adds %.1f ms (target <= 50 ms) %s%s\n",
              best[0], best[1], signing, signing <= 50 ? "ok" : "OVER", ok ? "" : " (RUN FAILED)");
  std::printf("report without facts: %.3f s, entered in the register: %.3f s: the register adds %.1f ms wall, "
              "%.1f ms processor (its %d sources hashed once more, beside the rows)\n",
              best[2], best[3], (best[3] - best[2]) * 1000, (cpu[3] - cpu[2]) * 1000, kFiles);
}

}  // namespace

// The same report of the same readings as tables of another logger
// (semicolons, decimal comma, three title lines), one file for each logger
// file, timed by turns with the logger files' report: within 1.5 times it.
void TimeTables(const vx::ReportRequest& loggers, const std::filesystem::path& dir) {
  vx::ProgramState state = *loggers.state;
  vx::ReportRequest request = loggers;
  request.state = &state;
  for (int i = 1; i <= kFiles; ++i) {
    const std::string path = (dir / ("table" + std::to_string(i) + ".csv")).string();
    vx::bench::WriteFile(path, vx::bench::MakeSemicolonTableText(RecipeOf(i)));
    state.SourceFiles[static_cast<size_t>(i - 1)] = path;
    state.SeriesLayout[static_cast<size_t>(i)] = vx::bench::kSemicolonTableLayout;
  }
  double logger = 1e300, table = 1e300;
  bool ok = true;
  for (int round = 0; round < 3; ++round) {
    for (const vx::ReportRequest* run : {&loggers, static_cast<const vx::ReportRequest*>(&request)}) {
      const auto start = std::chrono::steady_clock::now();
      const vx::ReportResult result = vx::RunReport(*run);
      double& best = run == &loggers ? logger : table;
      best = std::min(best, Seconds(start));
      ok = ok && result.completed && result.chartedRows.size() == kFiles;
      std::error_code removed;
      std::filesystem::remove(result.workbookPath, removed);
    }
  }
  std::printf("report of %d tables x %lld readings: %.3f s, of the same readings as logger files: %.3f s: "
              "%.2f x (target <= 1.5) %s%s\n",
              kFiles, kReadings, table, logger, table / logger, table <= 1.5 * logger ? "ok" : "OVER",
              ok ? "" : " (RUN FAILED)");
}

int main(int argc, char** argv) {
  // The PDF of the signed report is drawn with the fonts of the GUI library.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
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

  // Rounds of the three interleaved, best of each: the machine is shared,
  // and the slowest rounds mostly measure the neighbours.
  constexpr int kRounds = 5;
  const long memoryBefore = PeakMemoryKb();
  Timing report{1e300, 1e300}, bare{1e300, 1e300}, compressor{1e300, 1e300}, pigz{1e300, 1e300};
  bool ok = true, havePigz = true;
  const std::size_t cores = vx::CoreCount();
  const std::string partFile = (dir / "sheet2.xml").string();
  long reportPeakKb = 0;
  std::string dataSheet;
  double compressedMb = 0;
  const auto best = [](Timing& b, const Timing& t) {
    b.wall = std::min(b.wall, t.wall);
    b.cpu = std::min(b.cpu, t.cpu);
  };
  for (int round = 0; round < kRounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = CpuSeconds();
    const vx::ReportResult result = vx::RunReport(request);
    best(report, {Seconds(start), CpuSeconds() - cpuStart});
    ok = ok && result.completed && result.chartedRows.size() == kFiles && dialogs.shown == 0;
    if (round == 0) {
      reportPeakKb = PeakMemoryKb();
      // The part the compressor alone is timed on, read once (outside the
      // timings and after the report's peak memory was taken).
      dataSheet = vx::sheet::ReadZipEntry(result.workbookPath, "xl/worksheets/sheet2.xml").value_or("");
      const vx::sheet::ZipReader workbook(result.workbookPath);
      for (const auto& e : workbook.Entries())
        if (e.name == "xl/worksheets/sheet2.xml") compressedMb = e.compressedSize / 1048576.0;
      std::ofstream(partFile, std::ios::binary) << dataSheet;
    }
    std::error_code removed;
    std::filesystem::remove(result.workbookPath, removed);
    best(bare, WriteBareWorkbook((dir / "bare.xlsx").string()));
    best(compressor, CompressAlone(dataSheet));
    if (havePigz) {
      const std::optional<Timing> run = RunPigz(partFile, cores);
      havePigz = run.has_value();
      if (run) best(pigz, *run);
    }
  }

  const double readings = static_cast<double>(kFiles) * kReadings;
  std::printf("best of %d interleaved rounds on %zu cores\n", kRounds, cores);
  std::printf("report: %d files x %lld readings in %.3f s (%.3f s processor): %.0f readings/s "
              "(%.0f per processor second)%s\n",
              kFiles, kReadings, report.wall, report.cpu, readings / report.wall,
              readings / report.cpu, ok ? "" : " (RUN FAILED)");
  std::printf("bare libxlsxwriter (constant memory), same %.0f cells: %.3f s (%.3f s processor)\n",
              2 * readings, bare.wall, bare.cpu);
  std::printf("zlib level %d alone on the data sheet part (%.1f MB -> %.1f MB in the workbook): %.3f s\n",
              vx::sheet::ParallelDeflate::kLevel, dataSheet.size() / 1048576.0, compressedMb, compressor.wall);
  const double bareRatio = report.wall / bare.wall, compressorRatio = report.wall / compressor.wall;
  std::printf("ratio report / bare libxlsxwriter: %.2f wall, %.2f processor (target <= 0.4) %s\n", bareRatio,
              report.cpu / bare.cpu, bareRatio <= 0.4 ? "ok" : "OVER");
  std::printf("ratio report / compressor alone: %.2f wall (target <= 1.2) %s\n", compressorRatio,
              compressorRatio <= 1.2 ? "ok" : "OVER");
  if (havePigz) {
    const double pigzRatio = report.wall / pigz.wall;
    std::printf("pigz -1 -p %zu on the data sheet part: %.3f s (%.3f s processor); ratio report / pigz: %.2f wall "
                "(target <= 2) %s\n",
                cores, pigz.wall, pigz.cpu, pigzRatio, pigzRatio <= 2 ? "ok" : "OVER");
  } else {
    std::printf("pigz -1 -p %zu on the data sheet part: no pigz to run\n", cores);
  }
  std::printf("peak memory: %.1f MB after the report (%.1f MB before it; target < 100 MB) %s\n",
              reportPeakKb / 1024.0, memoryBefore / 1024.0, reportPeakKb < 100 * 1024 ? "ok" : "OVER");

  TimeTables(request, dir);
  TimeStatistics(request, report, "both limits and both delays", vx::AlarmLimits{7.0, 0.0, 60, 240});
  TimeStatistics(request, report, "8 zones", EightZones());
  TimeJournal(request);
  TimeSigningAndRegister(request, dir);

  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return ok ? 0 : 1;
}
