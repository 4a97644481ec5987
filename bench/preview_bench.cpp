// The chart window's speed and memory on the largest report: 20 files of
// 50,000 readings each. Targets: the first picture after the load at most
// 0.5 s; a redraw after a colour change and after a range change at most
// 30 ms at 1200 x 800; the kept readings at most 40 MB resident.
//
//   bench_preview_bench [rounds]
#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
constexpr double kFirstPictureTarget = 0.5, kRedrawTarget = 0.030, kMemoryTargetMb = 40;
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
    std::printf("  build %.1f ms, thin %.1f ms, draw %.1f ms\n", Seconds(t0) * 1000 - Seconds(t1) * 1000,
                Seconds(t1) * 1000 - Seconds(t2) * 1000, Seconds(t2) * 1000);
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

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

  // First picture: every file read (two at a time, as the window does).
  double firstPicture = 1e9;
  long readingsKb = 0;
  size_t keptBytes = 0;
  for (int round = 0; round < rounds; ++round) {
    ReadingsCache cache;
    ThinnedChartMemo thinning;
    const long before = ResidentKb();
    const auto began = std::chrono::steady_clock::now();
    cache.Prefetch(state.SourceFiles);
    Picture(inputs, cache, thinning);
    firstPicture = std::min(firstPicture, Seconds(began));
    readingsKb = std::max(readingsKb, ResidentKb() - before);
    keptBytes = cache.MemoryBytes();
  }

  ReadingsCache cache;
  ThinnedChartMemo thinning;
  cache.Prefetch(state.SourceFiles);
  Picture(inputs, cache, thinning);
  double colourRedraw = 1e9, rangeRedraw = 1e9;
  // Colours changed one after the other over the whole range.
  for (int round = 0; round < rounds * 4; ++round) {
    state.SeriesColor[1 + round % kFiles] ^= 0x00FF00;
    const auto began = std::chrono::steady_clock::now();
    Picture(inputs, cache, thinning);
    colourRedraw = std::min(colourRedraw, Seconds(began));
  }
  // A day's span moved along the readings.
  for (int round = 0; round < rounds * 4; ++round) {
    inputs.range = TextsForLoadedRange(first + round, first + round + 1);
    const auto began = std::chrono::steady_clock::now();
    Picture(inputs, cache, thinning);
    rangeRedraw = std::min(rangeRedraw, Seconds(began));
  }
  const double rangeWhole = [&] {
    double best = 1e9;
    for (int round = 0; round < rounds; ++round) {
      inputs.range = round % 2 ? TextsForLoadedRange(first, last) : TextsForLoadedRange(first + 1, last - 1);
      const auto began = std::chrono::steady_clock::now();
      Picture(inputs, cache, thinning);
      best = std::min(best, Seconds(began));
    }
    return best;
  }();
  // The pictures, to look at: VX_BENCH_PICTURES=<directory>.
  if (const char* pictures = std::getenv("VX_BENCH_PICTURES")) {
    inputs.range = TextsForLoadedRange(first, last);
    Picture(inputs, cache, thinning).save(QString::fromStdString(std::string(pictures) + "/whole.png"));
    inputs.range = TextsForLoadedRange(first + 3, first + 4);
    Picture(inputs, cache, thinning).save(QString::fromStdString(std::string(pictures) + "/day.png"));
  }
  std::filesystem::remove_all(dir);

  const double keptMb = static_cast<double>(keptBytes) / (1024 * 1024);
  const double residentMb = static_cast<double>(readingsKb) / 1024;
  std::printf("%d files x %lld readings, window %dx%d, best of %d rounds\n", kFiles, kReadings, kWindow.width(),
              kWindow.height(), rounds);
  std::printf("first picture after load: %.3f s (target %.1f s)\n", firstPicture, kFirstPictureTarget);
  std::printf("redraw after a colour change: %.1f ms (target %.0f ms)\n", colourRedraw * 1000, kRedrawTarget * 1000);
  std::printf("redraw after a range change: %.1f ms one day, %.1f ms nearly all (target %.0f ms)\n",
              rangeRedraw * 1000, rangeWhole * 1000, kRedrawTarget * 1000);
  std::printf("kept readings: %.1f MB held, %.1f MB resident growth of the first load (target %.0f MB)\n", keptMb,
              residentMb, kMemoryTargetMb);
  const bool met = firstPicture <= kFirstPictureTarget && colourRedraw <= kRedrawTarget &&
                   std::max(rangeRedraw, rangeWhole) <= kRedrawTarget && keptMb <= kMemoryTargetMb;
  std::printf("targets: %s\n", met ? "met" : "MISSED");
  return met ? 0 : 1;
}
