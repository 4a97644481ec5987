// Report setups through the main window: saving, opening, refusing, files
// that are away, setups given on the command line or dropped.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>

#include "app/MainWindow.h"
#include "bench/LoggerFileMaker.h"
#include "common/TextFile.h"
#include "grid/FileGrid.h"
#include "preview/PreviewWindow.h"
#include "setup/SetupRangeDialog.h"
#include "state/ReportSetup.h"
#include "state/SettingsFile.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"
#include "zip/ZipReader.h"

namespace vx {
namespace {

using test::ScriptedDialogs;
using test::TempDir;

TDateTime At(int year, int month, int day, int hour, int minute) {
  return EncodeDateTime(DateParts{year, month, day, hour, minute, 0});
}

std::string Text(const QLineEdit* edit) { return edit->text().toStdString(); }

// Every part of a saved workbook but its creation time.
std::map<std::string, std::string> WorkbookParts(const std::string& path) {
  sheet::ZipReader zip(path);
  std::map<std::string, std::string> parts;
  for (const sheet::ZipEntryInfo& entry : zip.Entries()) parts[entry.name] = zip.Read(entry);
  static const std::regex kTimes("<dcterms:(created|modified)[^>]*>[^<]*</dcterms:\\w+>");
  for (auto& [name, xml] : parts)
    if (name == "docProps/core.xml") xml = std::regex_replace(xml, kTimes, "");
  return parts;
}

std::string OnlyFileIn(const std::string& dir, const std::string& extension) {
  std::string found;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().extension() == extension) {
      EXPECT_TRUE(found.empty()) << "two files in " << dir;
      found = entry.path().string();
    }
  return found;
}

class SetupWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("XDG_CONFIG_HOME", config.path().c_str(), 1); }
  void TearDown() override { window.reset(); }

  TForm1& Start() {
    window.reset();
    state = std::make_unique<ProgramState>();
    window = CreateProgramWindows(*state, program.path());
    window->ShowReportWhenDone = false;
    window->show();
    return *window;
  }

  std::string Logger(const std::string& name, TDateTime first, int count = 96, double base = 4) {
    bench::LoggerFileRecipe recipe;
    recipe.firstReading = first;
    recipe.count = count;
    recipe.stepMinutes = 30;
    recipe.base = base;
    recipe.label = "Камера " + name;
    const std::string path = data.file(name);
    bench::WriteLoggerFile(path, recipe);
    return path;
  }

  void Load(std::vector<std::string> files) {
    dialogs.openAnswers.push_back(std::move(files));
    window->Button1Click();
  }

  // "Сохранить настройку...": the range rule chosen in its dialog, then the file.
  void Save(const std::string& path, QRadioButton* SetupRangeDialog::*rule,
            int days = 7) {
    dialogs.modalActions.push_back([rule, days](QWidget& w) {
      auto& dialog = dynamic_cast<SetupRangeDialog&>(w);
      (dialog.*rule)->setChecked(true);
      dialog.SpinEdit1->setValue(days);
      dialog.Button1Click();
    });
    dialogs.saveAnswers.push_back(path);
    window->Button8Click();
  }

  void Open(const std::string& path) {
    dialogs.openAnswers.push_back({path});
    window->Button9Click();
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

  // The report of the window as it stands, written into `dir`.
  std::string Report(const std::string& dir) {
    std::filesystem::create_directories(dir);
    window->Edit2->setText(QString::fromStdString(dir));
    window->Button3Click();
    return OnlyFileIn(dir, ".xlsx");
  }

  QImage Chart() {
    window->Button2Click();
    Form7->resize(900, 600);
    QApplication::processEvents();
    QApplication::processEvents();
    return Form7->PaintBox1->grab().toImage();
  }

  TempDir program, data, config, out;
  ScriptedDialogs dialogs;
  std::unique_ptr<ProgramState> state;
  std::unique_ptr<TForm1> window;
};

// Everything the user set, saved and opened again in a fresh program, makes
// the same workbook and the same chart.
TEST_F(SetupWindowTest, SavedSetupOpensToTheSameReportAndChart) {
  const std::string a = Logger("Камера 1.txt", At(2014, 3, 5, 9, 0), 96, 4);
  const std::string b = Logger("Камера 2.txt", At(2014, 3, 5, 12, 0), 96, -18);
  const std::string c = Logger("Камера 3.txt", At(2014, 3, 6, 0, 0), 48, 12);
  TForm1& w = Start();
  Load({a, b, c});
  w.StringGrid1->SetCells(1, 1, "Холодильник");
  state->SeriesColor[2] = 0x00AA00;
  state->SeriesMarkerStyle[2] = 4;
  state->SeriesMarkerForeColor[2] = 0x0000FF;
  state->SeriesMarkerBackColor[2] = 0xFFFF00;
  state->SeriesMarkerSize[2] = 9;
  state->SeriesInclude[3] = 0;
  state->TempAxisMin = -25;
  state->TempAxisMax = 15.5;
  state->TempAxisStep = 5;
  state->TimeAxisMode = 1;
  state->TimeStepIndex = "5";
  state->TimeAxisStep = 0.25;
  state->VerticalGridlines = "true";
  state->UpperLimit = 8;
  state->LowerLimit = -20;
  state->AlarmDelay = 30;
  state->AlarmTotalDelay = 120;
  const AlarmLimits ownLimits{6, 1.5, 15, 45};
  state->SeriesLimits[1] = ownLimits;
  state->Organisation = "ООО «Холод»";  // the workbook's company
  w.CheckBox9->setChecked(true);
  w.Edit1->setText("Склад №1");
  w.ComboBox3->setEditText("12");
  w.ComboBox2->setEditText("06.03.2014");
  w.ComboBox5->setEditText("18");
  w.ComboBox6->setEditText("00");
  w.ComboBoxChange();
  const std::string setupPath = data.file("Склад");  // the extension is added
  Save(setupPath, &SetupRangeDialog::RadioButton1);
  ASSERT_TRUE(dialogs.Errors().empty()) << dialogs.Errors().front();
  EXPECT_TRUE(std::filesystem::exists(setupPath + ".vxsetup"));
  const std::map<std::string, std::string> first = WorkbookParts(Report(out.file("first")));
  const QImage firstChart = Chart();

  Start();
  Open(setupPath + ".vxsetup");
  EXPECT_TRUE(dialogs.Errors().empty());
  EXPECT_EQ(Names(), (std::vector<std::string>{"Холодильник", "Камера 2", "Камера 3"}));
  EXPECT_EQ(Selectors(), (std::vector<std::string>{"05.03.2014", "12", "00", "06.03.2014", "18", "00"}));
  EXPECT_EQ(Text(window->Edit1), "Склад №1");
  EXPECT_TRUE(window->CheckBox9->isChecked());
  EXPECT_EQ(state->TimeStepIndex, "5");
  EXPECT_EQ(state->SeriesLimits[1], ownLimits);
  EXPECT_FALSE(state->SeriesLimits[2].has_value());
  EXPECT_EQ(state->AlarmTotalDelay, 120);
  EXPECT_EQ(state->Organisation, "ООО «Холод»");
  const std::map<std::string, std::string> second = WorkbookParts(Report(out.file("second")));
  EXPECT_EQ(Chart(), firstChart);
  ASSERT_EQ(first.size(), second.size());
  for (const auto& [name, xml] : first) EXPECT_EQ(xml, second.at(name)) << name;
}

// A setup that is wrong in any way leaves the window as it was.
TEST_F(SetupWindowTest, WrongSetupRefusedWithNothingChanged) {
  TForm1& w = Start();
  Load({Logger("a.txt", At(2014, 3, 5, 9, 0)), Logger("b.txt", At(2014, 3, 6, 9, 0))});
  state->SeriesColor[1] = 0x123456;
  const AlarmLimits ownLimits{10, 1, 5, std::nullopt};
  state->SeriesLimits[2] = ownLimits;
  state->Organisation = "Склад";
  w.CheckBox10->setChecked(true);
  w.Edit1->setText("Заголовок");
  w.ComboBox5->setEditText("7");
  w.ComboBoxChange();
  const std::vector<std::string> selectors = Selectors();
  const std::string ini = SettingsFileBytes(Text(w.Edit2), *state);

  const std::string good = data.file("a.txt");
  const std::pair<const char*, std::string> cases[] = {
      {"not-json.vxsetup", "Не JSON"},
      {"format.vxsetup", R"({"format": 2, "files": []})"},
      {"colour.vxsetup", R"({"format": 1, "files": [{"path": ")" + good + R"(", "color": "#12345"}]})"},
      {"size.vxsetup", R"({"format": 1, "files": [{"path": ")" + good + R"(", "markerSize": 80}]})"},
      {"limits.vxsetup", R"({"format": 1, "chart": {"upperLimit": -5, "lowerLimit": 2}})"},
      {"range.vxsetup", R"({"format": 1, "range": {"kind": "last-days", "days": 0}})"},
      {"own.vxsetup", R"({"format": 1, "files": [{"path": ")" + good +
                          R"(", "limits": {"upperLimit": 2, "lowerLimit": 8}}]})"},
  };
  const char* fields[] = {"JSON", "format", "files[1].color", "files[1].markerSize",
                          "chart.lowerLimit", "range.days", "files[1].limits.lowerLimit"};
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].first);
    const std::string path = data.write(cases[i].first, cases[i].second);
    dialogs.log.clear();
    Open(path);
    ASSERT_EQ(dialogs.Errors().size(), 1u);
    const std::string error = dialogs.Errors().front();
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find(fields[i]), std::string::npos) << error;
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Selectors(), selectors);
    EXPECT_EQ(Text(w.Edit1), "Заголовок");
    EXPECT_EQ(SettingsFileBytes(Text(w.Edit2), *state), ini);
    EXPECT_EQ(state->SeriesColor[1], 0x123456u);
    EXPECT_EQ(state->SeriesLimits[2], ownLimits);
    EXPECT_EQ(state->Organisation, "Склад");
    EXPECT_TRUE(w.CheckBox10->isChecked());
    EXPECT_EQ(state->FileRowCount(), 2);
  }
  // A file that is no setup at all, by the command line or a drop.
  dialogs.log.clear();
  w.OpenFiles({data.file("нет.vxsetup")});
  EXPECT_EQ(dialogs.Errors().size(), 1u);
  EXPECT_EQ(state->FileRowCount(), 2);
}

// A file that is away today is named, and saving the setup again keeps its
// row in its place with its look.
TEST_F(SetupWindowTest, FilesAwayAreNamedAndKeptAcrossASave) {
  const std::string a = Logger("a.txt", At(2014, 3, 5, 9, 0));
  const std::string gone = data.file("sub/gone.txt");
  const std::string c = Logger("c.txt", At(2014, 3, 6, 9, 0));
  const std::string other = data.write("other.txt", "Устройство - 3001\r\n");
  const std::string setupPath = data.file("month.vxsetup");
  data.write("month.vxsetup", R"({"format": 1, "files": [
      {"path": "a.txt", "name": "Первая", "color": "#FF0000"},
      {"path": "sub/gone.txt", "name": "Пропавшая", "color": "#00FF00", "marker": "star"},
      {"path": "other.txt", "name": "Чужая"},
      {"path": "c.txt", "name": "Третья", "markerSize": 12, "color": "#0000FF"}],
    "range": {"kind": "loaded"}})");
  TForm1& w = Start();
  Open(setupPath);
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages().front(),
            "Не загружены файлы настройки: 2 из 4.\n" + gone + " - файл не найден\n" + other +
                " - файл другого устройства\nСтроки ненайденных файлов оставлены в списке: файл можно указать в "
                "меню строки (\"Указать файл...\").\nИх вид сохранится, если сохранить настройку снова.");
  // The file not found is a row of its own, unticked, with its look; the
  // file of another device is kept out of sight.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Первая", "Пропавшая", "Третья"}));
  EXPECT_EQ(w.StringGrid1->Cells(4, 2), "файл не найден");
  EXPECT_EQ(state->SeriesInclude[2], 0);
  EXPECT_EQ(state->SeriesMarkerStyle[2], 5);
  EXPECT_EQ(state->SeriesMarkerSize[3], 12);
  EXPECT_TRUE(w.Button3->isEnabled());
  // Drawn greyed; its box cannot be ticked.
  const QImage grid = w.StringGrid1->viewport()->grab().toImage();
  const QRect interval = w.StringGrid1->visualRect(w.StringGrid1->model()->index(1, 4));
  bool grey = false;
  for (int x = interval.left(); x <= interval.right() && !grey; ++x)
    grey = grid.pixelColor(x, interval.center().y()) == QColor(0x90, 0x90, 0x90);
  EXPECT_TRUE(grey);
  w.StringGrid1->SetCurrentCell(0, 2);
  w.StringGrid1->StringGrid1MouseMove(w.StringGrid1->IncludeBox(2).center());
  w.StringGrid1->StringGrid1MouseUp();
  EXPECT_EQ(state->SeriesInclude[2], 0);

  // The report passes the row over and says so at its end; the chart window
  // does not miss it.
  dialogs.log.clear();
  const std::string report = Report(out.file("report"));
  EXPECT_FALSE(report.empty());
  EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{"В отчет не вошли 1 из 3 файлов:\n" + gone + " - файл не найден"});
  Chart();
  EXPECT_EQ(Form7->StatusText().find(gone), std::string::npos) << Form7->StatusText();
  Form7->close();

  // Saving again keeps every row, the one not found with its tick.
  const ReportSetup opened = ReadSetupFile(setupPath);
  dialogs.yesNoAnswers.push_back(true);  // replace it
  Save(setupPath, &SetupRangeDialog::RadioButton5);
  EXPECT_NE(dialogs.log.back().find("уже существует"), std::string::npos);
  dialogs.log.clear();
  const ReportSetup saved = ReadSetupFile(setupPath);
  ASSERT_EQ(saved.rows.size(), 4u);
  EXPECT_EQ(saved.rows, opened.rows);
  EXPECT_EQ(saved.range.kind, RangeKind::WholeLoaded);

  // "Указать файл..." points the row to its file: it loads into the row,
  // ticked as the setup had it, and the range takes its readings in.
  const std::string found = Logger("found.txt", At(2014, 3, 1, 9, 0));
  dialogs.openAnswers.push_back({found});
  ASSERT_TRUE(TakeRowMenuItem(2, "Указать файл..."));
  EXPECT_EQ(dialogs.lastOpenRequest.title, "Указать файл");
  EXPECT_TRUE(dialogs.Messages().empty());
  EXPECT_FALSE(state->FileMissing(2));
  EXPECT_EQ(state->SourceFiles[1], found);
  EXPECT_EQ(state->SeriesInclude[2], 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Первая", "Пропавшая", "Третья"}));
  EXPECT_EQ(w.StringGrid1->Cells(2, 2), "Камера found.txt");
  EXPECT_EQ(Selectors()[0], "01.03.2014");
  EXPECT_FALSE(TakeRowMenuItem(2, "Указать файл..."));  // only for a row not found

  // Back in its place, the file loads with its look on the next opening.
  std::filesystem::create_directories(data.file("sub"));
  Logger("sub/gone.txt", At(2014, 3, 5, 9, 0));
  Open(setupPath);
  EXPECT_EQ(dialogs.Messages().size(), 1u);  // the other device's file alone
  EXPECT_EQ(Names(), (std::vector<std::string>{"Первая", "Пропавшая", "Третья"}));
  EXPECT_EQ(state->SeriesInclude[2], 1);
  EXPECT_EQ(state->SeriesMarkerStyle[2], 5);
}

// A relative range is taken on the day the setup is opened; the save dialog
// offers it again.
TEST_F(SetupWindowTest, RelativeRangeTakenOnTheDayOfOpening) {
  const CalendarDay today = LocalToday();
  double day = 0;
  ASSERT_TRUE(TryEncodeDate(today.year, today.month, today.day, day));
  const std::string recent = Logger("recent.txt", day - 20, 24 * 2 * 30);
  const std::string old = Logger("old.txt", day - 400, 48);
  const std::string setupPath = data.write("week.vxsetup",
      R"({"format": 1, "files": [{"path": "recent.txt"}, {"path": "old.txt"}],
          "range": {"kind": "last-days", "days": 3}})");
  TForm1& w = Start();
  Open(setupPath);
  EXPECT_EQ(Selectors(), (std::vector<std::string>{FormatDate(day - 2), "00", "00", FormatDate(day),
                                                   "23", "59"}));
  // The old file lies wholly outside: the grid takes it out, as for a choice.
  EXPECT_EQ(state->SeriesInclude[1], 1);
  EXPECT_EQ(state->SeriesInclude[2], 0);
  EXPECT_EQ(w.RangeRule().kind, RangeKind::LastDays);

  dialogs.modalActions.push_back([](QWidget& widget) {
    auto& dialog = dynamic_cast<SetupRangeDialog&>(widget);
    EXPECT_TRUE(dialog.RadioButton2->isChecked());
    EXPECT_EQ(dialog.SpinEdit1->value(), 3);
    EXPECT_TRUE(dialog.RadioButton1->isEnabled());
    dialog.Button2->click();  // Отмена
  });
  w.Button8Click();
  EXPECT_TRUE(dialogs.saveAnswers.empty());

  // A choice of the user's own makes the range fixed again.
  w.ComboBox5->setEditText("12");
  w.ComboBoxChange();
  EXPECT_EQ(w.RangeRule().kind, RangeKind::Fixed);
}

// A setup's date rule that leaves no reading of any file in the range says
// so, naming the range, on opening and on "Excel"; a save directory of the
// setup that is not there is refused with a word, in the same message.
TEST_F(SetupWindowTest, RelativeRangeWithoutReadingsAndAMissingSaveDirAreSaid) {
  const CalendarDay today = LocalToday();
  double day = 0;
  ASSERT_TRUE(TryEncodeDate(today.year, today.month, today.day, day));
  Logger("old.txt", day - 400, 48);
  Logger("older.txt", day - 500, 48);
  const std::string away = data.file("нет такой папки");
  const std::string setupPath = data.write("week.vxsetup",
      R"({"format": 1, "files": [{"path": "old.txt"}, {"path": "older.txt"}],
          "range": {"kind": "last-days", "days": 3}, "saveDir": ")" + away + R"("})");
  TForm1& w = Start();
  const std::string saveDir = Text(w.Edit2);
  Open(setupPath);
  const std::string range = "последние 3 дня: " + FormatDate(day - 2) + " 00:00 - " + FormatDate(day) + " 23:59";
  const std::string note = "В визуализируемом диапазоне (" + range + ") нет показаний ни одного файла.";
  EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{note + "\n\nПапка сохранения из настройки не найдена: " +
                                                         away + "\nОтчеты будут сохраняться в " + saveDir});
  EXPECT_EQ(Text(w.Edit2), saveDir);
  EXPECT_EQ(state->SeriesInclude[1], 0);
  EXPECT_EQ(state->SeriesInclude[2], 0);

  dialogs.log.clear();
  w.Button3Click();
  EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{note});
  // A range of the user's own holds readings: the rows the rule unticked stay
  // so, as the list always kept them, and the word is the usual one.
  w.ComboBox1->setEditText(QString::fromStdString(FormatDate(day - 600)));
  w.ComboBoxChange();
  dialogs.log.clear();
  w.Button3Click();
  EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{"Не выбран ни один файл"});
}

// A setup given on the command line or dropped opens as its button opens it;
// logger files beside it load after its rows.
TEST_F(SetupWindowTest, SetupAmongLoadedFilesOpensFirst) {
  Logger("a.txt", At(2014, 3, 5, 9, 0));
  const std::string extra = Logger("extra.txt", At(2014, 3, 7, 9, 0));
  const std::string setupPath =
      data.write("one.vxsetup", R"({"format": 1, "files": [{"path": "a.txt", "name": "Из настройки"}],
                                    "chart": {"title": "Т"}, "pdf": true, "reportInfo": true})");
  TForm1& w = Start();
  ShowProgramWindow(w, {extra, setupPath, data.write("two.vxsetup", "{}")});
  EXPECT_EQ(Names(), (std::vector<std::string>{"Из настройки", "extra"}));
  EXPECT_EQ(Text(w.Edit1), "Т");
  EXPECT_TRUE(w.CheckBox8->isChecked());
  EXPECT_TRUE(w.CheckBox10->isChecked());
  EXPECT_TRUE(state->ReportInfo);
  // The second setup is not opened, and says so.
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_NE(dialogs.Messages().front().find("two.vxsetup"), std::string::npos);
}

// Saving: a range that does not read is refused, nothing is written; the
// standard lines of the settings file stay first after a setup was opened.
TEST_F(SetupWindowTest, UnreadableRangeNotSavedAndSettingsFileKeepsItsLines) {
  const std::string a = Logger("a.txt", At(2014, 3, 5, 9, 0));
  TForm1& w = Start();
  Load({a});
  w.ComboBox5->setEditText("25");
  w.ComboBoxChange();
  const std::string setupPath = data.file("bad.vxsetup");
  dialogs.modalActions.push_back([](QWidget& widget) {
    auto& dialog = dynamic_cast<SetupRangeDialog&>(widget);
    EXPECT_TRUE(dialog.RadioButton1->isChecked());
    dialog.Button1Click();
  });
  w.Button8Click();
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_NE(dialogs.Messages().front().find("конец визуализируемого диапазона"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(setupPath));

  data.write("stats.vxsetup", R"({"format": 1, "files": [{"path": "a.txt"}], "statisticsSheet": true})");
  Open(data.file("stats.vxsetup"));
  w.close();
  const std::vector<std::string> lines = ReadTextLines(SettingsFilePath(program.path()));
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[0], std::string(33, '#'));
  EXPECT_EQ(lines[1], "#Файл настроек программы Vexplot#");
  EXPECT_EQ(lines[3], " ");
  EXPECT_EQ(lines[4].rfind("Директория сохранения=", 0), 0u);
  EXPECT_EQ(lines[5], "Директория запуска=" + data.path());
  EXPECT_EQ(lines[6], "Исходный файл=" + a);
  EXPECT_EQ(lines[7], "Лист статистики=true");
}

#ifdef VX_REPORT_EXE
// vexplot-report --setup makes the workbook the window makes from the same setup.
TEST_F(SetupWindowTest, CommandLineRunOfASetupMatchesTheWindowsRun) {
  Logger("Камера 1.txt", At(2014, 3, 5, 9, 0), 96, 4);
  Logger("Камера 2.txt", At(2014, 3, 5, 12, 0), 96, -18);
  Logger("Камера 3.txt", At(2014, 3, 8, 0, 0), 48, 12);
  const std::string setupPath = data.write("month.vxsetup", R"({"format": 1,
    "files": [
      {"path": "Камера 1.txt", "name": "Холодильник", "color": "#FF0000", "marker": "diamond",
       "markerColor": "#0000FF", "markerFill": "#FFFF00", "markerSize": 7},
      {"path": "Камера 2.txt", "name": "Морозильник",
       "limits": {"upperLimit": -10, "lowerLimit": -25, "alarmTotal": 60}},
      {"path": "Камера 3.txt", "include": true}],
    "range": {"kind": "fixed", "from": "05.03.2014 10:00", "to": "06.03.2014 20:00"},
    "chart": {"title": "Склад №1", "organisation": "ООО «Холод»", "tempMin": -25, "tempMax": 15, "tempStep": 5,
              "timeStep": "6h", "verticalGridlines": true, "upperLimit": 8, "lowerLimit": -20,
              "alarmDelay": 30, "alarmTotal": 120},
    "statisticsSheet": true})");
  Start();
  Open(setupPath);
  ASSERT_TRUE(dialogs.Errors().empty());
  // The third file lies outside the range: the grid takes it out, as the run does.
  EXPECT_EQ(state->SeriesInclude[3], 0);
  const std::map<std::string, std::string> windowRun = WorkbookParts(Report(out.file("window")));

  std::filesystem::create_directories(out.file("cli"));
  QProcess process;
  process.start(VX_REPORT_EXE, {"-q", "--setup", QString::fromStdString(setupPath), "-o",
                                QString::fromStdString(out.file("cli"))});
  ASSERT_TRUE(process.waitForFinished(60000));
  // Status 1: the file outside the range is named as left out.
  EXPECT_EQ(process.exitCode(), 1) << process.readAllStandardError().toStdString();
  const std::map<std::string, std::string> commandLineRun =
      WorkbookParts(OnlyFileIn(out.file("cli"), ".xlsx"));
  ASSERT_EQ(windowRun.size(), commandLineRun.size());
  for (const auto& [name, xml] : windowRun) EXPECT_EQ(xml, commandLineRun.at(name)) << name;
}
#endif

}  // namespace
}  // namespace vx
