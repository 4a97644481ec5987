// Throughput of the summary reader on a generated read-out of 1,000,000
// readings: the loader reads every chosen file with it, in pieces of 1 MB.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/LoggerFileMaker.h"
#include "loggerfile/SummaryReader.h"

namespace {

// Best of five runs: the machine is shared, the best run shows the reader.
void Measure(const std::string& path, long long readings, const char* encoding) {
  double best = 1e30;
  vx::FileSummary summary;
  for (int run = 0; run < 5; ++run) {
    const auto start = std::chrono::steady_clock::now();
    summary = vx::ReadSummary(path);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  std::printf("SummaryReader, %s: %lld readings in %.3f s, %.1f million lines/s (%s - %s)\n",
              encoding, readings, best, readings / best / 1e6, summary.firstText.c_str(),
              summary.lastText.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const long long readings = argc > 1 ? std::stoll(argv[1]) : 1000000;
  const std::string path =
      (std::filesystem::temp_directory_path() / "vexplot-summary-bench.txt").string();
  for (bool utf8 : {false, true}) {
    vx::bench::LoggerFileRecipe recipe;
    recipe.count = readings;
    recipe.stepMinutes = 1;
    recipe.decimalComma = !utf8;
    recipe.utf8 = utf8;
    vx::bench::WriteLoggerFile(path, recipe);
    Measure(path, readings, utf8 ? "UTF-8" : "Windows-1251");
  }
  std::filesystem::remove(path);
  return 0;
}
