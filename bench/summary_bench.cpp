// Throughput of the summary reader on a generated read-out of 1,000,000
// readings: the loader reads every chosen file with it, in pieces of 1 MB.
// Beside it, the table reader's summary of a semicolon table of as many
// lines: at least half as fast as the logger files' reader.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/LoggerFileMaker.h"
#include "loggerfile/SummaryReader.h"
#include "loggerfile/TableReader.h"
#include "common/DateTime.h"
#include <fstream>

#include <unistd.h>

namespace {

// Best of five runs of `read`, in seconds: the machine is shared, the best
// run shows the reader.
template <class Read>
double Best(Read&& read) {
  double best = 1e30;
  for (int run = 0; run < 5; ++run) {
    const auto start = std::chrono::steady_clock::now();
    read();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

// The summary reader on the file at `path`, best of five runs, printed.
double Measure(const std::string& path, long long readings, const char* encoding) {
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
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const long long readings = argc > 1 ? std::stoll(argv[1]) : 1000000;
  const std::string base =
      (std::filesystem::temp_directory_path() / ("vexplot-summary-bench-" + std::to_string(::getpid()))).string();
  const std::string path = base + ".txt", tablePath = base + ".csv";
  // The UTF-8 logger file first, on its own.
  vx::bench::LoggerFileRecipe recipe;
  recipe.count = readings;
  recipe.stepMinutes = 1;
  recipe.decimalComma = false;
  recipe.utf8 = true;
  vx::bench::WriteLoggerFile(path, recipe);
  Measure(path, readings, "UTF-8");

  // The Windows-1251 logger file and the table are timed by turns, so that
  // what else the shared machine does weighs on both alike.
  recipe.decimalComma = true;
  recipe.utf8 = false;
  vx::bench::WriteLoggerFile(path, recipe);
  // The same readings as a semicolon table of as many lines.
  vx::bench::WriteFile(tablePath, vx::bench::MakeSemicolonTableText(recipe));
  const std::string layout = vx::bench::kSemicolonTableLayout;
  double logger = 1e30, table = 1e30;
  vx::FileSummary loggerSummary, summary;
  for (int round = 0; round < 4; ++round) {
    logger = std::min(logger, Best([&] { loggerSummary = vx::ReadSummary(path); }));
    table = std::min(table, Best([&] { summary = vx::TableFiles().Summary(tablePath, layout); }));
  }
  std::printf("SummaryReader, Windows-1251: %lld readings in %.3f s, %.1f million lines/s (%s - %s)\n", readings,
              logger, readings / logger / 1e6, loggerSummary.firstText.c_str(), loggerSummary.lastText.c_str());
  std::printf("TableReader, semicolons: %lld lines in %.3f s, %.1f million lines/s (%s - %s); "
              "%.2f x the logger files' time, target at most 2.00: %s\n",
              readings, table, readings / table / 1e6, summary.firstText.c_str(), summary.lastText.c_str(),
              table / logger, table <= 2 * logger ? "met" : "NOT MET");
  std::filesystem::remove(path);
  std::filesystem::remove(tablePath);
  return 0;
}
