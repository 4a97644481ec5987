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

namespace {

// Best of five runs of `read`, in seconds.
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

// A table as another logger exports it: three title lines, a header,
// "dd.mm.yyyy hh:mm:ss;t,t;h,h" a minute apart.
void WriteSemicolonTable(const std::string& path, long long lines) {
  std::ofstream out(path, std::ios::binary);
  out << "Logger TX-5\r\nSerial;1234\r\nFridge 2\r\nDate time;Temperature, C;Humidity, %\r\n";
  const vx::TDateTime start = vx::EncodeDateTime({2024, 3, 1, 0, 0, 0});
  std::string day;
  double dayOf = -1;
  char line[64];
  for (long long i = 0; i < lines; ++i) {
    const long long minute = i % 1440;
    const double d = start + static_cast<double>(i / 1440);
    if (d != dayOf) {
      day = vx::FormatDate(d, '.');
      dayOf = d;
    }
    const int tenths = static_cast<int>(i % 400) - 150;
    const int n = std::snprintf(line, sizeof line, "%s %02lld:%02lld:00;%s%d,%d;45,5\r\n", day.c_str(), minute / 60,
                                minute % 60, tenths < 0 ? "-" : "", std::abs(tenths) / 10, std::abs(tenths) % 10);
    out.write(line, n);
  }
}

// Best of five runs: the machine is shared, the best run shows the reader.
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
  const std::string path =
      (std::filesystem::temp_directory_path() / "vexplot-summary-bench.txt").string();
  double logger = 0;
  for (bool utf8 : {false, true}) {
    vx::bench::LoggerFileRecipe recipe;
    recipe.count = readings;
    recipe.stepMinutes = 1;
    recipe.decimalComma = !utf8;
    recipe.utf8 = utf8;
    vx::bench::WriteLoggerFile(path, recipe);
    const double took = Measure(path, readings, utf8 ? "UTF-8" : "Windows-1251");
    if (!utf8) logger = took;
  }
  WriteSemicolonTable(path, readings);
  const std::string layout = "delimiter=;,skip=3,time=1,dates=dd.mm.yyyy,decimal=comma,temp=2,unit=C";
  vx::FileSummary summary;
  const double table = Best([&] { summary = vx::TableFiles().Summary(path, layout); });
  std::printf("TableReader, semicolons: %lld lines in %.3f s, %.1f million lines/s (%s - %s); "
              "%.2f x the logger files' time, target at most 2.00: %s\n",
              readings, table, readings / table / 1e6, summary.firstText.c_str(), summary.lastText.c_str(),
              table / logger, table <= 2 * logger ? "met" : "NOT MET");
  std::filesystem::remove(path);
  return 0;
}
