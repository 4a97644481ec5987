// The main window's box "Журнал температуры": where it stands, what it asks
// of the report, and that it is remembered and kept in setups.
#include <QCheckBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "app/MainWindow.h"
#include "bench/LoggerFileMaker.h"
#include "report/ReportRun.h"
#include "setup/SetupRangeDialog.h"
#include "state/ReportSetup.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"

namespace vx {
namespace {

class JournalBoxTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("XDG_CONFIG_HOME", config.path().c_str(), 1); }
  void TearDown() override { window.reset(); }

  TForm1& Start() {
    window.reset();
    state = std::make_unique<ProgramState>();
    window = CreateProgramWindows(*state, program.path());
    window->show();
    window->RunReportFn = [this](const ReportRequest& request, const ReportProgress&) {
      requests.push_back(request);
      return ReportResult{};
    };
    return *window;
  }

  std::string Logger(const std::string& name) {
    bench::LoggerFileRecipe recipe;
    recipe.label = "Камера " + name;
    const std::string path = data.file(name);
    bench::WriteLoggerFile(path, recipe);
    return path;
  }

  test::TempDir program, data, config;
  test::ScriptedDialogs dialogs;
  std::unique_ptr<ProgramState> state;
  std::unique_ptr<TForm1> window;
  std::vector<ReportRequest> requests;
};

// In the button row's free space, between "Настройка вида графика" and
// "Excel" above the other boxes, in their font, touching no other control.
TEST_F(JournalBoxTest, StandsInTheFreeSpaceByTheOtherBoxes) {
  TForm1& w = Start();
  QCheckBox* box = w.CheckBox12;
  EXPECT_EQ(box->text(), "Журнал температуры");
  EXPECT_EQ(box->font(), w.CheckBox10->font());
  EXPECT_EQ(box->height(), w.CheckBox10->height());
  EXPECT_GE(box->width(), box->sizeHint().width());
  EXPECT_GT(box->x(), w.Button4->geometry().right());
  EXPECT_LT(box->geometry().right(), w.Button3->x());
  EXPECT_LT(box->geometry().bottom(), w.CheckBox10->y());
  for (QWidget* other : w.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (other == box || !other->isVisibleTo(&w)) continue;
    EXPECT_FALSE(other->geometry().intersects(box->geometry())) << other->metaObject()->className();
  }
  EXPECT_FALSE(box->isChecked());
  EXPECT_NE(box->toolTip().toStdString().find("08:00, 20:00"), std::string::npos);
}

// Ticked, the report is asked for the journal with the rows' labels; the
// tick is remembered, and Reset keeps it as it keeps the other boxes.
TEST_F(JournalBoxTest, AsksForTheJournalAndIsRemembered) {
  TForm1& w = Start();
  dialogs.openAnswers.push_back({Logger("a.txt"), Logger("b.txt")});
  w.Button1Click();
  w.Button3Click();
  w.CheckBox12->setChecked(true);
  w.Button3Click();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_FALSE(requests[0].journal);
  EXPECT_TRUE(requests[1].journal);
  EXPECT_EQ(requests[1].seriesLabels, (std::vector<std::string>{"Камера a.txt", "Камера b.txt"}));
  w.Button6Click();
  EXPECT_TRUE(w.CheckBox12->isChecked());
  w.close();

  TForm1& again = Start();
  EXPECT_TRUE(again.CheckBox12->isChecked());
  EXPECT_TRUE(state->Journal);
}

// A setup gives the box and the journal's times, shown in the box's tip,
// and a setup saved again keeps both.
TEST_F(JournalBoxTest, ASetupGivesTheBoxAndTheTimes) {
  ReportSetup setup;
  ProgramState::RowSetup row;
  row.path = Logger("a.txt");
  row.name = "a";
  setup.rows = {row};
  setup.journal = true;
  setup.journalTimes = {9 * 60, 21 * 60};
  const std::string path = data.file("month.vxsetup");
  WriteSetupFile(path, setup);
  TForm1& w = Start();
  dialogs.openAnswers.push_back({path});
  w.Button9Click();
  EXPECT_TRUE(w.CheckBox12->isChecked());
  EXPECT_NE(w.CheckBox12->toolTip().toStdString().find("09:00, 21:00"), std::string::npos);
  EXPECT_EQ(state->JournalTimes, setup.journalTimes);

  w.CheckBox12->setChecked(false);
  const std::string saved = data.file("saved.vxsetup");
  dialogs.modalActions.push_back([](QWidget& dialog) { dynamic_cast<SetupRangeDialog&>(dialog).Button1Click(); });
  dialogs.saveAnswers.push_back(saved);
  w.Button8Click();
  const ReportSetup reread = ReadSetupFile(saved);
  EXPECT_FALSE(reread.journal);
  EXPECT_EQ(reread.journalTimes, setup.journalTimes);
}

}  // namespace
}  // namespace vx
