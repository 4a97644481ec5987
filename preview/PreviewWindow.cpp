#include "preview/PreviewWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "preview/ChartSaving.h"
#include "preview/PreviewTexts.h"
#include "preview/ExcursionGrid.h"
#include "preview/ExplanationDialog.h"
#include "preview/StatisticsGrid.h"
#include "report/ReportFormat.h"
#include "state/DialogLayer.h"
#include "state/FileDrop.h"

namespace vx {

TForm7* Form7 = nullptr;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The tables among the listed files, with the layouts their rows read them with.
std::unordered_map<std::string, std::string> RowLayouts(const ProgramState& state) {
  std::unordered_map<std::string, std::string> layouts;
  for (std::size_t r = 1; r <= state.SourceFiles.size() && r <= static_cast<std::size_t>(kMaxFileRows); ++r)
    if (!state.SeriesLayout[r].empty()) layouts[state.SourceFiles[r - 1]] = state.SeriesLayout[r];
  return layouts;
}

// The table's first height: its captions and a few series; it fits up to
// this many series until the user moves the splitter.
constexpr int kStatisticsHeight = 140;
constexpr int kFittedSeries = 4;
// Rows the table keeps in sight in the smallest window.
constexpr int kLeastSeries = 2;

}  // namespace

TForm7::TForm7(ProgramState& state, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowCloseButtonHint),
      state_(state) {
  CreateControls();
  CreateShortcuts();
  updateTimer_.setSingleShot(true);
  updateTimer_.setInterval(0);
  connect(&updateTimer_, &QTimer::timeout, this, [this] { UpdateChart(); });
  // A file changed or removed on the disk shows at once.
  connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { ScheduleUpdate(); });
  connect(&work_, &PreviewWork::ReadingDone, this, [this] { ReadingDone(); });
  connect(&work_, &PreviewWork::FiguresDone, this, [this] { FiguresDone(); });
  busyTimer_.setInterval(100);
  connect(&busyTimer_, &QTimer::timeout, this, [this] { ShowBusy(); });
}

void TForm7::CreateControls() {
  // The main window's font, as in the program's other windows.
  setAttribute(Qt::WA_WindowPropagation);
  setWindowTitle(QString::fromUtf8(kPreviewCaption));
  setAcceptDrops(true);
  setMinimumSize(kPreviewMinimumWidth, kPreviewMinimumHeight);
  resize(kPreviewWidth, kPreviewHeight);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(6, 4, 6, 4);
  Button1 = new QPushButton(QString::fromUtf8(kWholeRangeText), this);
  Button1->setToolTip(QStringLiteral("Двойной щелчок по графику; Backspace - на шаг назад"));
  Button2 = new QPushButton(QString::fromUtf8(kSaveAsText), this);
  Button2->setToolTip(QStringLiteral("Ctrl+S"));
  for (QPushButton* button : {Button1, Button2}) {
    button->setAutoDefault(false);
    buttons->addWidget(button);
  }
  buttons->addStretch(1);
  layout->addLayout(buttons);
  Splitter1 = new QSplitter(Qt::Vertical, this);
  Splitter1->setChildrenCollapsible(false);
  PaintBox1 = new ChartPanel(*this);
  Splitter1->addWidget(PaintBox1);
  StringGrid1 = new StatisticsGrid(Splitter1);
  StringGrid1->setMinimumHeight(60);
  StringGrid1->setIconSize(QSize(10, 10));
  StringGrid1->hide();  // until there are series to show
  Splitter1->addWidget(StringGrid1);
  StringGrid2 = new ExcursionGrid(Splitter1);
  StringGrid2->setMinimumHeight(60);
  StringGrid2->hide();  // until there are excursions to list
  StringGrid2->ShowOnChart = [this](std::size_t entry) { ShowExcursion(entry); };
  StringGrid2->Explain = [this](std::size_t entry) { ExplainExcursion(entry); };
  Splitter1->addWidget(StringGrid2);
  Splitter1->setCollapsible(2, true);
  Form9 = new TForm9(state_, this);
  Splitter1->setStretchFactor(0, 1);
  Splitter1->setStretchFactor(1, 0);
  Splitter1->setStretchFactor(2, 0);
  Splitter1->setSizes({kPreviewHeight - kStatisticsHeight, kStatisticsHeight});
  layout->addWidget(Splitter1, 1);
  Label1 = new QLabel(this);
  Label1->setWordWrap(true);
  // Series' names are shown as they are, even where they look like markup.
  Label1->setTextFormat(Qt::PlainText);
  Label1->setContentsMargins(6, 2, 6, 2);
  Label1->setTextInteractionFlags(Qt::TextSelectableByMouse);
  Label1->hide();  // with the table
  layout->addWidget(Label1);
  connect(Splitter1, &QSplitter::splitterMoved, this, [this] {
    splitterMoved_ = true;
    KeepPlotShare();
  });
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setSizeGripEnabled(true);
  readingLabel_ = new QLabel(StatusBar1);
  problemLabel_ = new QLabel(StatusBar1);
  problemLabel_->setStyleSheet(QStringLiteral("color: #B00000"));
  progress_ = new QProgressBar(StatusBar1);
  progress_->setMaximumWidth(240);
  // The progress fits the status line's text: a taller bar would take its
  // height from the table's rows even while it is hidden.
  progress_->setMaximumHeight(readingLabel_->sizeHint().height());
  progress_->hide();
  StatusBar1->addWidget(readingLabel_, 1);
  StatusBar1->addPermanentWidget(problemLabel_);
  StatusBar1->addPermanentWidget(progress_);
  layout->addWidget(StatusBar1);

  // From the buttons to the chart and on to the figures under it.
  setTabOrder(Button1, Button2);
  setTabOrder(Button2, PaintBox1);
  setTabOrder(PaintBox1, StringGrid1);
  setTabOrder(StringGrid1, StringGrid2);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

void TForm7::CreateShortcuts() {
  const auto on = [this](const QKeySequence& keys, auto action) {
    connect(new QShortcut(keys, this), &QShortcut::activated, this, action);
  };
  on(QKeySequence::Copy, [this] { CopyKeyPress(); });
  on(QKeySequence::Save, [this] { Button2Click(); });
  on(QKeySequence(Qt::Key_Escape), [this] { EscapeKeyPress(); });
  on(QKeySequence(Qt::Key_Backspace), [this] { StepBack(); });
  // The table keeps Ctrl+Tab for itself otherwise; here it moves on as Tab.
  on(QKeySequence(Qt::CTRL | Qt::Key_Tab), [this] { focusNextPrevChild(true); });
  on(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), [this] { focusNextPrevChild(false); });
  on(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), [this] { focusNextPrevChild(false); });
}

void TForm7::Open() {
  if (!isVisible()) RestorePlace();
  if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
}

void TForm7::RestorePlace() {
  const ProgramState::WindowPlace& place = state_.PreviewWindowPlace;
  restoringPlace_ = true;
  if (!place.geometry.empty()) {
    // Qt brings a place that is on no screen now back onto one.
    restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(place.geometry)));
  } else if (place.width > 0) {
    // A place written by an earlier version, as four numbers.
    resize(place.width, place.height);
    move(place.x, place.y);
    const QScreen* screen = QGuiApplication::screenAt(geometry().center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen && !screen->availableGeometry().contains(geometry().center()))
      move(screen->availableGeometry().center() - rect().center());
  }
  restoringPlace_ = false;
}

std::optional<ProgramState::WindowPlace> TForm7::CurrentPlace() const {
  if (!isVisible() || restoringPlace_) return std::nullopt;
  ProgramState::WindowPlace place;
  place.geometry = saveGeometry().toBase64().toStdString();
  return place;
}

void TForm7::RememberPlace() {
  if (const std::optional<ProgramState::WindowPlace> place = CurrentPlace()) state_.PreviewWindowPlace = *place;
}

void TForm7::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  RememberPlace();
}

void TForm7::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The splitter at its new size first: the table takes its share of it.
  if (layout()) layout()->activate();
  FitStatistics();
  RememberPlace();
}

void TForm7::closeEvent(QCloseEvent* event) {
  RememberPlace();
  dragFrom_.reset();
  dragTo_.reset();
  QWidget::closeEvent(event);
}

void TForm7::ScheduleUpdate() {
  if (isVisible() && ReadInputs) zoom_.Observe(ReadInputs().range, CurrentFlags());
  if (updates_.Changed(isVisible())) updateTimer_.start();
}

void TForm7::ForgetZoomSteps() {
  zoom_ = ZoomHistory{};
  if (isVisible() && ReadInputs) zoom_.Rebase(ReadInputs().range, CurrentFlags());
}

void TForm7::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // What changed while the window was hidden is no zoom of it.
  if (ReadInputs) zoom_.Rebase(ReadInputs().range, CurrentFlags());
  FitStatistics();
  if (updates_.Shown()) UpdateChart();
}

void TForm7::hideEvent(QHideEvent* event) {
  updateTimer_.stop();
  QWidget::hideEvent(event);
}

IncludeFlags TForm7::CurrentFlags() const {
  const std::size_t rows = std::min<std::size_t>(state_.SourceFiles.size(), kMaxFileRows);
  return IncludeFlags(state_.SeriesInclude.begin() + 1, state_.SeriesInclude.begin() + 1 + rows);
}

void TForm7::UpdateChart() {
  updateTimer_.stop();
  if (!ReadInputs) {
    updates_.Updated();
    return;
  }
  // Readings of files no longer loaded (after Reset) are let go; those of
  // the included rows are read where not yet kept: while the window waits
  // when they are few, else on the cores while it goes on answering, the
  // picture following when they are in.
  cache_.KeepOnly(state_.SourceFiles);
  cache_.SetLayouts(RowLayouts(state_));
  std::vector<std::string> included;
  for (size_t r = 1; r <= state_.SourceFiles.size() && r <= static_cast<size_t>(kMaxFileRows); ++r)
    if (state_.SeriesInclude[r] == 1) included.push_back(state_.SourceFiles[r - 1]);
  if (work_.Reading()) return ShowBusy();
  ReadingsCache::Missing missing = cache_.MissingOf(included);
  if (missing.bytes >= kBytesReadWaiting) {
    work_.Read(std::move(missing.files));
    if (!chart_.chart) ForgetPicture();  // the text says the files are read
    PaintBox1->update();
    return ShowBusy();
  }
  cache_.Keep(ReadingsCache::ReadAll(std::move(missing.files)));
  updates_.Updated();
  chart_ = BuildPreviewChart(ReadInputs(), cache_);
  ++generation_;
  keyAt_.reset();
  hoverMark_.reset();  // the pointer finds its reading in the new chart
  // A saved chart, a reading pointed at: nothing to speak of without a chart.
  if (!chart_.chart) readingLabel_->clear();
  // The figures of many readings are made on the cores once the picture is
  // shown, the table greyed meanwhile; a few while the window waits.
  figuresWanted_ = work_.Figuring() || statistics_.ReadingsToFigure(chart_, state_) >= kReadingsFiguredWaiting;
  if (figuresWanted_) {
    StringGrid1->setEnabled(false);
    StringGrid2->setEnabled(false);
    Label1->setEnabled(false);
  } else {
    ShowFigures(MakePreviewFigures(statistics_, chart_, state_));
  }
  WatchFiles();
  ShowProblems();
  Button2->setEnabled(chart_.chart.has_value());
  ForgetPicture();
  PaintBox1->update();
  ShowBusy();
}

void TForm7::ShowFigures(const PreviewFigures& figures) {
  // A failure making the figures (memory running out on the cores) leaves
  // the chart shown and the table empty, and is said with the rest.
  figuresFailure_ = figures.failure;
  ShowStatistics(figures.failure.empty() ? figures.table : PreviewStatisticsTable{});
  ShowExcursions(figures.failure.empty());
  StringGrid1->setEnabled(true);
  StringGrid2->setEnabled(true);
  Label1->setEnabled(true);
}

void TForm7::StartFigures() {
  if (!figuresWanted_) return;
  figuresWanted_ = false;
  work_.Figure(generation_, chart_, state_, statistics_);
  ShowBusy();
}

void TForm7::ReadingDone() {
  cache_.Keep(work_.TakeRead());
  // A hidden window makes its picture when it is shown.
  if (isVisible()) UpdateChart();
  ShowBusy();
}

void TForm7::FiguresDone() {
  auto [figures, statistics] = work_.TakeFigures();
  statistics_ = std::move(statistics);
  // Figures of a chart since replaced wait for those of the present one.
  if (figures.generation == generation_ && !figuresWanted_) {
    ShowFigures(figures);
    ShowProblems();
  }
  ShowBusy();
}

void TForm7::ShowBusy() {
  if (!Busy()) {
    busyTimer_.stop();
    unsetCursor();
    progress_->hide();
    return;
  }
  if (!busyTimer_.isActive()) {
    busySince_.start();
    busyTimer_.start();
    // The window still answers: the pointer that says so.
    setCursor(Qt::BusyCursor);
  }
  if (busySince_.elapsed() < kProgressAfterMs) return;
  progress_->setFormat(Q(BusyProgressFormat(work_.Reading())));
  progress_->setRange(0, static_cast<int>(std::max<std::size_t>(1, work_.Total())));
  progress_->setValue(static_cast<int>(std::min(work_.Done(), work_.Total())));
  progress_->show();
}

void TForm7::ShowProblems() {
  const std::string problems = ProblemsText(chart_.problems, figuresFailure_);
  problemLabel_->setText(Q(problems));
  problemLabel_->setToolTip(Q(problems));
}

void TForm7::WatchFiles() {
  QStringList wanted;
  std::error_code ignored;
  for (const std::string& path : state_.SourceFiles)
    if (std::filesystem::exists(path, ignored)) wanted << Q(path);
  wanted.sort();
  QStringList watched = watcher_.files();
  watched.sort();
  if (wanted == watched) return;
  if (!watched.isEmpty()) watcher_.removePaths(watched);
  if (!wanted.isEmpty()) watcher_.addPaths(wanted);
}

void TForm7::ShowStatistics(PreviewStatisticsTable table) {
  if (table == table_) return;
  StringGrid1->setVisible(!table.rows.empty());
  const bool newColumns = table.columns != table_.columns;
  const bool newTexts = newColumns || table.rows.size() != table_.rows.size() ||
                        !std::equal(table.rows.begin(), table.rows.end(), table_.rows.begin(),
                                    [](const auto& a, const auto& b) { return a.cells == b.cells; });
  table_ = std::move(table);
  Label1->setText(Q(StatisticsSummaryText(table_)));
  Label1->setVisible(!table_.rows.empty());
  if (table_.rows.empty()) return;
  StringGrid1->setUpdatesEnabled(false);
  if (newColumns || StringGrid1->columnCount() != static_cast<int>(table_.columns.size()))
    StringGrid1->SetColumns(table_.columns);
  StringGrid1->ShowRows(table_.rows);
  // Measuring every cell is kept for new texts: a new colour keeps the widths.
  if (newTexts) StringGrid1->FitColumns();

  // The lines under the table may have grown or shrunk: the plot and the
  // table share what is left of the window after them.
  layout()->activate();
  FitStatistics();
  StringGrid1->setUpdatesEnabled(true);
}

void TForm7::FitStatistics() {
  if (table_.rows.empty()) return;
  const int rows = static_cast<int>(table_.rows.size());
  // The captions and two rows stay in sight however small the window.
  StringGrid1->setMinimumHeight(StringGrid1->HeightFor(std::min(rows, kLeastSeries)));
  const QList<int> sizes = Splitter1->sizes();
  int total = 0;
  for (int size : sizes) total += size;
  if (!splitterMoved_ && total > 0) {
    // The table and the list of excursions each to a few of their rows.
    const int height = StringGrid1->HeightFor(std::min(rows, kFittedSeries));
    const int list =
        StringGrid2->isHidden() ? 0 : TableHeightFor(*StringGrid2, std::min(StringGrid2->rowCount(), kFittedSeries));
    Splitter1->setSizes({std::max(total - height - list, PaintBox1->minimumHeight()), height, list});
  }
  KeepPlotShare();
}

void TForm7::KeepPlotShare() {
  QList<int> sizes = Splitter1->sizes();
  if (sizes.size() < 2 || StringGrid1->isHidden()) return;
  int total = 0;
  for (int size : sizes) total += size;
  // The plot's share, but not at the cost of the table's least height.
  const int plotLeast = std::min(static_cast<int>(std::ceil(kPlotShare * height())),
                                 total - StringGrid1->minimumHeight());
  int lack = plotLeast - sizes[0];
  if (lack <= 0 || total <= 0) return;
  // The list of excursions gives first, then the table, each down to its
  // captions and two rows.
  const int listLeast = TableHeightFor(*StringGrid2, std::min(StringGrid2->rowCount(), kLeastSeries));
  const std::pair<int, int> panes[] = {{2, listLeast}, {1, StringGrid1->minimumHeight()}};
  for (const auto& [pane, least] : panes) {
    if (pane >= sizes.size() || (pane == 2 ? StringGrid2 : static_cast<QWidget*>(StringGrid1))->isHidden()) continue;
    const int given = std::clamp(sizes[pane] - least, 0, lack);
    sizes[pane] -= given;
    sizes[0] += given;
    lack -= given;
  }
  // The plot's share gives way to the list's two rows, down to the plot's
  // least height; a window too small for all three folds the list away
  // under its handle, from where the user can pull it out again.
  if (sizes.size() > 2 && StringGrid2->isVisible() && sizes[2] > 0) {
    const int need = std::max(listLeast - sizes[2], 0);
    if (sizes[0] - need >= PaintBox1->minimumHeight()) {
      sizes[0] -= need;
      sizes[2] += need;
    } else {
      sizes[0] += sizes[2];
      sizes[2] = 0;
    }
  }
  Splitter1->setSizes(sizes);
}

void TForm7::ShowExcursions(bool figuresMade) {
  log_ = figuresMade ? BuildExcursionLog(statistics_.Series(), state_.Explanations, chart_.bounds.from,
                                         chart_.bounds.to)
                     : ExcursionLog{};
  const std::optional<std::size_t> current = chosenExcursion_ ? FindEntry(log_, *chosenExcursion_) : std::nullopt;
  const ExcursionList list = ExcursionListOf(log_);
  const bool shownBefore = StringGrid2->isVisible();
  StringGrid2->setVisible(!list.rows.empty() && StringGrid1->isVisible());
  StringGrid2->Show(list, current);
  if (StringGrid2->isVisible() != shownBefore) {
    // The splitter takes the list's handle in or out first.
    Splitter1->refresh();
    layout()->activate();
    FitStatistics();
  }
}

void TForm7::ShowExcursion(std::size_t entry) {
  if (entry >= log_.entries.size() || !ChooseRange) return;
  chosenExcursion_ = log_.entries[entry];
  ChooseRange(ExcursionRange(log_.entries[entry].excursion, state_.min, state_.m));
}

void TForm7::ExplainExcursion(std::size_t entry) {
  if (entry >= log_.entries.size()) return;
  chosenExcursion_ = log_.entries[entry];
  Form9->EditExplanation(log_.entries[entry]);
  Dialogs().ShowModal(*Form9);
  ShowExcursions(true);
}

std::optional<std::size_t> TForm7::ExcursionAtPoint(QPointF at) {
  if (!shown_) return std::nullopt;
  const NearestReading nearest =
      FindNearestReading(*shown_, geometry_, at / PixelsPerPoint(), chart_.seriesRows.size());
  if (nearest.series < 0 || static_cast<std::size_t>(nearest.series) >= chart_.seriesRows.size())
    return std::nullopt;
  return ExcursionAt(log_, chart_.seriesRows[static_cast<std::size_t>(nearest.series)], nearest.x);
}

void TForm7::GiveBack(const std::vector<int>& rows) {
  const int count = std::min(static_cast<int>(state_.SourceFiles.size()), kMaxFileRows);
  for (const int r : rows)
    if (r >= 1 && r <= count && state_.SeriesInclude[r] == 0) state_.SeriesInclude[r] = 1;
}

void TForm7::Button1Click() {
  if (!state_.AnyReadingLoaded || !ChooseWholeRange) return;
  GiveBack(zoom_.Whole());
  ChooseWholeRange();
}

void TForm7::StepBack() {
  if (!ChooseRange) return;
  const std::optional<ZoomStep> step = zoom_.Back();
  if (!step) return;
  GiveBack(step->rows);
  ChooseRange(step->range);
}

void TForm7::CopyChart() { QApplication::clipboard()->setImage(ShownImage()); }

void TForm7::CopyKeyPress() {
  if (StringGrid1->isVisible() && StringGrid1->HasFocusInside()) {
    StringGrid1->CopyCells(false);
    return;
  }
  CopyChart();
}

void TForm7::EscapeKeyPress() {
  // A drag under way is let go first; the window closes on the next Escape.
  if (dragFrom_) {
    dragFrom_.reset();
    dragTo_.reset();
    readingLabel_->clear();
    PaintBox1->update();
    return;
  }
  close();
}

void TForm7::Button2Click() {
  if (updates_.Stale()) UpdateChart();
  if (!chart_.chart) return;
  // Where the report would go, under the name it would get.
  std::string dir = SaveDirectory ? SaveDirectory() : std::string();
  if (dir.empty()) dir = state_.StartupDir;
  std::string start = MakeReportBaseName(dir, ReportTimeStampNow()) + ".png";
  for (;;) {
    const std::optional<std::string> path = Dialogs().SaveFile({kSaveChartTitle, kSaveChartFilter, start});
    if (!path || path->empty()) return;
    std::error_code ignored;
    if (!std::filesystem::exists(*path, ignored) ||
        Dialogs().AskYesNo("Файл \"" + *path + "\" уже существует. Заменить его?"))
      return SaveChart(*path);
    start = *path;  // "Нет": the dialog again, at the name chosen
  }
}

void TForm7::SaveChart(const std::string& path) {
  // Said in the status line, as everything else this window has to say.
  readingLabel_->setText(Q(SaveOutcomeText(path, SaveChartFile(path, chart_, state_, ShownImage()))));
}

std::string TForm7::StatusText() const {
  return StatusLineText(readingLabel_->text().toStdString(), problemLabel_->text().toStdString());
}

void TForm7::dragEnterEvent(QDragEnterEvent* event) {
  if (!DroppedFiles(event->mimeData()).empty()) event->acceptProposedAction();
}

void TForm7::dropEvent(QDropEvent* event) {
  const std::vector<std::string> files = DroppedFiles(event->mimeData());
  if (files.empty() || !LoadFiles) return;
  event->acceptProposedAction();
  LoadFiles(files);
}

}  // namespace vx
