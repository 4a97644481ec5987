#include "preview/PreviewWindow.h"

#include "report/ReportInfo.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QHeaderView>
#include <QShortcut>
#include <QSplitter>
#include <QTableWidget>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>

#include "state/DialogLayer.h"
#include "state/FileDrop.h"
#include "preview/ChartImage.h"
#include "preview/PlotPicking.h"
#include "report/ReportInfo.h"
#include "report/ReportStatistics.h"

namespace vx {

TForm7* Form7 = nullptr;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A drag shorter than this is a click, not a span.
constexpr double kShortestSpan = 3;

// The table's first height: its captions and a few series; it fits up to
// this many series until the user moves the splitter.
constexpr int kStatisticsHeight = 140;
constexpr int kFittedSeries = 4;
// Captions are broken into lines of about this many letters, so that the
// columns are as wide as their figures rather than their captions.
constexpr std::size_t kCaptionLine = 18;
const QColor kAlarmBackground(0xFF, 0xD8, 0xD8);

// The caption in lines of whole words.
QString WrappedCaption(const std::string& caption) {
  QString wrapped, line;
  for (const QString& word : QString::fromStdString(caption).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    if (!line.isEmpty() && static_cast<std::size_t>(line.size() + 1 + word.size()) > kCaptionLine) {
      wrapped += line + QLatin1Char('\n');
      line.clear();
    }
    line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
  }
  return wrapped + line;
}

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

}  // namespace

ChartPanel::ChartPanel(TForm7& form) : QWidget(&form), form_(form) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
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
  form_.readingLabel_->clear();
  QWidget::leaveEvent(event);
}

TForm7::TForm7(ProgramState& state, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowCloseButtonHint),
      state_(state) {
  setWindowTitle(QString::fromUtf8(kPreviewCaption));
  setAcceptDrops(true);
  resize(kPreviewWidth, kPreviewHeight);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(6, 4, 6, 4);
  Button1 = new QPushButton(QStringLiteral("Весь диапазон"), this);
  Button2 = new QPushButton(QStringLiteral("Сохранить как..."), this);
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
  StringGrid1 = new QTableWidget(Splitter1);
  StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringGrid1->verticalHeader()->hide();
  StringGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
  StringGrid1->setMinimumHeight(60);
  StringGrid1->verticalHeader()->setDefaultSectionSize(StringGrid1->fontMetrics().height() + 8);
  StringGrid1->setIconSize(QSize(10, 10));
  StringGrid1->hide();  // until there are series to show
  Splitter1->addWidget(StringGrid1);
  Splitter1->setStretchFactor(0, 1);
  Splitter1->setStretchFactor(1, 0);
  Splitter1->setSizes({kPreviewHeight - kStatisticsHeight, kStatisticsHeight});
  layout->addWidget(Splitter1, 1);
  connect(Splitter1, &QSplitter::splitterMoved, this, [this] { splitterMoved_ = true; });
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setSizeGripEnabled(true);
  readingLabel_ = new QLabel(StatusBar1);
  problemLabel_ = new QLabel(StatusBar1);
  problemLabel_->setStyleSheet(QStringLiteral("color: #B00000"));
  StatusBar1->addWidget(readingLabel_, 1);
  StatusBar1->addPermanentWidget(problemLabel_);
  layout->addWidget(StatusBar1);

  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  auto* copy = new QShortcut(QKeySequence::Copy, this);
  connect(copy, &QShortcut::activated, this, [this] { CopyChart(); });

  updateTimer_.setSingleShot(true);
  updateTimer_.setInterval(0);
  connect(&updateTimer_, &QTimer::timeout, this, [this] { UpdateChart(); });
}

void TForm7::ScheduleUpdate() {
  stale_ = true;
  // A hidden window catches up when it is shown.
  if (isVisible()) updateTimer_.start();
}

void TForm7::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (stale_) UpdateChart();
}

void TForm7::UpdateChart() {
  updateTimer_.stop();
  stale_ = false;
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
  // The figures are made on all cores; a failure there (memory running out)
  // leaves the chart shown and the table empty, and is said with the rest.
  std::string statisticsFailure;
  try {
    ShowStatistics(statistics_.Table(chart_, LimitsOf(state_)));
  } catch (const std::bad_alloc&) {
    statisticsFailure = "недостаточно памяти";
  } catch (const std::exception& e) {
    statisticsFailure = e.what();
  }
  if (!statisticsFailure.empty()) {
    ShowStatistics({});
    chart_.problems.push_back("Ошибка расчета статистики: " + statisticsFailure);
  }

  std::string problems;
  for (const std::string& problem : chart_.problems) problems += (problems.empty() ? "" : "; ") + problem;
  problemLabel_->setText(Q(problems));
  problemLabel_->setToolTip(Q(problems));
  Button2->setEnabled(chart_.chart.has_value());
  ForgetPicture();
  PaintBox1->update();
}

void TForm7::ShowStatistics(PreviewStatisticsTable table) {
  if (table == table_) return;
  StringGrid1->setVisible(!table.rows.empty());
  const bool newTexts = table.captions != table_.captions || table.rows.size() != table_.rows.size() ||
                        !std::equal(table.rows.begin(), table.rows.end(), table_.rows.begin(),
                                    [](const auto& a, const auto& b) { return a.cells == b.cells; });
  table_ = std::move(table);
  if (table_.rows.empty()) return;
  StringGrid1->setUpdatesEnabled(false);
  if (StringGrid1->columnCount() != static_cast<int>(table_.captions.size()) || newTexts) {
    QStringList captions;
    for (const std::string& caption : table_.captions) captions << WrappedCaption(caption);
    StringGrid1->setColumnCount(static_cast<int>(captions.size()));
    StringGrid1->setHorizontalHeaderLabels(captions);
  }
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
  if (newTexts) StringGrid1->resizeColumnsToContents();
  FitStatistics();
  StringGrid1->setUpdatesEnabled(true);
}

void TForm7::FitStatistics() {
  if (splitterMoved_ || table_.rows.empty()) return;
  const int rows = std::min(static_cast<int>(table_.rows.size()), kFittedSeries);
  const int height = StringGrid1->horizontalHeader()->sizeHint().height() +
                     rows * StringGrid1->verticalHeader()->defaultSectionSize() +
                     StringGrid1->horizontalScrollBar()->sizeHint().height() + 2 * StringGrid1->frameWidth();
  const int total = Splitter1->sizes().value(0) + Splitter1->sizes().value(1);
  if (total <= 0) return;
  Splitter1->setSizes({std::max(total - height, PaintBox1->minimumHeight()), height});
}

void TForm7::ForgetPicture() {
  image_ = QImage();
  shown_.reset();
}

double TForm7::PixelsPerPoint() const { return PaintBox1->logicalDpiX() / 72.0; }

QImage TForm7::ShownImage() {
  if (stale_) UpdateChart();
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

void TForm7::PaintPanel(QPainter& painter) {
  painter.drawImage(0, 0, ShownImage());
  if (const std::optional<QRectF> span = DraggedSpan()) {
    painter.setPen(QPen(QColor(0x30, 0x60, 0xC0), 1));
    painter.setBrush(QColor(0x30, 0x60, 0xC0, 0x40));
    painter.drawRect(*span);
  }
}

std::optional<QRectF> TForm7::DraggedSpan() const {
  if (!dragFrom_ || !dragTo_ || !shown_) return std::nullopt;
  const double scale = PixelsPerPoint();
  const QRectF plot(geometry_.plot.topLeft() * scale, geometry_.plot.bottomRight() * scale);
  const double left = std::min(*dragFrom_, *dragTo_), right = std::max(*dragFrom_, *dragTo_);
  return QRectF(QPointF(left, plot.top()), QPointF(right, plot.bottom()));
}

void TForm7::PaintBox1MouseDown(QPointF at) {
  if (!shown_) return;
  const double scale = PixelsPerPoint();
  const QRectF plot(geometry_.plot.topLeft() * scale, geometry_.plot.bottomRight() * scale);
  if (!plot.contains(at)) return;
  dragFrom_ = dragTo_ = at.x();
}

void TForm7::PaintBox1MouseMove(QPointF at, bool leftDown) {
  if (!shown_) return;
  const double scale = PixelsPerPoint();
  if (dragFrom_ && leftDown) {
    const QRectF plot(geometry_.plot.topLeft() * scale, geometry_.plot.bottomRight() * scale);
    dragTo_ = std::clamp(at.x(), plot.left(), plot.right());
    const RangeTexts span = RangeForSpan(TimeAtX(geometry_, *dragFrom_ / scale),
                                         TimeAtX(geometry_, *dragTo_ / scale), state_.min, state_.m);
    readingLabel_->setText(Q(span.fromDate + " " + span.fromHour + ":" + span.fromMinute + " - " + span.toDate +
                             " " + span.toHour + ":" + span.toMinute));
    PaintBox1->update();
    return;
  }
  const NearestReading nearest = FindNearestReading(*shown_, geometry_, at / scale, chart_.seriesRows.size());
  if (nearest.series < 0) {
    readingLabel_->clear();
    return;
  }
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
  const double scale = PixelsPerPoint();
  ChooseRange(RangeForSpan(TimeAtX(geometry_, from / scale), TimeAtX(geometry_, to / scale), state_.min, state_.m));
}

void TForm7::PaintBox1DblClick() {
  dragFrom_.reset();
  dragTo_.reset();
  Button1Click();
}

void TForm7::Button1Click() {
  if (ChooseWholeRange && state_.min != 0) ChooseWholeRange();
}

void TForm7::CopyChart() { QApplication::clipboard()->setImage(ShownImage()); }

void TForm7::Button2Click() {
  if (!chart_.chart) return;
  const std::optional<std::string> path = Dialogs().SaveFile({kSaveChartTitle, kSaveChartFilter, state_.StartupDir});
  if (!path || path->empty()) return;
  std::error_code ignored;
  if (std::filesystem::exists(*path, ignored) &&
      !Dialogs().AskYesNo("Файл \"" + *path + "\" уже существует. Заменить его?"))
    return;
  SaveChart(*path);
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
    } else if (!ShownImage().save(Q(path), "PNG")) {
      failure = "Не удается записать файл";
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
