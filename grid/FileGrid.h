#pragma once
// The file grid StringGrid1 of the main window: one row per loaded file under
// the green header row, owner-drawn cells, the include box of column "X" and
// the press action of every other column.
//
// Rows are numbered as the rest of the program numbers them: row 0 is the
// header row (the table's horizontal header, which stays in view while the
// rows scroll), file row r (r >= 1) is table row r - 1, entry r - 1 of
// SourceFiles and index r of every per-row table.
#include <QHeaderView>
#include <QPixmap>
#include <QTableWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "state/ProgramState.h"
#include "range/VisibleRange.h"

class QMenu;
class QPainter;

namespace vx {

class TForm8;

constexpr int kGridColumnCount = 5;
constexpr int kGridColumnWidths[kGridColumnCount] = {50, 150, 300, 50, 200};
constexpr int kGridRowHeight = 21;

// Header of column 4: at start and after Reset / after an interactive load.
inline constexpr const char* kIntervalHeaderAtStart = "Интервал регистрации";
inline constexpr const char* kIntervalHeaderAfterLoad = "Диапазон дат";
inline constexpr const char* kAskTakeInterval =
    "Изменить визуализируемый диапазон на диапазон выбранного файла?";

// How the interval cell of a row is drawn for the visualized range at hand.
struct IntervalCellLook {
  QColor textColor;            // red while the row lies wholly outside, else black
  bool clearInclude = false;   // a row wholly outside leaves the report
};
// The rule goes by the row's extent, its earliest and latest reading (the
// interval text keeps the file's order). A row without readings, or under
// range texts that are no valid date-time, is drawn black and keeps its
// flag: a half-typed selector text must not untick rows.
IntervalCellLook IntervalCellDecision(RowPlacement placement);
IntervalCellLook IntervalCellDecision(const std::optional<ReadingExtent>& extent, const RangeTexts& range);

// What a button press on the grid does, chosen by the current cell.
enum class PressAction { None, ColourAndMarker, TakeInterval, EditSeriesName, ShowLabelBlock };
PressAction ActionForPress(Qt::MouseButton button, int col, int row);

// The include flag after a click on its box: 0 becomes 1, anything else 0.
std::uint8_t ToggledInclude(std::uint8_t flag);

// The 16 x 16 include box of a row whose top is at `rowTop`, column 0 starting
// at `column0Left`.
QRect IncludeBoxAt(int column0Left, int column0Width, int rowTop);

// 0x00BBGGRR -> QColor.
QColor ColorFromTColor(TColor value);

// The five pictures of the main window's image list, by list index.
enum GridImageIndex {
  IncludeOffImageIndex = 0,
  GridCellImageIndex = 1,
  GridHeaderImageIndex = 2,
  IncludeOnImageIndex = 3,
  SpareImageIndex = 4,
};
QPixmap ImageListPicture(int index);

class FileGrid : public QTableWidget {
  Q_OBJECT
 public:
  explicit FileGrid(ProgramState& state, QWidget* parent = nullptr);

  // The windows a press opens: label list (modeless), marker and identifier
  // dialogs (modal). Any of them may be missing; the action then stops there.
  QWidget* LabelListWindow = nullptr;
  QWidget* MarkerWindow = nullptr;
  QWidget* IdentifierWindow = nullptr;
  // The row dialog "Пределы ряда", opened from the row's context menu.
  TForm8* LimitsWindow = nullptr;
  // The row's context menu: "Пределы ряда...", "Удалить из списка" and, for
  // a row whose file was not found, "Указать файл...".
  QMenu* PopupMenu1;
  // The six selector texts, read for the range rule and written by the
  // interval cell's action.
  std::function<RangeTexts()> ReadRange;
  std::function<void(const RangeTexts&)> WriteRange;
  // Takes file row r out of the list (the menu's item, the Delete key) and
  // points a row whose file was not found to its file: the window's, which
  // follows with the range and its buttons.
  std::function<void(int row)> RemoveFileRow;
  std::function<void(int row)> PointRowToFile;

  // Columns, widths, row height and header texts; every file row removed.
  void SetUp(const std::string& intervalHeader);
  // Columns, widths and header texts again, keeping the file rows.
  void SetUpColumns(const std::string& intervalHeader);
  void LoadImages();
  void AppendRow(const std::string& name, const std::string& label, const std::string& interval);
  // Takes file row r's cells away; the rows after it move up.
  void RemoveRow(int row);
  // A row's label and interval cells after its file was pointed to.
  void SetFoundRow(int row, const std::string& label, const std::string& interval);

  // Row count including the header row, as the rest of the program counts.
  int RowCount() const { return rowCount() + 1; }
  std::string Cells(int col, int row) const;
  void SetCells(int col, int row, const std::string& text);
  // The current cell (row >= 1, or 0 when there is none).
  int Col() const;
  int Row() const;
  void SetCurrentCell(int col, int row);

  // Clears the include flag of every row that lies wholly outside the range;
  // rows scrolled out of view are not drawn, so this is not left to drawing.
  void ApplyRangeRule();
  // The range rule for every row, then `times` synchronous repaints.
  void RepaintGrid(int times);

  // Handlers, called by the grid's own event handling.
  void StringGrid1DrawCell(QPainter& painter, int col, int row, const QRect& rect, bool focused);
  void StringGrid1MouseMove(const QPoint& viewportPos);
  void StringGrid1MouseDown(Qt::MouseButton button);
  void StringGrid1MouseUp();
  // The context menu of file row `row` at `globalPos` (right button or the
  // menu key).
  void StringGrid1ContextPopup(int row, const QPoint& globalPos);
  // The row's own limits in the row dialog; the chart follows.
  void EditRowLimits(int row);
  // Name cells of rows with their own limits say them in their tooltip.
  void ShowLimitsTips();

  // The include box of file row r in viewport coordinates, as last drawn.
  QRect IncludeBox(int row) const;
  bool ShowsHandPointer() const { return handPointer_; }

 signals:
  // After every repaint of RepaintGrid: what the grid shows (flags, colours,
  // markers, names, the range rule) may have changed.
  void Repainted();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  friend class FileGridHeader;
  void HeaderPressed(Qt::MouseButton button);
  void RunPressAction(PressAction action, int row);
  void ColourAndMarker(int row);
  void TakeInterval(int row);
  void EditSeriesName(int row);
  void ShowLabelBlock(int row);
  void DrawIncludePicture(QPainter& painter, int row);
  void SetHandPointer(bool hand);
  RangeTexts CurrentRange() const;

  friend class FileGridDelegate;
  // Text colour of a row whose file was not found.
  static QColor MissingRowColor() { return QColor(0x90, 0x90, 0x90); }

  ProgramState& state_;
  QAction* pointToFileItem_ = nullptr;
  QPixmap includeOff_, gridCell_, gridHeader_, includeOn_;
  // The include box of every row as last drawn; entry 0 (header) stays empty.
  std::array<QRect, kMaxFileRows + 1> includeHitRegions_{};
  bool handPointer_ = false;
  int popupRow_ = 0;  // the row whose context menu is open
};

}  // namespace vx
