// The main window's long work off its thread: it answers the user while a
// report is made or many files are read, and what the user does meanwhile
// neither doubles the work nor reaches into it.
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <gtest/gtest.h>

#include "app/MainWindow.h"
#include "bench/LoggerFileMaker.h"
#include "grid/FileGrid.h"
#include "report/ReportAside.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"

namespace vx {
namespace {

class MainWindowWorkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    window = CreateProgramWindows(state, program.path());
    window->ShowReportWhenDone = false;
    window->show();
  }
  void TearDown() override { window.reset(); }

  std::string Logger(const std::string& name) {
    bench::LoggerFileRecipe recipe;
    recipe.firstReading = 41703.375;
    recipe.count = 6;
    recipe.stepMinutes = 30;
    const std::string path = data.file(name);
    bench::WriteLoggerFile(path, recipe);
    return path;
  }

  std::vector<std::string> Workbooks() const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(program.path()))
      if (entry.path().extension() == ".xlsx") found.push_back(entry.path().string());
    return found;
  }

  test::TempDir config, program, data;
  test::ScriptedDialogs dialogs;
  ProgramState state;
  std::unique_ptr<TForm1> window;
};

// While the report is made, the user clicks "Excel" again, empties the list
// with "Сброс" and closes the window: the report is made once, of the files
// listed when it started, the button then follows the emptied list and the
// window closes after the report.
TEST_F(MainWindowWorkTest, TheWindowAnswersWhileTheReportIsMadeOfTheStateAsItStarted) {
  window->LoadAsideBytes = 0;
  dialogs.openAnswers.push_back({Logger("a.txt"), Logger("b.txt")});
  window->Button1Click();
  ASSERT_EQ(window->StringGrid1->RowCount(), 3);

  std::atomic<bool> clicked{false};
  int runs = 0;
  bool busyMeanwhile = false;
  window->RunReportFn = [&](const ReportRequest& request, const ReportProgress& progress) {
    ++runs;
    return RunReportAside(request, progress, [&](const ReportRequest& own, const ReportProgress& told) {
      // Made on its own thread: it waits here until the window has taken
      // the user's clicks, which it can only do while the run goes on.
      for (int i = 0; i < 5000 && !clicked; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return RunReport(own, told);
    });
  };
  QTimer::singleShot(0, window.get(), [&] {
    busyMeanwhile = window->Busy() && !window->Button3->isEnabled();
    window->Button3Click();
    window->Button6Click();
    window->close();
    clicked = true;
  });
  window->Button3Click();

  EXPECT_TRUE(clicked);
  EXPECT_TRUE(busyMeanwhile);
  EXPECT_EQ(runs, 1);
  ASSERT_EQ(Workbooks().size(), 1u) << ::testing::PrintToString(dialogs.log);
  EXPECT_TRUE(dialogs.Errors().empty()) << ::testing::PrintToString(dialogs.log);
  EXPECT_EQ(window->StringGrid1->RowCount(), 1);
  EXPECT_FALSE(window->Button3->isEnabled());
  EXPECT_FALSE(window->Busy());
  EXPECT_FALSE(window->isVisible()) << "the close asked for during the run is done after it";
}

// Files read off the window's thread load as those read on it, a file that
// cannot be read named after the load as ever.
TEST_F(MainWindowWorkTest, FilesReadAsideLoadAsFilesReadHere) {
  window->LoadAsideBytes = 0;
  const std::string missing = data.file("missing.txt");
  dialogs.openAnswers.push_back({Logger("a.txt"), missing, Logger("b.txt")});
  window->Button1Click();
  EXPECT_EQ(window->StringGrid1->RowCount(), 3);
  EXPECT_EQ(state.SourceFiles, (std::vector<std::string>{data.file("a.txt"), data.file("b.txt")}));
  ASSERT_EQ(dialogs.Errors().size(), 1u) << ::testing::PrintToString(dialogs.log);
  EXPECT_NE(dialogs.Errors()[0].find(missing), std::string::npos) << dialogs.Errors()[0];
  EXPECT_TRUE(window->Button3->isEnabled());
  EXPECT_FALSE(window->Busy());
}

}  // namespace
}  // namespace vx
