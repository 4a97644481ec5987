// The chart window as a user meets it: the program's own windows (offscreen,
// or under a display when QT_QPA_PLATFORM says so), files loaded as "Ввести
// файлы" loads them, "График" pressed with the window at 1280 x 800, then a
// span dragged across the plot, "Весь диапазон", a double click and
// Backspace, the inputs sent as the mouse and the keyboard send them. Each
// is timed from the input to the next frame the window paints with the chart
// of the range chosen. Targets: the first picture at most 0.2 s, a redraw
// after any zoom at most 50 ms, the kept readings of 20 files at most 40 MB.
// Cases: 20 and 100 files of 50,000 readings 15 minutes apart, noisy as a
// logger's readings are or smooth, and the noisy ones with a marker on every
// series. Rounds are interleaved and the best of each figure is taken, since
// the machine may be shared.
//
//   bench_preview_bench [rounds] [case...]
//
// A case is named as printed ("20", "100", "20-smooth", "100-smooth",
// "20-markers", "100-markers"); without any, all run.
#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "bench/LoggerFileMaker.h"
#include "preview/PreviewWindow.h"
#include "state/DialogLayer.h"

using namespace vx;

namespace {

constexpr int kStepMinutes = 15;
constexpr long long kReadings = 50000;
constexpr double kFirstPictureTarget = 0.200, kRedrawTarget = 0.050, kMemoryTargetMb = 40;
constexpr int kMemoryTargetFiles = 20;
const QSize kWindow(1280, 800);
// An input that takes longer than this has hung.
constexpr double kGiveUpSeconds = 600;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// No dialog may open while the window is timed: the files are good ones.
class NoDialogs : public DialogLayer {
 public:
  void ShowMessage(const std::string& text) override { Fail(text); }
  void ShowError(const std::string& text) override { Fail(text); }
  void ShowStopError(const std::string& text) override { Fail(text); }
  bool AskYesNo(const std::string& text) override { return Fail(text), false; }
  std::vector<std::string> OpenFiles(const OpenFilesRequest&) override { return {}; }
  std::optional<std::uint32_t> ChooseColor(std::uint32_t) override { return std::nullopt; }
  std::optional<std::string> ChooseFolder(const std::string&, const std::string&) override { return std::nullopt; }
  void ShowModal(QWidget&) override {}
  void OpenUrl(const std::string&) override {}

 private:
  static void Fail(const std::string& text) {
    std::fprintf(stderr, "unexpected message: %s\n", text.c_str());
    std::exit(2);
  }
};

struct Case {
  std::string name;
  int files = 20;
  bool smooth = false;
  bool markers = false;
};

// The files of one kind: a swing of 3 degrees twice a day about a level of
// their own, with a logger's noise of up to 0.3 degrees unless smooth.
std::vector<std::string> MakeFiles(const std::filesystem::path& dir, int files, bool smooth) {
  std::vector<std::string> paths;
  std::filesystem::create_directories(dir);
  for (int f = 0; f < files; ++f) {
    bench::LoggerFileRecipe recipe;
    recipe.count = kReadings;
    recipe.stepMinutes = kStepMinutes;
    recipe.multiplier = "1.002";
    recipe.addend = "-0.15";
    const double base = 2.0 + f % 20;
    auto noise = std::make_shared<std::mt19937>(f + 1);
    recipe.temperature = [base, smooth, noise](long long i) {
      const double swing = base + 3 * std::sin(i / 48.0 * 2 * M_PI);
      return smooth ? swing : swing + std::uniform_real_distribution<double>(-0.3, 0.3)(*noise);
    };
    const std::string path = (dir / ("logger" + std::to_string(f + 1) + ".txt")).string();
    bench::WriteLoggerFile(path, recipe);
    paths.push_back(path);
  }
  return paths;
}

// Runs the event loop until the chart window has painted a frame with its
// chart after `before` frames; the seconds since `began`.
double UntilPainted(TForm7& form, std::size_t before, Clock::time_point began) {
  QTimer tick;  // wakes the loop now and then, should nothing else come
  tick.start(20);
  while (form.ChartFramesPainted() == before) {
    if (Seconds(began) > kGiveUpSeconds) {
      std::fprintf(stderr, "no picture after %.0f s\n", kGiveUpSeconds);
      std::exit(2);
    }
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return Seconds(began);
}

// Runs the event loop until the window's work off its thread (the files'
// readings, the table's figures) is done; the seconds since `began`.
double UntilIdle(TForm7& form, Clock::time_point began) {
  QTimer tick;
  tick.start(5);
  while (form.Busy()) {
    if (Seconds(began) > kGiveUpSeconds) {
      std::fprintf(stderr, "still busy after %.0f s\n", kGiveUpSeconds);
      std::exit(2);
    }
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  QApplication::processEvents();
  return Seconds(began);
}

void Mouse(TForm7& form, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
  QMouseEvent event(type, at, form.PaintBox1->mapToGlobal(at), button, held, Qt::NoModifier);
  QApplication::sendEvent(form.PaintBox1, &event);
}

// A span of the plot dragged with the left button, from one share of its
// width to another.
void DragAcross(TForm7& form, double from, double to) {
  const QRectF plot = form.PlotRect();
  const double y = plot.center().y();
  const QPointF a(plot.left() + plot.width() * from, y), b(plot.left() + plot.width() * to, y);
  Mouse(form, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
  Mouse(form, QEvent::MouseMove, (a + b) / 2, Qt::NoButton, Qt::LeftButton);
  Mouse(form, QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton);
  Mouse(form, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
}

// A double click as the system sends it: press, release, double click,
// release.
void DoubleClick(TForm7& form) {
  const QPointF at = form.PlotRect().center();
  Mouse(form, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
  Mouse(form, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
  Mouse(form, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
  Mouse(form, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

struct Figures {
  double load = 1e9, first = 1e9, zoomIn = 1e9, whole = 1e9, doubleClick = 1e9, backspace = 1e9;
  double firstTable = 1e9, wholeTable = 1e9;  // until the table's figures are in
  double keptMb = 0;
};

// One round of a case: fresh windows, the load, the first picture and the
// zooms.
void RunRound(const Case& c, const std::vector<std::string>& files, Figures& best) {
  const auto program = std::filesystem::temp_directory_path() / ("preview_bench_program_" + std::to_string(getpid()));
  std::filesystem::remove_all(program);
  std::filesystem::create_directories(program);
  ProgramState state;
  std::unique_ptr<TForm1> window = CreateProgramWindows(state, program.string());
  window->show();
  QApplication::processEvents();

  auto began = Clock::now();
  window->LoadFiles(files);
  best.load = std::min(best.load, Seconds(began));
  if (c.markers)
    for (int r = 1; r <= c.files; ++r) state.SeriesMarkerStyle[r] = 1 + (r - 1) % 9;
  QApplication::processEvents();

  TForm7& form = *Form7;
  form.resize(kWindow);
  began = Clock::now();
  std::size_t frames = form.ChartFramesPainted();
  QTest::mouseClick(window->Button2, Qt::LeftButton);
  best.first = std::min(best.first, UntilPainted(form, frames, began));
  best.firstTable = std::min(best.firstTable, UntilIdle(form, began));
  form.activateWindow();
  QApplication::setActiveWindow(&form);
  QApplication::processEvents();
  best.keptMb = static_cast<double>(form.Cache().MemoryBytes()) / (1024 * 1024);

  // A zoom in to a month or so, then the three ways back, each once the
  // window is done with the one before, as a user who looks at the chart.
  double idle = 0;
  const auto timed = [&](auto input) {
    frames = form.ChartFramesPainted();
    const auto t = Clock::now();
    input();
    const double painted = UntilPainted(form, frames, t);
    idle = UntilIdle(form, t);
    return painted;
  };
  const auto zoomIn = [&] { return timed([&] { DragAcross(form, 0.40, 0.46); }); };
  best.zoomIn = std::min(best.zoomIn, zoomIn());
  best.whole = std::min(best.whole, timed([&] { QTest::mouseClick(form.Button1, Qt::LeftButton); }));
  best.wholeTable = std::min(best.wholeTable, idle);
  best.zoomIn = std::min(best.zoomIn, zoomIn());
  best.doubleClick = std::min(best.doubleClick, timed([&] { DoubleClick(form); }));
  best.zoomIn = std::min(best.zoomIn, zoomIn());
  best.backspace = std::min(best.backspace, timed([&] { QTest::keyClick(form.PaintBox1, Qt::Key_Backspace); }));

  window.reset();
  QApplication::processEvents();
  std::filesystem::remove_all(program);
}

const char* Verdict(bool met) { return met ? "met" : "NOT MET"; }

// A caption padded to the figures' column, counting letters, not bytes.
std::string Padded(const std::string& text) {
  const auto letter = [](char c) { return (c & 0xC0) != 0x80; };
  const int letters = static_cast<int>(std::count_if(text.begin(), text.end(), letter));
  return text + std::string(std::max(0, 20 - letters), ' ');
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  NoDialogs dialogs;
  SetDialogs(&dialogs);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const std::set<std::string> wanted(argv + std::min(argc, 2), argv + argc);

  std::vector<Case> cases;
  for (const int files : {20, 100}) {
    cases.push_back({std::to_string(files), files, false, false});
    cases.push_back({std::to_string(files) + "-smooth", files, true, false});
    cases.push_back({std::to_string(files) + "-markers", files, false, true});
  }
  std::erase_if(cases, [&](const Case& c) { return !wanted.empty() && !wanted.count(c.name); });
  if (cases.empty()) {
    std::fprintf(stderr, "no such case\n");
    return 2;
  }

  const auto dir = std::filesystem::temp_directory_path() / ("preview_bench_" + std::to_string(getpid()));
  std::map<std::pair<int, bool>, std::vector<std::string>> files;
  for (const Case& c : cases)
    if (!files.count({c.files, c.smooth}))
      files[{c.files, c.smooth}] =
          MakeFiles(dir / (std::to_string(c.files) + (c.smooth ? "-smooth" : "")), c.files, c.smooth);

  std::vector<Figures> best(cases.size());
  for (int round = 0; round < rounds; ++round)
    for (std::size_t i = 0; i < cases.size(); ++i)
      RunRound(cases[i], files[{cases[i].files, cases[i].smooth}], best[i]);
  std::filesystem::remove_all(dir);

  std::printf("chart window %dx%d, %s, files of %lld readings %d minutes apart, best of %d interleaved rounds\n",
              kWindow.width(), kWindow.height(), QApplication::platformName().toStdString().c_str(), kReadings,
              kStepMinutes, rounds);
  bool met = true;
  const auto line = [&](const std::string& what, double seconds, double target) {
    std::printf("  %s %8.1f ms (target <= %.0f ms) %s\n", Padded(what).c_str(), seconds * 1000, target * 1000,
                Verdict(seconds <= target));
    met = met && seconds <= target;
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const Figures& f = best[i];
    std::printf("%s: %d files%s%s\n", c.name.c_str(), c.files, c.smooth ? ", smooth values" : "",
                c.markers ? ", a marker on every series" : "");
    std::printf("  %s %8.1f ms (the main window's load, no target here)\n", Padded("load").c_str(), f.load * 1000);
    line("first picture", f.first, kFirstPictureTarget);
    std::printf("  %s %8.1f ms (no target: the chart is shown before)\n", Padded("figures in the table").c_str(),
                f.firstTable * 1000);
    line("zoom in", f.zoomIn, kRedrawTarget);
    line("\"Весь диапазон\"", f.whole, kRedrawTarget);
    std::printf("  %s %8.1f ms (no target: the chart is shown before)\n", Padded("figures in the table").c_str(),
                f.wholeTable * 1000);
    line("double click", f.doubleClick, kRedrawTarget);
    line("Backspace", f.backspace, kRedrawTarget);
    if (c.files == kMemoryTargetFiles && !c.markers) {
      std::printf("  %s %8.1f MB (target <= %.0f MB) %s\n", Padded("kept readings").c_str(), f.keptMb, kMemoryTargetMb,
                  Verdict(f.keptMb <= kMemoryTargetMb));
      met = met && f.keptMb <= kMemoryTargetMb;
    }
  }
  std::printf("targets: %s\n", met ? "all met" : "NOT ALL MET");
  SetDialogs(nullptr);
  return met ? 0 : 1;
}
