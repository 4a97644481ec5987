#include "grid/FileGrid.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyledItemDelegate>

#include "common/Convert.h"
#include "loggerfile/FileSummary.h"
#include "loggerfile/LabelBlock.h"

#include "grid/SeriesLimitsDialog.h"
#include "state/DialogLayer.h"
#include "state/LoadFlow.h"
#include "state/RangeTicks.h"

// Resource initialisation must happen outside any namespace.
static void InitGridPictures() { Q_INIT_RESOURCE(resources); }

namespace vx {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Header texts in white bold over the green picture; the same centring is used
// for the interval cells, in the grid's own font.
void DrawCentredText(QPainter& painter, const QRect& rect, const QString& text) {
  painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text);
}

}  // namespace

IntervalCellLook IntervalCellDecision(RowPlacement placement) {
  if (placement == RowPlacement::Outside) return {QColor(0xFF, 0, 0), true};
  return {QColor(0, 0, 0), false};
}

IntervalCellLook IntervalCellDecision(const std::optional<ReadingExtent>& extent, const RangeTexts& range) {
  return IntervalCellDecision(PlaceExtent(extent, range));
}

PressAction ActionForPress(Qt::MouseButton button, int col, int row) {
  if (button != Qt::LeftButton || row < 1) return PressAction::None;
  switch (col) {
    case 1: return PressAction::EditSeriesName;
    case 2: return PressAction::ShowLabelBlock;
    case 3: return PressAction::ColourAndMarker;
    case 4: return PressAction::TakeInterval;
    default: return PressAction::None;
  }
}

std::uint8_t ToggledInclude(std::uint8_t flag) { return flag == 0 ? 1 : 0; }

QRect IncludeBoxAt(int column0Left, int column0Width, int rowTop) {
  // Halving rounds toward zero, as the box was always placed.
  return QRect(column0Left + column0Width / 2 - 8, rowTop + kGridRowHeight / 2 - 8, 16, 16);
}

QColor ColorFromTColor(TColor value) {
  return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

QPixmap ImageListPicture(int index) {
  static const char* const kNames[] = {"IncludeOffImage", "GridCellImage", "GridHeaderImage",
                                       "IncludeOnImage", "SpareImage"};
  InitGridPictures();
  if (index < 0 || index > SpareImageIndex) return QPixmap();
  return QPixmap(QStringLiteral(":/images/%1.png").arg(kNames[index]));
}

// The header row: green picture, white bold centred text. A press away from
// the column borders repeats the action of the grid's current cell; a press
// on a border resizes the column as usual.
class FileGridHeader : public QHeaderView {
 public:
  explicit FileGridHeader(FileGrid& grid) : QHeaderView(Qt::Horizontal, &grid), grid_(grid) {
    setSectionsClickable(false);
    setHighlightSections(false);
    setSectionResizeMode(QHeaderView::Interactive);
    setFixedHeight(kGridRowHeight);
  }

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
    painter->save();
    painter->drawPixmap(rect, grid_.gridHeader_);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(10);
    font.setBold(true);
    painter->setFont(font);
    painter->setPen(Qt::white);
    const QTableWidgetItem* item = grid_.horizontalHeaderItem(logicalIndex);
    DrawCentredText(*painter, rect, item ? item->text() : QString());
    painter->restore();
  }

  void mousePressEvent(QMouseEvent* event) override {
    if (OnColumnBorder(event->position().toPoint().x())) {
      QHeaderView::mousePressEvent(event);
      return;
    }
    event->accept();
    grid_.HeaderPressed(event->button());
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    QHeaderView::mouseReleaseEvent(event);
    grid_.StringGrid1MouseUp();
  }

  // The grid's columns are only ever sized by dragging: a double click on a
  // border would fit a column to its longest text and push the colour and
  // interval columns out of view, with no scroll bar to bring them back.
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    if (OnColumnBorder(event->position().toPoint().x())) {
      event->accept();
      return;
    }
    QHeaderView::mouseDoubleClickEvent(event);
  }

 private:
  bool OnColumnBorder(int x) const {
    const int margin = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
    for (int i = 0; i < count(); ++i) {
      const int border = sectionViewportPosition(i) + sectionSize(i);
      if (x >= border - margin && x <= border + margin) return true;
    }
    return false;
  }

  FileGrid& grid_;
};

// Draws each cell as usual, then hands it to the grid's owner drawing, then
// the focus frame on top, as the grid always showed it.
class FileGridDelegate : public QStyledItemDelegate {
 public:
  explicit FileGridDelegate(FileGrid& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const bool focused = option.state.testFlag(QStyle::State_HasFocus);
    QStyleOptionViewItem standard = option;
    standard.state &= ~QStyle::State_HasFocus;
    if (grid_.state_.FileMissing(index.row() + 1)) {
      standard.palette.setColor(QPalette::Text, FileGrid::MissingRowColor());
      standard.palette.setColor(QPalette::HighlightedText, FileGrid::MissingRowColor());
    }
    // The current cell is marked in the selection colour only while the grid
    // lacks the focus; with the focus its frame alone marks it.
    if (focused) standard.state &= ~QStyle::State_Selected;
    QStyledItemDelegate::paint(painter, standard, index);
    painter->save();
    grid_.StringGrid1DrawCell(*painter, index.column(), index.row() + 1, option.rect, focused);
    painter->restore();
    if (focused) {
      QStyleOptionFocusRect frame;
      frame.QStyleOption::operator=(option);
      frame.rect = option.rect.adjusted(1, 1, -1, -1);
      grid_.style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, painter, &grid_);
    }
  }

 private:
  FileGrid& grid_;
};

FileGrid::FileGrid(ProgramState& state, QWidget* parent) : QTableWidget(parent), state_(state) {
  setHorizontalHeader(new FileGridHeader(*this));
  setItemDelegate(new FileGridDelegate(*this));
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setMinimumSectionSize(1);
  horizontalHeader()->setMinimumSectionSize(1);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setShowGrid(true);
  setWordWrap(false);
  setMouseTracking(true);
  setTabKeyNavigation(false);
  PopupMenu1 = new QMenu(this);
  connect(PopupMenu1->addAction(QStringLiteral("Пределы ряда...")), &QAction::triggered, this,
          [this] { EditRowLimits(popupRow_); });
  pointToFileItem_ = PopupMenu1->addAction(Q(kPointToFileItem));
  connect(pointToFileItem_, &QAction::triggered, this, [this] {
    if (PointRowToFile && state_.FileMissing(popupRow_)) PointRowToFile(popupRow_);
  });
  connect(PopupMenu1->addAction(QStringLiteral("Удалить из списка")), &QAction::triggered, this,
          [this] {
            if (RemoveFileRow && popupRow_ >= 1 && popupRow_ < RowCount()) RemoveFileRow(popupRow_);
          });
  LoadImages();
  SetUp(kIntervalHeaderAtStart);
}

void FileGrid::SetUp(const std::string& intervalHeader) {
  setRowCount(0);
  includeHitRegions_.fill(QRect());
  SetHandPointer(false);
  SetUpColumns(intervalHeader);
}

void FileGrid::SetUpColumns(const std::string& intervalHeader) {
  setColumnCount(kGridColumnCount);
  for (int c = 0; c < kGridColumnCount; ++c) setColumnWidth(c, kGridColumnWidths[c]);
  verticalHeader()->setDefaultSectionSize(kGridRowHeight);
  for (int r = 0; r < rowCount(); ++r) setRowHeight(r, kGridRowHeight);
  setHorizontalHeaderLabels({QStringLiteral("X"), QStringLiteral("Имя Файла"),
                             QStringLiteral("Ярлык"), QStringLiteral("Цвет"),
                             Q(intervalHeader)});
}

void FileGrid::LoadImages() {
  includeOff_ = ImageListPicture(IncludeOffImageIndex);
  gridCell_ = ImageListPicture(GridCellImageIndex);
  gridHeader_ = ImageListPicture(GridHeaderImageIndex);
  includeOn_ = ImageListPicture(IncludeOnImageIndex);
  horizontalHeader()->viewport()->update();
}

void FileGrid::AppendRow(const std::string& name, const std::string& label,
                         const std::string& interval) {
  const int tableRow = rowCount();
  insertRow(tableRow);
  const std::string texts[kGridColumnCount] = {"", name, label, "", interval};
  for (int c = 0; c < kGridColumnCount; ++c) {
    auto* item = new QTableWidgetItem(Q(texts[c]));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    setItem(tableRow, c, item);
  }
  // The first file row becomes the current cell, column "X".
  if (!currentIndex().isValid()) SetCurrentCell(0, 1);
}

void FileGrid::RemoveRow(int row) {
  if (row < 1 || row >= RowCount()) return;
  removeRow(row - 1);
  // The boxes of the rows that moved up are placed again as they are drawn.
  includeHitRegions_.fill(QRect());
  SetHandPointer(false);
}

void FileGrid::SetFoundRow(int row, const std::string& label, const std::string& interval) {
  SetCells(2, row, label);
  SetCells(4, row, interval);
}

std::string FileGrid::Cells(int col, int row) const {
  const QTableWidgetItem* cell = row == 0 ? horizontalHeaderItem(col) : item(row - 1, col);
  return cell ? cell->text().toStdString() : std::string();
}

void FileGrid::SetCells(int col, int row, const std::string& text) {
  if (row == 0) {
    if (QTableWidgetItem* header = horizontalHeaderItem(col)) header->setText(Q(text));
    return;
  }
  if (QTableWidgetItem* cell = item(row - 1, col)) cell->setText(Q(text));
}

int FileGrid::Col() const {
  const int c = currentColumn();
  return c < 0 ? 0 : c;
}

int FileGrid::Row() const { return currentRow() < 0 ? 0 : currentRow() + 1; }

void FileGrid::SetCurrentCell(int col, int row) {
  if (row >= 1 && row <= rowCount()) setCurrentCell(row - 1, col);
}

RangeTexts FileGrid::CurrentRange() const { return ReadRange ? ReadRange() : RangeTexts{}; }

void FileGrid::ApplyRangeRule() {
  RangeBounds bounds;
  try {
    bounds = ReadBounds(CurrentRange());
  } catch (const std::exception&) {
    return;  // a selector text that is no date-time decides nothing
  }
  std::vector<RowPlacement> placements;
  for (int r = 1; r < RowCount() && r <= kMaxFileRows; ++r)
    placements.push_back(PlaceExtent(state_.SeriesExtent[static_cast<size_t>(r)], bounds));
  CheckRowsAgainstRange(state_, placements);
}

void FileGrid::RepaintGrid(int times) {
  ApplyRangeRule();
  ShowLimitsTips();
  for (int i = 0; i < times; ++i) viewport()->repaint();
  emit Repainted();
}

void FileGrid::DrawIncludePicture(QPainter& painter, int row) {
  const QPixmap& picture = state_.SeriesInclude[row] == 1 ? includeOn_ : includeOff_;
  painter.drawPixmap(includeHitRegions_[row].topLeft(), picture);
}

void FileGrid::StringGrid1DrawCell(QPainter& painter, int col, int row, const QRect& rect,
                                   bool focused) {
  if (row < 1 || row > kMaxFileRows) return;  // the header draws itself
  if (col == 3) painter.fillRect(rect, ColorFromTColor(state_.SeriesColor[row]));
  if (col == 4) {
    const IntervalCellLook look = IntervalCellDecision(state_.SeriesExtent[static_cast<size_t>(row)], CurrentRange());
    if (look.clearInclude) state_.SeriesInclude[row] = 0;
    painter.drawPixmap(rect, gridCell_);
    painter.setFont(font());
    painter.setPen(state_.FileMissing(row) ? MissingRowColor() : look.textColor);
    DrawCentredText(painter, rect, Q(Cells(4, row)));
  }
  includeHitRegions_[row] = IncludeBoxAt(columnViewportPosition(0), columnWidth(0), rect.top());
  if (col == 0) {
    if (focused) painter.drawPixmap(rect, gridCell_);
    DrawIncludePicture(painter, row);
  }
}

QRect FileGrid::IncludeBox(int row) const {
  if (row < 1 || row > kMaxFileRows) return QRect();
  return includeHitRegions_[row];
}

void FileGrid::SetHandPointer(bool hand) {
  handPointer_ = hand;
  // Off the box the list shows its window's pointer: the wait cursor while a
  // load or a report runs, the arrow otherwise.
  if (hand)
    viewport()->setCursor(Qt::PointingHandCursor);
  else
    viewport()->unsetCursor();
}

void FileGrid::StringGrid1MouseMove(const QPoint& viewportPos) {
  const QModelIndex cell = indexAt(viewportPos);
  const int r = cell.isValid() ? cell.row() + 1 : -1;
  if (r >= 1 && cell.column() == 0 && r != Row())
    setCurrentCell(r - 1, currentColumn() < 0 ? 0 : currentColumn());
  SetHandPointer(r >= 1 && r <= kMaxFileRows && includeHitRegions_[r].contains(viewportPos) &&
                 !state_.FileMissing(r));
}

void FileGrid::StringGrid1MouseDown(Qt::MouseButton button) {
  const PressAction action = ActionForPress(button, Col(), Row());
  try {
    RunPressAction(action, Row());
  } catch (...) {
    // A press action fails silently: the row's file may have gone since it
    // was loaded; the grid stays as it was.
    return;
  }
  RepaintGrid(2);
}

void FileGrid::RunPressAction(PressAction action, int row) {
  switch (action) {
    case PressAction::ColourAndMarker: ColourAndMarker(row); break;
    case PressAction::TakeInterval: TakeInterval(row); break;
    case PressAction::EditSeriesName: EditSeriesName(row); break;
    case PressAction::ShowLabelBlock: ShowLabelBlock(row); break;
    case PressAction::None: break;
  }
}

void FileGrid::StringGrid1MouseUp() {
  const int r = Row();
  if (handPointer_ && r >= 1 && r <= kMaxFileRows)
    state_.SeriesInclude[r] = ToggledInclude(state_.SeriesInclude[r]);
  RepaintGrid(1);
}

void FileGrid::HeaderPressed(Qt::MouseButton button) { StringGrid1MouseDown(button); }

void FileGrid::ColourAndMarker(int row) {
  if (const auto chosen = Dialogs().ChooseColor(state_.SeriesColor[row]))
    state_.SeriesColor[row] = *chosen & 0xFFFFFF;
  state_.MarkerRow = row;
  if (MarkerWindow) Dialogs().ShowModal(*MarkerWindow);
}

void FileGrid::TakeInterval(int row) {
  // A file without readings has no interval to offer: taking its " - " would
  // leave the selectors without a range, and the from-date cannot be typed.
  if (!IntervalTextReadable(Cells(4, row))) return;
  if (!Dialogs().AskYesNo(kAskTakeInterval)) return;
  if (WriteRange) WriteRange(TextsFromInterval(Cells(4, row)));
}

void FileGrid::EditSeriesName(int row) {
  state_.EditedSeriesName = Cells(1, row);
  state_.LabelBlockLines.clear();
  LabelBlock block = ReadLabelBlock(state_.SourceFiles.at(row - 1));
  state_.LabelBlockLines = std::move(block.lines);
  if (block.deviceLine) state_.EditedDeviceLine = *block.deviceLine;
  if (!IdentifierWindow) return;
  Dialogs().ShowModal(*IdentifierWindow);
  SetCells(1, row, state_.EditedSeriesName);
}

void FileGrid::ShowLabelBlock(int row) {
  state_.LabelBlockLines.clear();
  state_.LabelBlockLines = ReadLabelBlock(state_.SourceFiles.at(row - 1)).lines;
  if (!LabelListWindow) return;
  if (LabelListWindow->isVisible()) {
    LabelListWindow->raise();
    LabelListWindow->activateWindow();
  } else {
    LabelListWindow->show();
  }
}

void FileGrid::mousePressEvent(QMouseEvent* event) {
  // Only a left press on a cell moves the current cell; a right press or a
  // press below the last row leaves it where it was.
  const bool onCell = indexAt(event->position().toPoint()).isValid();
  if (event->button() == Qt::LeftButton && onCell)
    QTableWidget::mousePressEvent(event);
  else
    event->accept();
  StringGrid1MouseDown(event->button());
}

void FileGrid::contextMenuEvent(QContextMenuEvent* event) {
  // From the keyboard the menu is of the current row, under its name cell.
  const bool mouse = event->reason() == QContextMenuEvent::Mouse;
  const QModelIndex cell = mouse ? indexAt(event->pos()) : currentIndex();
  event->accept();
  if (!cell.isValid()) return;
  const QPoint at = mouse ? event->globalPos() : viewport()->mapToGlobal(visualRect(model()->index(cell.row(), 1)).center());
  StringGrid1ContextPopup(cell.row() + 1, at);
  // Opened from the keyboard, Enter at once takes the item.
  if (!mouse && PopupMenu1->isVisible()) PopupMenu1->setActiveAction(PopupMenu1->actions().value(0));
}

void FileGrid::StringGrid1ContextPopup(int row, const QPoint& globalPos) {
  if (row < 1 || row >= RowCount() || row > kMaxFileRows) return;
  popupRow_ = row;
  pointToFileItem_->setVisible(state_.FileMissing(row));
  PopupMenu1->popup(globalPos);
}

void FileGrid::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier && Row() >= 1) {
    event->accept();
    if (RemoveFileRow) RemoveFileRow(Row());
    return;
  }
  QTableWidget::keyPressEvent(event);
}

void FileGrid::EditRowLimits(int row) {
  if (!LimitsWindow || row < 1 || row >= RowCount() || row > kMaxFileRows) return;
  LimitsWindow->EditRow(row, Cells(1, row));
  Dialogs().ShowModal(*LimitsWindow);
  RepaintGrid(1);
}

void FileGrid::ShowLimitsTips() {
  for (int r = 1; r < RowCount() && r <= kMaxFileRows; ++r) {
    QTableWidgetItem* name = item(r - 1, 1);
    const QString tip = Q(OwnLimitsTip(state_, r));
    if (name && name->toolTip() != tip) name->setToolTip(tip);
  }
}

void FileGrid::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() != Qt::NoButton) QTableWidget::mouseMoveEvent(event);
  StringGrid1MouseMove(event->position().toPoint());
}

void FileGrid::mouseReleaseEvent(QMouseEvent* event) {
  QTableWidget::mouseReleaseEvent(event);
  StringGrid1MouseUp();
}

void FileGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second press of a double click keeps the current cell but still acts.
  event->accept();
  StringGrid1MouseDown(event->button());
}

bool FileGrid::viewportEvent(QEvent* event) {
  // Leaving the rows drops the hand, so a later release elsewhere toggles
  // nothing.
  if (event->type() == QEvent::Leave) SetHandPointer(false);
  return QTableWidget::viewportEvent(event);
}

}  // namespace vx
