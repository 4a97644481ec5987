// The report at the sizes a year of one-minute readings brings, each run in
// a process of its own so that its peak memory is its own. Nothing runs
// unasked: the large case writes 1.5 GB of input and a workbook of some
// 340 MB.
//
//   bench_large_report_bench million [directory [rounds]]
//     one file of 1,000,000 readings with the PDF, against 20 files of
//     50,000 readings with the PDF. Targets: peak memory at most 64 MB, wall
//     time at most 1.5 times that of the 20 files.
//   bench_large_report_bench 52m [directory [rounds]]
//     100 files of 520,000 readings (52 million readings, a data sheet of
//     some 4.5 GB before compression), beside 20 files of 50,000 readings.
//     Targets: peak memory at most 100 MB, 10 million readings a second on
//     a machine of 8 cores or more (on fewer, in proportion to its cores).
//     The workbook is then read back whole: every entry's local header
//     against the central directory, every entry inflated and its CRC and
//     size checked.
//
// The files and the workbooks are written into a folder made in `directory`
// (the temporary folder by default) and removed at the end. Each case runs
// `rounds` (5 by default) interleaved rounds and gives the best of each.
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/LoggerFileMaker.h"
#include "common/OnAllCores.h"
#include "range/VisibleRange.h"
#include "report/ReportRun.h"
#include "state/DialogLayer.h"
#include "zip/ZipReader.h"

namespace {

namespace fs = std::filesystem;

constexpr double kFirstReading = 41703.375;  // 05/03/2014 09:00

// Counts what the report would have shown; nothing is ever opened.
class SilentDialogs : public vx::DialogLayer {
 public:
  int shown = 0;
  void ShowMessage(const std::string& text) override { Said(text); }
  void ShowError(const std::string& text) override { Said(text); }
  void ShowStopError(const std::string& text) override { Said(text); }
  bool AskYesNo(const std::string&) override { return false; }
  std::vector<std::string> OpenFiles(const vx::OpenFilesRequest&) override { return {}; }
  std::optional<std::uint32_t> ChooseColor(std::uint32_t) override { return std::nullopt; }
  std::optional<std::string> ChooseFolder(const std::string&, const std::string&) override {
    return std::nullopt;
  }
  void ShowModal(QWidget&) override {}
  void OpenUrl(const std::string&) override {}

 private:
  void Said(const std::string& text) {
    ++shown;
    std::fprintf(stderr, "report said: %s\n", text.c_str());
  }
};

struct Files {
  fs::path directory;
  int count = 0;
  long long readings = 0;  // per file
};

// Logger files of one-minute readings, written once for every run.
Files MakeFiles(const fs::path& directory, int count, long long readings) {
  fs::create_directories(directory);
  for (int i = 1; i <= count; ++i) {
    vx::bench::LoggerFileRecipe recipe;
    recipe.count = readings;
    recipe.stepMinutes = 1;
    recipe.firstReading = kFirstReading;
    recipe.base = 2.0 + i % 20;
    recipe.multiplier = "1.002";
    recipe.addend = "-0.15";
    vx::bench::WriteLoggerFile((directory / ("logger" + std::to_string(i) + ".txt")).string(), recipe);
  }
  return {directory, count, readings};
}

struct Run {
  bool ok = false;
  double wall = 0, cpu = 0, peakMb = 0;
  std::string workbook;
};

// The report of `files` as the report button runs it, in a child process.
Run RunReport(const Files& files, bool pdf, const fs::path& saveDir) {
  fs::create_directories(saveDir);
  // The files' texts were made in this process: what its heap still holds
  // of them would count in the child's peak, which is the report's alone.
  ::malloc_trim(0);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "bench_large_report_bench";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    SilentDialogs dialogs;
    vx::SetDialogs(&dialogs);
    vx::ProgramState state;
    vx::ReportRequest request;
    for (int i = 1; i <= files.count; ++i) {
      state.SourceFiles.push_back((files.directory / ("logger" + std::to_string(i) + ".txt")).string());
      state.SeriesInclude[i] = 1;
      ++state.StrokaSt;
      request.seriesNames.push_back("Логгер " + std::to_string(i));
    }
    request.state = &state;
    request.showWhenDone = false;
    request.pdf = pdf;
    request.saveDir = saveDir.string();
    request.range = vx::TextsForLoadedRange(kFirstReading, kFirstReading + (files.readings - 1) / 1440.0);
    const vx::ReportResult result = vx::RunReport(request);
    const bool ok = result.completed && result.failedRows.empty() && dialogs.shown == 0 &&
                    static_cast<int>(result.chartedRows.size()) == files.count && (!pdf || !result.pdfPath.empty());
    std::fflush(nullptr);
    ::_exit(ok ? 0 : 1);
  }
  Run run;
  int status = 0;
  rusage usage{};
  if (child < 0 || ::wait4(child, &status, 0, &usage) != child) return run;
  run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.cpu = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  run.peakMb = usage.ru_maxrss / 1024.0;
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  for (const auto& entry : fs::directory_iterator(saveDir))
    if (entry.path().extension() == ".xlsx") run.workbook = entry.path().string();
  return run;
}

std::uint64_t Little(const unsigned char* p, int bytes) {
  std::uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | p[i];
  return value;
}

bool ReadAt(int fd, std::uint64_t offset, unsigned char* data, size_t size) {
  for (size_t done = 0; done < size;) {
    const ssize_t n = ::pread(fd, data + done, size - done, static_cast<off_t>(offset + done));
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Every entry of the workbook read back: its local header (or data
// descriptor) says what the central directory says, and its data inflate
// to the CRC and size both give. Returns the bytes inflated, or -1.
long long CheckWorkbook(const std::string& path) {
  vx::sheet::ZipReader zip(path);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  long long total = 0;
  bool ok = true;
  const auto fail = [&](const vx::sheet::ZipEntryInfo& e, const char* what) {
    std::printf("  %s: %s\n", e.name.c_str(), what);
    ok = false;
  };
  for (const vx::sheet::ZipEntryInfo& e : zip.Entries()) {
    unsigned char local[30];
    if (!ReadAt(fd, e.localOffset, local, sizeof local) || Little(local, 4) != 0x04034b50) {
      fail(e, "no local header");
      continue;
    }
    const std::uint64_t flags = Little(local + 6, 2), nameLength = Little(local + 26, 2),
                        extraLength = Little(local + 28, 2);
    std::vector<unsigned char> rest(nameLength + extraLength);
    ReadAt(fd, e.localOffset + 30, rest.data(), rest.size());
    if (std::string(rest.begin(), rest.begin() + static_cast<long>(nameLength)) != e.name) fail(e, "local name");
    if (Little(local + 8, 2) != e.method) fail(e, "local method");
    std::uint64_t crc = Little(local + 14, 4), compressed = Little(local + 18, 4), size = Little(local + 22, 4);
    const bool zip64 = size == 0xFFFFFFFF;
    if (zip64) {  // both sizes in the local ZIP64 field
      for (size_t at = nameLength; at + 4 <= rest.size();) {
        const std::uint64_t id = Little(&rest[at], 2), length = Little(&rest[at + 2], 2);
        if (id == 1 && length >= 16 && at + 4 + 16 <= rest.size()) {
          size = Little(&rest[at + 4], 8);
          compressed = Little(&rest[at + 12], 8);
        }
        at += 4 + length;
      }
    }
    const std::uint64_t data = e.localOffset + 30 + nameLength + extraLength;
    if (flags & 8) {  // the data descriptor after the data
      unsigned char descriptor[24];
      std::uint64_t at = data + e.compressedSize;
      ReadAt(fd, at, descriptor, 4);
      if (Little(descriptor, 4) == 0x08074b50) at += 4;
      const int width = zip64 ? 8 : 4;
      ReadAt(fd, at, descriptor, 4 + 2 * width);
      crc = Little(descriptor, 4);
      compressed = Little(descriptor + 4, width);
      size = Little(descriptor + 4 + width, width);
    }
    if (crc != e.crc || compressed != e.compressedSize || size != e.size)
      fail(e, "local header or data descriptor differs from the central directory");
    // The data, inflated piece by piece.
    z_stream z{};
    inflateInit2(&z, -MAX_WBITS);
    uLong sum = crc32_z(0, nullptr, 0);
    std::uint64_t inflated = 0;
    int result = Z_OK;
    std::vector<unsigned char> out(1 << 20);
    zip.CopyStored(e, [&](const char* piece, size_t length) {
      if (e.method == 0) {
        sum = crc32_z(sum, reinterpret_cast<const Bytef*>(piece), length);
        inflated += length;
        return;
      }
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece));
      z.avail_in = static_cast<uInt>(length);
      while (z.avail_in > 0 && result == Z_OK) {
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        result = inflate(&z, Z_NO_FLUSH);
        const size_t got = out.size() - z.avail_out;
        sum = crc32_z(sum, out.data(), got);
        inflated += got;
      }
    });
    while (e.method != 0 && result == Z_OK) {  // what inflate still holds
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      result = inflate(&z, Z_FINISH);
      const size_t got = out.size() - z.avail_out;
      sum = crc32_z(sum, out.data(), got);
      inflated += got;
      if (got == 0 && result == Z_BUF_ERROR) break;
    }
    inflateEnd(&z);
    if (e.method != 0 && result != Z_STREAM_END) fail(e, "the data do not inflate to their end");
    if (sum != e.crc) fail(e, "CRC");
    if (inflated != e.size) fail(e, "size");
    total += static_cast<long long>(inflated);
  }
  ::close(fd);
  return ok ? total : -1;
}

const char* Verdict(bool met) { return met ? "met" : "NOT MET"; }

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
  if ((mode != "million" && mode != "52m") || rounds < 1) {
    std::printf("usage: %s million|52m [directory [rounds]]\n", argv[0]);
    return 2;
  }
  const fs::path root = fs::path(argc > 2 ? argv[2] : fs::temp_directory_path().string()) /
                        ("vexplot-large-bench-" + std::to_string(::getpid()));
  bool met = true;
  const Files twenty = MakeFiles(root / "twenty", 20, 50000);
  if (mode == "million") {
    const Files one = MakeFiles(root / "one", 1, 1000000);
    Run best, base;
    best.wall = base.wall = 1e300;
    for (int round = 0; round < rounds; ++round) {  // interleaved, best of each
      const Run a = RunReport(one, true, root / ("one-out-" + std::to_string(round)));
      const Run b = RunReport(twenty, true, root / ("twenty-out-" + std::to_string(round)));
      if (!a.ok || !b.ok) {
        std::printf("a report FAILED\n");
        met = false;
      }
      if (a.wall < best.wall) best = a;
      if (b.wall < base.wall) base = b;
      best.peakMb = std::max(best.peakMb, a.peakMb);
      fs::remove_all(root / ("one-out-" + std::to_string(round)));
      fs::remove_all(root / ("twenty-out-" + std::to_string(round)));
    }
    std::printf("one file of 1,000,000 readings with the PDF: %.2f s (%.2f s processor), peak %.1f MB "
                "(target <= 64 MB) %s\n",
                best.wall, best.cpu, best.peakMb, Verdict(best.peakMb <= 64));
    std::printf("20 files of 50,000 readings with the PDF: %.2f s (%.2f s processor), peak %.1f MB\n", base.wall,
                base.cpu, base.peakMb);
    std::printf("ratio: %.2f (target <= 1.5) %s\n", best.wall / base.wall, Verdict(best.wall <= 1.5 * base.wall));
    met = met && best.peakMb <= 64 && best.wall <= 1.5 * base.wall;
  } else {
    std::printf("writing 100 files of 520,000 readings into %s ...\n", root.c_str());
    std::fflush(stdout);
    const Files hundred = MakeFiles(root / "hundred", 100, 520000);
    Run base, large;
    base.wall = large.wall = 1e300;
    bool ok = true;
    for (int round = 0; round < rounds; ++round) {  // interleaved, best of each; the last workbook kept
      fs::remove_all(root / "twenty-out");
      fs::remove_all(root / "hundred-out");
      const Run b = RunReport(twenty, false, root / "twenty-out");
      const Run a = RunReport(hundred, false, root / "hundred-out");
      ok = ok && a.ok && b.ok;
      if (b.wall < base.wall) base = b;
      const double peak = std::max(large.peakMb, a.peakMb);
      if (a.wall < large.wall) large = a;
      large.peakMb = peak;
      large.workbook = a.workbook;
    }
    base.ok = large.ok = ok;
    const double baseRate = 20 * 50000 / base.wall, largeRate = 100 * 520000 / large.wall;
    // Ten million a second from 8 cores on; a machine of fewer is asked for its share.
    const std::size_t cores = vx::CoreCount();
    const double targetRate = 10e6 * static_cast<double>(std::min<std::size_t>(cores, 8)) / 8;
    std::printf("best of %d interleaved rounds on %zu cores\n", rounds, cores);
    std::printf("20 files of 50,000 readings: %.2f s (%.2f s processor), %.0f readings/s, peak %.1f MB%s\n",
                base.wall, base.cpu, baseRate, base.peakMb, base.ok ? "" : " (FAILED)");
    std::printf("100 files of 520,000 readings: %.2f s (%.2f s processor), %.0f readings/s (target >= %.0f) %s, "
                "peak %.1f MB (target <= 100 MB) %s%s\n",
                large.wall, large.cpu, largeRate, targetRate, Verdict(largeRate >= targetRate), large.peakMb,
                Verdict(large.peakMb <= 100), large.ok ? "" : " (FAILED)");
    met = met && base.ok && large.ok && largeRate >= targetRate && large.peakMb <= 100;
    if (large.ok) {
      std::printf("workbook %.1f MB; reading it back ...\n", fs::file_size(large.workbook) / 1048576.0);
      std::fflush(stdout);
      const auto start = std::chrono::steady_clock::now();
      const long long inflated = CheckWorkbook(large.workbook);
      std::printf("read back whole, every CRC and size checked: %s (%.1f MB inflated in %.1f s)\n",
                  inflated >= 0 ? "ok" : "FAILED", inflated / 1048576.0,
                  std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      met = met && inflated >= 0;
    }
  }
  std::error_code ec;
  fs::remove_all(root, ec);
  std::printf("targets: %s\n", met ? "all met" : "NOT ALL MET");
  return met ? 0 : 1;
}
