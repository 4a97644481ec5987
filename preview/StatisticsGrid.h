#pragma once
// The statistics table of the chart window as a control: captions of related
// columns under one caption of their group, in two lines, so that the
// columns are as wide as their figures; the series' names stay in view while
// the figures scroll sideways; the cells copy as text for a spreadsheet.
#include <QHeaderView>
#include <QTableWidget>
#include <string>
#include <vector>

#include "preview/PreviewStatistics.h"
#include "stats/StatisticsTable.h"

class QTableView;

namespace vx {

inline constexpr const char* kCopyCellsText = "Копировать";
inline constexpr const char* kCopyAllText = "Копировать всё";

// A header whose captions stand in two lines: the group's caption over the
// columns of a group, each column's part under it; a column of no group has
// its caption broken into the two lines.
class GroupedHeader : public QHeaderView {
 public:
  explicit GroupedHeader(QWidget* parent = nullptr);
  void SetColumns(std::vector<StatisticsColumn> columns);
  const std::vector<StatisticsColumn>& Columns() const { return columns_; }
  // Widens the columns of a group whose caption is wider than they are.
  void FitGroupCaptions();

  QSize sizeHint() const override;

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
  QSize sectionSizeFromContents(int logicalIndex) const override;

 private:
  // The first and last column of the group of column `index`.
  std::pair<int, int> GroupSpan(int index) const;
  std::vector<StatisticsColumn> columns_;
};

// A table's height for `rows` rows with its captions, scroll bar and frame.
int TableHeightFor(const QTableWidget& table, int rows);

class StatisticsGrid : public QTableWidget {
 public:
  explicit StatisticsGrid(QWidget* parent = nullptr);

  void SetColumns(const std::vector<StatisticsColumn>& columns);
  GroupedHeader& Header() const { return *header_; }
  // The column of names over the left edge, scrolled with the rows only.
  QTableView& FrozenColumn() const { return *frozen_; }
  // Column widths to the cells and captions.
  void FitColumns();
  // The rows' texts and looks: alarms bold on red, each name in its
  // series' colour; the columns are set beforehand.
  void ShowRows(const std::vector<PreviewStatisticsRow>& rows);
  // The table's height for `rows` rows, with its captions and scroll bar.
  int HeightFor(int rows) const { return TableHeightFor(*this, rows); }

  // The chosen cells (all of them when none is chosen, or with `all`) as
  // tab-separated text under the columns' captions.
  std::string CopiedText(bool all) const;
  // Onto the clipboard.
  void CopyCells(bool all) const;
  // True when the keyboard focus is in the table.
  bool HasFocusInside() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  void updateGeometries() override;

 private:
  void PlaceFrozenColumn();
  void ShowMenu(QWidget* from, const QPoint& at);

  GroupedHeader* header_ = nullptr;
  QTableView* frozen_ = nullptr;  // made after the table, which lays itself out before
};

}  // namespace vx
