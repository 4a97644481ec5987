// The main window's file list: files loaded, rows taken out and rows whose
// file was not found pointed to their file. The load flow of state/ decides;
// the window shows its rows and its message and follows with the range.
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>
#include <QPushButton>

#include <atomic>
#include <filesystem>

#include "app/MainWindow.h"
#include "grid/FileGrid.h"
#include "preview/PreviewWindow.h"
#include "state/DialogLayer.h"
#include "state/LoadFlow.h"
#include "state/WorkAside.h"

namespace vx {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

void TForm1::AppendLoadedRows(const std::vector<LoadedRow>& rows) {
  for (const LoadedRow& row : rows) StringGrid1->AppendRow(row.name, row.label, row.interval);
  if (rows.empty()) return;
  ShowReportButton(true);
  RebuildRangeSelectors();
}

void TForm1::Button1Click() {
  const std::vector<std::string> chosen =
      Dialogs().OpenFiles({kOpenDialogTitle, kOpenDialogFilter, state_.StartupDir});
  if (chosen.empty()) return;
  LoadFiles(chosen);
}

LoadReader TForm1::LoadReaderOfWindow() {
  return [this](const std::vector<std::string>& paths, const std::vector<std::string>& layouts) {
    std::uintmax_t bytes = 0;
    for (const std::string& path : paths) {
      std::error_code unknown;
      const std::uintmax_t size = std::filesystem::file_size(path, unknown);
      if (!unknown) bytes += size;
    }
    if (bytes <= LoadAsideBytes) return ReadEachForLoad(paths, layouts);
    // The bar counts the files read past a second, unless a report holds it.
    std::atomic<std::size_t> done{0};
    QElapsedTimer since;
    since.start();
    QTimer ticks;
    connect(&ticks, &QTimer::timeout, this, [&] {
      if (since.elapsed() < kProgressAfterMs || reporting_) return;
      ProgressBar1->setRange(0, static_cast<int>(paths.size()));
      ProgressBar1->setValue(static_cast<int>(done.load()));
      ProgressBar1->show();
    });
    ticks.start(100);
    setCursor(Qt::BusyCursor);
    std::vector<FileLoadReading> readings = RunAside([&] { return ReadForLoadOnCores(paths, &done, layouts); });
    ticks.stop();
    if (!reporting_) ProgressBar1->hide();
    unsetCursor();
    return readings;
  };
}

void TForm1::LoadFiles(const std::vector<std::string>& chosen) {
  // Files given while others are read wait their turn, so that each load
  // asks about repeats against the list as the loads before it left it.
  if (loading_) {
    waitingLoads_.push_back(chosen);
    return;
  }
  FilesLoad load;
  loading_ = true;
  try {
    load = LoadGivenFiles(state_, chosen, LoadReaderOfWindow());
  } catch (const std::exception& e) {
    loading_ = false;
    Dialogs().ShowError(e.what());
    AfterBusy();
    return;
  }
  loading_ = false;
  if (load.admitted) {
    StringGrid1->SetUpColumns(kIntervalHeaderAfterLoad);
    StringGrid1->LoadImages();
  }
  AppendLoadedRows(load.rows);
  Edit3->setText(Q(state_.StartupDir));
  ShowNotice(NoticeOfLoad(load));
  AfterBusy();
}

void TForm1::FollowLoadedFiles() {
  ShowReportButton(state_.HasLoadedFile());
  range_.Refit(state_.AnyReadingLoaded, state_.min, state_.m, RangeSelectorTexts(), LocalToday());
}

void TForm1::RemoveFileRow(int row) {
  if (row < 1 || row >= StringGrid1->RowCount()) return;
  state_.RemoveRow(row);
  StringGrid1->RemoveRow(row);
  if (form7_) form7_->ForgetZoomSteps();
  // An emptied list is headed as a list never loaded.
  if (StringGrid1->RowCount() == 1) StringGrid1->SetUpColumns(kIntervalHeaderAtStart);
  FollowLoadedFiles();
}

void TForm1::PointRowToFile(int row) {
  if (!state_.FileMissing(row)) return;
  // The dialog starts where the file was, if that folder is still there.
  std::error_code ignored;
  const std::string was = std::filesystem::path(state_.SourceFiles[row - 1]).parent_path().string();
  const std::string start = std::filesystem::is_directory(was, ignored) ? was : state_.StartupDir;
  const std::vector<std::string> chosen =
      Dialogs().OpenFiles({kPointToFileTitle, kOpenDialogFilter, start});
  if (chosen.empty()) return;
  FilesLoad load;
  try {
    load = LoadIntoMissingRow(state_, row, chosen.front());
  } catch (const std::exception& e) {
    Dialogs().ShowError(e.what());
    return;
  }
  if (!load.rows.empty()) {
    StringGrid1->SetFoundRow(row, load.rows.front().label, load.rows.front().interval);
    Edit3->setText(Q(state_.StartupDir));
    FollowLoadedFiles();
  }
  ShowNotice(NoticeOfLoad(load));
}

}  // namespace vx
