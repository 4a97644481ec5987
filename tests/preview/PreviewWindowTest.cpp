// The chart window in the program: its button, what it draws next to the
// report's PDF, how it follows every kind of change in the main window, the
// range dragged on the plot, saving, and files dropped on the windows.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QMouseEvent>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>
#include <QStandardPaths>
#include <QTableWidget>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "app/MainWindow.h"
#include "bench/LoggerFileMaker.h"
#include "common/Convert.h"
#include "common/TextFile.h"
#include "common/Version.h"
#include "grid/FileGrid.h"
#include "grid/IdentifierDialog.h"
#include "grid/MarkerDialog.h"
#include "pdfexport/PdfChart.h"
#include "preview/ChartImage.h"
#include "preview/ExcursionGrid.h"
#include "preview/PreviewWindow.h"
#include "preview/StatisticsGrid.h"
#include "report/ReportStatistics.h"
#include "settings/ChartSettingsDialog.h"
#include "state/SettingsFile.h"
#include "tests/support/Pictures.h"
#include "tests/support/ResourceLimits.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"

namespace vx {
namespace {

using test::ScriptedDialogs;
using test::TempDir;

constexpr TDateTime kFirst = 41703.375;  // 05.03.2014 9:00

// Pixels within a small distance of `color`.
int CountNear(const QImage& image, QColor color, int tolerance = 40) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor p = image.pixelColor(x, y);
      if (std::abs(p.red() - color.red()) + std::abs(p.green() - color.green()) +
              std::abs(p.blue() - color.blue()) <= tolerance)
        ++count;
    }
  return count;
}

std::string Join(const std::vector<std::string>& texts, const std::string& between) {
  std::string joined;
  for (size_t i = 0; i < texts.size(); ++i) joined += (i ? between : "") + texts[i];
  return joined;
}

int CountDark(const QImage& image, QRect area) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (qGray(image.pixel(x, y)) < 100) ++count;
  return count;
}

class PreviewWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    window = CreateProgramWindows(state, program.path());
    window->show();
  }
  void TearDown() override { window.reset(); }

  std::string Logger(const std::string& name, double base, TDateTime first = kFirst, long long count = 96,
                     std::function<double(long long)> temperature = {}) {
    bench::LoggerFileRecipe recipe;
    recipe.temperature = std::move(temperature);
    recipe.firstReading = first;
    recipe.count = count;
    recipe.stepMinutes = 30;
    recipe.base = base;
    recipe.amplitude = 1;
    const std::string path = data.file(name);
    bench::WriteLoggerFile(path, recipe);
    return path;
  }

  TForm7& OpenChart() {
    OpenChartAsIs();
    Form7->resize(900, 600);
    QApplication::processEvents();
    return *Form7;
  }
  // Where and as large as it opens by itself.
  TForm7& OpenChartAsIs() {
    window->Button2Click();
    QApplication::processEvents();
    return *Form7;
  }
  void DragAcross(double fromShare, double toShare);

  // The window as it is painted, after the changes of the moment are handled
  // and the work they started off the window's thread is done.
  QImage Shown() {
    QApplication::processEvents();
    Settle();
    return Form7->PaintBox1->grab().toImage();
  }
  void Settle() {
    QElapsedTimer waited;
    waited.start();
    while (Form7->Busy() && waited.elapsed() < 10000) {
      QApplication::processEvents(QEventLoop::AllEvents, 10);
      QThread::msleep(1);
    }
    QApplication::processEvents();
  }

  void Mouse(QEvent::Type type, QPointF at, Qt::MouseButtons held = Qt::NoButton) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, Form7->PaintBox1->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(Form7->PaintBox1, &event);
  }

  // The plot of the chart as shown, in the panel's pixels.
  QRectF Plot() {
    Shown();
    sheet::PlotGeometry geometry;
    const double scale = Form7->PixelsPerPoint();
    RenderChartImage(Form7->Chart().FullChart(), Form7->PaintBox1->size(), scale, &geometry);
    return QRectF(geometry.plot.topLeft() * scale, geometry.plot.bottomRight() * scale);
  }

  std::vector<std::string> Selectors() const {
    std::vector<std::string> texts;
    for (QComboBox* c : {window->ComboBox1, window->ComboBox3, window->ComboBox4, window->ComboBox2,
                         window->ComboBox5, window->ComboBox6})
      texts.push_back(c->currentText().toStdString());
    return texts;
  }

  TempDir program, data, config;
  ScriptedDialogs dialogs;
  ProgramState state;
  std::unique_ptr<TForm1> window;
};

TEST_F(PreviewWindowTest, ButtonFollowsTheReportButtonAndOpensTheHiddenWindow) {
  ASSERT_TRUE(Form7);
  EXPECT_TRUE(Form7->isHidden());
  EXPECT_EQ(window->Button2->text().toStdString(), "График");
  EXPECT_EQ(window->Button2->geometry(), QRect(183, 391, 75, 25));
  EXPECT_FALSE(window->Button2->isEnabled());
  window->LoadFiles({Logger("a.txt", 4)});
  EXPECT_TRUE(window->Button3->isEnabled());
  EXPECT_TRUE(window->Button2->isEnabled());
  window->Button3->setEnabled(false);
  EXPECT_FALSE(window->Button2->isEnabled());
  window->Button3->setEnabled(true);

  TForm7& chart = OpenChart();
  EXPECT_TRUE(chart.isVisible());
  EXPECT_EQ(chart.windowTitle().toStdString(), "Просмотр графика");
  EXPECT_TRUE(chart.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_GT(CountNear(Shown(), QColor(0, 0, 0x80)), 200);  // row 1's navy line
}

// The PDF export's page holding exactly `chart` (its size in points),
// rasterised to `pixels`.
QImage PrintedPage(sheet::ChartPicture chart, QSize pixels, const std::string& dir) {
  chart.drawingCache.reset();
  sheet::PagePicture page;
  page.landscape = false;
  page.paperWidth = chart.width;
  page.paperHeight = chart.height;
  page.leftMargin = page.rightMargin = page.topMargin = page.bottomMargin = 0;
  page.fitToOnePage = false;
  const std::string pdf = dir + "/twin.pdf";
  sheet::WriteChartPdf(pdf, page, {chart});
  QProcess pdftoppm;
  pdftoppm.start("pdftoppm", {"-png", "-singlefile", "-scale-to-x", QString::number(pixels.width()), "-scale-to-y",
                              QString::number(pixels.height()), QString::fromStdString(pdf),
                              QString::fromStdString(dir + "/twin")});
  if (!pdftoppm.waitForFinished(60000)) return {};
  return QImage(QString::fromStdString(dir + "/twin.png")).convertToFormat(QImage::Format_RGB32);
}

// A part of the chart left out, on the window's side or the page's.
using Mutilation = std::function<void(sheet::ChartPicture&)>;
const std::vector<std::pair<const char*, Mutilation>>& Mutilations() {
  static const std::vector<std::pair<const char*, Mutilation>> kinds = {
      {"a series' line", [](sheet::ChartPicture& c) { c.series.front().x.clear(), c.series.front().y.clear(); }},
      {"the legend", [](sheet::ChartPicture& c) { c.legend = false; }},
      {"the title", [](sheet::ChartPicture& c) { c.title.reset(); }},
  };
  return kinds;
}

TEST_F(PreviewWindowTest, DrawsTheTwinOfTheReportsPdf) {
  if (QStandardPaths::findExecutable("pdftoppm").isEmpty()) GTEST_SKIP() << "pdftoppm is not installed";
  // Few readings (the lines drawn as the PDF strokes them) and many more
  // readings than pixel columns (thinned and drawn column by column in the
  // window, thinned to the page's resolution in the PDF), and noisy as a
  // logger's readings are, a few to a pixel column. (Thinned to columns of
  // other widths, noisy readings keep other points on the page, whose curve
  // swings to other spikes: the renderer's own tests compare the window's
  // lines with the painter's drawn from the same points.)
  const auto slowWave = [](long long i) { return 12 + 2 * std::sin(i * 2 * M_PI / 1000) + 0.3 * std::sin(i * 0.7); };
  std::mt19937 random(7);
  const auto noisy = [&](long long i) {
    return 16 + 3 * std::sin(i * 2 * M_PI / 48) + std::uniform_real_distribution<double>(-0.3, 0.3)(random);
  };
  window->LoadFiles({Logger("a.txt", 4), Logger("b.txt", 8), Logger("dense.txt", 12, kFirst, 40000, slowWave),
                     Logger("noisy.txt", 16, kFirst, 40000, noisy)});
  state.SeriesMarkerStyle[2] = 1;
  window->Edit1->setText("Склад №3");
  TForm7& form = OpenChart();
  // Blocks: far fewer than the smallest part that can go missing covers
  // (a title, a legend, one line: some hundreds), more than text smoothed
  // apart (a few).
  constexpr long kTolerance = 40;
  struct Case {
    std::vector<int> rows;
    std::optional<double> days;  // of the range from the first reading; the whole range when none
    const char* what;
  };
  for (const auto& [rows, days, what] : std::vector<Case>{{{1, 2}, 2, "few readings"},
                                                           {{3}, std::nullopt, "many readings"},
                                                           {{4}, 40, "noisy readings, two to a pixel column"}}) {
    SCOPED_TRACE(what);
    for (int r = 1; r <= 4; ++r) state.SeriesInclude[r] = std::count(rows.begin(), rows.end(), r) ? 1 : 0;
    window->SetRangeSelectorTexts(TextsForLoadedRange(state.min, days ? kFirst + *days : state.m));
    form.UpdateChart();
    Settle();
    ASSERT_TRUE(form.Chart().chart);
    // The window's own picture, thinned to its columns, beside the page of
    // the whole chart at the same size.
    const QImage shown = form.ShownImage().convertToFormat(QImage::Format_RGB32);
    const double scale = form.PixelsPerPoint();
    const sheet::ChartPicture chart = FittedChart(form.Chart().FullChart(), shown.size(), scale);
    if (!days) {
      ASSERT_GT(chart.series.front().x.size(), 8u * shown.width()) << "the window draws the series thinned";
    }
    const QImage printed = PrintedPage(chart, shown.size(), data.path());
    ASSERT_EQ(printed.size(), shown.size());
    const long twin = test::UnmatchedBlocks(shown, printed);
    if (twin >= kTolerance) {
      shown.save(QString::fromStdString(::testing::TempDir() + "preview-twin-shown.png"));
      printed.save(QString::fromStdString(::testing::TempDir() + "preview-twin-printed.png"));
    }
    EXPECT_LT(twin, kTolerance) << "pictures kept in " << ::testing::TempDir();
    // The tolerance sees any part missing from either side.
    const sheet::ChartPicture thinned = ThinnedChart(form.Chart(), shown.width());
    for (const auto& [part, leaveOut] : Mutilations()) {
      sheet::ChartPicture page = chart, onWindow = thinned;
      leaveOut(page);
      leaveOut(onWindow);
      const QImage shownWithout = RenderChartImage(onWindow, shown.size(), scale).convertToFormat(QImage::Format_RGB32);
      EXPECT_GT(test::UnmatchedBlocks(shown, PrintedPage(page, shown.size(), data.path())), kTolerance)
          << part << " left out of the page";
      EXPECT_GT(test::UnmatchedBlocks(shownWithout, printed), kTolerance) << part << " left out of the window";
    }
  }
}

TEST_F(PreviewWindowTest, FollowsEveryKindOfChange) {
  const std::string a = Logger("a.txt", 4), b = Logger("b.txt", 8, kFirst + 1.5, 48);
  window->LoadFiles({a});
  state.SeriesColor[1] = 0x0000FF;  // red, so that each change shows as colour
  OpenChart();
  const QColor red(255, 0, 0), green(0, 0xC0, 0), blue(0, 0, 255);
  ASSERT_GT(CountNear(Shown(), red), 200);

  // A load alone: the second file's line appears in its row's fuchsia.
  window->LoadFiles({b});
  EXPECT_GT(CountNear(Shown(), QColor(255, 0, 255)), 200) << "load";
  state.SeriesColor[2] = 0xFF0000;
  window->StringGrid1->RepaintGrid(1);
  ASSERT_GT(CountNear(Shown(), blue), 200);

  // Unticking a row by its box.
  window->StringGrid1->StringGrid1MouseMove(window->StringGrid1->IncludeBox(2).center());
  window->StringGrid1->StringGrid1MouseUp();
  ASSERT_EQ(state.SeriesInclude[2], 0);
  EXPECT_EQ(CountNear(Shown(), blue), 0) << "untick";
  window->StringGrid1->StringGrid1MouseMove(window->StringGrid1->IncludeBox(2).center());
  window->StringGrid1->StringGrid1MouseUp();
  EXPECT_GT(CountNear(Shown(), blue), 200) << "tick";

  // A new colour, then a marker, through the colour cell.
  window->StringGrid1->SetCurrentCell(3, 1);
  dialogs.colorAnswers.push_back(0x00C000);
  dialogs.modalActions.push_back([](QWidget&) { Form3->Button2Click(); });
  window->StringGrid1->StringGrid1MouseDown(Qt::LeftButton);
  QImage shown = Shown();
  EXPECT_EQ(CountNear(shown, red), 0) << "colour";
  const int greenLine = CountNear(shown, green);
  EXPECT_GT(greenLine, 200) << "colour";
  window->StringGrid1->SetCurrentCell(3, 1);
  dialogs.colorAnswers.push_back(std::nullopt);
  dialogs.modalActions.push_back([](QWidget&) {
    Form3->RadioButton1->click();
    Form3->Edit3->setText("9");
    Form3->Button2Click();
  });
  const QImage withoutMarkers = Shown();
  window->StringGrid1->StringGrid1MouseDown(Qt::LeftButton);
  ASSERT_EQ(state.SeriesMarkerStyle[1], 1);
  const QImage withMarkers = Shown();
  // Squares filled white over the line hide most of it.
  EXPECT_LT(CountNear(withMarkers, green), CountNear(withoutMarkers, green) - 500) << "marker";

  // A name: the legend's text changes.
  const QRect legend(0, Form7->PaintBox1->height() - 40, Form7->PaintBox1->width(), 40);
  const int legendInk = CountDark(Shown(), legend.intersected(Form7->PaintBox1->rect()));
  window->StringGrid1->SetCurrentCell(1, 1);
  dialogs.modalActions.push_back([](QWidget&) {
    Form6->Edit1->setText("Очень длинное имя ряда для легенды");
    Form6->BitBtn1Click();
  });
  window->StringGrid1->StringGrid1MouseDown(Qt::LeftButton);
  EXPECT_GT(CountDark(Shown(), legend.intersected(Form7->PaintBox1->rect())), legendInk + 50) << "name";

  // The title typed in the main window.
  const QRect top(0, 0, Form7->PaintBox1->width(), 40);
  const int titleInk = CountDark(Shown(), top);
  window->Edit1->setText("Заголовок графика");
  EXPECT_GT(CountDark(Shown(), top), titleInk + 100) << "title";

  // A range selector: the range starts after the first file ends; the grid
  // unticks that row and its line goes.
  window->SetRangeSelectorTexts({"07.03.2014", "9", "00", "08.03.2014", "23", "59"});
  window->ComboBoxChange();
  ASSERT_EQ(state.SeriesInclude[1], 0);
  shown = Shown();
  EXPECT_EQ(CountNear(shown, green), 0) << "range";
  EXPECT_GT(CountNear(shown, blue), 200) << "range";

  // OK in the chart settings: vertical grid lines.
  const QColor grid(0xA6, 0xA6, 0xA6);
  const int gridBefore = CountNear(shown, grid, 6);
  dialogs.modalActions.push_back([](QWidget&) {
    Form4->CheckBox1->setChecked(true);
    Form4->Button1Click();
  });
  window->Button4Click();
  ASSERT_EQ(state.VerticalGridlines, "true");
  EXPECT_GT(CountNear(Shown(), grid, 6), gridBefore + 200) << "chart settings";

  // Reset: nothing left to draw.
  window->Button6Click();
  shown = Shown();
  EXPECT_EQ(CountNear(shown, blue), 0) << "reset";
  EXPECT_EQ(Form7->Chart().emptyText, kPreviewNothingIncluded);
}

TEST_F(PreviewWindowTest, DraggingSetsTheRangeAndDoubleClickRestoresIt) {
  // Two days from 05.03.2014 9:00.
  window->LoadFiles({Logger("a.txt", 4, kFirst, 96)});
  OpenChart();
  const std::vector<std::string> whole = Selectors();
  const QRectF plot = Plot();
  const double y = plot.center().y();
  const double x1 = plot.left() + plot.width() * 0.25, x2 = plot.left() + plot.width() * 0.75;
  Mouse(QEvent::MouseButtonPress, {x1, y}, Qt::LeftButton);
  Mouse(QEvent::MouseMove, {x2, y}, Qt::LeftButton);
  EXPECT_NE(Form7->StatusText().find("05.03.2014 20:"), std::string::npos) << Form7->StatusText();
  Mouse(QEvent::MouseButtonRelease, {x2, y});
  const std::vector<std::string> chosen = Selectors();
  // A quarter and three quarters of 9:00 .. 9:00 two days later (47.5 hours
  // of readings, the axis to the last reading's minute).
  EXPECT_EQ(chosen[0], "05.03.2014");
  EXPECT_EQ(chosen[1], "20");
  EXPECT_EQ(chosen[3], "06.03.2014");
  EXPECT_EQ(chosen[4], "20");
  EXPECT_NE(chosen, whole);
  // The picture follows: its time axis now spans the chosen range.
  Shown();
  ASSERT_TRUE(Form7->Chart().chart);
  EXPECT_GT(*Form7->Chart().chart->xAxis.minimum, kFirst + 0.4);

  Form7->Button1->click();
  EXPECT_EQ(Selectors(), whole);

  Mouse(QEvent::MouseButtonPress, {x1, y}, Qt::LeftButton);
  Mouse(QEvent::MouseMove, {x2, y}, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, {x2, y});
  ASSERT_NE(Selectors(), whole);
  QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(x1, y), Form7->PaintBox1->mapToGlobal(QPointF(x1, y)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Form7->PaintBox1, &twice);
  EXPECT_EQ(Selectors(), whole);
}

// The reading under the pointer is named and marked with the ring the keys'
// reading has; the mark goes with the pointer.
TEST_F(PreviewWindowTest, HoverNamesAndMarksTheNearestReading) {
  window->LoadFiles({Logger("a.txt", 4, kFirst, 5)});
  OpenChart();
  const QRectF plot = Plot();
  // The ring's dark pixels in a strip down the plot just right of x (and of
  // the axis line there).
  const auto ring = [&](double x) {
    const QImage shown = Shown();
    const QImage strip = shown.copy(QRectF(x + 2, plot.top(), 8, plot.height()).toAlignedRect());
    return CountNear(strip, QColor(0x20, 0x20, 0x20), 30);
  };
  EXPECT_EQ(ring(plot.left()), 0);
  Mouse(QEvent::MouseMove, {plot.left() + 2, plot.center().y()});
  EXPECT_NE(Form7->StatusText().find("a   05.03.2014 09:00   "), std::string::npos) << Form7->StatusText();
  EXPECT_GT(ring(plot.left()), 10);
  // The reading at 10:00 stands in the middle of the plot.
  Mouse(QEvent::MouseMove, {plot.center().x() + 3, plot.top() + 5});
  EXPECT_NE(Form7->StatusText().find("a   05.03.2014 10:00   "), std::string::npos) << Form7->StatusText();
  EXPECT_EQ(ring(plot.left()), 0);
  EXPECT_GT(ring(plot.center().x()), 10);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(Form7->PaintBox1, &leave);
  EXPECT_EQ(ring(plot.center().x()), 0);
  EXPECT_EQ(Form7->StatusText(), "");
}

// A day missing from a record: the chart window's line stops at the reading
// before it and starts anew after it, where the report's chart joins them.
TEST_F(PreviewWindowTest, TheLineBreaksWhereTheRecordHasAGap) {
  bench::LoggerFileRecipe recipe;
  recipe.stepMinutes = 30;
  recipe.count = 48;
  recipe.amplitude = 1;
  std::string text = bench::MakeLoggerFileText(recipe);
  recipe.firstReading += 2;
  const std::string later = bench::MakeLoggerFileText(recipe);
  text += later.substr(later.find(" 07/03/2014"));
  const std::string path = data.write("gap.txt", text);
  window->LoadFiles({path});
  state.SeriesColor[1] = 0x0000FF;  // red
  OpenChart();
  const QRectF plot = Plot();
  const QImage shown = Shown();
  // Red pixels down the plot at a share of its width (the range runs from
  // the first day's 9:00 to the fourth day's 8:30, the gap across the second
  // day's 8:30 to the third's 9:00).
  const auto red = [&](double share) {
    const QRectF strip(plot.left() + plot.width() * share, plot.top(), 3, plot.height());
    return CountNear(shown.copy(strip.toAlignedRect()), QColor(255, 0, 0));
  };
  EXPECT_GT(red(0.2), 0);
  EXPECT_EQ(red(0.5), 0) << "the missing day";
  EXPECT_GT(red(0.8), 0);
  EXPECT_TRUE(Form7->Chart().FullChart().series[0].breaks.empty());
}

TEST_F(PreviewWindowTest, StatusLineNamesAFileThatWentAway) {
  const std::string a = Logger("a.txt", 4), b = Logger("b.txt", 8);
  window->LoadFiles({a, b});
  OpenChart();
  Shown();
  EXPECT_EQ(Form7->Cache().FilesRead(), 2u);
  std::filesystem::remove(b);
  window->Edit1->setText("x");
  Shown();
  EXPECT_NE(Form7->StatusText().find("Файл не найден - " + b), std::string::npos) << Form7->StatusText();
  EXPECT_TRUE(dialogs.log.empty());  // no message box
  EXPECT_EQ(Form7->Cache().FilesRead(), 2u);  // and no file read again
}

// Memory running out while the figures are made on the machine's cores
// leaves the chart and the window standing: the table is empty and the
// status line says why; with memory again, the figures come back.
TEST_F(PreviewWindowTest, AFailureMakingTheFiguresLeavesTheChartAndSaysWhy) {
  window->LoadFiles({Logger("a.txt", 4, kFirst, 100000), Logger("b.txt", 8, kFirst, 100000)});
  TForm7& form = OpenChart();
  Shown();
  ASSERT_EQ(form.StringGrid1->rowCount(), 2);

  // A new range: the figures are made again from the kept readings, each
  // series' readings more than the memory left.
  window->SetRangeSelectorTexts({"06.03.2014", "9", "00", Selectors()[3], Selectors()[4], Selectors()[5]});
  {
    const test::AllocationLimit limit(1 << 20);
    window->ComboBoxChange();
    QApplication::processEvents();
  }
  Shown();
  EXPECT_TRUE(form.Chart().chart.has_value());
  EXPECT_TRUE(form.StatisticsTable().rows.empty());
  EXPECT_NE(form.StatusText().find("Ошибка расчета статистики: недостаточно памяти"), std::string::npos)
      << form.StatusText();
  EXPECT_TRUE(dialogs.log.empty());

  window->Edit1->setText("Склад");
  Shown();
  EXPECT_EQ(form.StatisticsTable().rows.size(), 2u);
  EXPECT_EQ(form.StatusText().find("Ошибка расчета статистики"), std::string::npos) << form.StatusText();
}

TEST_F(PreviewWindowTest, SavesPngAndThePdfPageAskingBeforeReplacing) {
  window->LoadFiles({Logger("a.txt", 4)});
  OpenChart();
  const std::string png = data.file("chart.png"), pdf = data.file("chart.pdf");
  dialogs.saveAnswers.push_back(png);
  Form7->Button2Click();
  const QImage saved(QString::fromStdString(png));
  EXPECT_EQ(saved.size(), Form7->PaintBox1->size());

  dialogs.saveAnswers = {png, std::nullopt};  // "Нет", then cancelled
  dialogs.yesNoAnswers.push_back(false);
  const auto before = std::filesystem::last_write_time(png);
  Form7->Button2Click();
  EXPECT_EQ(std::filesystem::last_write_time(png), before);
  ASSERT_EQ(dialogs.log.size(), 4u);
  EXPECT_NE(dialogs.log[2].find("уже существует"), std::string::npos);

  dialogs.saveAnswers.push_back(pdf);
  Form7->Button2Click();
  std::ifstream in(pdf, std::ios::binary);
  std::string head(5, '\0');
  in.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");

  Form7->CopyChart();
  EXPECT_EQ(QApplication::clipboard()->image().size(), Form7->PaintBox1->size());

  // Reset: the line no longer speaks of a chart the window does not show.
  EXPECT_NE(Form7->StatusText().find("Сохранено: " + pdf), std::string::npos) << Form7->StatusText();
  window->Button6Click();
  Form7->UpdateChart();
  EXPECT_EQ(Form7->StatusText().find("Сохранено"), std::string::npos) << Form7->StatusText();
}

// "Сохранить как..." PDF carries the document properties a report's PDF has.
TEST_F(PreviewWindowTest, SavedPdfNamesTheChartAsTheReportsPdfDoes) {
  if (QStandardPaths::findExecutable("pdfinfo").isEmpty()) GTEST_SKIP() << "pdfinfo is not installed";
  window->LoadFiles({Logger("a.txt", 4)});
  state.Organisation = "ООО «Холод»";
  window->Edit1->setText("Склад Б");
  OpenChart();
  Shown();
  const std::string pdf = data.file("chart.pdf");
  dialogs.saveAnswers.push_back(pdf);
  Form7->Button2Click();
  QProcess pdfinfo;
  pdfinfo.start("pdfinfo", {QString::fromStdString(pdf)});
  ASSERT_TRUE(pdfinfo.waitForFinished(30000));
  const std::string info = pdfinfo.readAllStandardOutput().toStdString();
  for (const std::string& line : {std::string("Title:           Склад Б"), std::string("Author:          ООО «Холод»"),
                                  "Creator:         " + ProgramNameAndVersion()})
    EXPECT_NE(info.find(line + "\n"), std::string::npos) << info;
  EXPECT_TRUE(std::regex_search(info, std::regex(R"(Subject: +\d\d\.\d\d\.\d{4} \d\d:\d\d - \d\d\.\d\d\.\d{4} \d\d:\d\d\n)")))
      << info;
  EXPECT_TRUE(std::regex_search(info, std::regex(R"(\nCreationDate: +\S)"))) << info;
}

TEST_F(PreviewWindowTest, DroppedFilesLoadAsChosenOnes) {
  const std::string a = Logger("a.txt", 4), b = Logger("b.txt", 8);
  const std::string other = data.write("other.txt", "Устройство - 11\r\n");
  for (QWidget* target : {static_cast<QWidget*>(window.get()), static_cast<QWidget*>(Form7)}) {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(target == window.get() ? a : b)),
                  QUrl::fromLocalFile(QString::fromStdString(other))});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
  }
  EXPECT_EQ(state.SourceFiles, (std::vector<std::string>{a, b}));
  EXPECT_EQ(window->StringGrid1->Cells(4, 0), kIntervalHeaderAfterLoad);
  // The file of another device is named, as among chosen files.
  const std::string notLoaded = "message: Не загружены файлы: 1 из 2.\n" + other + " - файл другого устройства";
  EXPECT_EQ(dialogs.log, (std::vector<std::string>{notLoaded, notLoaded}));
}

// Runs of pixels near `color` along the pixel row where the most of them lie
// inside `area`: a dashed line across the plot makes many runs, a solid one one.
struct LineRuns {
  int y = -1, pixels = 0, runs = 0;
};
LineRuns RunsAlongLine(const QImage& image, QColor color, QRect area) {
  LineRuns best;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    LineRuns line{y, 0, 0};
    bool inRun = false;
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor p = image.pixelColor(x, y);
      const bool near = std::abs(p.red() - color.red()) + std::abs(p.green() - color.green()) +
                            std::abs(p.blue() - color.blue()) <= 60;
      line.pixels += near;
      line.runs += near && !inRun;
      inRun = near;
    }
    if (line.pixels > best.pixels) best = line;
  }
  return best;
}

// The table's texts, row by row.
std::vector<std::vector<std::string>> TableTexts(const QTableWidget& table) {
  std::vector<std::vector<std::string>> texts;
  for (int r = 0; r < table.rowCount(); ++r) {
    texts.emplace_back();
    for (int c = 0; c < table.columnCount(); ++c)
      texts.back().push_back(table.item(r, c) ? table.item(r, c)->text().toStdString() : "");
  }
  return texts;
}

// OK in the chart settings dialog with these limit fields.
void SetLimitsInDialog(ScriptedDialogs& dialogs, TForm1& window, const char* upper, const char* lower,
                       const char* delay) {
  dialogs.modalActions.push_back([=](QWidget&) {
    Form4->Edit5->setText(QString::fromUtf8(upper));
    Form4->Edit6->setText(QString::fromUtf8(lower));
    Form4->Edit7->setText(QString::fromUtf8(delay));
    Form4->Button1Click();
  });
  window.Button4Click();
}

TEST_F(PreviewWindowTest, LimitsAndTheStatisticsTableFollowTheSettingsAndTheRange) {
  // Row 1 about 3..5 °С, row 2 about 7..9 °С, two days each.
  window->LoadFiles({Logger("a.txt", 4), Logger("b.txt", 8)});
  TForm7& form = OpenChart();
  QTableWidget& table = *form.StringGrid1;
  const QImage withoutLimits = Shown();
  // The limit lines' dark red and dark blue, which no row's colour is.
  const QColor red(0xC0, 0, 0), blue(0, 0, 0xC0);
  EXPECT_EQ(CountNear(withoutLimits, red), 0);
  EXPECT_EQ(CountNear(withoutLimits, blue), 0);
  ASSERT_TRUE(table.isVisible());
  ASSERT_EQ(table.rowCount(), 2);
  EXPECT_EQ(table.columnCount(), 15);
  EXPECT_EQ(table.item(0, 0)->text().toStdString(), "a");
  EXPECT_EQ(table.item(0, 0)->foreground().color(), QColor(0, 0, 0x80));  // row 1's navy
  EXPECT_EQ(table.item(1, 1)->text().toStdString(), "96");
  EXPECT_EQ(table.item(0, 2)->text().toStdString(), "05.03.2014 09:00");

  // Limits through the settings dialog: row 2 goes above 8,5 °С.
  SetLimitsInDialog(dialogs, *window, "8,5", "2", "0");
  ASSERT_EQ(state.UpperLimit, 8.5);
  QImage shown = Shown();
  // Both rows judged by the common limits: these stand in words under the
  // table, not in a column each.
  ASSERT_EQ(table.columnCount(), 25);
  ASSERT_EQ(form.StatisticsTable().rows.size(), 2u);
  EXPECT_EQ(TableTexts(table), (std::vector<std::vector<std::string>>{form.StatisticsTable().rows[0].cells,
                                                                      form.StatisticsTable().rows[1].cells}));
  EXPECT_EQ(table.horizontalHeaderItem(24)->text().simplified().toStdString(), "Тревога (нижний)");
  EXPECT_EQ(table.item(1, 19)->text().toStdString(), kAlarmText);
  EXPECT_EQ(table.item(0, 19)->text().toStdString(), kNoAlarmText);
  // The limits, then the summary, under the table.
  EXPECT_TRUE(form.Label1->isVisible());
  const QStringList under = form.Label1->text().split('\n');
  ASSERT_EQ(under.size(), 2);
  EXPECT_EQ(under[0].toStdString(),
            "Пределы тревоги: верхний предел 8,50 °С, нижний предел 2,00 °С, задержка тревоги 0 мин");
  EXPECT_NE(under[1].toStdString().find("тревога: 1 из 2 рядов"), std::string::npos) << under[1].toStdString();
  EXPECT_TRUE(table.item(1, 3)->font().bold());
  EXPECT_FALSE(table.item(0, 3)->font().bold());
  const QColor alarm = table.item(1, 3)->background().color();
  EXPECT_TRUE(table.item(1, 3)->background().style() != Qt::NoBrush && alarm.red() > alarm.green() + 20)
      << alarm.name().toStdString();
  EXPECT_EQ(table.item(0, 3)->background().style(), Qt::NoBrush);
  // The lines, dashed across the plot: red at 8,5 °С above blue at 2 °С.
  const QRectF plot = Plot();
  const QRect inside = plot.toAlignedRect().adjusted(2, 2, -2, -2);
  const LineRuns upper = RunsAlongLine(shown, red, inside), lower = RunsAlongLine(shown, blue, inside);
  EXPECT_GT(upper.pixels, inside.width() / 3);
  EXPECT_GT(upper.runs, 10);
  EXPECT_GT(lower.pixels, inside.width() / 3);
  EXPECT_GT(lower.runs, 10);
  EXPECT_LT(upper.y, lower.y);
  ASSERT_EQ(form.Chart().FullChart().series.size(), 4u);
  EXPECT_EQ(form.Chart().FullChart().series[2].name, kUpperLimitName);
  EXPECT_EQ(form.Chart().FullChart().series[3].name, kLowerLimitName);

  // A new range: the rows' figures and the lines follow it.
  const std::size_t computed = form.Statistics().SeriesComputed();
  window->SetRangeSelectorTexts({"05.03.2014", "9", "00", "05.03.2014", "20", "59"});
  window->ComboBoxChange();
  Shown();
  EXPECT_EQ(table.item(0, 1)->text().toStdString(), "24");
  EXPECT_EQ(table.item(0, 3)->text().toStdString(), "05.03.2014 20:30");
  EXPECT_EQ(form.Statistics().SeriesComputed(), computed + 2);
  EXPECT_NEAR(form.Chart().FullChart().series[2].x.back(), 41703 + 21.0 / 24 - 1.0 / 1440, 1e-9);

  // A new colour redraws the name in it without figuring anything again.
  state.SeriesColor[1] = 0x00C000;
  window->StringGrid1->RepaintGrid(1);
  Shown();
  EXPECT_EQ(table.item(0, 0)->foreground().color(), QColor(0, 0xC0, 0));
  EXPECT_EQ(form.Statistics().SeriesComputed(), computed + 2);
  EXPECT_EQ(form.Cache().FilesRead(), 2u);

  // Without limits again: the picture and the table as before them.
  form.Button1Click();
  state.SeriesColor[1] = 0x800000;
  SetLimitsInDialog(dialogs, *window, "", "", "0");
  ASSERT_FALSE(state.UpperLimit);
  EXPECT_EQ(Shown(), withoutLimits);
  EXPECT_EQ(table.columnCount(), 15);
  EXPECT_FALSE(table.item(1, 3)->font().bold());

  // Nothing to draw: no table.
  window->Button6Click();
  Shown();
  EXPECT_TRUE(table.isHidden());
  EXPECT_TRUE(form.Label1->isHidden());
}

// The chart window as the active window, so that its shortcuts answer.
void Activate(QWidget& form) {
  form.activateWindow();
  QApplication::setActiveWindow(&form);
  QApplication::processEvents();
}

// A drag across the plot from one share of its width to another.
void PreviewWindowTest::DragAcross(double fromShare, double toShare) {
  const QRectF plot = Plot();
  const double y = plot.center().y();
  const double x1 = plot.left() + plot.width() * fromShare, x2 = plot.left() + plot.width() * toShare;
  Mouse(QEvent::MouseButtonPress, {x1, y}, Qt::LeftButton);
  Mouse(QEvent::MouseMove, {x2, y}, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, {x2, y});
  QApplication::processEvents();
}

// The plot's context menu does what is picked in it, and nothing when it is
// dismissed with Escape: the range chosen, the clipboard and the files stay.
TEST_F(PreviewWindowTest, ThePlotsMenuDoesWhatIsPickedAndNothingWhenDismissed) {
  window->LoadFiles({Logger("a.txt", 4, kFirst, 96)});
  TForm7& form = OpenChart();
  Activate(form);
  const std::vector<std::string> whole = Selectors();
  DragAcross(0.1, 0.9);
  const std::vector<std::string> wide = Selectors();
  DragAcross(0.3, 0.6);
  const std::vector<std::string> narrow = Selectors();
  ASSERT_NE(wide, whole);
  ASSERT_NE(narrow, wide);
  const auto menu = [&](const char* pick) {
    const QPoint at = Plot().center().toPoint();
    QTimer::singleShot(0, [pick] {
      auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      ASSERT_TRUE(shown);
      for (QAction* action : shown->actions())
        if (pick && action->text() == QString::fromUtf8(pick)) shown->setActiveAction(action);
      QTest::keyClick(shown, pick ? Qt::Key_Return : Qt::Key_Escape);
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, form.PaintBox1->mapToGlobal(at));
    QApplication::sendEvent(form.PaintBox1, &event);
    QApplication::processEvents();
  };
  QApplication::clipboard()->setText("kept");

  menu(nullptr);
  EXPECT_EQ(Selectors(), narrow);
  EXPECT_EQ(QApplication::clipboard()->text(), "kept");
  EXPECT_TRUE(dialogs.log.empty());

  menu(kCopyChartText);
  EXPECT_EQ(QApplication::clipboard()->image().size(), form.PaintBox1->size());
  dialogs.saveAnswers.push_back(std::nullopt);
  menu(kSaveAsText);
  EXPECT_EQ(dialogs.log, (std::vector<std::string>{"save: Сохранить график"}));
  EXPECT_EQ(Selectors(), narrow);
  menu(kBackText);
  EXPECT_EQ(Selectors(), wide);
  menu(kWholeRangeText);
  EXPECT_EQ(Selectors(), whole);
}

TEST_F(PreviewWindowTest, ZoomGivesBackTheRowsTheRangeRuleTook) {
  // Row 1 over the first two days, row 2 over four days, row 3 over the
  // last two, row 4 over all four (unticked by hand below).
  window->LoadFiles({Logger("a.txt", 4, kFirst, 96), Logger("b.txt", 8, kFirst, 192),
                     Logger("c.txt", 12, kFirst + 2, 96), Logger("d.txt", 16, kFirst, 192)});
  TForm7& form = OpenChart();
  Activate(form);
  const std::vector<std::string> whole = Selectors();
  window->StringGrid1->StringGrid1MouseMove(window->StringGrid1->IncludeBox(4).center());
  window->StringGrid1->StringGrid1MouseUp();
  ASSERT_EQ(state.SeriesInclude[4], 0);

  // Across the first day: row 3 has no readings there and leaves the chart.
  DragAcross(0.05, 0.3);
  const std::vector<std::string> firstDay = Selectors();
  ASSERT_NE(firstDay, whole);
  ASSERT_EQ(state.SeriesInclude[3], 0);
  EXPECT_EQ(form.Chart().seriesRows, (std::vector<int>{1, 2}));
  // Narrower still, then one step back and another.
  DragAcross(0.2, 0.6);
  ASSERT_NE(Selectors(), firstDay);
  QTest::keyClick(form.PaintBox1, Qt::Key_Backspace);
  EXPECT_EQ(Selectors(), firstDay);
  EXPECT_EQ(state.SeriesInclude[3], 0);
  QTest::keyClick(form.PaintBox1, Qt::Key_Backspace);
  EXPECT_EQ(Selectors(), whole);
  EXPECT_EQ(state.SeriesInclude[3], 1) << "given back";
  EXPECT_EQ(state.SeriesInclude[4], 0) << "unticked by hand";
  Shown();
  EXPECT_EQ(form.Chart().seriesRows, (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(form.Zoom().CanGoBack());

  // A double click, and "Весь диапазон" after a selector changed in the
  // main window, give back as well.
  DragAcross(0.05, 0.3);
  ASSERT_EQ(state.SeriesInclude[3], 0);
  QMouseEvent twice(QEvent::MouseButtonDblClick, Plot().center(), form.PaintBox1->mapToGlobal(Plot().center()),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(form.PaintBox1, &twice);
  EXPECT_EQ(Selectors(), whole);
  EXPECT_EQ(state.SeriesInclude[3], 1);
  window->SetRangeSelectorTexts({"05.03.2014", "9", "00", "05.03.2014", "20", "00"});
  window->ComboBoxChange();
  ASSERT_EQ(state.SeriesInclude[3], 0);
  form.Button1->click();
  EXPECT_EQ(Selectors(), whole);
  EXPECT_EQ(state.SeriesInclude[3], 1);
  EXPECT_EQ(state.SeriesInclude[4], 0);
}

// A change painted before the chart follows it (an expose, a repaint): the
// painting shows the picture it has, and the chart, with the table that
// then takes its room from the plot, is made outside the painting.
TEST_F(PreviewWindowTest, APaintingBeforeTheUpdateShowsThePictureItHas) {
  window->LoadFiles({Logger("a.txt", 4)});
  TForm7& form = OpenChart();
  Shown();
  const QSize plot = form.PaintBox1->size();
  window->LoadFiles({Logger("b.txt", 8), Logger("c.txt", 12), Logger("d.txt", 16), Logger("e.txt", 20)});
  form.PaintBox1->repaint();
  EXPECT_EQ(form.PaintBox1->size(), plot) << "not resized while it painted";
  EXPECT_EQ(form.Chart().seriesRows, std::vector<int>{1});
  Shown();
  EXPECT_EQ(form.Chart().seriesRows, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_NE(form.PaintBox1->size(), plot);
}

// A step back can itself take rows: going back to a range that a row
// ticked again meanwhile has no readings in. The next step back gives them
// back, as it gives back what the first narrowing took.
TEST_F(PreviewWindowTest, ASecondStepBackGivesBackTheRowsTheFirstTook) {
  // Row 1 over all four days, row 2 over the first, row 3 over the last.
  window->LoadFiles({Logger("a.txt", 4, kFirst, 192), Logger("b.txt", 8, kFirst, 48),
                     Logger("c.txt", 12, kFirst + 3, 48)});
  TForm7& form = OpenChart();
  Activate(form);
  const std::vector<std::string> whole = Selectors();
  // The last day: row 2 is taken. Then the first day, set in the main
  // window: row 3 is taken, and row 2 ticked again, its file in the range.
  DragAcross(0.8, 0.98);
  const std::vector<std::string> lastDay = Selectors();
  ASSERT_EQ(state.SeriesInclude[2], 0);
  window->SetRangeSelectorTexts({"05.03.2014", "9", "00", "05.03.2014", "20", "00"});
  window->ComboBoxChange();
  ASSERT_EQ(state.SeriesInclude[3], 0);
  ASSERT_EQ(state.SeriesInclude[2], 1);
  Shown();

  // Back to the last day: row 3 given back, row 2 taken by the step itself.
  QTest::keyClick(form.PaintBox1, Qt::Key_Backspace);
  Shown();
  ASSERT_EQ(Selectors(), lastDay);
  EXPECT_EQ(state.SeriesInclude[3], 1);
  ASSERT_EQ(state.SeriesInclude[2], 0);
  // And back to the whole range: row 2 given back.
  QTest::keyClick(form.PaintBox1, Qt::Key_Backspace);
  Shown();
  EXPECT_EQ(Selectors(), whole);
  EXPECT_EQ(state.SeriesInclude[2], 1) << "taken by the step back, given back by the next";
  EXPECT_EQ(state.SeriesInclude[3], 1);
  EXPECT_EQ(form.Chart().seriesRows, (std::vector<int>{1, 2, 3}));
}

// Files too large to read while the window waits are read on the cores:
// the window keeps its picture and answers meanwhile, with the wait cursor
// and, past a second, how far the reading is; a range dragged meanwhile is
// the one the chart shows once the readings are in. The figures of many
// readings follow the picture, the table greyed until they are in.
TEST_F(PreviewWindowTest, LongWorkLeavesTheWindowAnswering) {
  window->LoadFiles({Logger("a.txt", 4, kFirst, 192)});
  TForm7& form = OpenChart();
  Activate(form);
  Shown();
  const std::vector<std::string> whole = Selectors();
  std::atomic<bool> release{false};
  form.Work().SetReader([&](std::vector<ReadingsCache::ReadFile> files, std::atomic<std::size_t>* done,
                            const std::atomic<bool>* stop) {
    while (!release && !*stop) QThread::msleep(5);
    return ReadingsCache::ReadAll(std::move(files), done, stop);
  });
  // More bytes than are read waiting, more readings than are figured so.
  window->LoadFiles({Logger("b.txt", 8, kFirst, 150000), Logger("c.txt", 12, kFirst, 150000)});
  QApplication::processEvents();
  ASSERT_TRUE(form.Busy());
  EXPECT_EQ(form.cursor().shape(), Qt::BusyCursor);
  EXPECT_EQ(form.Chart().seriesRows, std::vector<int>{1}) << "the picture is kept meanwhile";

  const QRectF plot = form.PlotRect();
  const QPointF from(plot.left() + plot.width() * 0.25, plot.center().y());
  const QPointF to(plot.left() + plot.width() * 0.5, plot.center().y());
  Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
  Mouse(QEvent::MouseMove, to, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, to);
  const std::vector<std::string> dragged = Selectors();
  EXPECT_NE(dragged, whole) << "the drag is taken at once";

  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 1200) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  auto* progress = form.findChild<QProgressBar*>();
  ASSERT_TRUE(progress);
  EXPECT_TRUE(progress->isVisible());
  EXPECT_EQ(progress->text().toStdString(), "Чтение файлов: 0 из 2");
  release = true;
  Settle();
  EXPECT_FALSE(form.Busy());
  EXPECT_FALSE(progress->isVisible());
  EXPECT_EQ(form.cursor().shape(), Qt::ArrowCursor);
  EXPECT_EQ(Selectors(), dragged);
  EXPECT_EQ(form.Chart().bounds.from, ReadBounds(window->RangeSelectorTexts()).from);
  EXPECT_EQ(form.Chart().seriesRows, (std::vector<int>{1, 2, 3}));

  window->SetRangeSelectorTexts(TextsForLoadedRange(state.min, state.m));
  form.UpdateChart();
  EXPECT_FALSE(form.StringGrid1->isEnabled());
  Settle();
  EXPECT_TRUE(form.StringGrid1->isEnabled());
  ASSERT_EQ(form.StatisticsTable().rows.size(), 3u);
  EXPECT_EQ(form.StatisticsTable().rows[1].cells[1], "150000");

  // The list of excursions comes with the figures made on the cores,
  // greyed with the table meanwhile: "c.txt" stays above 10 °С throughout.
  state.UpperLimit = 10;
  form.UpdateChart();
  EXPECT_FALSE(form.StringGrid1->isEnabled());
  EXPECT_FALSE(form.StringGrid2->isEnabled());
  Settle();
  EXPECT_TRUE(form.StringGrid2->isEnabled());
  ASSERT_TRUE(form.StringGrid2->isVisible());
  ASSERT_EQ(form.Excursions().entries.size(), 1u);
  EXPECT_EQ(form.Excursions().entries[0].row, 3);
  EXPECT_EQ(form.StringGrid2->rowCount(), 1);
}

TEST_F(PreviewWindowTest, KeyboardReachesEveryControlAndEscapeCloses) {
  window->LoadFiles({Logger("a.txt", 4), Logger("b.txt", 8)});
  TForm7& form = OpenChart();
  Activate(form);
  Shown();
  form.Button1->setFocus();
  std::vector<QWidget*> order;
  for (int i = 0; i < 4; ++i) {
    order.push_back(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  EXPECT_EQ(order, (std::vector<QWidget*>{form.Button1, form.Button2, form.PaintBox1, form.StringGrid1}));
  EXPECT_EQ(QApplication::focusWidget(), form.Button1) << "round again";
  QTest::keyClick(form.Button1, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), form.StringGrid1);
  // Inside the table Ctrl+Tab moves on as well.
  QTest::keyClick(form.StringGrid1, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(QApplication::focusWidget(), form.Button1);
  // The focus mark is drawn in this window even before a key moved the focus.
  EXPECT_TRUE(form.testAttribute(Qt::WA_KeyboardFocusChange));

  // Ctrl+S saves; Enter on the focused button presses it.
  dialogs.saveAnswers.push_back(std::nullopt);
  QTest::keyClick(form.PaintBox1, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(dialogs.log, (std::vector<std::string>{"save: Сохранить график"}));
  dialogs.saveAnswers.push_back(std::nullopt);
  form.Button2->setFocus();
  QTest::keyClick(form.Button2, Qt::Key_Return);
  EXPECT_EQ(dialogs.log.size(), 2u);

  // Escape first lets go of a drag under way, then closes the window.
  const QRectF plot = Plot();
  Mouse(QEvent::MouseButtonPress, plot.center(), Qt::LeftButton);
  Mouse(QEvent::MouseMove, plot.center() + QPointF(80, 0), Qt::LeftButton);
  const std::vector<std::string> before = Selectors();
  QTest::keyClick(form.PaintBox1, Qt::Key_Escape);
  EXPECT_TRUE(form.isVisible());
  Mouse(QEvent::MouseButtonRelease, plot.center() + QPointF(80, 0));
  EXPECT_EQ(Selectors(), before);
  QTest::keyClick(form.PaintBox1, Qt::Key_Escape);
  EXPECT_FALSE(form.isVisible());
}

TEST_F(PreviewWindowTest, ArrowKeysStepThroughTheReadingsDrawn) {
  // Readings 3..5 °С every half hour; the axis is fixed at 0..4,5 °С, so the
  // readings above it are cut off and never named.
  window->LoadFiles({Logger("a.txt", 4, kFirst, 48), Logger("b.txt", 8, kFirst, 48)});
  state.TempAxisMin = 0;
  state.TempAxisMax = 4.5;
  state.TempAxisStep = 1;
  TForm7& form = OpenChart();
  window->StringGrid1->RepaintGrid(1);
  Shown();
  form.PaintBox1->setFocus();
  const auto temperature = [&] {
    const std::string text = form.StatusText();
    const std::size_t end = text.rfind(" °С"), start = text.rfind(' ', end - 1);
    return std::stod(ReplaceAll(text.substr(start + 1, end - start - 1), ",", "."));
  };
  QTest::keyClick(form.PaintBox1, Qt::Key_Home);
  ASSERT_NE(form.StatusText().find("a   05.03.2014 09:"), std::string::npos) << form.StatusText();
  std::set<std::string> named;
  for (int i = 0; i < 60; ++i) {
    EXPECT_LE(temperature(), 4.5) << form.StatusText();
    named.insert(form.StatusText());
    QTest::keyClick(form.PaintBox1, Qt::Key_Right);
  }
  // Half the readings lie above 4,5 °С; every one of the rest was named once.
  EXPECT_GT(named.size(), 15u);
  EXPECT_LT(named.size(), 40u);
  EXPECT_NE(form.StatusText().find("a   06.03.2014 08:"), std::string::npos) << "stays at the last";
  // Down: the next series at the same time, drawn above the axis? Its
  // readings are all cut off (about 8 °С), so the keys stay in row 1.
  QTest::keyClick(form.PaintBox1, Qt::Key_Down);
  EXPECT_NE(form.StatusText().find("a   "), std::string::npos) << form.StatusText();

  // The pointer over the plot's top edge names a reading drawn, not one cut off.
  const QRectF plot = Plot();
  for (double share = 0.05; share < 1; share += 0.1) {
    Mouse(QEvent::MouseMove, {plot.left() + plot.width() * share, plot.top() + 1});
    EXPECT_LE(temperature(), 4.5) << form.StatusText();
  }
  // A reading of a series gone from the chart is named no longer.
  QTest::keyClick(form.PaintBox1, Qt::Key_End);
  ASSERT_NE(form.StatusText().find("a   "), std::string::npos);
  window->Button6Click();
  Shown();
  EXPECT_EQ(form.StatusText(), "");
}

TEST_F(PreviewWindowTest, CopiesTheTablesCellsAsTextWithTheirCaptions) {
  window->LoadFiles({Logger("a.txt", 4), Logger("b.txt", 8, kFirst, 48)});
  SetLimitsInDialog(dialogs, *window, "8", "2", "30");
  TForm7& form = OpenChart();
  Activate(form);
  Shown();
  StatisticsGrid& table = *form.StringGrid1;
  table.setFocus();
  table.setRangeSelected(QTableWidgetSelectionRange(0, 1, 1, 1), true);
  QTest::keyClick(&table, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "Показаний\n96\n48\n");

  // The context menu: everything, under every caption.
  QTimer::singleShot(0, [] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    QStringList texts;
    for (QAction* action : menu->actions()) texts << action->text();
    EXPECT_EQ(texts, (QStringList{"Копировать", "Копировать всё"}));
    menu->setActiveAction(menu->actions()[1]);
    QTest::keyClick(menu, Qt::Key_Return);
  });
  emit table.customContextMenuRequested(QPoint(5, 5));
  Activate(form);
  const QStringList lines = QApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 3);
  // What the table shows, under the full captions of its columns: the
  // limits' values, said under the table, are not among them.
  const std::vector<std::string> captions = StatisticsCaptions(LimitColumns{true, true, false, false});
  ASSERT_EQ(table.columnCount(), static_cast<int>(captions.size()));
  EXPECT_EQ(lines[0].toStdString(), Join(captions, "\t"));
  EXPECT_TRUE(lines[1].startsWith("a\t96\t05.03.2014 09:00\t"));
  for (int r = 0; r < 2; ++r) {
    QStringList shown;
    for (int c = 0; c < table.columnCount(); ++c) shown << table.item(r, c)->text();
    EXPECT_EQ(lines[r + 1], shown.join('\t'));
  }

  // With the chart focused, Ctrl+C copies its picture.
  form.PaintBox1->setFocus();
  QTest::keyClick(form.PaintBox1, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->image().size(), form.PaintBox1->size());
}

TEST_F(PreviewWindowTest, ASmallWindowKeepsThePlotAndTheNames) {
  std::vector<std::string> files;
  for (int i = 1; i <= 24; ++i) files.push_back(Logger("f" + std::to_string(i) + ".txt", i, kFirst, 96));
  window->LoadFiles(files);
  SetLimitsInDialog(dialogs, *window, "20", "2", "0");
  TForm7& form = OpenChart();
  Shown();
  StatisticsGrid& table = *form.StringGrid1;
  ASSERT_TRUE(table.isVisible());
  form.resize(520, 380);
  QApplication::processEvents();
  EXPECT_EQ(form.size(), QSize(640, 420));
  // Whole rows of the table in sight, under its captions.
  const auto rowsInSight = [&] {
    int rows = 0;
    for (int r = 0; r < table.rowCount(); ++r) {
      const int top = table.rowViewportPosition(r);
      rows += top >= 0 && top + table.rowHeight(r) <= table.viewport()->height();
    }
    return rows;
  };
  // The table's captions and two rows stay in sight in the smallest window,
  // and four when it grows, also after it was closed small and opened again.
  EXPECT_GE(rowsInSight(), 2);
  EXPECT_GE(form.PaintBox1->height(), form.PaintBox1->minimumHeight());
  form.resize(1280, 800);
  QApplication::processEvents();
  EXPECT_GE(rowsInSight(), 4);
  form.resize(640, 420);
  form.close();
  QApplication::processEvents();
  form.Open();
  QApplication::processEvents();
  EXPECT_GE(rowsInSight(), 2);
  form.resize(1280, 800);
  QApplication::processEvents();
  EXPECT_GE(rowsInSight(), 4);
  for (const QSize size : {QSize(640, 420), QSize(900, 600), QSize(1280, 800)}) {
    form.resize(size);
    QApplication::processEvents();
    // The plot's share where the window holds it beside the table's least.
    const double plotLeast = size.height() > 420 ? 0.6 * form.height() : form.PaintBox1->minimumHeight();
    EXPECT_GE(form.PaintBox1->height(), plotLeast) << size.width();
    // The user pulls the table up by the splitter: the plot keeps its share.
    QWidget* handle = form.Splitter1->handle(1);
    const auto pull = [&](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
      QMouseEvent event(type, at, handle->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
      QApplication::sendEvent(handle, &event);
    };
    pull(QEvent::MouseButtonPress, {20, 1}, Qt::LeftButton);
    pull(QEvent::MouseMove, {20, -size.height()}, Qt::LeftButton);
    pull(QEvent::MouseButtonRelease, {20, -size.height()}, Qt::NoButton);
    QApplication::processEvents();
    EXPECT_GE(form.PaintBox1->height(), plotLeast) << size.width();
    EXPECT_GE(table.height(), table.minimumHeight());
    EXPECT_GE(rowsInSight(), 2);
  }
  // Both limits, said under the table, every row judged by them and no
  // total delay: the whole table fits into a window 1280 pixels wide.
  const auto tableWidth = [&] {
    int width = 0;
    for (int c = 0; c < table.columnCount(); ++c) width += table.columnWidth(c);
    return width;
  };
  const int room = 1280 - 2 * table.frameWidth() - table.verticalScrollBar()->sizeHint().width();
  EXPECT_EQ(table.columnCount(), 25);
  EXPECT_LE(tableWidth(), room);
  EXPECT_EQ(table.horizontalScrollBar()->maximum(), 0);
  EXPECT_EQ(table.Header().Columns()[15].group, "Верхний предел");
  EXPECT_EQ(table.Header().Columns()[15].part, "выходов");
  EXPECT_EQ(table.Header().Columns()[24].part, "тревога");
  // The names stay where they are while the figures scroll sideways.
  form.resize(640, 420);
  QApplication::processEvents();
  ASSERT_GT(table.horizontalScrollBar()->maximum(), 0);
  QTableView& names = table.FrozenColumn();
  const QRect placed = names.geometry();
  table.horizontalScrollBar()->setValue(table.horizontalScrollBar()->maximum());
  QApplication::processEvents();
  EXPECT_TRUE(names.isVisible());
  EXPECT_EQ(names.geometry(), placed);
  EXPECT_EQ(placed.left(), table.frameWidth());
  EXPECT_EQ(placed.width(), table.columnWidth(0));
  EXPECT_EQ(names.model()->data(names.indexAt(QPoint(5, 5))).toString().toStdString(), "f1");
  for (int c = 1; c < table.columnCount(); ++c) ASSERT_TRUE(names.isColumnHidden(c)) << c;
  // Captions of a group stand under its caption; the others in two lines.
  EXPECT_EQ(table.Header().Columns()[5].group, "Пропуски");
  EXPECT_EQ(table.Header().sizeHint().height(), 2 * table.fontMetrics().height() + 8);

  // A row with limits of its own: each row's limits come back as columns;
  // a total delay: the rule that raised the alarm too. The table may then
  // scroll, the names staying in place.
  form.resize(1280, 800);
  state.SeriesLimits[3] = AlarmLimits{15.0, 1.0, 0};
  window->StringGrid1->RepaintGrid(3);
  Shown();
  EXPECT_EQ(table.columnCount(), 27);
  EXPECT_EQ(table.Header().Columns()[15].part, "°С");
  EXPECT_EQ(table.item(2, 15)->text().toStdString(), "15,00");
  EXPECT_EQ(table.item(3, 15)->text().toStdString(), "20,00");
  dialogs.modalActions.push_back([](QWidget&) {
    Form4->Edit8->setText("600");
    Form4->Button1Click();
  });
  window->Button4Click();
  ASSERT_EQ(state.AlarmTotalDelay, 600);
  Shown();
  ASSERT_EQ(table.columnCount(), 29);
  EXPECT_EQ(table.Header().Columns()[28].part, "причина");
  EXPECT_EQ(table.item(0, 28)->text().toStdString(), kBothRulesText);  // f1 is below 2 °С half the time
  EXPECT_EQ(table.item(2, 28)->text().toStdString(), "");
  table.horizontalScrollBar()->setValue(table.horizontalScrollBar()->maximum());
  QApplication::processEvents();
  EXPECT_EQ(names.geometry().left(), table.frameWidth());
  EXPECT_EQ(names.model()->data(names.indexAt(QPoint(5, 5))).toString().toStdString(), "f1");
  // Back to the common limits alone: the columns that repeat them go again.
  state.SeriesLimits[3].reset();
  dialogs.modalActions.push_back([](QWidget&) {
    Form4->Edit8->setText("");
    Form4->Button1Click();
  });
  window->Button4Click();
  Shown();
  EXPECT_EQ(table.columnCount(), 25);
}

// Until the user moves the splitter, the table opens as tall as its rows
// need, up to four, and the plot has the rest: no empty band under the last
// row, no row cut off.
TEST_F(PreviewWindowTest, TheTableOpensFittedToItsRows) {
  for (const int files : {1, 4, 6}) {
    SCOPED_TRACE(files);
    window->Button6Click();
    std::vector<std::string> paths;
    for (int i = 1; i <= files; ++i) paths.push_back(Logger("f" + std::to_string(i) + ".txt", i));
    window->LoadFiles(paths);
    TForm7& form = OpenChart();
    Shown();
    StatisticsGrid& table = *form.StringGrid1;
    ASSERT_TRUE(table.isVisible());
    ASSERT_EQ(table.rowCount(), files);
    const int row = table.verticalHeader()->defaultSectionSize();
    const int rowsRoom = table.viewport()->height();
    const int shown = std::min(files, 4);
    EXPECT_GE(rowsRoom, shown * row);
    EXPECT_LT(rowsRoom, (shown + 1) * row);
    EXPECT_EQ(table.verticalScrollBar()->maximum() > 0, files > 4);
  }
}

TEST_F(PreviewWindowTest, AnAbsurdReadingIsCutOffInItsCellAndShownWholeWhenPointedAt) {
  // A reading of 1E+300: the marked one written anew.
  const std::string path = Logger("a.txt", 4, kFirst, 48, [](long long i) { return i == 10 ? 77.77 : 4.0; });
  std::string bytes = ReadFileBytes(path);
  ASSERT_NE(bytes.find("77.77"), std::string::npos);
  bytes.replace(bytes.find("77.77"), 5, "1e300");
  std::ofstream(path, std::ios::binary) << bytes;
  window->LoadFiles({path});
  TForm7& form = OpenChart();
  Shown();
  StatisticsGrid& table = *form.StringGrid1;
  QTableWidgetItem* maximum = table.item(0, 10);
  ASSERT_TRUE(maximum);
  ASSERT_EQ(maximum->text().size(), 301 + 3);  // every digit, as a spreadsheet shows it
  EXPECT_LT(table.columnWidth(10), 40 * table.fontMetrics().averageCharWidth());
  EXPECT_EQ(maximum->toolTip(), maximum->text());
  EXPECT_TRUE(table.item(0, 8)->toolTip().isEmpty());
}

TEST_F(PreviewWindowTest, PlaceIsKeptWithinARunAndAcrossRuns) {
  // Places are those of the window's frame, as move() takes them.
  TForm7* form = &OpenChart();
  form->move(40, 50);
  form->resize(700, 500);
  QApplication::processEvents();
  form->close();
  window->Button2Click();
  QApplication::processEvents();
  EXPECT_EQ(form->pos(), QPoint(40, 50));
  EXPECT_EQ(form->size(), QSize(700, 500));

  // Off every screen: brought back onto one, in Qt's form and in the
  // numbers an earlier version wrote.
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  form->move(5000, 4000);
  QApplication::processEvents();
  form->close();
  window->Button2Click();
  QApplication::processEvents();
  EXPECT_TRUE(screen.contains(form->geometry())) << form->x() << "," << form->y();
  form->close();
  state.PreviewWindowPlace = {5000, 4000, 700, 500, {}};
  window->Button2Click();
  QApplication::processEvents();
  EXPECT_TRUE(screen.contains(form->geometry().center())) << form->x() << "," << form->y();
  EXPECT_EQ(form->size(), QSize(700, 500));
  form->move(40, 50);
  QApplication::processEvents();
  const QRect normal = form->geometry();

  // Maximised, closed and opened again: still maximised, and its normal
  // place and size are the ones it had.
  form->showMaximized();
  QApplication::processEvents();
  ASSERT_TRUE(form->isMaximized());
  form->close();
  window->Button2Click();
  QApplication::processEvents();
  EXPECT_TRUE(form->isMaximized());
  EXPECT_EQ(form->normalGeometry(), normal);

  // Across runs: the settings file brings all of it back.
  window->close();
  window.reset();
  state = ProgramState();
  window = CreateProgramWindows(state, program.path());
  window->show();
  form = &OpenChartAsIs();
  EXPECT_TRUE(form->isMaximized());
  EXPECT_EQ(form->normalGeometry(), normal);
  form->close();
  state.PreviewWindowPlace = {};
  form->setWindowState(Qt::WindowNoState);
  form->setGeometry(normal);
  form->show();
  QApplication::processEvents();
  window->close();
  window.reset();
  state = ProgramState();
  window = CreateProgramWindows(state, program.path());
  window->show();
  form = &OpenChartAsIs();
  EXPECT_EQ(form->pos(), QPoint(40, 50));
  EXPECT_EQ(form->size(), QSize(700, 500));
}

TEST_F(PreviewWindowTest, SavingStartsWithTheReportsNameAndNoGoesBackToTheDialog) {
  const std::string saveDir = data.path() + "/reports";
  std::filesystem::create_directories(saveDir);
  window->Edit2->setText(QString::fromStdString(saveDir));
  window->LoadFiles({Logger("a.txt", 4)});
  TForm7& form = OpenChart();
  const std::string taken = data.write("taken.png", "old"), chosen = data.file("chosen.pdf");
  dialogs.saveAnswers = {taken, chosen};
  dialogs.yesNoAnswers = {false};
  form.Button2Click();
  ASSERT_EQ(dialogs.saveRequests.size(), 2u);
  const std::string start = dialogs.saveRequests[0].startPath;
  EXPECT_EQ(start.substr(0, saveDir.size() + 9), saveDir + "/Vexplot-") << start;
  EXPECT_EQ(start.size(), saveDir.size() + 9 + 13 + 4) << start;  // "ddmmyy_hhmmss.png"
  EXPECT_EQ(start.substr(start.size() - 4), ".png");
  // "Нет" brings the dialog back at the name chosen; the file stays.
  EXPECT_EQ(dialogs.saveRequests[1].startPath, taken);
  EXPECT_EQ(ReadFileBytes(taken), "old");
  EXPECT_TRUE(std::filesystem::exists(chosen));
}

TEST_F(PreviewWindowTest, AFileThatVanishesLeavesTheChartAndResetSaysSo) {
  const std::string a = Logger("a.txt", 4), b = Logger("b.txt", 8);
  window->LoadFiles({a, b});
  TForm7& form = OpenChart();
  Shown();
  ASSERT_EQ(form.Chart().seriesRows, (std::vector<int>{1, 2}));
  // Nothing changes in the main window: the removal alone is seen.
  std::filesystem::remove(b);
  for (int i = 0; i < 200 && form.Chart().seriesRows.size() == 2; ++i) {
    QApplication::processEvents();
    QThread::msleep(10);
  }
  EXPECT_EQ(form.Chart().seriesRows, std::vector<int>{1});
  EXPECT_NE(form.StatusText().find("Файл не найден - " + b), std::string::npos) << form.StatusText();
  EXPECT_TRUE(dialogs.log.empty());

  window->Button6Click();
  const QImage shown = Shown();
  EXPECT_EQ(form.Chart().emptyText, kPreviewNothingIncluded);
  // The words stand in the middle of the panel.
  EXPECT_GT(CountDark(shown, QRect(shown.width() / 4, shown.height() / 3, shown.width() / 2, shown.height() / 3)), 50);
}

}  // namespace
}  // namespace vx
