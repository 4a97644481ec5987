// The chart page as a PDF: rendered, rasterised with poppler's tools and
// compared with a reference picture within a tolerance; the page and its
// texts checked with pdfinfo and pdftotext.
#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "chartdraw/ChartPicture.h"
#include "chartdraw/ChartRenderer.h"
#include "pdfexport/PdfChart.h"
#include "pdfexport/PdfContent.h"
#include "pdfexport/PdfProperties.h"
#include "pdfexport/PdfSeriesLayer.h"
#include "tests/support/TempDir.h"

namespace vx::sheet {
namespace {

// VX_TEST_DATA_DIR has to be a string literal given by the build. The picture under this path is
// read by LooksLikeTheReferencePicture and, on request, written by it too.
const std::string kReference = std::string(VX_TEST_DATA_DIR) + "/spreadsheet/pdf/report-chart.png";
// An A4 page lying on its side comes to about 702 by 496 pixels at this resolution. The reference
// picture has to be of the same size, so a change here needs the reference written anew.
constexpr int kRasterDpi = 60;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

bool HaveTool(const char* name) { return !QStandardPaths::findExecutable(name).isEmpty(); }

// A failing tool is recorded as a test failure but does not end the test: the caller still gets
// whatever the tool had printed, perhaps nothing, and has to cope with that.
std::string RunTool(const char* program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  // waitForFinished is false both when the program did not start and when it is still running
  // after a minute. The exit code means something only once the process has ended, so it is asked
  // second.
  if (!process.waitForFinished(60000) || process.exitCode() != 0)
    ADD_FAILURE() << program << " failed: " << process.readAllStandardError().toStdString();
  return process.readAllStandardOutput().toStdString();
}

// Takes the number from pdfinfo's "Pages:" line. atoi skips the blanks between the six characters
// of the label and the number; -1 tells a missing line from a count.
int PageCount(const std::string& pdf) {
  const std::string info = RunTool("pdfinfo", {QString::fromStdString(pdf)});
  const size_t at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// A macro and not a function, because GTEST_SKIP returns from the function it stands in: a helper
// would leave only itself and the test would run on. The semicolon comes from the place of use.
#define REQUIRE_POPPLER()                                                                   \
  if (!HaveTool("pdftoppm") || !HaveTool("pdftotext") || !HaveTool("pdfinfo"))              \
  GTEST_SKIP() << "poppler-utils (pdftoppm, pdftotext, pdfinfo) are not installed; the PDF " \
                  "picture is not checked"

// The chart a report makes: a time axis over one day with its labels low, a
// temperature axis with fixed bounds crossing zero, every marker kind, a
// reading that is not a number, and Cyrillic everywhere.
ChartPicture ReportChart() {
  ChartPicture chart;
  chart.left = 1;
  chart.top = 1;
  chart.width = 670;
  chart.height = 490;
  chart.title = "Склад №3: температура в марте";
  chart.legendFont = {"Arial Cyr", 8, false};
  chart.xAxis.title = "Время";
  chart.xAxis.titleFont = {"Calibri", 12, true};
  chart.xAxis.tickFont = {"Arial Cyr", 10, true};
  chart.xAxis.numberFormat = "DD/MM/YY h:mm;@";
  chart.xAxis.tickLabelsLow = true;
  // One day at four hours a step puts the labels at 9:00, 13:00 and so on to 9:00 the next day,
  // seven in all. The text test looks for some of them, so the bounds, the unit and the number
  // format change together with it.
  chart.xAxis.minimum = 41703.375;  // 05.03.2014 9:00
  chart.xAxis.maximum = 41704.375;
  chart.xAxis.majorUnit = 4.0 / 24;
  chart.xAxis.majorGridlines = chart.xAxis.minorGridlines = true;
  chart.yAxis.title = "Температура, °С";
  chart.yAxis.titleFont = {"Calibri", 12, true};
  chart.yAxis.tickFont = {"Arial Cyr", 10, true};
  chart.yAxis.minimum = -7.5;
  chart.yAxis.maximum = 10;
  chart.yAxis.majorUnit = 2.5;
  chart.yAxis.minorGridlines = true;
  // The loop below indexes both this list and the colours with the series number, so each needs at
  // least as many entries as there are series.
  const MarkerKind kinds[] = {MarkerKind::Square, MarkerKind::Diamond, MarkerKind::Triangle,
                              MarkerKind::Circle, MarkerKind::Star,    MarkerKind::Dot,
                              MarkerKind::Dash,   MarkerKind::X,       MarkerKind::Plus};
  const Color colors[] = {0x0000C0, 0x00A000, 0xC00000, 0x00A0C0, 0xC000C0,
                          0xC0C000, 0x404040, 0x0060FF, 0x808000};
  for (int s = 0; s < 9; ++s) {
    SeriesPicture series;
    series.name = "Логгер " + std::to_string(s + 1);
    // Thirteen readings two hours apart, from one end of the time axis to the other. The values
    // stay within s - 7 and s + 1, so over the nine series between -7 and 9, inside the fixed
    // bounds of -7.5 and 10.
    for (int i = 0; i <= 12; ++i) {
      series.x.push_back(41703.375 + i / 12.0);
      series.y.push_back(4 * std::sin(i * 0.6 + s * 0.7) + s - 3);
    }
    // Only the value is replaced, at 21:00. The x stays, so both lists keep the same length and
    // the gap falls inside the line.
    if (s == 0) series.y[6] = kNaN;
    series.lineColor = colors[s];
    series.marker = kinds[s];
    series.markerForeground = colors[s];
    series.markerBackground = 0xFFFFFF;
    series.markerSize = 7;
    chart.series.push_back(series);
  }
  return chart;
}

// Share of pixels whose colour differs from the reference by more than a
// little: text edges move by a pixel between font builds, shapes must not.
double DifferingShare(const QImage& a, const QImage& b) {
  // Both pictures must be of one size, which the callers assert beforehand: b is read at the
  // coordinates of a.
  long differing = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      // The channel that differs most decides. A grey that is 40 lighter in all three channels is
      // let through, while red against blue counts although their brightness may be close.
      const int delta = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                  std::abs(qBlue(p) - qBlue(q))});
      if (delta > 48) ++differing;
    }
  return static_cast<double>(differing) / (static_cast<double>(a.width()) * a.height());
}

// The bounding box of everything that is not white.
QRect InkBounds(const QImage& image) {
  // Starts as a null rectangle, which takes on the first inked pixel when united with it. A blank
  // picture therefore gives a null rectangle back. Pixels of grey 250 and above pass as white, so
  // the faintest smoothing at an edge is no ink.
  QRect ink;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 250) ink |= QRect(x, y, 1, 1);
  return ink;
}

// Each test of this fixture gets a directory and a freshly written PDF of its own, so the tests do
// not depend on their order.
class ReportChartPdf : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to stand in SetUp: a skip there keeps the test's body from running, and it comes before
    // the PDF is written.
    REQUIRE_POPPLER();
    pdf_ = dir_.file("chart.pdf");
    WriteChartPdf(pdf_, PagePicture{}, {ReportChart()});
  }
  // With -singlefile pdftoppm adds ".png" to the stem and no page number, which is the name read
  // back here. The fixed pixel format makes two rasters comparable. If the tool fails the picture
  // is null, so callers that compare pixels check for it first.
  QImage Raster(int dpi) {
    const std::string stem = dir_.file("page" + std::to_string(dpi));
    RunTool("pdftoppm", {"-r", QString::number(dpi), "-png", "-singlefile", QString::fromStdString(pdf_),
                         QString::fromStdString(stem)});
    return QImage(QString::fromStdString(stem + ".png")).convertToFormat(QImage::Format_RGB32);
  }
  test::TempDir dir_;
  std::string pdf_;
};

TEST_F(ReportChartPdf, LooksLikeTheReferencePicture) {
  const QImage actual = Raster(kRasterDpi);
  ASSERT_FALSE(actual.isNull());
  // The variable counts as set whatever its value. This comes after the null check so that a
  // failed raster cannot replace the reference, and the run ends as skipped because nothing was
  // compared.
  if (std::getenv("VX_UPDATE_PDF_REFERENCE")) {
    ASSERT_TRUE(actual.save(QString::fromStdString(kReference)));
    GTEST_SKIP() << "reference picture written: " << kReference;
  }
  const QImage expected = QImage(QString::fromStdString(kReference)).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(expected.isNull()) << "missing " << kReference;
  // Has to be fatal: DifferingShare would otherwise read outside the smaller picture.
  ASSERT_EQ(actual.size(), expected.size());
  const double share = DifferingShare(actual, expected);
  // One hundredth of roughly 348,000 pixels is about 3,480, enough for shifted text edges but not
  // for a shape that is missing or has moved far.
  if (share > 0.01) {
    const std::string kept = ::testing::TempDir() + "pdf-chart-actual.png";
    actual.save(QString::fromStdString(kept));
    FAIL() << share * 100 << "% of the pixels differ from the reference; the picture drawn is " << kept;
  }
}

TEST_F(ReportChartPdf, IsOneLandscapeA4PageWithSearchableText) {
  EXPECT_EQ(PageCount(pdf_), 1);
  const std::string info = RunTool("pdfinfo", {QString::fromStdString(pdf_)});
  // pdfinfo prints fractions of a point when the page has them, as in 841.89, so this text is
  // found only if the page's size is in whole points.
  EXPECT_NE(info.find("842 x 595 pts (A4)"), std::string::npos) << info;

  // The "-" sends the text to standard output, where RunTool collects it. UTF-8 is asked for so
  // that the Cyrillic bytes match those of the literals below.
  const std::string text = RunTool("pdftotext", {"-enc", "UTF-8", QString::fromStdString(pdf_), "-"});
  for (const char* expected : {"Склад №3: температура в марте", "Время", "Температура, °С", "Логгер 9",
                               "05.03.14 9:00", "05.03.14 13:00", "06.03.14 9:00", "-2,5", "7,5"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " not in:\n" << text;
}

TEST_F(ReportChartPdf, TallChartIsShrunkIntoThePrintableArea) {
  // 490 points of chart at 1 point from the top do not fit the 485 points
  // between the margins; nothing may be cut off or reach the bottom margin.
  const QImage page = Raster(72);
  // The same default page the fixture wrote the PDF with. At 72 dpi a pixel is a point, so its
  // margins compare directly with pixel positions, and the one added or taken off below allows for
  // smoothed edges.
  const PagePicture paper;
  const QRect ink = InkBounds(page);
  // Landscape: the paper's width is the page's height.
  EXPECT_GE(ink.top(), paper.topMargin - 1);
  EXPECT_GE(ink.left(), paper.leftMargin - 1);
  EXPECT_LE(ink.bottom(), paper.paperWidth - paper.bottomMargin + 1);
  EXPECT_LE(ink.right(), paper.paperHeight - paper.rightMargin + 1);
  // And it is not shrunk more than needed: the chart keeps nearly its height.
  EXPECT_GT(ink.height(), 480);
}

TEST(WriteChartPdf, OverlongTitleIsCutShortAndLeavesThePlotItsRoom) {
  REQUIRE_POPPLER();
  ChartPicture chart = ReportChart();
  std::string title;
  // Makes 240 words with just three beginnings, by which the loop below tells the title's words
  // from the other texts of the chart.
  for (int i = 0; i < 80; ++i) title += "Длинный заголовок отчета ";
  chart.title = title;
  test::TempDir dir;
  const std::string pdf = dir.file("title.pdf");
  WriteChartPdf(pdf, PagePicture{}, {chart});

  // Every word as pdftotext places it: the title's may reach no lower than
  // the middle of the chart, and the axes below are still there.
  const std::string words = RunTool("pdftotext", {"-enc", "UTF-8", "-bbox", QString::fromStdString(pdf), "-"});
  // The boxes of pdftotext are in points from the top of the page, hence the margin and the
  // chart's own top are added to half its height.
  const double middle = PagePicture{}.topMargin + chart.top + chart.height / 2;
  // The pattern itself holds a closing parenthesis followed by a quote, which would end a plain
  // raw string, so the delimiter "re" is needed. Group 1 is the word's lower edge, group 2 its
  // text.
  const std::regex word(R"re(<word xMin="[^"]*" yMin="[^"]*" xMax="[^"]*" yMax="([^"]*)">([^<]*)</word>)re");
  int titleWords = 0;
  bool cutShort = false, timeTitle = false;
  for (std::sregex_iterator it(words.begin(), words.end(), word), end; it != end; ++it) {
    const std::string text = (*it)[2];
    // Has to come before the words of other texts are passed over, since the axis title has none
    // of the title's beginnings.
    timeTitle = timeTitle || text == "Время";
    // The last word may be cut: "заголово…".
    if (text.rfind("Дл", 0) != 0 && text.rfind("за", 0) != 0 && text.rfind("от", 0) != 0) continue;
    ++titleWords;
    cutShort = cutShort || text.find("…") != std::string::npos;
    EXPECT_LE(std::stod((*it)[1]), middle) << text;
  }
  // More than four rounds of the three words must survive, so a title dropped or cut to a single
  // short line does not pass.
  EXPECT_GT(titleWords, 12);
  EXPECT_TRUE(cutShort) << "the title does not end in an ellipsis";
  EXPECT_TRUE(timeTitle);
}

TEST(WriteChartPdf, EverythingStaysInsideTheChartArea) {
  REQUIRE_POPPLER();
  // Narrow temperature labels leave little room on the left for the first
  // time label; crowded time labels are tilted; a hundred series would give
  // a legend taller than the chart.
  auto chart = [](double hours, int seriesCount) {
    ChartPicture c = ReportChart();
    c.width = 400;
    c.height = 300;
    c.yAxis.title.reset();
    // Leaves just the labels 0 and 1. The report's first series lies mostly below 0, so its line
    // would also run out of the plot if it were not held back.
    c.yAxis.minimum = 0;
    c.yAxis.maximum = 1;
    c.yAxis.majorUnit = 1;
    // The time axis still spans one day: 8 hours a step gives 4 labels, 1 hour gives 25, too many
    // to stand level in a chart 400 points wide.
    c.xAxis.majorUnit = hours / 24;
    // The copies share the first series' readings and differ only in name, so a hundred of them
    // burden the legend and not the plot.
    c.series.resize(1);
    for (int i = 1; i < seriesCount; ++i) c.series.push_back(c.series.front());
    for (int i = 0; i < seriesCount; ++i) c.series[i].name = "Холодильник номер " + std::to_string(i + 1);
    return c;
  };
  const struct {
    const char* what;
    ChartPicture chart;
  } cases[] = {
      {"level labels", chart(8, 1)},
      {"tilted labels", chart(1, 1)},
      {"a hundred series", chart(8, 100)},
  };
  test::TempDir dir;
  for (const auto& c : cases) {
    const std::string pdf = dir.file("inside.pdf");
    WriteChartPdf(pdf, PagePicture{}, {c.chart});
    RunTool("pdftoppm", {"-r", "72", "-png", "-singlefile", QString::fromStdString(pdf),
                         QString::fromStdString(dir.file("inside"))});
    const QRect ink = InkBounds(QImage(QString::fromStdString(dir.file("inside.png"))));
    const PagePicture page;
    // One pixel is one point here too. A chart of 400 by 300 fits the page without being shrunk,
    // so its area follows from the margins and its own position alone.
    const QRect area(static_cast<int>(page.leftMargin + c.chart.left), static_cast<int>(page.topMargin + c.chart.top),
                     static_cast<int>(c.chart.width), static_cast<int>(c.chart.height));
    // A blank page fails as well, since no rectangle contains a null one.
    EXPECT_TRUE(area.adjusted(-1, -1, 1, 1).contains(ink)) << c.what << ": ink " << ink.left() << "," << ink.top()
                                                           << " " << ink.width() << "x" << ink.height();
  }
}

// Does not ask for poppler: that writing does not throw and that the file begins as a PDF is
// checked everywhere, the page count only where pdfinfo is found.
TEST(WriteChartPdf, OddChartsStillGiveOnePage) {
  ChartPicture base = ReportChart();
  // The report's fixed bounds and steps are dropped, as they would keep the odd readings below
  // from having a say in the scale.
  base.xAxis = AxisPicture{};
  base.yAxis = AxisPicture{};
  auto with = [&](auto change) {
    ChartPicture chart = base;
    change(chart);
    return std::vector<ChartPicture>{chart};
  };
  // The huge readings are 2e308 apart, more than a double holds, so a plain difference of the two
  // is infinity. The long title has no break within its runs of 60 letters, so wrapping at blanks
  // alone cannot make it fit.
  const struct {
    const char* what;
    std::vector<ChartPicture> charts;
  } cases[] = {
      {"no chart", {}},
      {"no series", with([](ChartPicture& c) { c.series.clear(); })},
      {"one point", with([](ChartPicture& c) { c.series = {SeriesPicture{"Один", {1}, {2}}}; })},
      {"no number at all", with([](ChartPicture& c) { c.series = {SeriesPicture{"Пусто", {kNaN}, {kNaN}}}; })},
      {"x and y of different lengths",
       with([](ChartPicture& c) { c.series = {SeriesPicture{"Разные", {1, 2, 3, 4}, {5, 6}}}; })},
      {"huge readings", with([](ChartPicture& c) { c.series = {SeriesPicture{"", {0, 1}, {-1e308, 1e308}}}; })},
      {"zero-size chart", with([](ChartPicture& c) { c.width = c.height = 0; })},
      {"biggest markers", with([](ChartPicture& c) { for (auto& s : c.series) s.markerSize = 72; })},
      {"long title and names", with([](ChartPicture& c) {
         c.title = std::string(60, 'W') + " " + std::string(60, 'W');
         for (auto& s : c.series) s.name = std::string(400, 'x');
       })},
      {"portrait without fitting", with([](ChartPicture&) {})},
  };
  test::TempDir dir;
  for (const auto& c : cases) {
    PagePicture page;
    // The case is picked by its text. If the entry in the table is reworded without this line, it
    // quietly runs on the default page.
    if (std::string(c.what) == "portrait without fitting") page.landscape = page.fitToOnePage = false;
    const std::string path = dir.file("odd.pdf");
    ASSERT_NO_THROW(WriteChartPdf(path, page, c.charts)) << c.what;
    std::ifstream in(path, std::ios::binary);
    // The parentheses around the first iterator keep the line from being read as the declaration
    // of a function.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u) << c.what;
    if (HaveTool("pdfinfo")) {
      EXPECT_EQ(PageCount(path), 1) << c.what;
    }
  }
}

// Charts drawn onto one page by the painter alone, or with their series
// written as content of their own and put in place of their stand-ins.
QByteArray ChartsPage(const std::vector<ChartPicture>& charts, bool ownContent) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  // Sized before drawing, as DrawChart is given pointers to the elements. They are read again
  // after the page is finished.
  std::vector<PdfSeriesLayer> layers(charts.size());
  {
    // The inner block ends the painter and then the writer, in that order, before the buffer is
    // read: until then the PDF in it is not complete.
    QPdfWriter writer(&buffer);
    // Makes the painter's unit one point, the measure the charts are given in. The empty margins
    // put the origin at the corner of the page.
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
    QPainter painter(&writer);
    painter.setRenderHint(QPainter::Antialiasing);
    for (size_t i = 0; i < charts.size(); ++i) {
      layers[i].mark = static_cast<int>(i) + 1;
      // Without the pair of save and restore each chart would be shifted by the places of those
      // before it.
      painter.save();
      painter.translate(charts[i].left, charts[i].top);
      DrawChart(painter, charts[i], ownContent ? &layers[i] : nullptr);
      painter.restore();
    }
  }
  std::vector<PdfObjectText> forms;
  if (ownContent) {
    const auto found = FormsForLayers(buffer.data(), layers);
    EXPECT_TRUE(found.has_value());
    if (found) forms = *found;
    EXPECT_EQ(forms.size(), charts.size());
  }
  DocumentProperties properties;
  properties.title = "Проверка";
  // Both ways of drawing go through this step, the painter's with no forms, so the two files
  // differ only in how the series were made.
  return WithDocumentInformation(buffer.data(), properties, 0, forms);
}

TEST(WriteChartPdf, SeriesWrittenAsContentOfTheirOwnLookAsThePainterDrawsThem) {
  REQUIRE_POPPLER();
  // Every marker kind and dash, a dense series whose markers merge into a
  // band, lines and markers running off the plot, and a second chart below
  // the first with a stand-in of its own.
  ChartPicture first = ReportChart();
  first.width = 560;
  first.height = 260;
  const LineDash dashes[] = {LineDash::Solid, LineDash::RoundDot, LineDash::Dash, LineDash::DashDot,
                             LineDash::LongDashDotDot};
  // Five dashes and three widths share no factor, so the nine series get nine different pairs of
  // them.
  for (size_t s = 0; s < first.series.size(); ++s) {
    first.series[s].dash = dashes[s % 5];
    first.series[s].lineWidth = 1 + s % 3;
    first.series[s].markerBackground = s % 2 ? 0xFFFF80 : 0xFFFFFF;
  }
  first.series[2].y[3] = 40;  // far above the plot
  SeriesPicture dense;
  dense.name = "Частые показания";
  // A reading every 14.4 seconds, more than ten to each point of the chart's width. The values lie
  // between 4 and 9.2, so the band stays inside the plot.
  for (int i = 0; i < 6000; ++i) {
    dense.x.push_back(41703.375 + i / 6000.0);
    dense.y.push_back(6 + 2 * std::sin(i * 0.05) + (i % 7) * 0.2);
  }
  dense.lineColor = dense.markerForeground = 0x008080;
  dense.marker = MarkerKind::Circle;
  dense.markerSize = 5;
  first.series.push_back(dense);
  ChartPicture second = ReportChart();
  // The first chart ends at 261 points and this one at 540, so they do not overlap and both fit
  // the 595 points of the page.
  second.top = 290;
  second.width = 560;
  second.height = 250;
  second.series.resize(3);

  test::TempDir dir;
  QImage pictures[2];
  for (const bool own : {false, true}) {
    const std::string pdf = dir.file(own ? "own.pdf" : "painter.pdf");
    QFile file(QString::fromStdString(pdf));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ChartsPage({first, second}, own));
    // Closing writes out what is still buffered; pdftoppm opens the file by name right after.
    file.close();
    RunTool("pdftoppm", {"-r", "150", "-png", "-singlefile", QString::fromStdString(pdf),
                         QString::fromStdString(dir.file(own ? "own" : "painter"))});
    // The flag serves as the index: 0 is the painter's picture, 1 the one with content of its own.
    pictures[own] = QImage(QString::fromStdString(dir.file(own ? "own.png" : "painter.png")))
                        .convertToFormat(QImage::Format_RGB32);
  }
  ASSERT_FALSE(pictures[0].isNull());
  ASSERT_EQ(pictures[0].size(), pictures[1].size());
  const double differing = DifferingShare(pictures[0], pictures[1]);
  // At 150 dpi the page has about 2.2 million pixels, so the limit is some 430 of them. Both
  // pictures are saved before the check so that they can be laid side by side.
  if (differing > 0.0002) {
    pictures[0].save(QString::fromStdString(::testing::TempDir() + "series-by-painter.png"));
    pictures[1].save(QString::fromStdString(::testing::TempDir() + "series-own-content.png"));
  }
  EXPECT_LE(differing, 0.0002) << "pictures kept in " << ::testing::TempDir();
}

TEST(PdfContent, WritesNumbersEveryReaderTakes) {
  // PDF has no exponent notation, so huge values are held at a thousand million either way,
  // infinity included, and a value that is not a number becomes 0. Three decimals are kept: 0.1234
  // gives 0.123, and -0.0004 gives 0 without a minus sign.
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {1234, "1234"},       {-56, "-56"},          {12.5, "12.5"},  {0.1234, "0.123"}, {-0.0004, "0"},
      {-0.0, "0"},          {1e300, "1000000000"}, {-1e300, "-1000000000"},
      {std::numeric_limits<double>::infinity(), "1000000000"}, {kNaN, "0"},
  };
  for (const auto& c : cases) {
    PdfContent content;
    content.moveTo(QPointF(c.value, 7));
    EXPECT_EQ(content.Text(), std::string(c.text) + " 7 m\n") << c.value;
  }
}

TEST(FormsForLayers, FindsEachStandInOnceOrLeavesTheSeriesToThePainter) {
  const auto image = [](int number, int width, int height) {
    return std::to_string(number) + " 0 obj\n<<\n/Type /XObject\n/Subtype /Image\n/Width " + std::to_string(width) +
           "\n/Height " + std::to_string(height) + "\n/Length 3\n>>\nstream\nabc\nendstream\nendobj\n";
  };
  std::vector<PdfSeriesLayer> layers(2);
  layers[0].mark = 1;
  layers[1].mark = 2;
  // No chart is drawn in this test, so the flag is set by hand.
  layers[0].drawn = layers[1].drawn = true;
  const struct {
    const char* what;
    std::string pdf;
    // It is all or nothing: if one mark has no picture, or has two, there are no forms for the
    // other layer either.
    std::vector<long long> forms;  // empty: none found
  } cases[] = {
      {"both", image(7, 1, 1) + image(9, 1, 2), {7, 9}},
      {"beside a picture of another size", image(5, 4, 1) + image(7, 1, 1) + image(9, 1, 2), {7, 9}},
      {"one missing", image(7, 1, 1), {}},
      {"a height twice", image(7, 1, 1) + image(8, 1, 2) + image(9, 1, 2), {}},
      {"no pictures", "%PDF-1.4\n", {}},
  };
  for (const auto& c : cases) {
    const auto forms = FormsForLayers(QByteArray::fromStdString(c.pdf), layers);
    if (c.forms.empty()) {
      EXPECT_FALSE(forms.has_value()) << c.what;
      continue;
    }
    ASSERT_TRUE(forms.has_value()) << c.what;
    ASSERT_EQ(forms->size(), c.forms.size()) << c.what;
    for (size_t i = 0; i < c.forms.size(); ++i) {
      EXPECT_EQ((*forms)[i].number, c.forms[i]) << c.what;
      // The object keeps its number but turns from an image into a form, so references to it in
      // the page stay good.
      EXPECT_NE((*forms)[i].body.find("/Subtype /Form"), std::string::npos) << c.what;
    }
  }
}

TEST(WriteChartPdf, RefusesAPathItCannotWriteAndKeepsWhatIsThere) {
  test::TempDir dir;
  const std::string inTheWay = dir.file("chart.pdf");
  // A directory under the file's name blocks the writing whatever rights the user running the test
  // has.
  std::filesystem::create_directory(inTheWay);
  const std::string missing = dir.file("no such folder/chart.pdf");
  for (const std::string& path : {inTheWay, missing}) {
    try {
      WriteChartPdf(path, PagePicture{}, {ReportChart()});
      ADD_FAILURE() << "no error for " << path;
    } catch (const std::runtime_error& error) {
      // The message has to name the path, so that the user can tell which file could not be
      // written.
      EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
    }
  }
  // The failed attempt may neither remove what was in the way nor leave a newly made folder
  // behind.
  EXPECT_TRUE(std::filesystem::is_directory(inTheWay));
  EXPECT_FALSE(std::filesystem::exists(dir.file("no such folder")));
}

}  // namespace
}  // namespace vx::sheet
