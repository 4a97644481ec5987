#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QDialogButtonBox>
#include <QLibraryInfo>
#include <QLabel>
#include <QMessageBox>
#include <QInputMethodEvent>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <gtest/gtest.h>

#include "about/AboutBox.h"
#include "common/TextFile.h"
#include "state/Loader.h"
#include "app/MainWindow.h"
#include "app/QtDialogLayer.h"
#include "state/SettingsFile.h"
#include "bench/LoggerFileMaker.h"
#include "grid/FileGrid.h"
#include "grid/IdentifierDialog.h"
#include "grid/LabelListWindow.h"
#include "grid/MarkerDialog.h"
#include "settings/ChartSettingsDialog.h"
#include "preview/PreviewWindow.h"
#include "report/ReportRun.h"
#include "tests/support/ResourceLimits.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"

namespace vx {
namespace {

using test::ScriptedDialogs;
using test::TempDir;

TDateTime At(int year, int month, int day, int hour, int minute) {
  return EncodeDateTime(DateParts{year, month, day, hour, minute, 0});
}

std::string Text(const QLineEdit* edit) { return edit->text().toStdString(); }
std::string Text(const QComboBox* combo) { return combo->currentText().toStdString(); }

// The main window over a temporary program directory, with the scripted
// dialogs and a private configuration directory (the settings file's
// fallback place).
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    if (old) oldConfigHome_ = old;
    hadConfigHome_ = old != nullptr;
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  }
  void TearDown() override {
    window.reset();
    if (hadConfigHome_)
      setenv("XDG_CONFIG_HOME", oldConfigHome_.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }

  TForm1& Start() {
    window = CreateProgramWindows(state, program.path());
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
    return {Text(window->ComboBox1), Text(window->ComboBox3), Text(window->ComboBox4),
            Text(window->ComboBox2), Text(window->ComboBox5), Text(window->ComboBox6)};
  }

  bool SelectorsVisible() const {
    for (QComboBox* c : {window->ComboBox1, window->ComboBox2, window->ComboBox3,
                         window->ComboBox4, window->ComboBox5, window->ComboBox6})
      if (c->isHidden()) return false;
    return true;
  }

  TempDir program, data, config;
  ScriptedDialogs dialogs;
  ProgramState state;
  std::unique_ptr<TForm1> window;

 private:
  std::string oldConfigHome_;
  bool hadConfigHome_ = false;
};

TEST_F(MainWindowTest, StartsWithoutSettingsFile) {
  TForm1& w = Start();
  const std::string dir = program.path() + "/";
  EXPECT_EQ(Text(w.Edit2), dir);
  EXPECT_EQ(Text(w.Edit3), dir);
  EXPECT_EQ(state.StartupDir, dir);
  EXPECT_EQ(w.StringGrid1->RowCount(), 1);
  EXPECT_EQ(w.StringGrid1->Cells(4, 0), "Интервал регистрации");
  EXPECT_FALSE(SelectorsVisible());
  EXPECT_TRUE(w.ComboBox1->isHidden());
  EXPECT_FALSE(w.Button3->isEnabled());
  EXPECT_TRUE(w.ProgressBar1->isHidden());
  EXPECT_FALSE(w.Edit2->isEnabled());
  EXPECT_FALSE(w.Edit3->isEnabled());
  EXPECT_EQ(w.focusWidget(), w.Button1);
  EXPECT_EQ(state.StrokaSt, 1);
  EXPECT_EQ(state.SeriesColor[1], 0x800000u);
  EXPECT_TRUE(dialogs.log.empty());
}

TEST_F(MainWindowTest, WindowHasFixedSizeCaptionAndItsDialogsHidden) {
  TForm1& w = Start();
  EXPECT_EQ(w.windowTitle().toStdString(), "Vexplot (Quillaplot)");
  EXPECT_EQ(w.size(), QSize(776, 497));
  EXPECT_EQ(w.minimumSize(), w.maximumSize());
  EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_EQ(w.StringGrid1->geometry(), QRect(7, 7, 762, 298));
  EXPECT_EQ(w.Button3->geometry(), QRect(693, 391, 75, 25));
  EXPECT_EQ(w.ComboBox6->geometry(), QRect(558, 446, 49, 21));
  EXPECT_EQ(w.ComboBox1->maxVisibleItems(), 20);
  const std::pair<QWidget*, const char*> dialogsInOrder[] = {
      {Form2, "Ярлык"}, {Form3, "Маркер"}, {Form4, "Настройка вида графика"},
      {Form5, "О программе"}, {Form6, "Идентификатор графика"}};
  for (const auto& [form, caption] : dialogsInOrder) {
    ASSERT_NE(form, nullptr) << caption;
    EXPECT_EQ(form->windowTitle().toStdString(), caption);
    EXPECT_FALSE(form->isVisible()) << caption;
  }
  EXPECT_EQ(Form1, &w);
}

// The buttons of our own show their captions whole, in the window's own
// letter spacing, inside the window and over no other control, the range
// selectors shown.
TEST_F(MainWindowTest, ButtonsOfOurOwnShowTheirCaptionsWhole) {
  TForm1& w = Start();
  Load({Logger("a.txt", At(2014, 3, 5, 9, 0))});
  for (QPushButton* button : {w.Button2, w.Button8, w.Button9}) {
    SCOPED_TRACE(button->text().toStdString());
    EXPECT_EQ(button->font().letterSpacing(), 0.0);
    EXPECT_LE(QFontMetrics(button->font()).horizontalAdvance(button->text()) + 12, button->width());
    EXPECT_TRUE(w.rect().contains(button->geometry()));
    for (QObject* child : w.children()) {
      auto* other = qobject_cast<QWidget*>(child);
      if (!other || other == button || !other->isVisible() || !other->isWidgetType()) continue;
      EXPECT_FALSE(other->geometry().intersects(button->geometry())) << other->metaObject()->className();
    }
  }
}

TEST_F(MainWindowTest, LoadingAddsRowsOfAdmittedFilesAndRebuildsTheSelectors) {
  TForm1& w = Start();
  const std::string a = Logger("fridge.txt", At(2013, 12, 30, 22, 0));
  const std::string other = Logger("other.txt", At(2014, 1, 1, 0, 0), 4, "Устройство - 35");
  const std::string b = Logger("freezer.txt.txt", At(2014, 1, 2, 0, 0), 4);
  Load({a, other, b});

  EXPECT_EQ(dialogs.lastOpenRequest.title, "Загрузить данные из файла");
  EXPECT_EQ(dialogs.lastOpenRequest.filter, "Формат Vexplot|*.txt|Все файлы|*.*");
  EXPECT_EQ(dialogs.lastOpenRequest.startDir, program.path() + "/");
  EXPECT_EQ(Names(), (std::vector<std::string>{"fridge", "freezer.txt"}));
  EXPECT_EQ(w.StringGrid1->Cells(2, 1), "Камера fridge.txt");
  EXPECT_EQ(w.StringGrid1->Cells(4, 1), "30/12/2013 22:00 - 30/12/2013 23:30");
  EXPECT_EQ(w.StringGrid1->Cells(4, 0), "Диапазон дат");
  EXPECT_EQ(state.SourceFiles, (std::vector<std::string>{a, b}));
  EXPECT_EQ(state.StrokaSt, 3);
  EXPECT_EQ(state.SeriesInclude[1], 1);
  EXPECT_EQ(state.SeriesInclude[2], 1);
  EXPECT_EQ(Text(w.Edit3), data.path());
  EXPECT_TRUE(w.Button3->isEnabled());
  EXPECT_TRUE(SelectorsVisible());
  EXPECT_EQ(Selectors(), (std::vector<std::string>{"30.12.2013", "22", "00", "02.01.2014", "1", "30"}));
  EXPECT_EQ(w.ComboBox2->count(), 4);
  EXPECT_EQ(w.ComboBox1->itemText(3).toStdString(), "02.01.2014");
  EXPECT_EQ(w.ComboBox3->count(), 24);
  EXPECT_EQ(w.ComboBox6->count(), 60);
  EXPECT_TRUE(dialogs.Errors().empty());
  // The file of another device is said after the load, not passed over.
  EXPECT_EQ(dialogs.Messages(),
            std::vector<std::string>{"Не загружены файлы: 1 из 3.\n" + other + " - файл другого устройства"});

  // The next load starts where the last file came from and appends.
  Load({Logger("shop.txt", At(2014, 1, 5, 9, 0))});
  EXPECT_EQ(dialogs.lastOpenRequest.startDir, data.path());
  EXPECT_EQ(Names(), (std::vector<std::string>{"fridge", "freezer.txt", "shop"}));
  EXPECT_EQ(Selectors()[3], "05.01.2014");
}

// "Все файлы" must show every file, those without a dot in the name too.
TEST(OpenDialogFilters, AllMeansEveryFile) {
  EXPECT_EQ(FileDialogNameFilters(kOpenDialogFilter),
            (QStringList{"Формат Vexplot (*.txt)", "Все файлы (*)"}));
  EXPECT_EQ(FileDialogNameFilters(kSetupFilter),
            (QStringList{"Настройка Vexplot (*.vxsetup)", "Все файлы (*)"}));
  EXPECT_EQ(FileDialogNameFilters("Таблицы|*.txt;*.csv"), QStringList{"Таблицы (*.txt *.csv)"});
}

// A picture saved under a name typed without an extension gets the one of
// the filter chosen; a name with one, or the filter of every file, is kept.
TEST(SaveDialogNames, ANameWithoutAnExtensionTakesTheChosenFilters) {
  const struct {
    const char* path;
    const char* filter;
    const char* named;
  } cases[] = {
      {"/d/chart", "Рисунок PNG (*.png)", "/d/chart.png"},
      {"/d/chart", "Документ PDF (*.pdf)", "/d/chart.pdf"},
      {"/d.x/chart", "Документ PDF (*.pdf)", "/d.x/chart.pdf"},
      {"/d/chart", "Все файлы (*.*)", "/d/chart"},
      {"/d/chart", "Все файлы (*)", "/d/chart"},
      {"/d/chart.jpeg", "Рисунок PNG (*.png)", "/d/chart.jpeg"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WithChosenExtension(c.path, c.filter).toStdString(), c.named) << c.path << " " << c.filter;
}

// The open dialog lists its filters by name alone, the patterns hidden, and
// the first is chosen.
TEST(QtDialogLayerTest, OpenDialogShowsTheFilterNamesAlone) {
  QtDialogLayer layer;
  QStringList entries;
  QString current;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    for (int i = 0; i < types->count(); ++i) entries << types->itemText(i);
    current = types->currentText();
    dialog->reject();
  });
  EXPECT_TRUE(layer.OpenFiles({"Загрузить данные из файла", kOpenDialogFilter, "/"}).empty());
  EXPECT_EQ(entries, (QStringList{"Формат Vexplot", "Все файлы"}));
  EXPECT_EQ(current, "Формат Vexplot");
}

// Qt's own dialogs speak the program's language through Qt's own Russian
// translations: the one question answers "Да" / "Нет", and the open, save
// and colour dialogs and the text fields' menu are labelled in Russian.
TEST(QtTranslationsTest, QtDialogsShowRussianTexts) {
  QTranslator* translations = InstallQtTranslations();
  ASSERT_NE(translations, nullptr) << "qtbase_ru.qm not found in "
                                   << QLibraryInfo::path(QLibraryInfo::TranslationsPath).toStdString();
  QMessageBox question(QMessageBox::Question, "Vexplot", "?", QMessageBox::Yes | QMessageBox::No);
  QMessageBox message(QMessageBox::NoIcon, "Vexplot", "!", QMessageBox::Ok);
  QFileDialog open, save;
  for (QFileDialog* dialog : {&open, &save}) dialog->setOption(QFileDialog::DontUseNativeDialog);
  open.setFileMode(QFileDialog::ExistingFiles);
  save.setAcceptMode(QFileDialog::AcceptSave);
  QColorDialog colour;
  colour.setOption(QColorDialog::DontUseNativeDialog);
  const QString yes = question.button(QMessageBox::Yes)->text();
  const QString no = question.button(QMessageBox::No)->text();
  const QString lookIn = open.labelText(QFileDialog::LookIn);
  const QString openButton = open.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->text();
  const QString saveButton = save.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save)->text();
  const QString cancel = save.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->text();
  const QString colourTitle = colour.windowTitle();
  const QString copy = QCoreApplication::translate("QLineEdit", "&Copy");
  QCoreApplication::removeTranslator(translations);
  delete translations;
  EXPECT_EQ(yes, "&Да");
  EXPECT_EQ(no, "&Нет");
  EXPECT_EQ(lookIn, "Перейти к:");
  EXPECT_EQ(openButton, "&Открыть");
  EXPECT_EQ(saveButton, "&Сохранить");
  EXPECT_EQ(cancel, "Отмена");
  EXPECT_EQ(colourTitle, "Выбор цвета");
  EXPECT_EQ(copy, "&Копировать");
}

// A file name or a typed text that looks like markup is shown as it stands.
TEST(QtDialogLayerTest, MessagesShowTheirTextAsItStands) {
  QtDialogLayer layer;
  const std::string text = "Ошибка файла - /tmp/<b>x</b>.txt";
  std::vector<std::pair<Qt::TextFormat, QString>> shown;
  std::vector<QString> details;
  auto answer = [&shown, &details] {
    QTimer::singleShot(0, [&shown, &details] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      shown.emplace_back(box->textFormat(), box->text());
      details.push_back(box->detailedText());
      box->done(QMessageBox::No);
    });
  };
  answer();
  layer.ShowMessage(text);
  answer();
  layer.ShowError(text);
  answer();
  layer.ShowStopError(text);
  answer();
  EXPECT_FALSE(layer.AskYesNo(text));
  answer();
  EXPECT_FALSE(layer.AskYesNo(text, DialogLayer::Preselected::No));
  // The reason stays behind the box's button; the message reads as ever.
  answer();
  layer.ShowDetailedMessage(text, "строка 4: <i>NaN</i>");
  ASSERT_EQ(shown.size(), 6u);
  for (const auto& [format, shownText] : shown) {
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shownText.toStdString(), text);
  }
  EXPECT_EQ(details, (std::vector<QString>{{}, {}, {}, {}, {}, QStringLiteral("строка 4: <i>NaN</i>")}));
}

// Enter takes the button the question names: Yes for the program's
// questions, No for one whose safe answer is No.
TEST(QtDialogLayerTest, QuestionsTakeTheirPreselectedButtonOnEnter) {
  QtDialogLayer layer;
  auto enter = [] {
    QTimer::singleShot(0, [] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      QApplication::sendEvent(box, &key);
    });
  };
  enter();
  EXPECT_TRUE(layer.AskYesNo("Заменить?"));
  enter();
  EXPECT_FALSE(layer.AskYesNo("Файл уже в списке: /a.txt. Добавить еще раз?", DialogLayer::Preselected::No));
  enter();
  EXPECT_TRUE(layer.AskYesNo("Заменить?", DialogLayer::Preselected::Yes));
}

TEST_F(MainWindowTest, CancelledOrRefusedLoadChangesNothing) {
  TForm1& w = Start();
  Load({});
  Load({Logger("other.txt", At(2014, 1, 1, 0, 0), 4, "Устройство - 35")});
  EXPECT_EQ(w.StringGrid1->RowCount(), 1);
  EXPECT_EQ(w.StringGrid1->Cells(4, 0), "Интервал регистрации");
  EXPECT_FALSE(w.Button3->isEnabled());
  EXPECT_FALSE(SelectorsVisible());
  EXPECT_TRUE(dialogs.Errors().empty());
}

// One garbled year must not fill memory with millions of texts: the lists
// still hold every day, made as they are shown.
TEST_F(MainWindowTest, DateListsSpanMillenniaFromOneGarbledYear) {
  TForm1& w = Start();
  Load({data.write("garbled.txt",
                   test::Cp1251Lines({"Устройство - 21", "Значения температуры",
                                      " 05/03/0001 09:00 -     4.00", " 05/03/2014 10:00 -     4.00",
                                      " 31/12/9999 23:30 -     4.00"}))});
  for (QComboBox* dates : {w.ComboBox1, w.ComboBox2}) {
    ASSERT_EQ(dates->count(), 3651996);
    EXPECT_EQ(dates->itemText(0).toStdString(), "05.03.0001");
    EXPECT_EQ(dates->itemText(735233).toStdString(), "05.03.2014");
    EXPECT_EQ(dates->itemText(dates->count() - 1).toStdString(), "31.12.9999");
  }
  EXPECT_EQ(Selectors(), (std::vector<std::string>{"05.03.0001", "9", "00", "31.12.9999", "23", "30"}));
  w.ComboBox2->setCurrentIndex(1);
  EXPECT_EQ(Text(w.ComboBox2), "06.03.0001");
  w.Button6Click();
  EXPECT_EQ(w.ComboBox1->count(), 0);
  EXPECT_EQ(w.ComboBox2->count(), 0);
}

TEST_F(MainWindowTest, LoadPastTheCapacityTellsHowManyFilesWereLeftOut) {
  TForm1& w = Start();
  std::vector<std::string> files;
  const std::string one = Logger("one.txt", At(2014, 3, 5, 9, 0), 2);
  files.assign(kMaxFileRows + 2, one);
  dialogs.yesNoAnswers.push_back(true);  // the same file, again and again
  Load(files);
  EXPECT_EQ(w.StringGrid1->RowCount(), kMaxFileRows + 1);
  EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{CapacityMessage(2)});
  EXPECT_EQ(dialogs.Errors(), std::vector<std::string>{});
}

TEST_F(MainWindowTest, StartReloadsRememberedFilesAndCloseWritesThemBack) {
  const std::string a = Logger("a.txt", At(2014, 3, 5, 9, 0));
  const std::string gone = data.file("gone.txt");
  const std::string b = Logger("b.txt", At(2014, 3, 7, 9, 0));
  {
    ProgramState remembered;
    remembered.StartupDir = data.path();
    remembered.SourceFiles = {a, gone, b};
    std::ofstream(program.file("Vexplot.ini"), std::ios::binary)
        << SettingsFileBytes("/save/here", remembered);
  }
  TForm1& w = Start();
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(state.SourceFiles, (std::vector<std::string>{a, b}));
  EXPECT_EQ(w.StringGrid1->Cells(4, 0), "Интервал регистрации");
  EXPECT_EQ(Text(w.Edit2), "/save/here");
  EXPECT_EQ(Text(w.Edit3), data.path());
  EXPECT_TRUE(w.Button3->isEnabled());
  EXPECT_TRUE(SelectorsVisible());
  EXPECT_EQ(Selectors()[3], "07.03.2014");
  EXPECT_TRUE(dialogs.log.empty());
  EXPECT_EQ(w.focusWidget(), w.Button1);

  w.close();
  ProgramState reread;
  std::string saveDir;
  ReadSettingsFile(program.path(), saveDir, reread);
  EXPECT_EQ(saveDir, "/save/here");
  // The file that was missing today is still remembered, in its place.
  EXPECT_EQ(reread.SourceFiles, (std::vector<std::string>{a, gone, b}));
  // Nothing beyond the standard lines was used (the chart window was never
  // opened), so nothing follows them.
  EXPECT_EQ(reread.PreviewWindowPlace, ProgramState::WindowPlace{});
  EXPECT_EQ(ReadFileBytes(program.file("Vexplot.ini")), SettingsFileBytes("/save/here", reread));
}

TEST_F(MainWindowTest, ResetEmptiesTheListButKeepsTheUsersChoices) {
  TForm1& w = Start();
  Load({Logger("a.txt", At(2014, 3, 5, 9, 0)), Logger("b.txt", At(2014, 3, 6, 9, 0)),
        Logger("c.txt", At(2014, 3, 7, 9, 0))});
  w.Edit1->setText("Склад");
  w.CheckBox8->setChecked(true);
  w.Edit2->setText("/reports");
  state.SeriesColor[3] = 0x123456;
  state.SeriesMarkerStyle[3] = 4;
  state.TimeAxisMode = 2;
  w.Button6Click();

  EXPECT_EQ(w.StringGrid1->RowCount(), 1);
  EXPECT_EQ(w.StringGrid1->Cells(4, 0), "Интервал регистрации");
  EXPECT_FALSE(SelectorsVisible());
  EXPECT_EQ(w.ComboBox1->count(), 0);
  EXPECT_EQ(Text(w.ComboBox5), "");
  EXPECT_EQ(state.StrokaSt, 1);
  EXPECT_TRUE(state.SourceFiles.empty());
  EXPECT_EQ(state.min, 0);
  EXPECT_EQ(state.SeriesColor[3], 0x00FFFFu);
  EXPECT_EQ(state.SeriesMarkerStyle[3], 0);
  EXPECT_EQ(state.TimeAxisMode, 2);
  EXPECT_EQ(Text(w.Edit1), "Склад");
  EXPECT_TRUE(w.CheckBox8->isChecked());
  EXPECT_EQ(Text(w.Edit2), "/reports");
  EXPECT_EQ(Text(w.Edit3), data.path());
  // With no row there is nothing to report or to chart, as at the start.
  EXPECT_FALSE(w.Button3->isEnabled());
  EXPECT_FALSE(w.Button2->isEnabled());
  EXPECT_EQ(w.focusWidget(), w.Button1);
}

TEST_F(MainWindowTest, ReportButtonHandsTheWindowToTheReportAndComesBack) {
  TForm1& w = Start();
  Load({Logger("a.txt", At(2014, 3, 5, 9, 0)), Logger("b.txt", At(2014, 3, 6, 9, 0))});
  w.Edit1->setText("Камеры");
  w.CheckBox8->setChecked(true);
  std::vector<ReportRequest> requests;
  int positionSeen = -1;
  bool busyDuringRun = false;
  w.RunReportFn = [&](const ReportRequest& request, const ReportProgress& progress) {
    requests.push_back(request);
    busyDuringRun = !w.Button3->isEnabled() && w.ProgressBar1->isVisible();
    progress.setRange(2);
    progress.setPosition(1);
    positionSeen = w.ProgressBar1->value();
    return ReportResult{};
  };

  w.Button3Click();
  ASSERT_EQ(requests.size(), 1u);
  const ReportRequest& r = requests[0];
  EXPECT_EQ(r.seriesNames, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(r.state, &state);
  EXPECT_EQ(r.range.fromDate, "05.03.2014");
  EXPECT_EQ(r.range.toMinute, "30");
  EXPECT_EQ(r.saveDir, program.path() + "/");
  EXPECT_EQ(r.title, "Камеры");
  EXPECT_TRUE(r.pdf);
  EXPECT_TRUE(busyDuringRun);
  EXPECT_EQ(positionSeen, 1);
  EXPECT_TRUE(w.Button3->isEnabled());
  EXPECT_TRUE(w.ProgressBar1->isHidden());

  // A run that fails shows its error in the stop box and gives the button back.
  w.RunReportFn = [](const ReportRequest&, const ReportProgress&) -> ReportResult {
    throw std::runtime_error("Excel недоступен");
  };
  w.Button3Click();
  EXPECT_EQ(dialogs.log.back(), "stop: Excel недоступен");
  EXPECT_TRUE(w.Button3->isEnabled());
  EXPECT_TRUE(w.ProgressBar1->isHidden());

  // Every row left out: nothing runs.
  state.SeriesInclude[1] = state.SeriesInclude[2] = 0;
  w.Button3Click();
  EXPECT_EQ(requests.size(), 1u);
  EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{"Не выбран ни один файл"});
  EXPECT_TRUE(w.Button3->isEnabled());
  EXPECT_TRUE(w.ProgressBar1->isHidden());
}

// The whole road from the button to the saved workbook, with the real report.
TEST_F(MainWindowTest, ReportButtonWritesTheWorkbookAndOpensIt) {
  TForm1& w = Start();
  Load({Logger("a.txt", At(2014, 3, 5, 9, 0)), Logger("b.txt", At(2014, 3, 5, 9, 0))});
  state.SeriesInclude[2] = 0;
  w.Edit1->setText("Склад");

  w.Button3Click();

  std::vector<std::string> workbooks;
  for (const auto& entry : std::filesystem::directory_iterator(program.path()))
    if (entry.path().extension() == ".xlsx") workbooks.push_back(entry.path().string());
  ASSERT_EQ(workbooks.size(), 1u);
  EXPECT_EQ(dialogs.openedUrls, workbooks);
  EXPECT_TRUE(dialogs.Messages().empty());
  EXPECT_TRUE(w.Button3->isEnabled());
  EXPECT_TRUE(w.ProgressBar1->isHidden());

  auto part = [&](const std::string& name) {
    const std::string command = "unzip -p '" + workbooks[0] + "' " + name;
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[4096];
      size_t n;
      while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
      pclose(pipe);
    }
    return text;
  };
  const std::string book = part("xl/workbook.xml");
  EXPECT_NE(book.find("name=\"График\""), std::string::npos) << book;
  EXPECT_NE(book.find("name=\"Данные\""), std::string::npos) << book;
  const std::string chart = part("xl/charts/chart1.xml");
  EXPECT_NE(chart.find("Склад"), std::string::npos);
  EXPECT_NE(chart.find("'Данные'!$A$3:$A$6"), std::string::npos) << chart;
  EXPECT_EQ(chart.find("'Данные'!$C$"), std::string::npos) << "the excluded row has no series";
}

// A row whose file went since it was loaded: its message says why behind
// it, and before the report opens one message names what it lacks.
TEST_F(MainWindowTest, ReportButtonNamesTheFilesLeftOutBeforeItOpensTheReport) {
  TForm1& w = Start();
  const std::string gone = Logger("b.txt", At(2014, 3, 5, 9, 0));
  Load({Logger("a.txt", At(2014, 3, 5, 9, 0)), gone, Logger("c.txt", At(2014, 3, 5, 9, 0))});
  std::filesystem::remove(gone);

  w.Button3Click();

  ASSERT_EQ(dialogs.detailedMessages.size(), 2u);
  EXPECT_EQ(dialogs.detailedMessages[0].text, "Ошибка файла - " + gone);
  EXPECT_NE(dialogs.detailedMessages[0].details.find("Не удается открыть файл"), std::string::npos);
  EXPECT_EQ(dialogs.detailedMessages[1].text, "В отчет не вошли 1 из 3 файлов:\n" + gone);
  ASSERT_EQ(dialogs.log.size(), 4u) << dialogs.log[0];
  EXPECT_EQ(dialogs.log[2], "message: " + dialogs.detailedMessages[1].text);
  EXPECT_TRUE(dialogs.log[3].starts_with("url: ")) << dialogs.log[3];
}

// A final save that fails (a file-size limit reached after the first save,
// as a full disk would be) ends the run in the general error box, naming the
// workbook the user would have got, and leaves no workbook behind: neither
// the empty one of the first save nor an unfinished one.
TEST_F(MainWindowTest, AFailedFinalSaveLeavesNoWorkbook) {
  TForm1& w = Start();
  Load({Logger("a.txt", At(2014, 3, 5, 9, 0), 40000)});
  std::optional<test::FileSizeLimit> limit;
  std::string firstSave;
  w.RunReportFn = [&](const ReportRequest& request, const ReportProgress& progress) {
    ReportProgress limited = progress;
    limited.setRange = [&](int maximum) {
      for (const auto& entry : std::filesystem::directory_iterator(program.path()))
        if (entry.path().extension() == ".xlsx") firstSave = entry.path().string();
      limit.emplace(64 * 1024);
      progress.setRange(maximum);
    };
    ReportResult result = RunReport(request, limited);
    limit.reset();
    return result;
  };

  w.Button3Click();

  ASSERT_FALSE(firstSave.empty()) << "the run made no first save";
  const std::vector<std::string> errors = dialogs.Errors();
  ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(dialogs.log);
  EXPECT_TRUE(errors[0].starts_with("Ошибка записи файла \"" + firstSave + "\". ")) << errors[0];
  EXPECT_TRUE(dialogs.Messages().empty()) << ::testing::PrintToString(dialogs.log);
  EXPECT_TRUE(dialogs.openedUrls.empty());
  for (const auto& entry : std::filesystem::directory_iterator(program.path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_FALSE(name.starts_with("Vexplot-") || name.starts_with(".")) << name;
  }
  EXPECT_TRUE(w.Button3->isEnabled());
  EXPECT_TRUE(w.ProgressBar1->isHidden());
}

// A range bound typed so that it cannot be read is told once; no workbook is
// written and the window is ready again, as after any failed run.
TEST_F(MainWindowTest, ReportButtonWithAnUnreadableRangeWritesNoWorkbook) {
  TForm1& w = Start();
  Load({Logger("a.txt", At(2014, 3, 5, 9, 0)), Logger("b.txt", At(2014, 3, 5, 9, 0))});
  w.ComboBox6->setEditText("3o");

  w.Button3Click();

  EXPECT_EQ(dialogs.Messages(),
            std::vector<std::string>{
                "Неверно задан конец визуализируемого диапазона: \"3o\" не является допустимым "
                "значением минут"});
  for (const auto& entry : std::filesystem::directory_iterator(program.path()))
    EXPECT_NE(entry.path().extension(), ".xlsx") << entry.path();
  EXPECT_TRUE(dialogs.openedUrls.empty());
  EXPECT_TRUE(w.Button3->isEnabled());
  EXPECT_TRUE(w.ProgressBar1->isHidden());
}

void PressEnter(QWidget* target, int key = Qt::Key_Return,
                Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers);
  QApplication::sendEvent(target, &press);
  QApplication::sendEvent(target, &release);
}

// Enter and the keypad's Enter press the focused button of the main window,
// whose buttons have no default among them; a disabled button stays unpressed.
TEST_F(MainWindowTest, EnterPressesTheFocusedButton) {
  TForm1& w = Start();
  ASSERT_EQ(w.focusWidget(), w.Button1);
  dialogs.openAnswers.push_back({});
  PressEnter(w.Button1);
  PressEnter(w.Button5, Qt::Key_Enter, Qt::KeypadModifier);
  PressEnter(w.Button3);
  EXPECT_EQ(dialogs.log,
            (std::vector<std::string>{"open: Загрузить данные из файла", "modal: О программе"}));
}

// Every window gets the same, a window made later too: Enter presses the
// focused button once, not the dialog's default button as well, and the
// focus is drawn from the first showing, before any Tab.
TEST(ButtonKeysTest, AnyWindowsFocusedButtonTakesEnterAndShowsItsFocus) {
  ProgramState state;
  const auto windows = CreateProgramWindows(state, "/nowhere");
  QDialog dialog;
  auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
  auto* other = new QPushButton(QStringLiteral("Другая"), &dialog);
  ok->setDefault(true);
  QWidget window;
  auto* plain = new QPushButton(QStringLiteral("Кнопка"), &window);
  plain->setAutoDefault(false);
  int okPressed = 0, otherPressed = 0, plainPressed = 0;
  QObject::connect(ok, &QPushButton::clicked, [&] { ++okPressed; });
  QObject::connect(other, &QPushButton::clicked, [&] { ++otherPressed; });
  QObject::connect(plain, &QPushButton::clicked, [&] { ++plainPressed; });
  dialog.show();
  other->setFocus();
  window.show();
  plain->setFocus();

  PressEnter(other);
  PressEnter(plain);
  PressEnter(plain, Qt::Key_Return, Qt::ControlModifier);

  EXPECT_EQ(otherPressed, 1);
  EXPECT_EQ(okPressed, 0);
  EXPECT_EQ(plainPressed, 1);
  EXPECT_TRUE(window.testAttribute(Qt::WA_KeyboardFocusChange));
  EXPECT_TRUE(dialog.testAttribute(Qt::WA_KeyboardFocusChange));
}

TEST_F(MainWindowTest, FolderDialogSetsTheSaveDirectoryUnlessCancelled) {
  TForm1& w = Start();
  dialogs.folderAnswers = {std::nullopt, std::string("/home/user/Отчёты")};
  w.Button7Click();
  EXPECT_EQ(Text(w.Edit2), program.path() + "/");
  // It starts in the save directory shown, while that folder is there.
  EXPECT_EQ(dialogs.lastFolderStart, program.path() + "/");
  w.Edit2->setText("/elsewhere");
  w.Button7Click();
  EXPECT_EQ(dialogs.lastFolderStart, program.path());
  EXPECT_EQ(Text(w.Edit2), "/home/user/Отчёты");
  w.Edit2->setText(QString::fromStdString(data.path()));
  dialogs.folderAnswers = {std::nullopt};
  w.Button7Click();
  EXPECT_EQ(dialogs.lastFolderStart, data.path());
  EXPECT_EQ(dialogs.log, (std::vector<std::string>{"folder: Выбор директории", "folder: Выбор директории",
                                                   "folder: Выбор директории"}));
}

TEST_F(MainWindowTest, SelectorsTakeTypingExceptTheFromDateAndRepaintTheGrid) {
  TForm1& w = Start();
  Load({Logger("a.txt", At(2014, 3, 5, 9, 0)), Logger("b.txt", At(2014, 3, 9, 9, 0))});
  auto type = [](QWidget* target, const QString& text) {
    for (QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(target, &press);
    }
  };
  type(w.ComboBox1->lineEdit(), "7");
  QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
  QApplication::sendEvent(w.ComboBox1->lineEdit(), &backspace);
  // Text composed by an input method arrives without key presses.
  QInputMethodEvent composed;
  composed.setCommitString("7");
  QApplication::sendEvent(w.ComboBox1->lineEdit(), &composed);
  EXPECT_EQ(Text(w.ComboBox1), "05.03.2014");
  // The middle button pastes the desktop's selection on release; the left
  // button still places the cursor and opens the list.
  auto release = [](Qt::MouseButton button) {
    return QMouseEvent(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), button,
                       Qt::NoButton, Qt::NoModifier);
  };
  EXPECT_TRUE(w.ComboBox1MouseUp(release(Qt::MiddleButton)));
  EXPECT_FALSE(w.ComboBox1MouseUp(release(Qt::LeftButton)));

  // Typing a to-date before the second file starts takes it out at once.
  w.ComboBox2->lineEdit()->selectAll();
  type(w.ComboBox2->lineEdit(), "06.03.2014");
  EXPECT_EQ(Text(w.ComboBox2), "06.03.2014");
  EXPECT_EQ(state.SeriesInclude[1], 1);
  EXPECT_EQ(state.SeriesInclude[2], 0);

  // The from-date is still chosen from its list with the keyboard.
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QApplication::sendEvent(w.ComboBox1->lineEdit(), &down);
  EXPECT_EQ(Text(w.ComboBox1), "06.03.2014");
  EXPECT_EQ(state.SeriesInclude[1], 0);
}

// The lists open at the day and hour shown and the arrow keys go on from
// there, after a load as after taking a file's interval.
TEST_F(MainWindowTest, SelectorListsGoOnFromTheShownText) {
  TForm1& w = Start();
  Load({Logger("a.txt", At(2014, 3, 5, 9, 0)), Logger("b.txt", At(2014, 3, 9, 9, 0))});
  auto down = [](QComboBox* combo) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(combo->lineEdit(), &key);
  };
  EXPECT_EQ(w.ComboBox2->currentIndex(), 4);  // 09.03.2014, the last day
  EXPECT_EQ(w.ComboBox5->currentIndex(), 10);
  down(w.ComboBox5);
  EXPECT_EQ(Text(w.ComboBox5), "11");

  // Rows of the grid: a.txt 05.03 09:00 - 10:30, b.txt 09.03 09:00 - 10:30.
  dialogs.yesNoAnswers = {true};
  w.StringGrid1->SetCurrentCell(4, 1);
  w.StringGrid1->StringGrid1MouseDown(Qt::LeftButton);
  EXPECT_EQ(Selectors(), (std::vector<std::string>{"05.03.2014", "09", "00", "05.03.2014", "10",
                                                   "30"}));
  down(w.ComboBox2);
  EXPECT_EQ(Text(w.ComboBox2), "06.03.2014");
  down(w.ComboBox3);
  EXPECT_EQ(Text(w.ComboBox3), "10");
}

TEST_F(MainWindowTest, DialogButtonsShowTheirWindowsModally) {
  TForm1& w = Start();
  w.Button4Click();
  w.Button5Click();
  EXPECT_EQ(dialogs.log, (std::vector<std::string>{"modal: Настройка вида графика",
                                                   "modal: О программе"}));
}

TEST_F(MainWindowTest, GridPressesReachTheProgramsDialogs) {
  TForm1& w = Start();
  Load({Logger("a.txt", At(2014, 3, 5, 9, 0)), Logger("b.txt", At(2014, 3, 9, 9, 0))});
  FileGrid& grid = *w.StringGrid1;
  dialogs.colorAnswers = {std::nullopt};
  dialogs.yesNoAnswers = {true};
  dialogs.log.clear();
  grid.SetCurrentCell(3, 2);
  grid.StringGrid1MouseDown(Qt::LeftButton);
  grid.SetCurrentCell(4, 1);
  grid.StringGrid1MouseDown(Qt::LeftButton);
  EXPECT_EQ(dialogs.log[1], "modal: Маркер");
  EXPECT_EQ(state.MarkerRow, 2);
  EXPECT_EQ(Selectors(), (std::vector<std::string>{"05.03.2014", "09", "00", "05.03.2014", "10", "30"}));
  // The second file now lies after the range.
  EXPECT_EQ(state.SeriesInclude[2], 0);
}

// "Лист статистики" sits on the PDF box's line after the box that signs
// the PDF, goes into the report request and is remembered, with the limits,
// in the settings file.
TEST_F(MainWindowTest, StatisticsBoxIsAskedForAndRemembered) {
  TForm1& w = Start();
  EXPECT_EQ(w.CheckBox9->text(), "Лист статистики");
  EXPECT_EQ(w.CheckBox9->y(), 423);
  EXPECT_GT(w.CheckBox9->x(), w.CheckBox11->geometry().right());
  EXPECT_EQ(w.CheckBox9->height(), w.CheckBox8->height());
  EXPECT_EQ(w.CheckBox9->font(), w.CheckBox8->font());
  EXPECT_GT(w.CheckBox9->x(), w.CheckBox8->geometry().right());
  EXPECT_FALSE(w.CheckBox9->isChecked());
  Load({Logger("a.txt", At(2014, 3, 5, 9, 0))});
  w.CheckBox9->setChecked(true);
  state.UpperLimit = 8;
  state.AlarmDelay = 15;
  std::vector<ReportRequest> requests;
  w.RunReportFn = [&](const ReportRequest& request, const ReportProgress&) {
    requests.push_back(request);
    return ReportResult{};
  };
  w.Button3Click();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].statisticsSheet);
  w.close();

  ProgramState next;
  std::unique_ptr<TForm1> again = CreateProgramWindows(next, program.path());
  again->show();
  EXPECT_TRUE(again->CheckBox9->isChecked());
  EXPECT_EQ(next.UpperLimit, 8);
  EXPECT_FALSE(next.LowerLimit);
  EXPECT_EQ(next.AlarmDelay, 15);
  again->close();
}


}  // namespace
}  // namespace vx

namespace vx {
namespace {

// `vexplot FILE...`: the files come after the remembered ones, admitted and
// reported as the open dialog's choice would be; without files the start is
// the plain one.
TEST_F(MainWindowTest, FilesGivenToTheProgramLoadAfterTheStartUpReload) {
  const std::string a = Logger("a.txt", At(2014, 3, 5, 9, 0));
  const std::string b = Logger("b.txt", At(2014, 3, 6, 9, 0));
  const std::string other = Logger("other.txt", At(2014, 3, 6, 9, 0), 4, "Устройство - 22");
  const std::string c = Logger("c.txt", At(2014, 3, 8, 9, 0));
  {
    ProgramState remembered;
    remembered.StartupDir = "/start";
    remembered.SourceFiles = {a};
    std::ofstream(program.file("Vexplot.ini"), std::ios::binary)
        << SettingsFileBytes("/save", remembered);
  }
  window = CreateProgramWindows(state, program.path());
  ShowProgramWindow(*window, {});
  EXPECT_EQ(Names(), (std::vector<std::string>{"a"}));
  EXPECT_EQ(window->StringGrid1->Cells(4, 0), "Интервал регистрации");
  EXPECT_EQ(Text(window->Edit3), "/start");
  window.reset();

  window = CreateProgramWindows(state, program.path());
  ShowProgramWindow(*window, {b, other, c, data.file("missing.txt")});
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(state.SourceFiles, (std::vector<std::string>{a, b, c}));
  EXPECT_EQ(window->StringGrid1->Cells(4, 0), "Диапазон дат");
  EXPECT_EQ(Text(window->Edit3), data.path());
  EXPECT_EQ(Selectors()[3], "08.03.2014");
  // The missing file stops the load with the open error, as in the dialog's load.
  ASSERT_EQ(dialogs.log.size(), 1u);
  EXPECT_NE(dialogs.log[0].find("missing.txt"), std::string::npos) << dialogs.log[0];
}

// An installed program keeps its settings in the user's configuration
// directory and offers the documents folder for the reports and the files.
TEST_F(MainWindowTest, InstalledProgramUsesTheDocumentsFolderAndTheUserConfiguration) {
  const std::string docs = data.path() + "/Документы";
  std::filesystem::create_directory(docs);
  std::ofstream(config.file("user-dirs.dirs")) << "XDG_DOCUMENTS_DIR=\"" << docs << "\"\n";
  window = CreateProgramWindows(state, program.path());
  EXPECT_FALSE(window->UsesUserFolders);  // a writable folder of its own
  window->UsesUserFolders = true;
  window->show();
  EXPECT_EQ(Text(window->Edit2), docs + "/");
  EXPECT_EQ(Text(window->Edit3), docs + "/");
  EXPECT_EQ(state.StartupDir, docs + "/");
  dialogs.folderAnswers.push_back(std::nullopt);
  window->Button7Click();
  EXPECT_EQ(dialogs.lastFolderStart, docs + "/");

  window->close();
  EXPECT_FALSE(std::filesystem::exists(program.file("Vexplot.ini")));
  ProgramState reread;
  std::string saveDir;
  ReadSettingsFile(SettingsPlace{program.path(), true}, saveDir, reread);
  EXPECT_EQ(saveDir, docs + "/");
  EXPECT_TRUE(std::filesystem::exists(config.file("Vexplot/Vexplot.ini")));
}


// "Сведения об отчете" sits in the free space right of "Лист статистики" on
// the same line, goes into the report request and is remembered.
TEST_F(MainWindowTest, ReportInfoBoxIsAskedForAndRemembered) {
  TForm1& w = Start();
  EXPECT_EQ(w.CheckBox10->text(), "Сведения об отчете");
  EXPECT_EQ(w.CheckBox10->y(), 423);
  EXPECT_LT(w.CheckBox10->geometry().right(), w.Button9->x());
  EXPECT_EQ(w.CheckBox10->height(), w.CheckBox9->height());
  EXPECT_EQ(w.CheckBox10->font(), w.CheckBox9->font());
  EXPECT_GT(w.CheckBox10->x(), w.CheckBox9->geometry().right());
  EXPECT_GE(w.CheckBox10->width(), w.CheckBox10->sizeHint().width());
  EXPECT_LT(w.CheckBox10->geometry().right(), kMainClientWidth);
  EXPECT_GT(w.CheckBox10->y(), w.Button3->geometry().bottom());
  EXPECT_LT(w.CheckBox10->geometry().bottom(), w.Label4->y());
  EXPECT_FALSE(w.CheckBox10->isChecked());
  Load({Logger("a.txt", At(2014, 3, 5, 9, 0))});
  std::vector<ReportRequest> requests;
  w.RunReportFn = [&](const ReportRequest& request, const ReportProgress&) {
    requests.push_back(request);
    return ReportResult{};
  };
  w.Button3Click();
  w.CheckBox10->setChecked(true);
  state.Organisation = "ООО «Холод»";
  w.Button3Click();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_FALSE(requests[0].infoSheet);
  EXPECT_TRUE(requests[1].infoSheet);
  w.Button6Click();  // Reset keeps both, as it keeps the limits
  EXPECT_TRUE(w.CheckBox10->isChecked());
  w.close();

  ProgramState next;
  std::unique_ptr<TForm1> again = CreateProgramWindows(next, program.path());
  again->show();
  EXPECT_TRUE(again->CheckBox10->isChecked());
  EXPECT_TRUE(next.ReportInfo);
  EXPECT_EQ(next.Organisation, "ООО «Холод»");
  again->close();
}

}  // namespace
}  // namespace vx
