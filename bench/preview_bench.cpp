// The chart window's speed and memory on the largest report: 20 files of
// 50,000 readings each at 1200 x 800. Targets: the first picture after the
// load at most 0.1 s; a redraw after a colour change and after a change to
// nearly the whole range at most 16 ms each (60 frames a second); the kept
// readings at most 40 MB. Rounds are interleaved and the best of each kind
// is taken, since the machine may be shared.
//
//   bench_preview_bench [rounds] [first|colour|day|whole]...
//
// With kinds named only those are timed (for a profiler). VX_BENCH_PHASES=1
// prints the parts of every picture; VX_BENCH_PICTURES=<directory> saves
// the pictures of the whole range and of one day.
#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "bench/LoggerFileMaker.h"
#include "preview/ChartImage.h"
#include "preview/PreviewChart.h"
#include "preview/ReadingsCache.h"
#include "range/VisibleRange.h"

using namespace vx;

namespace {

constexpr int kFiles = 20;
constexpr int kStepMinutes = 15;
constexpr long long kReadings = 50000;
constexpr double kFirstPictureTarget = 0.100, kRedrawTarget = 0.016, kMemoryTargetMb = 40;
const QSize kWindow(1200, 800);
constexpr double kPixelsPerPoint = 96.0 / 72.0;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Resident memory of the process in kB.
long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// What the window does on a change: the chart from the kept readings, thinned
// to the window's columns and drawn.
QImage Picture(const PreviewInputs& inputs, ReadingsCache& cache, ThinnedChartMemo& thinning) {
  const auto t0 = std::chrono::steady_clock::now();
  const PreviewChart chart = BuildPreviewChart(inputs, cache);
  if (!chart.chart) std::abort();
  const auto t1 = std::chrono::steady_clock::now();
  const sheet::ChartPicture thinned = thinning.Thinned(chart, kWindow.width());
  const auto t2 = std::chrono::steady_clock::now();
  QImage image = RenderChartImage(thinned, kWindow, kPixelsPerPoint);
  if (std::getenv("VX_BENCH_PHASES"))
    std::printf("  build %.1f ms, thin %.1f ms, draw %.1f ms\n",
                std::chrono::duration<double, std::milli>(t1 - t0).count(),
                std::chrono::duration<double, std::milli>(t2 - t1).count(), Seconds(t2) * 1000);
  return image;
}

const char* Verdict(bool met) { return met ? "met" : "NOT MET"; }

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  std::set<std::string> kinds;
  for (int i = 2; i < argc; ++i) kinds.insert(argv[i]);
  const auto timed = [&](const char* kind) { return kinds.empty() || kinds.count(kind); };

  const auto dir = std::filesystem::temp_directory_path() / ("preview_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  ProgramState state;
  for (int f = 0; f < kFiles; ++f) {
    bench::LoggerFileRecipe recipe;
    // The files of the report's benchmark.
    recipe.count = kReadings;
    recipe.stepMinutes = kStepMinutes;
    recipe.base = 2.0 + f;
    recipe.multiplier = "1.002";
    recipe.addend = "-0.15";
    const std::string path = (dir / ("logger" + std::to_string(f + 1) + ".txt")).string();
    bench::WriteLoggerFile(path, recipe);
    state.SourceFiles.push_back(path);
    state.SeriesInclude[f + 1] = 1;
  }
  state.StrokaSt = kFiles + 1;
  bench::LoggerFileRecipe recipe;
  const TDateTime first = recipe.firstReading, last = first + (kReadings - 1) * kStepMinutes / 1440.0;
  PreviewInputs inputs;
  inputs.state = &state;
  for (int f = 0; f < kFiles; ++f) inputs.seriesNames.push_back("logger" + std::to_string(f + 1));
  inputs.range = TextsForLoadedRange(first, last);
  inputs.title = "Проверка скорости";

  ReadingsCache cache;
  ThinnedChartMemo thinning;
  cache.Prefetch(state.SourceFiles);
  Picture(inputs, cache, thinning);

  double firstPicture = 1e9, colourRedraw = 1e9, dayRedraw = 1e9, wholeRedraw = 1e9;
  long readingsKb = 0;
  size_t keptBytes = 0;
  for (int round = 0; round < rounds; ++round) {
    if (timed("first")) {
      // Every file read (two at a time, as the window does) and drawn.
      ReadingsCache fresh;
      ThinnedChartMemo freshThinning;
      inputs.range = TextsForLoadedRange(first, last);
      const long before = ResidentKb();
      const auto began = std::chrono::steady_clock::now();
      fresh.Prefetch(state.SourceFiles);
      Picture(inputs, fresh, freshThinning);
      firstPicture = std::min(firstPicture, Seconds(began));
      readingsKb = std::max(readingsKb, ResidentKb() - before);
      keptBytes = fresh.MemoryBytes();
    }
    if (timed("colour")) {
      // Colours changed one after the other over the whole range.
      inputs.range = TextsForLoadedRange(first, last);
      Picture(inputs, cache, thinning);
      for (int change = 0; change < 4; ++change) {
        state.SeriesColor[1 + (round * 4 + change) % kFiles] ^= 0x00FF00;
        const auto began = std::chrono::steady_clock::now();
        Picture(inputs, cache, thinning);
        colourRedraw = std::min(colourRedraw, Seconds(began));
      }
    }
    if (timed("day")) {
      // A day's span moved along the readings.
      for (int change = 0; change < 4; ++change) {
        const double day = first + round * 4 + change;
        inputs.range = TextsForLoadedRange(day, day + 1);
        const auto began = std::chrono::steady_clock::now();
        Picture(inputs, cache, thinning);
        dayRedraw = std::min(dayRedraw, Seconds(began));
      }
    }
    if (timed("whole")) {
      // Nearly the whole range, a day less at either end and back.
      for (int change = 0; change < 4; ++change) {
        inputs.range = change % 2 ? TextsForLoadedRange(first, last) : TextsForLoadedRange(first + 1, last - 1);
        const auto began = std::chrono::steady_clock::now();
        Picture(inputs, cache, thinning);
        wholeRedraw = std::min(wholeRedraw, Seconds(began));
      }
    }
  }
  if (const char* pictures = std::getenv("VX_BENCH_PICTURES")) {
    inputs.range = TextsForLoadedRange(first, last);
    Picture(inputs, cache, thinning).save(QString::fromStdString(std::string(pictures) + "/whole.png"));
    inputs.range = TextsForLoadedRange(first + 3, first + 4);
    Picture(inputs, cache, thinning).save(QString::fromStdString(std::string(pictures) + "/day.png"));
  }
  std::filesystem::remove_all(dir);

  std::printf("chart window: %d files x %lld readings, window %dx%d, best of %d interleaved rounds\n", kFiles,
              kReadings, kWindow.width(), kWindow.height(), rounds);
  bool met = true;
  if (timed("first")) {
    const double keptMb = static_cast<double>(keptBytes) / (1024 * 1024);
    std::printf("first picture after the load: %.3f s (target <= %.1f s) %s\n", firstPicture, kFirstPictureTarget,
                Verdict(firstPicture <= kFirstPictureTarget));
    std::printf("kept readings: %.1f MB held, %.1f MB resident growth of the first load (target <= %.0f MB) %s\n",
                keptMb, readingsKb / 1024.0, kMemoryTargetMb, Verdict(keptMb <= kMemoryTargetMb));
    met = met && firstPicture <= kFirstPictureTarget && keptMb <= kMemoryTargetMb;
  }
  if (timed("colour")) {
    std::printf("redraw after a colour change: %.1f ms (target <= %.0f ms) %s\n", colourRedraw * 1000,
                kRedrawTarget * 1000, Verdict(colourRedraw <= kRedrawTarget));
    met = met && colourRedraw <= kRedrawTarget;
  }
  if (timed("whole")) {
    std::printf("redraw after a change to nearly the whole range: %.1f ms (target <= %.0f ms) %s\n",
                wholeRedraw * 1000, kRedrawTarget * 1000, Verdict(wholeRedraw <= kRedrawTarget));
    met = met && wholeRedraw <= kRedrawTarget;
  }
  if (timed("day"))
    std::printf("redraw after a change to one day's range: %.1f ms (no target of its own)\n", dayRedraw * 1000);
  std::printf("targets: %s\n", met ? "all met" : "NOT ALL MET");
  return met ? 0 : 1;
}
