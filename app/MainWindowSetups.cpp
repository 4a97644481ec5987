// The main window's report setups: saved from what the window holds, opened
// into an emptied list, given on the command line or dropped.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>

#include "app/MainWindow.h"
#include "grid/FileGrid.h"
#include "setup/SetupRangeDialog.h"
#include "state/DialogLayer.h"
#include "state/LoadFlow.h"
#include "state/RangeTicks.h"
#include "state/ReportSetup.h"
#include "state/SetupState.h"

namespace vx {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

}  // namespace

std::string TForm1::SetupDialogStart() const {
  if (!lastSetupPath_.empty()) return lastSetupPath_;
  std::string dir = state_.StartupDir;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir + kSetupDefaultName;
}

void TForm1::Button8Click() {
  const RangeTexts texts = RangeSelectorTexts();
  const std::string chosenNow = ComboBox1->isHidden() ? std::string() : RangeTextsLine(texts);
  setupRangeDialog_->Prepare(range_.Rule(), chosenNow);
  Dialogs().ShowModal(*setupRangeDialog_);
  if (!setupRangeDialog_->Result()) return;
  RangeChoice range = *setupRangeDialog_->Result();
  if (range.kind == RangeKind::Fixed) {
    // A setup keeps bounds that read; a half-typed selector text would make
    // a setup that no one can open.
    if (const std::string fault = RangeFault(texts); !fault.empty()) {
      Dialogs().ShowMessage(fault);
      return;
    }
    const RangeBounds bounds = ReadBounds(texts);
    range.from = bounds.from;
    range.to = bounds.to;
  }

  std::optional<std::string> path =
      Dialogs().SaveFile({kSaveSetupTitle, kSetupFilter, SetupDialogStart()});
  if (!path || path->empty()) return;
  // Only a file with the setup's extension opens with a double click.
  if (!IsSetupFileName(*path)) *path += kSetupExtension;
  std::error_code ignored;
  if (std::filesystem::exists(*path, ignored) &&
      !Dialogs().AskYesNo("Файл \"" + *path + "\" уже существует. Заменить его?"))
    return;

  const ReportControls controls = ReadReportControls();
  SetupWindowFields fields;
  fields.seriesNames = controls.seriesNames;
  fields.range = range;
  fields.title = controls.title;
  fields.saveDir = controls.saveDir;
  fields.pdf = controls.pdf;
  try {
    WriteSetupFile(*path, SetupOfState(state_, fields));
  } catch (const std::exception& e) {
    Dialogs().ShowError(e.what());
    return;
  }
  lastSetupPath_ = *path;
}

void TForm1::Button9Click() {
  const std::vector<std::string> chosen = Dialogs().OpenFiles(
      {kOpenSetupTitle, kSetupFilter, std::filesystem::path(SetupDialogStart()).parent_path().string()});
  if (!chosen.empty()) OpenSetup(chosen.front());
}

void TForm1::OpenSetups(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  // One setup describes a whole report: a second would replace the first.
  OpenSetup(paths.front());
  if (paths.size() == 1) return;
  std::string text = "Открыта одна настройка - " + paths.front() + "\nНе открыты:";
  for (size_t i = 1; i < paths.size(); ++i) text += "\n" + paths[i];
  Dialogs().ShowMessage(text);
}

void TForm1::OpenSetup(const std::string& path) {
  ReportSetup setup;
  try {
    setup = ReadSetupFile(path);
  } catch (const std::exception& e) {
    Dialogs().ShowError(e.what());
    return;  // nothing has changed
  }
  lastSetupPath_ = path;
  // As Reset, then as "Ввести файлы" with the setup's files.
  SetupOpenResult opened;
  loading_ = true;
  try {
    opened = OpenSetupInState(setup, state_, LoadReaderOfWindow());
  } catch (...) {
    loading_ = false;
    throw;
  }
  loading_ = false;
  ClearRangeSelectors();
  StringGrid1->SetUp(opened.rows.empty() ? kIntervalHeaderAtStart : kIntervalHeaderAfterLoad);
  StringGrid1->LoadImages();
  for (const LoadedRow& row : opened.rows) StringGrid1->AppendRow(row.name, row.label, row.interval);
  Edit3->setText(Q(state_.StartupDir));
  Edit1->setText(Q(setup.title));
  const SetupSaveDir saveDir = SaveDirOfSetup(setup, S(Edit2->text()));
  Edit2->setText(Q(saveDir.dir));
  CheckBox8->setChecked(setup.pdf);
  CheckBox9->setChecked(setup.statisticsSheet);
  CheckBox10->setChecked(setup.reportInfo);
  ShowJournalBox();
  ShowReportButton(state_.HasLoadedFile());
  std::string rangeNote;
  if (state_.HasLoadedFile()) {
    RebuildRangeSelectors();
    // The grid's range rule takes out the rows wholly outside the setup's
    // range, as it does for a choice.
    range_.Apply(setup.range, LocalToday(), state_.min, state_.m);
    rangeNote = NoReadingsInRangeNote(state_, setup.range, RangeSelectorTexts());
  } else {
    // Taken up when a file of it is pointed to.
    range_.Adopt(setup.range);
  }
  Button1->setFocus();
  emit ChartInputsChanged();
  std::string message = SetupFaultsMessage(opened);
  for (const std::string& note : {rangeNote, saveDir.note})
    if (!note.empty()) message += (message.empty() ? "" : "\n\n") + note;
  AfterBusy();
  if (message.empty()) return;
  // A long list of files not loaded is named whole behind the box's button.
  if (const std::string details = NotLoadedDetails(opened.faults); !details.empty())
    Dialogs().ShowDetailedMessage(message, details);
  else
    Dialogs().ShowMessage(message);
}

void TForm1::ShowJournalBox() {
  CheckBox12->setChecked(state_.Journal);
  // The times come from a setup or the settings file; the window shows them here.
  std::string times;
  for (JournalTime time : state_.JournalTimes) times += (times.empty() ? "" : ", ") + JournalTimeText(time);
  CheckBox12->setToolTip(Q("Лист \"Журнал\" и страницы журнала в PDF, показания в " + times));
}

}  // namespace vx
