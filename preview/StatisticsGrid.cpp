#include "preview/StatisticsGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <algorithm>
#include <climits>
#include <cmath>

#include "preview/TableCopy.h"

namespace vx {
namespace {

const QColor kAlarmBackground(0xFF, 0xD8, 0xD8);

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

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Left and right of a caption together: the little that keeps it off the
// lines between the columns, so that a column is no wider than its figures
// need wherever the caption allows.
constexpr int kCaptionPadding = 4;
constexpr int kSectionLine = 1;  // at the right edge of each caption
constexpr int kCaptionLines = 2;
constexpr int kWidestCell = 30;  // letters

// The width of `text` broken into at most two lines at one of its blanks,
// the break chosen to make it narrowest; whole pixels, rounded up.
int TwoLineWidth(const QFontMetricsF& metrics, const QString& text) {
  const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  qreal best = metrics.horizontalAdvance(text);
  for (qsizetype split = 1; split < words.size(); ++split) {
    const qreal first = metrics.horizontalAdvance(words.mid(0, split).join(QLatin1Char(' ')));
    const qreal second = metrics.horizontalAdvance(words.mid(split).join(QLatin1Char(' ')));
    best = std::min(best, std::max(first, second));
  }
  return static_cast<int>(std::ceil(best));
}

}  // namespace

GroupedHeader::GroupedHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
  setSectionsClickable(true);
  setHighlightSections(false);
  setDefaultAlignment(Qt::AlignCenter);
}

void GroupedHeader::SetColumns(std::vector<StatisticsColumn> columns) {
  columns_ = std::move(columns);
  updateGeometry();
  viewport()->update();
}

std::pair<int, int> GroupedHeader::GroupSpan(int index) const {
  const std::string& group = columns_[index].group;
  int first = index, last = index;
  while (first > 0 && columns_[first - 1].group == group) --first;
  while (last + 1 < static_cast<int>(columns_.size()) && columns_[last + 1].group == group) ++last;
  return {first, last};
}

QSize GroupedHeader::sizeHint() const {
  const QSize hint = QHeaderView::sizeHint();
  return {hint.width(), kCaptionLines * fontMetrics().height() + 8};
}

QSize GroupedHeader::sectionSizeFromContents(int logicalIndex) const {
  const QFontMetricsF metrics(font());
  const int height = kCaptionLines * fontMetrics().height() + 8;
  if (logicalIndex < 0 || logicalIndex >= static_cast<int>(columns_.size()))
    return QHeaderView::sectionSizeFromContents(logicalIndex);
  const StatisticsColumn& column = columns_[logicalIndex];
  const QString part = Q(column.part);
  const int width = column.group.empty() ? TwoLineWidth(metrics, part)
                                          : static_cast<int>(std::ceil(metrics.horizontalAdvance(part)));
  return {width + kCaptionPadding + kSectionLine, height};
}

void GroupedHeader::FitGroupCaptions() {
  const QFontMetrics metrics = fontMetrics();
  for (int first = 0; first < static_cast<int>(columns_.size()) && first < count();) {
    const auto [from, to] = GroupSpan(first);
    first = to + 1;
    if (columns_[from].group.empty()) continue;
    int width = 0;
    for (int c = from; c <= to && c < count(); ++c) width += sectionSize(c);
    const int wanted = metrics.horizontalAdvance(Q(columns_[from].group)) + kCaptionPadding + kSectionLine;
    const int last = std::min(to, count() - 1);
    for (int c = from, excess = wanted - width; excess > 0 && c <= last; ++c) {
      const int more = (excess + (last - c)) / (last - c + 1);  // the rest shared out, rounded up
      resizeSection(c, sectionSize(c) + more);
      excess -= more;
    }
  }
}

void GroupedHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  painter->save();
  const QPalette& colours = palette();
  painter->fillRect(rect, colours.button());
  painter->setPen(colours.color(QPalette::Mid));
  painter->drawLine(rect.bottomLeft(), rect.bottomRight());
  const int middle = rect.top() + rect.height() / 2;
  const bool known = logicalIndex >= 0 && logicalIndex < static_cast<int>(columns_.size());
  const QRect inner = rect.adjusted(kCaptionPadding / 2, 1, -kCaptionPadding / 2 - kSectionLine, -1);
  if (known && !columns_[logicalIndex].group.empty()) {
    const auto [first, last] = GroupSpan(logicalIndex);
    // The group's caption is centred over all its columns; each column
    // draws its own piece of it.
    const int left = sectionViewportPosition(first);
    const int right = sectionViewportPosition(last) + sectionSize(last);
    painter->drawLine(rect.left(), middle, rect.right(), middle);
    painter->drawLine(rect.right(), logicalIndex == last ? rect.top() : middle, rect.right(), rect.bottom());
    painter->setPen(colours.color(QPalette::ButtonText));
    painter->setClipRect(rect);
    painter->drawText(QRect(left, rect.top(), right - left, middle - rect.top()), Qt::AlignCenter,
                      Q(columns_[logicalIndex].group));
    painter->drawText(QRect(inner.left(), middle, inner.width(), rect.bottom() - middle), Qt::AlignCenter,
                      Q(columns_[logicalIndex].part));
  } else {
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->setPen(colours.color(QPalette::ButtonText));
    const QString text = known ? Q(columns_[logicalIndex].part)
                               : model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    painter->drawText(inner, Qt::AlignCenter | Qt::TextWordWrap, text);
  }
  painter->restore();
}

StatisticsGrid::StatisticsGrid(QWidget* parent) : QTableWidget(parent) {
  header_ = new GroupedHeader(this);
  setHorizontalHeader(header_);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setWordWrap(true);
  // Tab leaves the table for the next control, as in the rest of the window.
  setTabKeyNavigation(false);
  setHorizontalScrollMode(ScrollPerPixel);
  setVerticalScrollMode(ScrollPerPixel);
  verticalHeader()->hide();
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { ShowMenu(viewport(), at); });

  frozen_ = new QTableView(this);
  auto* frozenHeader = new GroupedHeader(frozen_);
  frozen_->setHorizontalHeader(frozenHeader);
  frozen_->setModel(model());
  frozen_->setSelectionModel(selectionModel());
  frozen_->verticalHeader()->hide();
  frozen_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  frozen_->setWordWrap(false);
  frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  frozen_->setVerticalScrollMode(ScrollPerPixel);
  frozen_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  frozen_->setFrameShape(QFrame::NoFrame);
  // A click on a name is a click in the table: the focus goes there, and
  // Tab passes the column by.
  frozen_->setFocusPolicy(Qt::ClickFocus);
  frozen_->setFocusProxy(this);
  frozen_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(frozen_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { ShowMenu(frozen_->viewport(), at); });
  viewport()->stackUnder(frozen_);
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
    if (column == 0) {
      frozen_->setColumnWidth(0, size);
      PlaceFrozenColumn();
    }
  });
  connect(verticalHeader(), &QHeaderView::sectionResized, this,
          [this](int row, int, int size) { frozen_->setRowHeight(row, size); });
  connect(frozen_->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(), &QAbstractSlider::setValue);
  connect(verticalScrollBar(), &QAbstractSlider::valueChanged, frozen_->verticalScrollBar(), &QAbstractSlider::setValue);
  PlaceFrozenColumn();
}

void StatisticsGrid::SetColumns(const std::vector<StatisticsColumn>& columns) {
  QStringList captions;
  for (const StatisticsColumn& column : columns) captions << Q(column.caption);
  setColumnCount(static_cast<int>(columns.size()));
  setHorizontalHeaderLabels(captions);
  for (int c = 0; c < columnCount(); ++c) horizontalHeaderItem(c)->setToolTip(captions[c]);
  header_->SetColumns(columns);
  static_cast<GroupedHeader*>(frozen_->horizontalHeader())->SetColumns(columns);
  for (int c = 0; c < columnCount(); ++c) frozen_->setColumnHidden(c, c != 0);
  PlaceFrozenColumn();
}

void StatisticsGrid::FitColumns() {
  // Rows of two lines: a date over its time, so that the six columns of
  // date and time take the width of a date. Every row is measured, not
  // only those in view, and a little is added for the rounding of the
  // letters' widths, which would otherwise cut off the last of them.
  verticalHeader()->setDefaultSectionSize(kCaptionLines * fontMetrics().height() + 6);
  constexpr int kSlack = 1;
  const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 1 + kSlack;
  // An absurd reading, written out in its hundreds of digits, must not
  // push every other column out of the window: such a cell is cut off and
  // shows itself whole when pointed at.
  const int widest = kWidestCell * fontMetrics().averageCharWidth();
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  for (int c = 0; c < columnCount(); ++c) {
    int width = header_->sectionSizeHint(c);
    for (int r = 0; r < rowCount(); ++r) {
      QTableWidgetItem* cell = item(r, c);
      if (!cell) continue;
      // The names stay on one line, with their colour before them.
      const int wanted = c == 0 ? itemDelegate()->sizeHint(option, indexFromItem(cell)).width() + 2 + kSlack
                                : TwoLineWidth(QFontMetricsF(cell->font()), cell->text()) + margins;
      cell->setToolTip(wanted > widest ? cell->text() : QString());
      width = std::max(width, std::min(wanted, widest));
    }
    setColumnWidth(c, width);
  }
  header_->FitGroupCaptions();
  if (columnCount() > 0) frozen_->setColumnWidth(0, columnWidth(0));
  PlaceFrozenColumn();
}

void StatisticsGrid::PlaceFrozenColumn() {
  if (!frozen_) return;
  frozen_->setIconSize(iconSize());
  frozen_->setVisible(columnCount() > 0);
  frozen_->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
  frozen_->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
  frozen_->setGeometry(frameWidth(), frameWidth(), columnCount() > 0 ? columnWidth(0) : 0,
                       viewport()->height() + horizontalHeader()->height());
}

void StatisticsGrid::resizeEvent(QResizeEvent* event) {
  QTableWidget::resizeEvent(event);
  PlaceFrozenColumn();
}

void StatisticsGrid::keyPressEvent(QKeyEvent* event) {
  // The chosen cells with their captions, not the current cell's text alone.
  if (event->matches(QKeySequence::Copy)) {
    CopyCells(false);
    event->accept();
    return;
  }
  QTableWidget::keyPressEvent(event);
}

void StatisticsGrid::updateGeometries() {
  QTableWidget::updateGeometries();
  PlaceFrozenColumn();
}

QModelIndex StatisticsGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
  const QModelIndex current = QTableWidget::moveCursor(cursorAction, modifiers);
  // A cell moved to from the right would stay under the names: scroll it out.
  if (cursorAction == MoveLeft && current.column() > 0 && visualRect(current).left() < columnWidth(0))
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + visualRect(current).left() - columnWidth(0));
  return current;
}

void StatisticsGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
  // The names are always in view; only the rows scroll to them.
  if (index.column() > 0) {
    QTableWidget::scrollTo(index, hint);
    const QRect cell = visualRect(index);
    if (cell.left() < columnWidth(0))
      horizontalScrollBar()->setValue(horizontalScrollBar()->value() + cell.left() - columnWidth(0));
  } else {
    QTableWidget::scrollTo(model()->index(index.row(), std::max(0, horizontalHeader()->logicalIndexAt(columnWidth(0)))), hint);
  }
}

std::string StatisticsGrid::CopiedText(bool all) const {
  std::vector<std::string> captions;
  for (const StatisticsColumn& column : header_->Columns()) captions.push_back(column.caption);
  std::vector<std::vector<std::string>> rows;
  for (int r = 0; r < rowCount(); ++r) {
    rows.emplace_back();
    for (int c = 0; c < columnCount(); ++c) rows.back().push_back(item(r, c) ? item(r, c)->text().toStdString() : "");
  }
  std::vector<TableCell> chosen;
  if (!all)
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) chosen.emplace_back(index.row(), index.column());
  return TabSeparatedCells(captions, rows, chosen);
}

void StatisticsGrid::CopyCells(bool all) const {
  QApplication::clipboard()->setText(Q(CopiedText(all)));
}

bool StatisticsGrid::HasFocusInside() const {
  const QWidget* focus = QApplication::focusWidget();
  return focus && (focus == this || isAncestorOf(focus));
}

void StatisticsGrid::ShowMenu(QWidget* from, const QPoint& at) {
  QMenu menu(this);
  QAction* cells = menu.addAction(QString::fromUtf8(kCopyCellsText));
  cells->setShortcut(QKeySequence::Copy);
  cells->setEnabled(selectionModel()->hasSelection());
  QAction* everything = menu.addAction(QString::fromUtf8(kCopyAllText));
  QAction* chosen = menu.exec(from->mapToGlobal(at));
  if (chosen == cells) CopyCells(false);
  if (chosen == everything) CopyCells(true);
}

void StatisticsGrid::ShowRows(const std::vector<PreviewStatisticsRow>& rows) {
  setRowCount(static_cast<int>(rows.size()));
  QFont plain = font(), bold = plain;
  bold.setBold(true);
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    const PreviewStatisticsRow& row = rows[r];
    for (int c = 0; c < static_cast<int>(row.cells.size()) && c < columnCount(); ++c) {
      QTableWidgetItem* item = CellItem(*this, r, c);
      item->setText(QString::fromStdString(row.cells[c]));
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
}

int TableHeightFor(const QTableWidget& table, int rows) {
  return table.horizontalHeader()->sizeHint().height() + rows * table.verticalHeader()->defaultSectionSize() +
         table.horizontalScrollBar()->sizeHint().height() + 2 * table.frameWidth();
}

}  // namespace vx
