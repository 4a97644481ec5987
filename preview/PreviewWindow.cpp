#include "preview/PreviewWindow.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>

#include "common/OutputFile.h"
#include "state/DialogLayer.h"
#include "state/FileDrop.h"
#include "preview/ChartImage.h"
#include "preview/ExcursionGrid.h"
#include "preview/ExplanationDialog.h"
#include "preview/StatisticsGrid.h"
#include "report/ReportFormat.h"
#include "report/ReportInfo.h"
#include "report/ReportStatistics.h"

namespace vx {

TForm7* Form7 = nullptr;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A drag shorter than this is a click, not a span.
constexpr double kShortestSpan = 3;
// A drag that starts or ends this close to a tick of the time axis starts
// or ends at the tick (pixels).
constexpr double kTickReach = 3;

// The table's first height: its captions and a few series; it fits up to
// this many series until the user moves the splitter.
constexpr int kStatisticsHeight = 140;
constexpr int kFittedSeries = 4;
const QColor kAlarmBackground(0xFF, 0xD8, 0xD8);
const QColor kKeyReadingColor(0x20, 0x20, 0x20);

// 0x00BBGGRR, as the chart keeps its colours.
QColor ChartColor(sheet::Color color) {
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

// Names in a colour that hardly shows on white (yellow, aqua and lime are
// among the rows' first colours) stand on a dark ground instead.
bool PaleOnWhite(const QColor& color) {
  const auto linear = [](int c) {
    const double v = c / 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  const double luminance =
      0.2126 * linear(color.red()) + 0.7152 * linear(color.green()) + 0.0722 * linear(color.blue());
  return luminance > 0.6;
}
const QColor kPaleNameBackground(0x40, 0x40, 0x40);

QTableWidgetItem* CellItem(QTableWidget& table, int row, int column) {
  QTableWidgetItem* item = table.item(row, column);
  if (!item) {
    item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment(column == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    table.setItem(row, column, item);
  }
  return item;
}

bool EndsWithPdf(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".pdf";
}

SeriesPoints PointsOf(const PreviewChart& chart, std::size_t series) {
  const PreviewChart::View view = chart.PointsOf(series);
  return {view.x, view.y, view.count};
}

}  // namespace

ChartPanel::ChartPanel(TForm7& form) : QWidget(&form), form_(form) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(200, 150);
}

void ChartPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  form_.PaintPanel(painter);
}

void ChartPanel::resizeEvent(QResizeEvent* event) {
  form_.ForgetPicture();
  QWidget::resizeEvent(event);
}

void ChartPanel::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) form_.PaintBox1MouseDown(event->position());
}

void ChartPanel::mouseMoveEvent(QMouseEvent* event) {
  form_.PaintBox1MouseMove(event->position(), event->buttons() & Qt::LeftButton);
}

void ChartPanel::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) form_.PaintBox1MouseUp(event->position());
}

void ChartPanel::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) form_.PaintBox1DblClick();
}

void ChartPanel::leaveEvent(QEvent* event) {
  if (!form_.keyReading_) form_.readingLabel_->clear();
  QWidget::leaveEvent(event);
}

void ChartPanel::keyPressEvent(QKeyEvent* event) {
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier) || !form_.PaintBox1KeyDown(event->key()))
    QWidget::keyPressEvent(event);
}

void ChartPanel::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  QAction* back = menu.addAction(QString::fromUtf8(kBackText));
  back->setShortcut(Qt::Key_Backspace);
  back->setEnabled(form_.zoom_.CanGoBack());
  QAction* whole = menu.addAction(QString::fromUtf8(kWholeRangeText));
  menu.addSeparator();
  QAction* copy = menu.addAction(QString::fromUtf8(kCopyChartText));
  copy->setShortcut(QKeySequence::Copy);
  QAction* save = menu.addAction(QString::fromUtf8(kSaveAsText));
  save->setShortcut(QKeySequence::Save);
  save->setEnabled(form_.Button2->isEnabled());
  // An excursion under the pointer can be explained from here.
  const std::optional<std::size_t> excursion =
      event->reason() == QContextMenuEvent::Mouse ? form_.ExcursionAtPoint(event->pos()) : std::nullopt;
  QAction* explain = nullptr;
  if (excursion) {
    menu.addSeparator();
    explain = menu.addAction(QString::fromUtf8(kExplainText));
  }
  QAction* chosen = menu.exec(event->globalPos());
  if (chosen && chosen == explain) form_.ExplainExcursion(*excursion);
  if (chosen == back) form_.StepBack();
  if (chosen == whole) form_.Button1Click();
  if (chosen == copy) form_.CopyChart();
  if (chosen == save) form_.Button2Click();
}

// The focus mark is drawn with the picture, around it.
void ChartPanel::focusInEvent(QFocusEvent* event) {
  update();
  QWidget::focusInEvent(event);
}

void ChartPanel::focusOutEvent(QFocusEvent* event) {
  update();
  QWidget::focusOutEvent(event);
}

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
  StatusBar1->addWidget(readingLabel_, 1);
  StatusBar1->addPermanentWidget(problemLabel_);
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
  KeepPlotShare();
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
  KeepPlotShare();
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
  updates_.Updated();
  if (!ReadInputs) return;
  const PreviewInputs inputs = ReadInputs();
  // Readings of files no longer loaded (after Reset) are let go; those of
  // the included rows are read two at a time where not yet kept.
  cache_.KeepOnly(state_.SourceFiles);
  std::vector<std::string> included;
  for (size_t r = 1; r <= state_.SourceFiles.size() && r <= static_cast<size_t>(kMaxFileRows); ++r)
    if (state_.SeriesInclude[r] == 1) included.push_back(state_.SourceFiles[r - 1]);
  cache_.Prefetch(included);
  chart_ = BuildPreviewChart(inputs, cache_);
  keyAt_.reset();
  // A saved chart, a reading pointed at: nothing to speak of without a chart.
  if (!chart_.chart) readingLabel_->clear();
  // The figures are made on all cores; a failure there (memory running out)
  // leaves the chart shown and the table empty, and is said with the rest.
  std::string statisticsFailure;
  try {
    ShowStatistics(statistics_.Table(chart_, state_));
    ShowExcursions(true);
  } catch (const std::bad_alloc&) {
    statisticsFailure = "недостаточно памяти";
  } catch (const std::exception& e) {
    statisticsFailure = e.what();
  }
  if (!statisticsFailure.empty()) {
    ShowStatistics({});
    ShowExcursions(false);
    chart_.problems.push_back("Ошибка расчета статистики: " + statisticsFailure);
  }
  WatchFiles();

  std::string problems;
  for (const std::string& problem : chart_.problems) problems += (problems.empty() ? "" : "; ") + problem;
  problemLabel_->setText(Q(problems));
  problemLabel_->setToolTip(Q(problems));
  Button2->setEnabled(chart_.chart.has_value());
  ForgetPicture();
  PaintBox1->update();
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
  // The common limits the figures were judged by, then the summary across
  // series.
  QString summary;
  for (const std::string& line : table_.summary) summary += (summary.isEmpty() ? "" : "; ") + Q(line);
  Label1->setText(table_.limits.empty() ? summary : Q(table_.limits) + "\n" + summary);
  Label1->setVisible(!table_.rows.empty());
  if (table_.rows.empty()) return;
  StringGrid1->setUpdatesEnabled(false);
  if (newColumns || StringGrid1->columnCount() != static_cast<int>(table_.columns.size()))
    StringGrid1->SetColumns(table_.columns);
  StringGrid1->setRowCount(static_cast<int>(table_.rows.size()));
  QFont plain = StringGrid1->font(), bold = plain;
  bold.setBold(true);
  for (int r = 0; r < static_cast<int>(table_.rows.size()); ++r) {
    const PreviewStatisticsRow& row = table_.rows[r];
    for (int c = 0; c < static_cast<int>(row.cells.size()) && c < StringGrid1->columnCount(); ++c) {
      QTableWidgetItem* item = CellItem(*StringGrid1, r, c);
      item->setText(Q(row.cells[c]));
      item->setFont(row.alarm ? bold : plain);
      QBrush background = row.alarm ? QBrush(kAlarmBackground) : QBrush();
      if (c == 0) {
        const QColor color = ChartColor(row.color);
        item->setForeground(color);
        item->setData(Qt::DecorationRole, color);
        if (PaleOnWhite(color)) background = QBrush(kPaleNameBackground);
      }
      item->setBackground(background);
    }
  }
  // Measuring every cell is kept for new texts: a new colour keeps the widths.
  if (newTexts) StringGrid1->FitColumns();

  // The lines under the table may have grown or shrunk: the plot and the
  // table share what is left of the window after them.
  layout()->activate();
  FitStatistics();
  StringGrid1->setUpdatesEnabled(true);
}

void TForm7::FitStatistics() {
  if (splitterMoved_ || table_.rows.empty()) return;
  // The table and the list of excursions each to a few of their rows.
  const auto fitted = [](const QTableWidget& table, int rows) {
    if (table.isHidden()) return 0;
    return table.horizontalHeader()->sizeHint().height() +
           std::min(rows, kFittedSeries) * table.verticalHeader()->defaultSectionSize() +
           table.horizontalScrollBar()->sizeHint().height() + 2 * table.frameWidth();
  };
  const int height = fitted(*StringGrid1, static_cast<int>(table_.rows.size()));
  const int list = fitted(*StringGrid2, StringGrid2->rowCount());
  const QList<int> sizes = Splitter1->sizes();
  int total = 0;
  for (int size : sizes) total += size;
  if (total <= 0) return;
  Splitter1->setSizes({std::max(total - height - list, PaintBox1->minimumHeight()), height, list});
  KeepPlotShare();
}

void TForm7::KeepPlotShare() {
  QList<int> sizes = Splitter1->sizes();
  if (sizes.size() < 2 || StringGrid1->isHidden()) return;
  const int plotLeast = static_cast<int>(std::ceil(kPlotShare * height()));
  int lack = plotLeast - sizes[0];
  if (lack <= 0) return;
  // The list of excursions gives first, then the table, each down to its
  // least height.
  const std::pair<int, QWidget*> panes[] = {{2, StringGrid2}, {1, StringGrid1}};
  for (const auto& [pane, widget] : panes) {
    if (pane >= sizes.size() || widget->isHidden()) continue;
    const int given = std::clamp(sizes[pane] - widget->minimumHeight(), 0, lack);
    sizes[pane] -= given;
    sizes[0] += given;
    lack -= given;
  }
  // A window too small for both: the list folds away under its handle,
  // from where the user can pull it out again.
  if (lack > 0 && sizes.size() > 2 && StringGrid2->isVisible()) {
    sizes[0] += sizes[2];
    sizes[2] = 0;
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

void TForm7::ForgetPicture() {
  image_ = QImage();
  shown_.reset();
}

double TForm7::PixelsPerPoint() const { return PaintBox1->logicalDpiX() / 72.0; }

QImage TForm7::ShownImage() {
  if (updates_.Stale()) UpdateChart();
  const QSize size = PaintBox1->size();
  if (!image_.isNull() && image_.size() == size) return image_;
  if (chart_.chart) {
    shown_ = thinning_.Thinned(chart_, size.width());
    image_ = RenderChartImage(*shown_, size, PixelsPerPoint(), &geometry_);
    return image_;
  }
  image_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
  image_.fill(Qt::white);
  QPainter painter(&image_);
  QFont font = painter.font();
  font.setPointSizeF(14);
  painter.setFont(font);
  painter.setPen(QColor(0x60, 0x60, 0x60));
  painter.drawText(image_.rect(), Qt::AlignCenter | Qt::TextWordWrap, Q(chart_.emptyText));
  return image_;
}

QRectF TForm7::PlotRect() const {
  const double scale = PixelsPerPoint();
  return QRectF(geometry_.plot.topLeft() * scale, geometry_.plot.bottomRight() * scale);
}

void TForm7::PaintPanel(QPainter& painter) {
  painter.drawImage(0, 0, ShownImage());
  if (const std::optional<QRectF> span = DraggedSpan()) {
    painter.setPen(QPen(QColor(0x30, 0x60, 0xC0), 1));
    painter.setBrush(QColor(0x30, 0x60, 0xC0, 0x40));
    painter.drawRect(*span);
  }
  if (keyReading_ && !FindKeyReading()) {
    // Its series left the chart (unticked, out of the range, Reset).
    keyReading_.reset();
    readingLabel_->clear();
  }
  if (const auto at = FindKeyReading(); at && shown_) {
    const SeriesPoints points = PointsOf(chart_, at->first);
    const QPointF p = PointAt(geometry_, points.x[at->second], points.y[at->second]) * PixelsPerPoint();
    // A dark ring on a white one shows over lines of any colour.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 4));
    painter.drawEllipse(p, 6, 6);
    painter.setPen(QPen(kKeyReadingColor, 2));
    painter.drawEllipse(p, 6, 6);
  }
  if (PaintBox1->hasFocus()) {
    // The style's own mark is a faint line that the chart's white hides.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(PaintBox1->palette().color(QPalette::Highlight), 2));
    painter.drawRect(PaintBox1->rect().adjusted(1, 1, -1, -1));
  }
}

SpanEnd TForm7::DragEndAt(double x) const {
  const double scale = PixelsPerPoint();
  return SpanEndAtX(geometry_, x / scale, kTickReach / scale);
}

RangeTexts TForm7::DraggedRange(double from, double to) const {
  const double pixels = geometry_.plot.width() * PixelsPerPoint();
  const double minutesPerPixel = pixels > 0 ? (geometry_.x.maximum - geometry_.x.minimum) * 24 * 60 / pixels : 1;
  return RangeForSpan(DragEndAt(from), DragEndAt(to), state_.min, state_.m, SnapStepMinutes(minutesPerPixel));
}

std::optional<QRectF> TForm7::DraggedSpan() const {
  if (!dragFrom_ || !dragTo_ || !shown_) return std::nullopt;
  const QRectF plot = PlotRect();
  double left = std::min(*dragFrom_, *dragTo_), right = std::max(*dragFrom_, *dragTo_);
  // The span as it will be chosen: snapped to its step.
  try {
    const RangeBounds bounds = ReadBounds(DraggedRange(*dragFrom_, *dragTo_));
    const double scale = PixelsPerPoint();
    left = std::max(plot.left(), XAtTime(geometry_, bounds.from) * scale);
    right = std::min(plot.right(), XAtTime(geometry_, bounds.to) * scale);
  } catch (const std::exception&) {
  }
  return QRectF(QPointF(left, plot.top()), QPointF(right, plot.bottom()));
}

void TForm7::PaintBox1MouseDown(QPointF at) {
  if (!shown_) return;
  if (!PlotRect().contains(at)) return;
  dragFrom_ = dragTo_ = at.x();
}

void TForm7::PaintBox1MouseMove(QPointF at, bool leftDown) {
  if (!shown_) return;
  const double scale = PixelsPerPoint();
  if (dragFrom_ && leftDown) {
    const QRectF plot = PlotRect();
    dragTo_ = std::clamp(at.x(), plot.left(), plot.right());
    const RangeTexts span = DraggedRange(*dragFrom_, *dragTo_);
    readingLabel_->setText(Q(span.fromDate + " " + span.fromHour + ":" + span.fromMinute + " - " + span.toDate +
                             " " + span.toHour + ":" + span.toMinute));
    PaintBox1->update();
    return;
  }
  const NearestReading nearest = FindNearestReading(*shown_, geometry_, at / scale, chart_.seriesRows.size());
  if (keyReading_) {
    // The pointer takes over from the keys.
    keyReading_.reset();
    keyAt_.reset();
    PaintBox1->update();
  }
  if (nearest.series < 0) {
    readingLabel_->clear();
    return;
  }
  hovered_ = KeyReading{chart_.seriesRows[nearest.series], nearest.x};
  readingLabel_->setText(Q(ReadingStatusText(shown_->series[nearest.series].name, nearest.x, nearest.y)));
}

void TForm7::PaintBox1MouseUp(QPointF at) {
  if (!dragFrom_) return;
  PaintBox1MouseMove(at, true);
  const double from = *dragFrom_, to = *dragTo_;
  dragFrom_.reset();
  dragTo_.reset();
  readingLabel_->clear();
  PaintBox1->update();
  if (std::abs(to - from) < kShortestSpan || !ChooseRange) return;
  ChooseRange(DraggedRange(from, to));
}

void TForm7::PaintBox1DblClick() {
  dragFrom_.reset();
  dragTo_.reset();
  Button1Click();
}

std::optional<std::pair<std::size_t, std::size_t>> TForm7::FindKeyReading() const {
  if (keyAt_) return keyAt_;
  if (!keyReading_ || !chart_.chart || !shown_) return std::nullopt;
  const auto row = std::find(chart_.seriesRows.begin(), chart_.seriesRows.end(), keyReading_->row);
  if (row == chart_.seriesRows.end()) return std::nullopt;
  const std::size_t series = static_cast<std::size_t>(row - chart_.seriesRows.begin());
  const std::optional<std::size_t> index = ReadingNearestInTime(PointsOf(chart_, series), geometry_, keyReading_->time);
  if (!index) return std::nullopt;
  keyAt_ = std::make_pair(series, *index);
  return keyAt_;
}

bool TForm7::PaintBox1KeyDown(int key) {
  ReadingMove move;
  switch (key) {
    case Qt::Key_Left: move = ReadingMove::Previous; break;
    case Qt::Key_Right: move = ReadingMove::Next; break;
    case Qt::Key_Home: move = ReadingMove::First; break;
    case Qt::Key_End: move = ReadingMove::Last; break;
    case Qt::Key_PageUp: move = ReadingMove::PageBack; break;
    case Qt::Key_PageDown: move = ReadingMove::PageOn; break;
    case Qt::Key_Up: move = ReadingMove::SeriesBefore; break;
    case Qt::Key_Down: move = ReadingMove::SeriesAfter; break;
    default: return false;
  }
  ShownImage();  // the readings' places need the plot as drawn
  if (!shown_ || !chart_.chart) return true;
  // Going on from the reading last pointed at, where the keys name none.
  if (!FindKeyReading() && hovered_) keyReading_ = hovered_;
  std::optional<ReadingAt> from;
  if (const auto at = FindKeyReading()) from = ReadingAt{at->first, at->second};
  std::vector<SeriesPoints> series;
  for (std::size_t s = 0; s < chart_.seriesRows.size() && s < chart_.chart->series.size(); ++s)
    series.push_back(PointsOf(chart_, s));
  if (const std::optional<ReadingAt> to = MoveReading(series, geometry_, from, move)) ShowKeyReading(to->series, to->index);
  return true;
}

void TForm7::ShowKeyReading(std::size_t series, std::size_t index) {
  const SeriesPoints points = PointsOf(chart_, series);
  keyReading_ = KeyReading{chart_.seriesRows[series], points.x[index]};
  keyAt_ = std::make_pair(series, index);
  readingLabel_->setText(Q(ReadingStatusText(chart_.chart->series[series].name, points.x[index], points.y[index])));
  PaintBox1->update();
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
  std::string failure;
  try {
    if (EndsWithPdf(path)) {
      // The report's page: A4 landscape with its margins, the chart on it,
      // and the document properties the report's PDF has.
      const sheet::ChartPicture chart = chart_.FullChart();
      sheet::WriteChartPdf(path, sheet::PagePicture{}, {chart}, {},
                           ReportDocumentProperties(state_.Organisation, chart.title.value_or(""),
                                                    RangeText(chart_.bounds), std::time(nullptr)));
    } else {
      // Written as any path a user names: whole or not at all, through a
      // link to its target, into a pipe.
      QByteArray png;
      QBuffer buffer(&png);
      if (!buffer.open(QIODevice::WriteOnly) || !ShownImage().save(&buffer, "PNG")) failure = "Не удается записать файл";
      else WriteUserFile(path, std::string_view(png.constData(), static_cast<size_t>(png.size())), "Не удается записать файл");
    }
  } catch (const std::exception& e) {
    failure = e.what();
  }
  // Said in the status line, as everything else this window has to say.
  readingLabel_->setText(failure.empty() ? Q("Сохранено: " + path) : Q("Ошибка сохранения - " + path + ": " + failure));
}

std::string TForm7::StatusText() const {
  std::string text = readingLabel_->text().toStdString();
  const std::string problems = problemLabel_->text().toStdString();
  if (!problems.empty()) text += (text.empty() ? "" : " ") + problems;
  return text;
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
