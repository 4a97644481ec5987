// Lines and markers written straight into a picture's pixels look as the
// painter draws them from the same points: dense noisy lines whose curve
// swings back, jumps after a gap, readings out of time order, lines leaving
// the plot, thin lines, markers one by one and merged into a band.
#include <QImage>
#include <QPainter>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chartdraw/ChartPicture.h"
#include "chartdraw/ChartRenderer.h"
#include "tests/support/Pictures.h"

namespace vx::sheet {
namespace {

constexpr double kPixelsPerPoint = 96.0 / 72.0;  // a usual screen

// The chart drawn into a picture of `format`: one the renderer writes lines
// and markers into (ARGB32 premultiplied), or one it leaves to the painter.
QImage Drawn(ChartPicture chart, QImage::Format format) {
  chart.left = chart.top = 0;
  QImage image(static_cast<int>(chart.width * kPixelsPerPoint), static_cast<int>(chart.height * kPixelsPerPoint),
               format);
  // At 72 dots per inch text is measured in points, as the window does.
  image.setDotsPerMeterX(2835);
  image.setDotsPerMeterY(2835);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(kPixelsPerPoint, kPixelsPerPoint);
  DrawChart(painter, chart);
  painter.end();
  return image.convertToFormat(QImage::Format_RGB32);
}

ChartPicture ChartOf(std::vector<SeriesPicture> series) {
  ChartPicture chart;
  chart.width = 600;
  chart.height = 380;
  chart.xAxis.minimum = 0;
  chart.xAxis.maximum = 1;
  chart.yAxis.minimum = -5;
  chart.yAxis.maximum = 30;
  chart.yAxis.majorUnit = 5;
  chart.series = std::move(series);
  return chart;
}

SeriesPicture Line(const std::string& name, Color color, std::function<void(SeriesPicture&)> points) {
  SeriesPicture series;
  series.name = name;
  series.lineColor = color;
  points(series);
  return series;
}

// A logger's readings: two swings of 3 degrees a day about `level` with
// noise of 0.3, `count` of them across the axis.
void Noisy(SeriesPicture& s, int count, double level, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> noise(-0.3, 0.3);
  for (int i = 0; i < count; ++i) {
    s.x.push_back(static_cast<double>(i) / count);
    s.y.push_back(level + 3 * std::sin(i * 2 * M_PI / 48) + noise(random));
  }
}

// Flat at 10 °С with two gaps, readings after the first and a lone reading
// after the second.
void Broken(SeriesPicture& s) {
  for (int i = 0; i <= 300; ++i) {
    s.x.push_back(i / 1000.0);
    s.y.push_back(10 + std::sin(i * 0.2));
  }
  s.breaks.push_back(s.x.size());
  for (int i = 500; i <= 700; ++i) {
    s.x.push_back(i / 1000.0);
    s.y.push_back(10 + std::sin(i * 0.2));
  }
  s.breaks.push_back(s.x.size());
  s.x.push_back(0.9);
  s.y.push_back(10);
}

struct Case {
  const char* what;
  ChartPicture chart;
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  // Some three readings a point across, as the window hands the renderer
  // a dense series thinned to its columns.
  cases.push_back({"dense noisy lines",
                   ChartOf({Line("a", 0x0000FF, [](SeriesPicture& s) { Noisy(s, 1600, 8, 1); }),
                            Line("b", 0x800000, [](SeriesPicture& s) { Noisy(s, 1600, 18, 2); })})});
  cases.push_back({"jumps after gaps", ChartOf({Line("gaps", 0x008000, [](SeriesPicture& s) {
                     for (int i = 0; i < 400; ++i) {
                       const double x = i / 400.0 + (i >= 150 ? 0.1 : 0) + (i >= 300 ? 0.05 : 0);
                       s.x.push_back(std::min(x, 1.0));
                       s.y.push_back((i / 150) % 2 ? 20 + std::sin(i * 0.3) : 5 + std::sin(i * 0.3));
                     }
                   })})});
  cases.push_back({"a second read-out after the first", ChartOf({Line("twice", 0x800080, [](SeriesPicture& s) {
                     Noisy(s, 600, 10, 3);
                     SeriesPicture again;
                     Noisy(again, 600, 14, 4);
                     for (std::size_t i = 0; i < again.x.size(); ++i) {
                       s.x.push_back(0.2 + again.x[i] / 2);
                       s.y.push_back(again.y[i]);
                     }
                   })})});
  cases.push_back({"a line leaving the plot, a thin line", ChartOf({Line("high", 0x0080FF, [](SeriesPicture& s) {
                                                                     for (int i = 0; i <= 300; ++i) {
                                                                       s.x.push_back(i / 300.0);
                                                                       s.y.push_back(20 + 15 * std::sin(i * 0.05));
                                                                     }
                                                                   }),
                                                                   Line("thin", 0x000000, [](SeriesPicture& s) {
                                                                     s.lineWidth = 0.75;
                                                                     Noisy(s, 900, 4, 5);
                                                                   })})});
  cases.push_back({"a line broken at gaps", ChartOf({Line("gaps", 0x0000FF, [](SeriesPicture& s) { Broken(s); })})});
  std::vector<SeriesPicture> marked;
  const MarkerKind kinds[] = {MarkerKind::Square, MarkerKind::Circle, MarkerKind::Triangle, MarkerKind::Diamond,
                              MarkerKind::X, MarkerKind::Star, MarkerKind::Plus, MarkerKind::Dot, MarkerKind::Dash};
  for (int k = 0; k < 9; ++k)
    marked.push_back(Line("m" + std::to_string(k), 0x404040, [&](SeriesPicture& s) {
      s.marker = kinds[k];
      s.markerSize = 4 + k;
      s.markerForeground = 0x0000C0;
      s.markerBackground = 0x80FFFF;
      for (int i = 0; i < 25; ++i) {
        s.x.push_back(i / 25.0 + k * 0.004);
        s.y.push_back(-2 + 3.3 * k + std::sin(i * 0.9));
      }
    }));
  cases.push_back({"markers one by one", ChartOf(marked)});
  // More markers than are drawn one by one, on a chart wide enough to
  // hold their points unthinned on the page.
  ChartPicture band = ChartOf({Line("band", 0x008080, [](SeriesPicture& s) {
    Noisy(s, 4000, 12, 6);
    s.marker = MarkerKind::Circle;
    s.markerSize = 7;
    s.markerForeground = 0x000000;
    s.markerBackground = 0xFFFFFF;
  })});
  band.width = 1200;
  cases.push_back({"markers in a band", band});
  return cases;
}

TEST(PixelDrawing, LooksAsThePainterDrawsTheSamePoints) {
  // Far fewer blocks than a line or a marker series covers (some hundreds),
  // more than edges smoothed apart.
  constexpr long kTolerance = 40;
  const std::vector<Case> cases = Cases();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    const QImage written = Drawn(c.chart, QImage::Format_ARGB32_Premultiplied);
    const QImage painted = Drawn(c.chart, QImage::Format_RGB888);
    const long unmatched = test::UnmatchedBlocks(written, painted);
    if (unmatched >= kTolerance) {
      const std::string name = ::testing::TempDir() + "pixel-drawing-" + std::to_string(i);
      written.save(QString::fromStdString(name + "-written.png"));
      painted.save(QString::fromStdString(name + "-painted.png"));
    }
    EXPECT_LT(unmatched, kTolerance) << "pictures kept in " << ::testing::TempDir();
    // The tolerance sees a series missing.
    ChartPicture without = c.chart;
    without.series.pop_back();
    EXPECT_GT(test::UnmatchedBlocks(Drawn(without, QImage::Format_ARGB32_Premultiplied), painted), kTolerance);
  }
}

TEST(PixelDrawing, ALineBrokenAtGapsLeavesThemEmptyAndShowsALoneReading) {
  const Color blue = 0xFF0000;
  ChartPicture broken = ChartOf({Line("gaps", blue, [](SeriesPicture& s) { Broken(s); })});
  // The plot's own edges, from a line across all of it.
  ChartPicture across = ChartOf({Line("across", blue, [](SeriesPicture& s) {
    s.x = {0, 1};
    s.y = {25, 25};
  })});
  const QImage edges = Drawn(across, QImage::Format_ARGB32_Premultiplied);
  int left = -1, right = -1;
  for (int x = 0; x < edges.width(); ++x)
    for (int y = 0; y < edges.height(); ++y)
      if (qBlue(edges.pixel(x, y)) > 200 && qRed(edges.pixel(x, y)) < 80) {
        if (left < 0) left = x;
        right = x;
      }
  ASSERT_LT(left, right);
  const auto column = [&](double share) { return left + share * (right - left); };
  ChartPicture joined = broken;
  joined.series[0].breaks.clear();
  for (const QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB888}) {
    SCOPED_TRACE(format == QImage::Format_RGB888 ? "painted" : "written");
    const QImage picture = Drawn(broken, format);
    const auto blue = [&](const QImage& image, double share) {
      int count = 0;
      const int x = static_cast<int>(std::lround(column(share)));
      for (int y = 0; y < image.height(); ++y)
        if (qBlue(image.pixel(x, y)) > 200 && qRed(image.pixel(x, y)) < 80 && qGreen(image.pixel(x, y)) < 80) ++count;
      return count;
    };
    EXPECT_GT(blue(picture, 0.2), 0);
    EXPECT_EQ(blue(picture, 0.4), 0) << "the first gap";
    EXPECT_GT(blue(picture, 0.6), 0);
    EXPECT_EQ(blue(picture, 0.8), 0) << "the second gap";
    EXPECT_GT(blue(picture, 0.9), 0) << "the lone reading";
    EXPECT_GT(blue(Drawn(joined, format), 0.4), 0) << "a line without breaks goes across";
  }
}

}  // namespace
}  // namespace vx
