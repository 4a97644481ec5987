// The file list through the main window: the load flow's one message and
// its question, rows taken out, rows a zoom unticked given back.
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/MainWindow.h"
#include "bench/LoggerFileMaker.h"
#include "grid/FileGrid.h"
#include "preview/PreviewWindow.h"
#include "state/SettingsFile.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"

namespace vx {
namespace {

using test::ScriptedDialogs;
using test::TempDir;

TDateTime At(int year, int month, int day, int hour, int minute) {
  return EncodeDateTime(DateParts{year, month, day, hour, minute, 0});
}

class FileListWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("XDG_CONFIG_HOME", config.path().c_str(), 1); }
  void TearDown() override { window.reset(); }

  TForm1& Start() {
    window = CreateProgramWindows(state, program.path());
    window->ShowReportWhenDone = false;
    window->show();
    return *window;
  }

  // A logger file of `count` readings every 30 minutes.
  std::string Logger(const std::string& name, TDateTime first, int count = 4,
                     const std::string& device = "Устройство - 21, серийный номер 10001") {
    bench::LoggerFileRecipe recipe;
    recipe.firstReading = first;
    recipe.count = count;
    recipe.stepMinutes = 30;
    recipe.deviceLine = device;
    recipe.label = "Камера " + name;
    const std::string path = data.file(name);
    bench::WriteLoggerFile(path, recipe);
    return path;
  }

  void Load(std::vector<std::string> files) {
    dialogs.openAnswers.push_back(std::move(files));
    window->Button1Click();
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (int r = 1; r < window->StringGrid1->RowCount(); ++r)
      names.push_back(window->StringGrid1->Cells(1, r));
    return names;
  }

  std::vector<std::string> Selectors() const {
    std::vector<std::string> texts;
    for (QComboBox* c : {window->ComboBox1, window->ComboBox3, window->ComboBox4,
                         window->ComboBox2, window->ComboBox5, window->ComboBox6})
      texts.push_back(c->currentText().toStdString());
    return texts;
  }

  // The item of that text in row r's context menu, taken; false when the
  // menu does not show it.
  bool TakeRowMenuItem(int row, const std::string& text) {
    FileGrid& grid = *window->StringGrid1;
    grid.StringGrid1ContextPopup(row, grid.mapToGlobal(QPoint(40, 40)));
    bool taken = false;
    for (QAction* item : grid.PopupMenu1->actions())
      if (!taken && item->isVisible() && item->text().toStdString() == text) {
        taken = true;
        item->trigger();
      }
    grid.PopupMenu1->hide();
    return taken;
  }

  TempDir program, data, config;
  ScriptedDialogs dialogs;
  ProgramState state;
  std::unique_ptr<TForm1> window;
};

// One file that cannot be loaded stops none after it: every file not loaded
// is named with its reason in one message after the load, in the error box
// when one of them could not be read.
TEST_F(FileListWindowTest, AFailingFileStopsNoneAfterItAndAllAreNamedInOneMessage) {
  TForm1& w = Start();
  const std::string good = Logger("good.txt", At(2014, 3, 5, 9, 0));
  const std::string bad = data.write(
      "bad.txt", test::Cp1251Lines({"Устройство - 21", "Значения температуры",
                                    " 05/03/2014 10:00 -     4.00", " 32/13/2024 10:00 -     4.00"}));
  const std::string other = Logger("other.txt", At(2014, 3, 6, 9, 0), 4, "Устройство - 3001");
  const std::string after = Logger("after.txt", At(2014, 3, 9, 9, 0));
  const std::string missing = data.file("missing.txt");
  Load({bad, good, other, missing, after});
  EXPECT_EQ(Names(), (std::vector<std::string>{"good", "after"}));
  EXPECT_EQ(state.SourceFiles, (std::vector<std::string>{good, after}));
  EXPECT_TRUE(dialogs.Messages().empty());
  ASSERT_EQ(dialogs.Errors().size(), 1u);
  EXPECT_EQ(dialogs.Errors()[0],
            "Не загружены файлы: 3 из 5.\n"
            "\"32/13/2024 10:00\" не является допустимой датой и временем; Файл " + bad + ", строка 4\n" +
            other + " - файл другого устройства\n"
            "Не удается открыть файл \"" + missing + "\". Не удается найти указанный файл");
  // The date lists span the files loaded, not the readings of the bad one.
  EXPECT_EQ(Selectors(), (std::vector<std::string>{"05.03.2014", "9", "00", "09.03.2014", "10", "30"}));
  EXPECT_TRUE(w.Button3->isEnabled());

  // One file alone that cannot be read is its error, as a load always said it.
  dialogs.log.clear();
  Load({missing});
  EXPECT_EQ(dialogs.Errors(),
            std::vector<std::string>{"Не удается открыть файл \"" + missing + "\". Не удается найти указанный файл"});
  dialogs.log.clear();
  Load({other});
  EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{"Файл не загружен.\n" + other + " - файл другого устройства"});
  EXPECT_EQ(Names(), (std::vector<std::string>{"good", "after"}));
}

// A file the list holds already is asked about once, No preselected; No
// leaves it out and loads the others.
TEST_F(FileListWindowTest, AFileLoadedAgainIsAskedAboutOnce) {
  TForm1& w = Start();
  const std::string a = Logger("a.txt", At(2014, 3, 5, 9, 0));
  const std::string b = Logger("b.txt", At(2014, 3, 6, 9, 0));
  Load({a});
  dialogs.yesNoAnswers.push_back(false);
  // The same file by another way, twice, beside a new one.
  Load({data.path() + "/./a.txt", b, a});
  EXPECT_EQ(dialogs.log, (std::vector<std::string>{"open: Загрузить данные из файла", "open: Загрузить данные из файла",
                                                   "question: Файл уже в списке: " + data.path() +
                                                       "/./a.txt. Добавить еще раз?"}));
  EXPECT_EQ(dialogs.preselected.back(), DialogLayer::Preselected::No);
  EXPECT_EQ(state.SourceFiles, (std::vector<std::string>{a, b}));

  dialogs.yesNoAnswers.push_back(true);
  w.OpenFiles({a, b});
  EXPECT_NE(dialogs.log.back().find("Файлы уже в списке: 2.\n" + a + "\n" + b + "\nДобавить еще раз?"),
            std::string::npos)
      << dialogs.log.back();
  EXPECT_EQ(state.SourceFiles, (std::vector<std::string>{a, b, a, b}));
}

// Rows a zoom of the chart window unticked come back wherever the range
// covers them again, here by the main window's selectors after the chart
// window was closed; a row the user unticked stays unticked.
TEST_F(FileListWindowTest, RowsAZoomUntickedComeBackWhenTheRangeIsWidened) {
  TForm1& w = Start();
  Load({Logger("a.txt", At(2014, 3, 5, 9, 0)), Logger("b.txt", At(2014, 3, 6, 9, 0)),
        Logger("c.txt", At(2014, 3, 7, 9, 0)), Logger("d.txt", At(2014, 3, 9, 9, 0))});
  state.SeriesInclude[2] = 0;  // by hand
  w.Button2Click();
  // The last day picked on the plot.
  Form7->ChooseRange({"09.03.2014", "0", "00", "09.03.2014", "23", "59"});
  EXPECT_EQ(state.SeriesInclude, (decltype(state.SeriesInclude){0, 0, 0, 0, 1}));
  Form7->close();

  w.ComboBox1->setEditText("05.03.2014");
  w.ComboBoxChange();
  EXPECT_EQ(state.SeriesInclude[1], 1);
  EXPECT_EQ(state.SeriesInclude[2], 0);
  EXPECT_EQ(state.SeriesInclude[3], 1);
  EXPECT_EQ(state.SeriesInclude[4], 1);
  // The user's own narrowing takes a row as the list always did: widened
  // again, it stays unticked.
  w.ComboBox1->setEditText("08.03.2014");
  w.ComboBoxChange();
  w.ComboBox1->setEditText("05.03.2014");
  w.ComboBoxChange();
  EXPECT_EQ(state.SeriesInclude[1], 0);
}

// A row taken out ("Удалить из списка", the Delete key) leaves the list as
// if its file had never been loaded: the rows after it keep their looks,
// the range and the remembered files follow.
TEST_F(FileListWindowTest, RemovedRowLeavesTheListAsIfNeverLoaded) {
  const std::string a = Logger("a.txt", At(2014, 3, 1, 9, 0), 96);
  const std::string b = Logger("b.txt", At(2014, 3, 5, 9, 0), 96);
  const std::string c = Logger("c.txt", At(2014, 3, 10, 9, 0), 96);
  TForm1& w = Start();
  Load({a, b, c});
  w.StringGrid1->SetCells(1, 3, "Морозильник");
  state.SeriesColor[3] = 0x123456;
  state.SeriesMarkerStyle[3] = 4;
  state.SeriesLimits[3] = AlarmLimits{-15, std::nullopt, 10, std::nullopt};
  state.SeriesInclude[2] = 0;
  window->Button2Click();  // the chart window follows
  dialogs.log.clear();
  ASSERT_TRUE(TakeRowMenuItem(1, "Удалить из списка"));
  EXPECT_TRUE(dialogs.log.empty()) << ::testing::PrintToString(dialogs.log);
  EXPECT_EQ(Names(), (std::vector<std::string>{"b", "Морозильник"}));
  EXPECT_EQ(state.SourceFiles, (std::vector<std::string>{b, c}));
  EXPECT_EQ(state.StrokaSt, 3);
  EXPECT_EQ(state.SeriesInclude[1], 0);
  EXPECT_EQ(state.SeriesColor[1], kDefaultPalette[1]);
  EXPECT_EQ(state.SeriesColor[2], 0x123456u);
  EXPECT_EQ(state.SeriesMarkerStyle[2], 4);
  EXPECT_TRUE(state.SeriesLimits[2]);
  // The freed row's tables are those of a row never loaded.
  EXPECT_EQ(state.SeriesColor[3], kDefaultPalette[2]);
  EXPECT_EQ(state.SeriesMarkerStyle[3], 0);
  EXPECT_FALSE(state.SeriesLimits[3]);
  // The loaded range is that of the files that stay.
  EXPECT_EQ(Selectors(), (std::vector<std::string>{"05.03.2014", "9", "00", "12.03.2014", "8", "30"}));
  EXPECT_EQ(window->ComboBox1->itemText(0).toStdString(), "05.03.2014");
  Form7->UpdateChart();
  ASSERT_TRUE(Form7->Chart().chart);
  EXPECT_EQ(Form7->Chart().seriesRows, std::vector<int>{2});
  EXPECT_EQ(Form7->Chart().chart->series.at(0).name, "Морозильник");

  // The Delete key takes the current row; the last one gone leaves the list
  // as at the start.
  w.StringGrid1->SetCurrentCell(1, 2);
  w.StringGrid1->setFocus();
  QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  QApplication::sendEvent(w.StringGrid1, &del);
  EXPECT_EQ(Names(), std::vector<std::string>{"b"});
  QApplication::sendEvent(w.StringGrid1, &del);
  EXPECT_TRUE(state.SourceFiles.empty());
  EXPECT_EQ(state.min, 0);
  EXPECT_TRUE(window->ComboBox1->isHidden());
  EXPECT_FALSE(w.Button3->isEnabled());
  EXPECT_EQ(w.StringGrid1->Cells(4, 0), "Интервал регистрации");
  EXPECT_TRUE(dialogs.log.empty());

  w.close();
  ProgramState reread;
  std::string saveDir;
  ReadSettingsFile(program.path(), saveDir, reread);
  EXPECT_TRUE(reread.SourceFiles.empty());
}

// A step back of the chart window names rows by their numbers: a row taken
// out while the window was closed leaves it none to give back to the rows
// that moved up.
TEST_F(FileListWindowTest, RowTakenOutLeavesTheChartWindowNoStaleStepBack) {
  TForm1& w = Start();
  Load({Logger("a.txt", At(2014, 3, 5, 9, 0)), Logger("b.txt", At(2014, 3, 6, 9, 0)),
        Logger("c.txt", At(2014, 3, 7, 9, 0)), Logger("d.txt", At(2014, 3, 9, 9, 0))});
  w.Button2Click();
  Form7->ChooseRange({"09.03.2014", "0", "00", "09.03.2014", "23", "59"});  // a, b and c out
  ASSERT_TRUE(Form7->Zoom().CanGoBack());
  Form7->close();
  w.RemoveFileRow(1);
  state.SeriesInclude[3] = 0;  // d, now row 3, by hand
  w.Button2Click();
  Form7->StepBack();
  EXPECT_EQ(state.SeriesInclude[3], 0);
  // b and c come back all the same, by the range that covers them.
  w.ComboBox1->setEditText("06.03.2014");
  w.ComboBoxChange();
  EXPECT_EQ(state.SeriesInclude[1], 1);
  EXPECT_EQ(state.SeriesInclude[2], 1);
  EXPECT_EQ(state.SeriesInclude[3], 0);
}

}  // namespace
}  // namespace vx
