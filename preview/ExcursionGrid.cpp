/*
 * Shows an excursion list as table rows and turns clicks, Enter and the context menu into calls
 * with a log entry's index. Show keeps its own copy of the list, and CurrentEntry looks the
 * selected row up in that copy, so row numbers and list indices must stay equal. The callbacks may
 * be left unset; each is tested before it is called.
 */
#include "preview/ExcursionGrid.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>

namespace vx {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

ExcursionGrid::ExcursionGrid(QWidget* parent) : QTableWidget(parent) {
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setTabKeyNavigation(false);
  setWordWrap(false);
  verticalHeader()->hide();
  // Rows of one line, so that a few of them show in a small window.
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  horizontalHeader()->setStretchLastSection(true);
  horizontalHeader()->setHighlightSections(false);
  connect(this, &QTableWidget::cellClicked, this, [this](int, int) {
    if (const auto entry = CurrentEntry(); entry && ShowOnChart) ShowOnChart(*entry);
  });
}

void ExcursionGrid::Show(const ExcursionList& list, std::optional<std::size_t> current) {
  // Compared before list_ is overwritten: the headers are rebuilt only when the captions differ,
  // the rows on every call.
  const bool newCaptions = list.captions != list_.captions;
  list_ = list;
  setUpdatesEnabled(false);
  if (newCaptions) {
    setColumnCount(static_cast<int>(list_.captions.size()));
    QStringList captions;
    for (const std::string& caption : list_.captions) captions << Q(caption);
    setHorizontalHeaderLabels(captions);
  }
  setRowCount(static_cast<int>(list_.rows.size()));
  QFont plain = font(), bold = plain;
  bold.setBold(true);
  int currentRow = -1;
  for (int r = 0; r < rowCount(); ++r) {
    const ExcursionListRow& row = list_.rows[static_cast<std::size_t>(r)];
    for (int c = 0; c < columnCount(); ++c) {
      QTableWidgetItem* cell = item(r, c);
      // Cells are reused from call to call, so text, font and colour are all set again below; the
      // table owns a new one.
      if (!cell) setItem(r, c, cell = new QTableWidgetItem);
      cell->setText(c < static_cast<int>(row.cells.size()) ? Q(row.cells[static_cast<std::size_t>(c)]) : QString());
      cell->setFont(row.alarm ? bold : plain);
      // An explanation whose excursion is not in the record stands out.
      cell->setForeground(row.entry ? palette().text() : QBrush(QColor(0xB0, 0, 0)));
    }
    // Two empty optionals are equal, so without the test of `current` a row listed apart would be
    // taken for the current one.
    if (current && row.entry == current) currentRow = r;
  }
  resizeColumnsToContents();
  if (currentRow >= 0) {
    setCurrentCell(currentRow, 0);
    scrollToItem(item(currentRow, 0));
  } else {
    clearSelection();
  }
  setUpdatesEnabled(true);
}

std::optional<std::size_t> ExcursionGrid::CurrentEntry() const {
  const int r = currentRow();
  // The current index can outlast the selection, as after clearSelection in Show, so the row must
  // also be selected to count.
  if (r < 0 || r >= static_cast<int>(list_.rows.size()) || !selectionModel()->isRowSelected(r, QModelIndex()))
    return std::nullopt;
  return list_.rows[static_cast<std::size_t>(r)].entry;
}

void ExcursionGrid::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
    if (const auto entry = CurrentEntry(); entry && ShowOnChart) ShowOnChart(*entry);
    return;
  }
  QTableWidget::keyPressEvent(event);
}

void ExcursionGrid::contextMenuEvent(QContextMenuEvent* event) {
  // The right button chooses the row under it; the menu key keeps the
  // current one.
  if (event->reason() == QContextMenuEvent::Mouse) {
    const QModelIndex index = indexAt(viewport()->mapFromGlobal(event->globalPos()));
    if (index.isValid()) setCurrentCell(index.row(), index.column());
  }
  // Read once, before exec runs its own event loop, so that enabling the actions and acting on the
  // choice use the same index.
  const std::optional<std::size_t> entry = CurrentEntry();
  QMenu menu(this);
  QAction* show = menu.addAction(QString::fromUtf8(kShowExcursionText));
  QAction* explain = menu.addAction(QString::fromUtf8(kExplainText));
  show->setEnabled(entry.has_value());
  explain->setEnabled(entry.has_value());
  QPoint at = event->globalPos();
  // Opened from the keyboard, the menu goes under the current cell, as the mouse may be anywhere.
  if (event->reason() != QContextMenuEvent::Mouse && currentRow() >= 0)
    at = viewport()->mapToGlobal(visualRect(currentIndex()).bottomLeft());
  QAction* chosen = menu.exec(at);
  if (!entry) return;
  // A menu closed without a choice gives null, which matches neither action.
  if (chosen == show && ShowOnChart) ShowOnChart(*entry);
  if (chosen == explain && Explain) Explain(*entry);
}

}  // namespace vx
