// A table of another logger, loaded through the import dialog, is a row of
// the file list and a series of the chart window like a logger file's: its
// readings read with the layout its row was loaded with.
#include <QApplication>
#include <QElapsedTimer>
#include <QTableWidget>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/MainWindow.h"
#include "grid/FileGrid.h"
#include "loggerfile/TableLayout.h"
#include "preview/PreviewWindow.h"
#include "preview/StatisticsGrid.h"
#include "state/TableImport.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TableFixtures.h"
#include "tests/support/TempDir.h"

namespace vx {
namespace {

using test::ScriptedDialogs;
using test::TempDir;

std::vector<std::string> RowTexts(const QTableWidget& table, int r) {
  std::vector<std::string> texts;
  for (int c = 0; c < table.columnCount(); ++c)
    texts.push_back(table.item(r, c) ? table.item(r, c)->text().toStdString() : "");
  return texts;
}

TEST(TableRows, ATableIsARowAndASeriesOfTheChartWindowReadWithItsLayout) {
  TempDir program, data, config;
  setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  ScriptedDialogs dialogs;
  ProgramState state;
  std::unique_ptr<TForm1> window = CreateProgramWindows(state, program.path());
  window->show();

  const test::TableFixture table = test::SemicolonTable();
  const std::string path = data.write(table.name, table.bytes);
  // The user takes the battery's column for the temperature: the chart
  // window must read what the dialog chose, not what detection found.
  dialogs.tableImportActions.push_back([](TableImport& import) {
    import.SetTemperatureColumn(2);
    return true;
  });
  window->LoadFiles({path});
  ASSERT_EQ(dialogs.log, (std::vector<std::string>{"import: " + path}));
  ASSERT_EQ(window->StringGrid1->RowCount(), 2);
  EXPECT_EQ(window->StringGrid1->Cells(2, 1), "Регистратор ТХ-5 Серийный номер 1234 Холодильник 2");
  EXPECT_EQ(window->StringGrid1->Cells(4, 1), "05/03/2024 09:00 - 05/03/2024 09:30");
  EXPECT_EQ(ParseTableLayout(state.SeriesLayout[1]).temperatureColumn, 2u);

  window->Button2Click();
  QApplication::processEvents();
  QElapsedTimer waited;
  waited.start();
  while (Form7->Busy() && waited.elapsed() < 10000) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  QApplication::processEvents();
  const QTableWidget& statistics = *Form7->StringGrid1;
  ASSERT_EQ(statistics.rowCount(), 1);
  const std::vector<std::string> row = RowTexts(statistics, 0);
  EXPECT_EQ(row[0], "fridge");
  EXPECT_EQ(row[1], "3");
  EXPECT_EQ(row[2], "05.03.2024 09:00");
  // Battery 3,1 3,1 3,0; the temperatures (down to -0,25) are not read.
  EXPECT_NE(std::find(row.begin(), row.end(), "3,00"), row.end());
  EXPECT_NE(std::find(row.begin(), row.end(), "3,10"), row.end());
  EXPECT_EQ(std::find(row.begin(), row.end(), "-0,25"), row.end());
}

}  // namespace
}  // namespace vx
