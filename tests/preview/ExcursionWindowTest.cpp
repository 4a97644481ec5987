// The excursion list of the chart window in the program: its rows under the
// statistics, a row shown on the chart and given back by a step back, an
// explanation written in the window, kept in a saved setup and shown in the
// log of a report made from it by vexplot-report, and listed apart once the
// file no longer holds its excursion.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QProcess>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "app/MainWindow.h"
#include "bench/LoggerFileMaker.h"
#include "common/TextFile.h"
#include "preview/ExcursionGrid.h"
#include "preview/ExplanationDialog.h"
#include "preview/PreviewWindow.h"
#include "settings/ChartSettingsDialog.h"
#include "setup/SetupRangeDialog.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"

namespace vx {
namespace {

using test::ScriptedDialogs;
using test::TempDir;

constexpr TDateTime kFirst = 41703.375;  // 05.03.2014 9:00

class ExcursionWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    window = CreateProgramWindows(state, program.path());
    window->show();
  }
  void TearDown() override { window.reset(); }

  // Every 30 minutes for two days about 5 °С; `warm`: above 8 from 14:00 to
  // 15:30 on the first day; a freeze below 2 from 05:00 to 06:00 on the
  // second.
  std::string Logger(bool warm) {
    bench::LoggerFileRecipe recipe;
    recipe.firstReading = kFirst;
    recipe.stepMinutes = 30;
    recipe.count = 96;
    recipe.temperature = [warm](long long i) {
      if (warm && i >= 10 && i <= 12) return 9.5;
      if (i >= 40 && i <= 41) return 1.0;
      return 5.0;
    };
    const std::string path = data.file("Камера 1.txt");
    bench::WriteLoggerFile(path, recipe);
    return path;
  }

  void SetLimits(const char* upper, const char* lower) {
    dialogs.modalActions.push_back([=](QWidget&) {
      Form4->Edit5->setText(QString::fromUtf8(upper));
      Form4->Edit6->setText(QString::fromUtf8(lower));
      Form4->Button1Click();
    });
    window->Button4Click();
  }

  TForm7& OpenChart() {
    window->Button2Click();
    Form7->resize(900, 600);
    QApplication::processEvents();
    return *Form7;
  }

  std::vector<std::string> Selectors() const {
    std::vector<std::string> texts;
    for (QComboBox* c : {window->ComboBox1, window->ComboBox3, window->ComboBox4, window->ComboBox2,
                         window->ComboBox5, window->ComboBox6})
      texts.push_back(c->currentText().toStdString());
    return texts;
  }

  std::vector<std::string> ListRow(int row) {
    QApplication::processEvents();
    std::vector<std::string> cells;
    const QTableWidget& list = *Form7->StringGrid2;
    for (int c = 0; c < list.columnCount(); ++c)
      cells.push_back(list.item(row, c) ? list.item(row, c)->text().toStdString() : "");
    return cells;
  }

  TempDir program, data, config, out;
  ScriptedDialogs dialogs;
  ProgramState state;
  std::unique_ptr<TForm1> window;
};

TEST_F(ExcursionWindowTest, ARowShowsItsExcursionAndAStepBackGivesTheViewBack) {
  window->LoadFiles({Logger(true)});
  TForm7& form = OpenChart();
  EXPECT_FALSE(form.StringGrid2->isVisible());  // no limits, no excursions
  SetLimits("8", "2");
  QApplication::processEvents();
  ASSERT_TRUE(form.StringGrid2->isVisible());
  ASSERT_EQ(form.StringGrid2->rowCount(), 2);
  EXPECT_EQ(ListRow(0), (std::vector<std::string>{"Камера 1", kUpperZoneName, "05.03.2014 14:00", "05.03.2014 15:30",
                                                  "1:30", "9,50", "тревога", ""}));
  EXPECT_EQ(ListRow(1)[1], kLowerZoneName);
  EXPECT_GE(form.PaintBox1->height(), 0.6 * form.height());

  // A click on the second row zooms to the freeze, through the zoom history.
  const std::vector<std::string> whole = Selectors();
  QTableWidget& list = *form.StringGrid2;
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(1, 2)).center());
  QApplication::processEvents();
  EXPECT_EQ(Selectors(), (std::vector<std::string>{"06.03.2014", "4", "00", "06.03.2014", "7", "00"}));
  EXPECT_TRUE(form.Zoom().CanGoBack());
  ASSERT_EQ(list.rowCount(), 1);  // only the freeze lies in the range now
  EXPECT_EQ(list.currentRow(), 0);
  form.StepBack();
  QApplication::processEvents();
  EXPECT_EQ(Selectors(), whole);
  EXPECT_EQ(list.rowCount(), 2);
  EXPECT_EQ(list.currentRow(), 1);  // still the one chosen

  // Enter on a row does the same.
  list.setFocus();
  list.setCurrentCell(0, 0);
  QTest::keyClick(&list, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(Selectors(), (std::vector<std::string>{"05.03.2014", "12", "30", "05.03.2014", "17", "00"}));
}

#ifdef VX_REPORT_EXE
// The report's excursion log as vexplot-report writes it from a setup.
std::string ReportLog(const std::string& setup, const std::string& dir) {
  QProcess process;
  const std::string csv = dir + "/log.csv";
  process.start(VX_REPORT_EXE, {"-q", "--setup", QString::fromStdString(setup), "-o", QString::fromStdString(dir),
                                "--excursions-csv", QString::fromStdString(csv)});
  if (!process.waitForFinished(60000)) return "<no end>";
  if (process.exitCode() != 0) return "<exit " + std::to_string(process.exitCode()) + "> " +
                                      process.readAllStandardError().toStdString();
  return ReadFileBytes(csv);
}

TEST_F(ExcursionWindowTest, AnExplanationWrittenInTheWindowGoesIntoTheSetupAndTheReport) {
  const std::string file = Logger(true);
  window->LoadFiles({file});
  SetLimits("8", "2");
  TForm7& form = OpenChart();
  ASSERT_EQ(form.Excursions().entries.size(), 2u);

  dialogs.modalActions.push_back([](QWidget& w) {
    auto& d = dynamic_cast<TForm9&>(w);
    EXPECT_EQ(d.Label1->text().toStdString(), "Камера 1, Верхний предел: 05.03.2014 14:00 - 05.03.2014 15:30");
    EXPECT_EQ(d.Edit1->text(), "");
    d.Edit1->setText("  Разгрузка, дверь открыта ");
    d.Edit2->setText("Товар проверен");
    d.Edit3->setText("Иванов И. И.");
    d.Button1->click();
  });
  form.ExplainExcursion(0);
  ASSERT_EQ(state.Explanations.size(), 1u);
  EXPECT_EQ(state.Explanations[0].logger, "10001");
  EXPECT_EQ(ListRow(0)[7], "Разгрузка, дверь открыта; Товар проверен; Иванов И. И.");
  // Cancelled, the dialog changes nothing; opened again it shows what is kept.
  dialogs.modalActions.push_back([](QWidget& w) {
    auto& d = dynamic_cast<TForm9&>(w);
    EXPECT_EQ(d.Edit3->text(), "Иванов И. И.");
    d.Edit3->setText("Петров");
    d.Button2->click();
  });
  form.ExplainExcursion(0);
  EXPECT_EQ(state.Explanations[0].who, "Иванов И. И.");

  const std::string setup = data.file("Склад.vxsetup");
  dialogs.modalActions.push_back([](QWidget& w) {
    auto& d = dynamic_cast<SetupRangeDialog&>(w);
    d.RadioButton5->setChecked(true);
    d.Button1Click();
  });
  dialogs.saveAnswers.push_back(setup);
  window->Button8Click();
  ASSERT_TRUE(dialogs.Errors().empty());
  const std::string log = ReportLog(setup, out.path());
  EXPECT_NE(log.find("Камера 1,10001,Верхний предел,above,8.00,2014-03-05 14:00,2014-03-05 15:30,90,9.50,"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("\"Разгрузка, дверь открыта\",Товар проверен,Иванов И. И.,excursion"),
            std::string::npos)
      << log;

  // The file read out again without the warm spell: the explanation is
  // listed apart, in the window at once and in the report.
  Logger(false);
  form.UpdateChart();
  ASSERT_EQ(form.Excursions().entries.size(), 1u);
  ASSERT_EQ(form.StringGrid2->rowCount(), 2);
  EXPECT_EQ(ListRow(1)[7], std::string(kNotInRecordText) + ": Разгрузка, дверь открыта; Товар проверен; Иванов И. И.");
  const std::string changed = ReportLog(setup, out.path());
  EXPECT_NE(changed.find("explanation_not_in_record"), std::string::npos) << changed;
  EXPECT_EQ(changed.find("2014-03-05 14:00,2014-03-05 15:30"), std::string::npos) << changed;
}
#endif

}  // namespace
}  // namespace vx
