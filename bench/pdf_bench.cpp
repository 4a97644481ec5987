// Time to draw the largest chart a report makes into a PDF: 20 series of
// 50,000 readings each, every series with markers. Target: at most 0.2 s.
//
//   bench_pdf_bench [output.pdf] [rounds]
#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "chartdraw/ChartPicture.h"
#include "pdfexport/PdfChart.h"

using namespace vx::sheet;

namespace {

// Builds one synthetic chart in memory, then times writing it to a PDF over several rounds. The
// chart is made once, before the clock starts, so its cost stays out of the figures. The mean is
// only printed; the best round decides the verdict and the exit code, 0 when the target is met and
// 1 otherwise.
constexpr int kSeries = 20;
constexpr int kPoints = 50000;
constexpr double kTargetSeconds = 0.2;

ChartPicture LargestReportChart() {
  ChartPicture chart;
  chart.left = chart.top = 1;
  chart.title = "Проверка скорости: 20 логгеров по 50 000 показаний";
  chart.legendFont = {"Arial Cyr", 8, false};
  chart.xAxis.title = "Время";
  chart.xAxis.tickFont = {"Arial Cyr", 10, true};
  chart.xAxis.numberFormat = "DD/MM/YY h:mm;@";
  chart.xAxis.tickLabelsLow = true;
  const double start = 45000.0;                  // readings once a minute
  // The last reading lies 49,999 minutes after the first, about 34.72 days, so the axis ends
  // exactly on it.
  const double end = start + (kPoints - 1) / 1440.0;
  chart.xAxis.minimum = start;
  chart.xAxis.maximum = end;
  chart.yAxis.title = "Температура, °С";
  chart.yAxis.tickFont = {"Arial Cyr", 10, true};
  chart.yAxis.minorGridlines = true;
  // The fixed seed repeats the same readings on every run; one generator serves all series in
  // turn, so their noise differs.
  std::mt19937 random(20140305);
  std::normal_distribution<double> noise(0.0, 0.05);
  for (int s = 0; s < kSeries; ++s) {
    SeriesPicture series;
    series.name = "Логгер " + std::to_string(s + 1);
    series.x.reserve(kPoints);
    series.y.reserve(kPoints);
    double temperature = 2.0 + s * 0.5;
    for (int i = 0; i < kPoints; ++i) {
      // A daily swing with a slow drift and sensor noise.
      temperature += noise(random);
      series.x.push_back(start + i / 1440.0);
      series.y.push_back(temperature + 3 * std::sin(i * 2 * M_PI / 1440.0));
    }
    // The mask keeps the product within 24 bits: s = 5 gives 0x13B8723, cut to 0x3B8723.
    series.lineColor = static_cast<Color>((s * 0x3F1B07u) & 0xFFFFFFu);
    // Values run from 1 to 9 and start over, so s = 9 takes 1 again and 0 never occurs.
    series.marker = static_cast<MarkerKind>(1 + s % 9);
    series.markerForeground = series.lineColor;
    series.markerSize = 5;
    chart.series.push_back(std::move(series));
  }
  return chart;
}

}  // namespace

int main(int argc, char** argv) {
  // Qt chooses its platform when the application object is built, so this must come first; a value
  // already set is kept.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  const std::string path = argc > 1 ? argv[1] : (std::filesystem::temp_directory_path() / "pdf_bench.pdf").string();
  // Text that is no number reads as 0 and is raised to 1, so the mean never divides by zero.
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  const ChartPicture chart = LargestReportChart();

  double best = 1e9, total = 0;
  for (int round = 0; round < rounds; ++round) {
    const auto began = std::chrono::steady_clock::now();
    WriteChartPdf(path, PagePicture{}, {chart});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    best = std::min(best, seconds);
    total += seconds;
  }
  const auto size = std::filesystem::file_size(path);
  std::printf("PDF of %d series x %d points: best %.3f s, mean %.3f s over %d rounds, %.1f KB (%s)\n", kSeries,
              kPoints, best, total / rounds, rounds, static_cast<double>(size) / 1024, path.c_str());
  std::printf("target: at most %.1f s -> %s\n", kTargetSeconds, best <= kTargetSeconds ? "met" : "MISSED");
  return best <= kTargetSeconds ? 0 : 1;
}
