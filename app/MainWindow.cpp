#include "app/MainWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>

#include <algorithm>
#include <filesystem>

#include "about/AboutBox.h"
#include "grid/SeriesLimitsDialog.h"
#include "app/ButtonKeys.h"
#include "report/ReportAside.h"
#include "state/DialogLayer.h"
#include "state/Loader.h"
#include "state/RangeTicks.h"
#include "state/SettingsFile.h"
#include "grid/FileGrid.h"
#include "grid/IdentifierDialog.h"
#include "grid/LabelListWindow.h"
#include "grid/MarkerDialog.h"
#include "preview/PreviewWindow.h"
#include "settings/ChartSettingsDialog.h"
#include "setup/SetupRangeDialog.h"
#include "state/ReportSetup.h"
#include "state/SetupState.h"

namespace vx {

TForm1* Form1 = nullptr;
TForm2* Form2 = nullptr;
TForm3* Form3 = nullptr;
TForm4* Form4 = nullptr;
TForm5* Form5 = nullptr;
TForm6* Form6 = nullptr;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// The report button disabled, the bar shown and the wait cursor while the
// run goes on; put back however it ends, the button as the list is then.
class ReportRunScope {
 public:
  ReportRunScope(QWidget& window, bool& running, QProgressBar* bar, std::function<void()> after)
      : window_(window), running_(running), bar_(bar), after_(std::move(after)) {
    running_ = true;
    bar_->setValue(bar_->minimum());
    bar_->setVisible(true);
    window_.setCursor(Qt::BusyCursor);
  }
  ~ReportRunScope() {
    running_ = false;
    bar_->setVisible(false);
    window_.unsetCursor();
    after_();
  }
  ReportRunScope(const ReportRunScope&) = delete;
  ReportRunScope& operator=(const ReportRunScope&) = delete;

 private:
  QWidget& window_;
  bool& running_;
  QProgressBar* bar_;
  std::function<void()> after_;
};

}  // namespace

void TForm1::UseDialogs(TForm2* form2, TForm3* form3, TForm4* form4, TForm5* form5,
                        TForm6* form6) {
  form2_ = form2;
  form3_ = form3;
  form4_ = form4;
  form5_ = form5;
  form6_ = form6;
  StringGrid1->LabelListWindow = form2;
  StringGrid1->MarkerWindow = form3;
  StringGrid1->IdentifierWindow = form6;
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shown_) return;
  shown_ = true;
  FormShow();
}

void TForm1::closeEvent(QCloseEvent* event) {
  // A report half written is never left behind: the window closes when
  // the work under way is done.
  if (Busy()) {
    closeWhenDone_ = true;
    event->ignore();
    return;
  }
  FormClose();
  QWidget::closeEvent(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Button3 && event->type() == QEvent::EnabledChange) Button2->setEnabled(Button3->isEnabled());
  if (watched == ComboBox1 || watched == ComboBox1->lineEdit()) {
    if (event->type() == QEvent::KeyPress)
      return ComboBox1KeyPress(static_cast<const QKeyEvent&>(*event));
    // Text composed by an input method comes without key presses.
    if (event->type() == QEvent::InputMethod) return true;
    if (event->type() == QEvent::MouseButtonRelease)
      return ComboBox1MouseUp(static_cast<const QMouseEvent&>(*event));
  }
  return QWidget::eventFilter(watched, event);
}

ProgramFolders TForm1::Folders() const {
  ProgramFolders folders;
  folders.programDir = programDir_;
  folders.userFolders = UsesUserFolders;
  if (UsesUserFolders) {
    folders.documentsDir = S(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    folders.homeDir = S(QDir::homePath());
  }
  return folders;
}

void TForm1::FormShow() {
  const ProgramFolders folders = Folders();
  StartProgramState(state_, folders.Home());
  Edit3->setText(Q(state_.StartupDir));
  Edit2->setText(Q(folders.Home()));
  StringGrid1->SetUp(kIntervalHeaderAtStart);
  StringGrid1->LoadImages();
  Button1->setFocus();

  const RememberedSettings remembered =
      ReadRememberedSettings(state_, folders.Settings(), S(Edit2->text()));
  if (!remembered.error.empty()) Dialogs().ShowError(remembered.error);
  Edit2->setText(Q(remembered.saveDir));
  Edit3->setText(Q(state_.StartupDir));
  CheckBox9->setChecked(state_.StatisticsSheet);
  CheckBox10->setChecked(state_.ReportInfo);
  ShowSigningCertificate();
  ShowJournalBox();
  // The chart window takes its remembered place from the state when it opens.
  ReloadRememberedFiles();
}

void TForm1::ReloadRememberedFiles() {
  const LoadResult result = ReloadRememberedQuietly(state_);
  AppendLoadedRows(result.rows);
  if (result.notLoaded > 0) Dialogs().ShowMessage(CapacityMessage(result.notLoaded));
}

void TForm1::FormClose() {
  // An open chart window gives its place as it is now; a closed one has
  // left its place in the state as it closed, and a run that never opened
  // it leaves the remembered place, or none.
  const std::string error = RememberAtClose(state_, Folders().Settings(), S(Edit2->text()),
                                            form7_ ? form7_->CurrentPlace() : std::nullopt);
  if (!error.empty()) Dialogs().ShowError(error);
}

void TForm1::OpenFiles(const std::vector<std::string>& files) { drop_.Open(files); }

ReportControls TForm1::ReadReportControls() const {
  ReportControls controls;
  for (int r = 1; r < StringGrid1->RowCount(); ++r) {
    controls.seriesNames.push_back(StringGrid1->Cells(1, r));
    controls.seriesLabels.push_back(StringGrid1->Cells(2, r));
  }
  controls.range = RangeSelectorTexts();
  controls.rangeRule = range_.Rule();
  controls.saveDir = S(Edit2->text());
  controls.title = S(Edit1->text());
  controls.pdf = CheckBox8->isChecked();
  controls.statisticsSheet = CheckBox9->isChecked();
  controls.infoSheet = CheckBox10->isChecked();
  controls.journal = CheckBox12->isChecked();
  return controls;
}

void TForm1::Button3Click() {
  // One report at a time: a second click while one runs makes no second.
  if (reporting_) return;
  Button3->setEnabled(false);
  ReportRunScope scope(*this, reporting_, ProgressBar1, [this] {
    ShowReportButton(state_.HasLoadedFile());
    AfterBusy();
  });
  PreparedReport prepared = PrepareReport(state_, ReadReportControls(), ShowReportWhenDone);
  if (!prepared.message.empty()) {
    Dialogs().ShowMessage(prepared.message);
    return;
  }
  if (!AddSignature(prepared.request)) return;
  prepared.request.registerPath = Folders().RegisterPath();
  RunReportWithProgress(prepared.request);
}

void TForm1::RunReportWithProgress(const ReportRequest& request) {
  // The run goes on off the window's thread (RunReportAside), its steps
  // told here while the window answers.
  ReportProgress progress;
  progress.setRange = [this](int maximum) {
    ProgressBar1->setRange(0, maximum);
    ProgressBar1->setValue(0);
  };
  progress.setPosition = [this](int position) { ProgressBar1->setValue(position); };
  try {
    RunReportFn(request, progress);
  } catch (const std::exception& e) {
    Dialogs().ShowStopError(e.what());
  }
}

void TForm1::ShowReportButton(bool enabled) { Button3->setEnabled(enabled && !reporting_); }

void TForm1::AfterBusy() {
  if (Busy()) return;
  while (!waitingLoads_.empty() && !Busy()) {
    const std::vector<std::string> files = std::move(waitingLoads_.front());
    waitingLoads_.erase(waitingLoads_.begin());
    LoadFiles(files);
  }
  if (closeWhenDone_ && !Busy()) {
    closeWhenDone_ = false;
    close();
  }
}

void TForm1::Button4Click() {
  if (!form4_) return;
  Dialogs().ShowModal(*form4_);
  emit ChartInputsChanged();  // OK has written the chart settings
}

void TForm1::Button5Click() {
  if (form5_) Dialogs().ShowModal(*form5_);
}

void TForm1::Button6Click() {
  state_.Reset();
  ClearRangeSelectors();
  StringGrid1->SetUp(kIntervalHeaderAtStart);
  StringGrid1->LoadImages();
  // An empty list has nothing to report or to chart, as at the start.
  ShowReportButton(false);
  Button1->setFocus();
  emit ChartInputsChanged();
}

void TForm1::Button2Click() {
  if (form7_) form7_->Open();
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  if (drop_.Takes(DroppedFiles(event->mimeData()))) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
  const std::vector<std::string> files = DroppedFiles(event->mimeData());
  if (!drop_.Takes(files)) return;
  event->acceptProposedAction();
  drop_.Open(files);
}

void TForm1::UseChartWindow(TForm7* form7) {
  form7_ = form7;
  // What the report would read now.
  form7->ReadInputs = [this] {
    ReportControls controls = ReadReportControls();
    PreviewInputs inputs;
    inputs.state = &state_;
    inputs.seriesNames = std::move(controls.seriesNames);
    inputs.range = std::move(controls.range);
    inputs.title = std::move(controls.title);
    return inputs;
  };
  // A range picked on the plot: the rows it unticks get their ticks back
  // when a range covers them again.
  form7->ChooseRange = [this](const RangeTexts& texts) {
    ChooseZoomRange(state_, [&] { range_.Choose(texts); });
  };
  form7->ChooseWholeRange = [this] { range_.Choose(TextsForLoadedRange(state_.min, state_.m)); };
  // Files dropped on the chart window are taken as those dropped here.
  form7->LoadFiles = [this](const std::vector<std::string>& files) { drop_.Open(files); };
  form7->SaveDirectory = [this] { return S(Edit2->text()); };
  connect(this, &TForm1::ChartInputsChanged, form7, &TForm7::ScheduleUpdate);
}

void TForm1::Button7Click() {
  if (const auto folder =
          Dialogs().ChooseFolder(kFolderDialogCaption, Folders().FolderDialogStart(S(Edit2->text()))))
    Edit2->setText(Q(*folder));
}

void TForm1::ComboBoxChange() { range_.Changed(); }

bool TForm1::ComboBox1KeyPress(const QKeyEvent& key) {
  // Every key that would change the text is thrown away; moving through the
  // list with the arrow keys, opening it and leaving the field still work.
  switch (key.key()) {
    case Qt::Key_Tab: case Qt::Key_Backtab: case Qt::Key_Return: case Qt::Key_Enter:
    case Qt::Key_Escape:
      return false;
    default:
      break;
  }
  return !key.text().isEmpty() || key.key() == Qt::Key_Backspace || key.key() == Qt::Key_Delete ||
         key.matches(QKeySequence::Paste) || key.matches(QKeySequence::Cut) ||
         key.matches(QKeySequence::Undo) || key.matches(QKeySequence::Redo);
}

bool TForm1::ComboBox1MouseUp(const QMouseEvent& mouse) {
  return mouse.button() == Qt::MiddleButton;
}

RangeTexts TForm1::RangeSelectorTexts() const {
  return {S(ComboBox1->currentText()), S(ComboBox3->currentText()), S(ComboBox4->currentText()),
          S(ComboBox2->currentText()), S(ComboBox5->currentText()), S(ComboBox6->currentText())};
}

void TForm1::SetRangeSelectorTexts(const RangeTexts& texts) { range_.Write(texts); }

void TForm1::RebuildRangeSelectors() { range_.Rebuild(state_.min, state_.m); }

void TForm1::ClearRangeSelectors() { range_.Clear(); }

std::unique_ptr<TForm1> CreateProgramWindows(ProgramState& state, const std::string& programDir) {
  InstallButtonKeys();
  auto form1 = std::make_unique<TForm1>(state, programDir);
  Form1 = form1.get();
  Form2 = new TForm2(state, form1.get());
  Form3 = new TForm3(state, form1.get());
  Form4 = new TForm4(state, form1.get());
  Form5 = new TForm5(state, form1.get());
  Form6 = new TForm6(state, form1.get());
  form1->UseDialogs(Form2, Form3, Form4, Form5, Form6);
  Form7 = new TForm7(state, form1.get());
  form1->UseChartWindow(Form7);
  Form8 = new TForm8(state, form1.get());
  form1->StringGrid1->LimitsWindow = Form8;
  return form1;
}

void ShowProgramWindow(TForm1& window, const std::vector<std::string>& files) {
  window.show();
  if (!files.empty()) window.OpenFiles(files);
}

}  // namespace vx
