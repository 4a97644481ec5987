/*
 * Checks a grid of loaded logger files at two levels: the decision functions by tables of cases,
 * then the live widget by Qt events sent straight to it. The fixtures write real files, register
 * them in one ProgramState and let callbacks supply the report range, so a test changes the range
 * or state, repaints or clicks, and reads the state back. Painting is part of the logic here,
 * since drawing a row outside the range clears its include flag. Windows the grid opens are
 * answered from queues filled before the click, and a log records what was opened. Grid row 0 is
 * the header, so file rows and the per-row state arrays count from 1, while the Qt model and
 * SourceFiles count from 0.
 */
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QDialog>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <filesystem>
#include <gtest/gtest.h>

#include "bench/LoggerFileMaker.h"
#include "grid/FileGrid.h"
#include "grid/SeriesLimitsDialog.h"
#include "state/Loader.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"

namespace vx {
namespace {

using test::ScriptedDialogs;
using test::TempDir;

// Seconds are fixed at zero, because the tests compare times to the minute.
TDateTime At(int year, int month, int day, int hour, int minute) {
  return EncodeDateTime(DateParts{year, month, day, hour, minute, 0});
}

// ---- decisions -------------------------------------------------------------

RangeTexts Range(const char* fromDate, const char* fromHour, const char* fromMinute,
                 const char* toDate, const char* toHour, const char* toMinute) {
  // The six texts are filled by position: From date, hour and minute, then the same for To. They
  // stay texts because the rule must also cope with selectors that hold no number.
  return {fromDate, fromHour, fromMinute, toDate, toHour, toMinute};
}

TEST(FileGridDecisions, IntervalCellLookFollowsTheRangeRule) {
  // Composed as reading times are, so that a reading at a bound equals it.
  ReadingExtent file;
  // ASSERT rather than EXPECT: with an extent that failed to parse, none of the cases below would
  // mean anything.
  ASSERT_TRUE(TryParseReadingTime("05/03/2014 09:00", file.earliest));
  ASSERT_TRUE(TryParseReadingTime("12/03/2014 17:30", file.latest));
  const QColor red(255, 0, 0), black(0, 0, 0);
  // The bounds are inclusive on both sides. With the last reading at 12.03 17:30, a From of 17:31
  // puts the file outside and a From of 17:30 keeps it. The "abc" case has dates in 2015 that
  // would exclude the file if they were used alone, so one unreadable selector switches the rule
  // off for the whole range. A row without an extent is not marked either.
  struct Case {
    const char* what;
    std::optional<ReadingExtent> extent;
    RangeTexts range;
    bool outside;
  } cases[] = {
      {"range covers the file", file, Range("01.03.2014", "0", "00", "31.03.2014", "23", "59"), false},
      {"range overlaps the start", file, Range("01.03.2014", "0", "00", "06.03.2014", "1", "00"), false},
      {"range inside the file", file, Range("06.03.2014", "9", "00", "07.03.2014", "9", "00"), false},
      {"range starts after the file ends", file, Range("12.03.2014", "17", "31", "20.03.2014", "0", "00"), true},
      {"range ends before the file starts", file, Range("01.03.2014", "0", "00", "05.03.2014", "08", "59"), true},
      {"last reading equals From", file, Range("12.03.2014", "17", "30", "20.03.2014", "0", "00"), false},
      {"first reading equals To", file, Range("01.03.2014", "0", "00", "05.03.2014", "9", "00"), false},
      {"typed selector text", file, Range("12.03.2015", "abc", "00", "20.03.2015", "0", "00"), false},
      {"empty selectors", file, RangeTexts{}, false},
      {"row without readings", std::nullopt, Range("12.03.2015", "0", "00", "20.03.2015", "0", "00"), false},
  };
  // One outcome drives both results: the include flag is cleared exactly when the text turns red,
  // so both are compared with the same expected value.
  for (const Case& c : cases) {
    const IntervalCellLook look = IntervalCellDecision(c.extent, c.range);
    EXPECT_EQ(look.clearInclude, c.outside) << c.what;
    EXPECT_EQ(look.textColor, c.outside ? red : black) << c.what;
  }
}

// The column picks the action, but only for the left button and only from row 1 on. Row 100 shows
// that the function sets no upper bound by the number of files loaded.
TEST(FileGridDecisions, PressActionByButtonColumnAndRow) {
  struct Case {
    Qt::MouseButton button;
    int col, row;
    PressAction action;
  } cases[] = {
      {Qt::LeftButton, 0, 1, PressAction::None},
      {Qt::LeftButton, 1, 1, PressAction::EditSeriesName},
      {Qt::LeftButton, 2, 3, PressAction::ShowLabelBlock},
      {Qt::LeftButton, 3, 1, PressAction::ColourAndMarker},
      {Qt::LeftButton, 4, 100, PressAction::TakeInterval},
      {Qt::LeftButton, 3, 0, PressAction::None},  // no file row is current
      {Qt::RightButton, 3, 1, PressAction::None},
      {Qt::MiddleButton, 1, 1, PressAction::None},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ActionForPress(c.button, c.col, c.row), c.action) << c.col << "," << c.row;
}

// The arguments of IncludeBoxAt are the cell's left edge, width and top. The 16 pixel box is
// centred across and sits 2 pixels down: (50 - 16) / 2 = 17 and 21 + 2 = 23. In a column narrower
// than the box the offset goes negative, (10 - 16) / 2 = -3, and is not clamped.
TEST(FileGridDecisions, ToggleAndIncludeBox) {
  EXPECT_EQ(ToggledInclude(0), 1);
  EXPECT_EQ(ToggledInclude(1), 0);
  EXPECT_EQ(ToggledInclude(7), 0);  // any value but 0 counts as included
  EXPECT_EQ(IncludeBoxAt(0, 50, 21), QRect(17, 23, 16, 16));
  EXPECT_EQ(IncludeBoxAt(0, 51, 0), QRect(17, 2, 16, 16));  // halving rounds down
  EXPECT_EQ(IncludeBoxAt(0, 10, 0), QRect(-3, 2, 16, 16));  // a narrow column
}

// The loop relies on the picture indexes being consecutive from IncludeOffImageIndex to
// SpareImageIndex.
TEST(FileGridDecisions, ImageListHoldsFiveSmallPictures) {
  for (int i = IncludeOffImageIndex; i <= SpareImageIndex; ++i)
    EXPECT_EQ(ImageListPicture(i).size(), QSize(16, 16)) << i;
  EXPECT_EQ(ImageListPicture(GridHeaderImageIndex).toImage().pixelColor(8, 8), QColor(0, 132, 0));
  EXPECT_EQ(ImageListPicture(GridCellImageIndex).toImage().pixelColor(8, 8), QColor(Qt::white));
}

// ---- the grid at work ------------------------------------------------------

// A grid with three file rows over real files, and stand-ins for the windows
// its presses open.
class FileGridTest : public ::testing::Test {
 protected:
  // Five readings 15 minutes apart span one hour, which gives the first two rows their intervals.
  // The third file gets the default of two readings, 10:15 and 10:30.
  void SetUp() override {
    // Row intervals: 05/03 09:00 .. 05/03 10:00, 10/03 00:00 .. 10/03 01:00,
    // 12/03 10:15 .. 15/03 09:30.
    AddFile("first.txt", At(2014, 3, 5, 9, 0), 5, "Камера 1");
    AddFile("second.txt", At(2014, 3, 10, 0, 0), 5, "Камера 2");
    AddFile("third.txt", At(2014, 3, 12, 10, 15), 0, "Камера 3");
    // Only the shown text is replaced. The extent stored for row 3 still ends at 10:30 on 12/03,
    // so a test can tell whether a result comes from the cell text or from the readings.
    grid.SetCells(4, 3, "12/03/2014 10:15 - 15/03/2014 09:30");
    range = Range("01.03.2014", "0", "00", "31.03.2014", "23", "59");
    // The callback returns the member as it is at the time of the call, so assigning to range is
    // enough to change what the next painting sees.
    grid.ReadRange = [this] { return range; };
    grid.WriteRange = [this](const RangeTexts& texts) { written.push_back(texts); };
    // The dialog log names a modal window by its title, as in "modal: Маркер", so the expected
    // logs depend on these texts.
    marker.setWindowTitle("Маркер");
    identifier.setWindowTitle("Идентификатор графика");
    labels.setWindowTitle("Ярлык");
    grid.MarkerWindow = &marker;
    grid.IdentifierWindow = &identifier;
    grid.LabelListWindow = &labels;
    grid.resize(762, 298);
    grid.show();
    // The first drawing already applies the range rule. The range covers the whole of March, so
    // all three rows start the tests included.
    Draw();
  }

  // Does by hand what loading a file does: writes it, registers it in the state and appends the
  // grid row. The state arrays and the grid must grow together, since both are addressed by the
  // same row number.
  void AddFile(const std::string& name, TDateTime first, int count, const std::string& label) {
    bench::LoggerFileRecipe recipe;
    recipe.firstReading = first;
    recipe.count = count > 0 ? count : 2;
    recipe.label = label;
    recipe.stepMinutes = 15;
    const std::string path = dir.file(name);
    bench::WriteLoggerFile(path, recipe);
    state.SourceFiles.push_back(path);
    // The flag goes to the current StrokaSt, which then moves on. From here on the new row is
    // StrokaSt - 1, as used for the extent below.
    state.SeriesInclude[state.StrokaSt++] = 1;
    // TDateTime counts days, so a minute is 1/1440. Five readings give 4 * 15 / 1440, one hour
    // after the first.
    TDateTime last = first + (recipe.count - 1) * 15.0 / 1440.0;
    auto text = [](TDateTime t) {
      // The added 1e-9 day is under a tenth of a millisecond. It lifts a sum that floating point
      // left just short of a minute, which could otherwise print as 09:59 instead of 10:00.
      const DateParts p = DecodeDateTime(t + 1e-9);
      char s[32];
      std::snprintf(s, sizeof s, "%02d/%02d/%04d %02d:%02d", p.day, p.month, p.year, p.hour,
                    p.minute);
      return std::string(s);
    };
    // The extent is read back from the written file instead of taken from first and last, so it
    // holds the times as the program itself parses them.
    state.SeriesExtent[static_cast<size_t>(state.StrokaSt - 1)] = ReadSummary(path).extent;
    // Cuts the four characters of ".txt", so every name passed in must end with a three-letter
    // extension.
    grid.AppendRow(name.substr(0, name.size() - 4), label, text(first) + " - " + text(last));
  }

  // Grabbing renders the cells at once, without waiting for the event loop. Besides returning the
  // picture it runs the range rule, so it can change SeriesInclude.
  QImage Draw() { return grid.viewport()->grab().toImage(); }

  QPoint CellCentre(int col, int row) {
    // Takes a grid row, header included, hence the step down to the model's row. The result is in
    // viewport coordinates, as Mouse expects.
    return grid.visualRect(grid.model()->index(row - 1, col)).center();
  }

  // Delivers one event synchronously, so its effects can be checked on the next line. Without a
  // target it goes to the cell area; the header is a separate widget and has to be named.
  void Mouse(QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton,
             QWidget* target = nullptr) {
    // Only a press reports its button as held. A release reports the button that changed but none
    // still down, and a move reports none at all, which makes it a plain hover.
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button)
                                                                   : Qt::MouseButtons();
    QMouseEvent event(type, pos, grid.viewport()->mapToGlobal(pos),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
    QApplication::sendEvent(target ? target : grid.viewport(), &event);
  }

  // No move is sent first, so the press itself has to make the cell current.
  void Click(int col, int row, Qt::MouseButton button = Qt::LeftButton) {
    Mouse(QEvent::MouseButtonPress, CellCentre(col, row), button);
    Mouse(QEvent::MouseButtonRelease, CellCentre(col, row), button);
  }

  // The row's context menu by the right button: the texts of its items shown.
  std::vector<std::string> OpenRowMenu(int row) {
    // The name column is used because a right press there starts no action of its own.
    const QPoint at = CellCentre(1, row);
    Mouse(QEvent::MouseButtonPress, at, Qt::RightButton);
    Mouse(QEvent::MouseButtonRelease, at, Qt::RightButton);
    // Qt does not derive a context menu event from mouse events sent directly to a widget, so it
    // is sent separately after the press and release.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid.viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid.viewport(), &event);
    std::vector<std::string> items;
    // An empty list stands for "no menu opened", which lets the caller compare the result in one
    // step.
    if (!grid.PopupMenu1->isVisible()) return items;
    for (QAction* item : grid.PopupMenu1->actions())
      if (item->isVisible()) items.push_back(item->text().toStdString());
    return items;
  }

  // Takes the open menu's item of that text.
  void TakeMenuItem(const std::string& text) {
    // A text that matches no visible item does nothing and reports nothing, so callers check the
    // item list first.
    for (QAction* item : grid.PopupMenu1->actions())
      if (item->isVisible() && item->text().toStdString() == text) item->trigger();
    // Triggering an action from code does not close the popup, and an open one would still be
    // there for the next step.
    grid.PopupMenu1->hide();
  }

  TempDir dir;
  // Declared before the grid, which is built on a reference to it.
  ProgramState state;
  ScriptedDialogs dialogs;
  FileGrid grid{state};
  RangeTexts range;
  // Collects what the grid writes to the range selectors. It is not fed back into range, so
  // accepting an interval does not alter the rule in these tests.
  std::vector<RangeTexts> written;
  QDialog marker, identifier;
  QWidget labels;
};

// RowCount includes the header, so three files give 4. SetUpColumns only renames the headers and
// keeps the rows, while SetUp drops the rows and leaves no current one, which shows as Row 0.
TEST_F(FileGridTest, SetUpGivesColumnsWidthsAndHeaders) {
  EXPECT_EQ(grid.RowCount(), 4);
  EXPECT_EQ(grid.columnCount(), 5);
  for (int c = 0; c < 5; ++c) EXPECT_EQ(grid.columnWidth(c), kGridColumnWidths[c]);
  EXPECT_EQ(grid.rowHeight(0), 21);
  EXPECT_EQ(grid.Cells(1, 0), "Имя Файла");
  EXPECT_EQ(grid.Cells(4, 0), "Интервал регистрации");
  EXPECT_EQ(grid.Cells(1, 2), "second");
  EXPECT_EQ(grid.Row(), 1);  // the first row became current
  EXPECT_EQ(grid.Col(), 0);

  grid.SetUpColumns(kIntervalHeaderAfterLoad);
  EXPECT_EQ(grid.Cells(4, 0), "Диапазон дат");
  EXPECT_EQ(grid.RowCount(), 4);
  grid.SetUp(kIntervalHeaderAtStart);
  EXPECT_EQ(grid.RowCount(), 1);
  EXPECT_EQ(grid.Row(), 0);
}

TEST_F(FileGridTest, DrawingMarksRowsOutsideTheRangeAndUnticksThem) {
  // The second file runs from 00:00 to 01:00, so this range covers only half of it. Overlap is
  // enough to keep it included.
  range = Range("10.03.2014", "0", "00", "10.03.2014", "0", "30");  // only the second file
  const QImage image = Draw();
  EXPECT_EQ(state.SeriesInclude[1], 0);
  EXPECT_EQ(state.SeriesInclude[2], 1);
  EXPECT_EQ(state.SeriesInclude[3], 0);

  // Searches the whole cell for one pixel of the exact colour, so the check does not depend on the
  // font or on where the glyphs fall.
  auto hasPixel = [&](int row, QColor colour) {
    const QRect cell = grid.visualRect(grid.model()->index(row - 1, 4));
    for (int y = cell.top(); y <= cell.bottom(); ++y)
      for (int x = cell.left(); x <= cell.right(); ++x)
        if (image.pixelColor(x, y) == colour) return true;
    return false;
  };
  EXPECT_TRUE(hasPixel(1, QColor(255, 0, 0)));
  EXPECT_FALSE(hasPixel(2, QColor(255, 0, 0)));
  EXPECT_TRUE(hasPixel(2, QColor(0, 0, 0)));
  // The colour cell shows the row's colour; the box of the unticked row is empty.
  EXPECT_EQ(image.pixelColor(CellCentre(3, 2)), ColorFromTColor(kDefaultPalette[1]));
  const QRect box = grid.IncludeBox(1);
  EXPECT_EQ(box, IncludeBoxAt(0, 50, grid.visualRect(grid.model()->index(0, 0)).top()));
  // The boxes are read from a second picture, taken when the flags cleared by the first drawing
  // are already in place.
  const QImage repainted = Draw();
  EXPECT_EQ(repainted.pixelColor(box.topLeft() + QPoint(7, 8)), QColor(Qt::white));
  EXPECT_EQ(repainted.pixelColor(grid.IncludeBox(2).topLeft() + QPoint(7, 8)),
            QColor(132, 0, 0));

  // Moving the range back: black text again, but the box stays unticked.
  range = Range("01.03.2014", "0", "00", "31.03.2014", "23", "59");
  Draw();
  EXPECT_EQ(state.SeriesInclude[1], 0);
  EXPECT_EQ(state.SeriesInclude[2], 1);
}

// Two read-outs joined in one file, 01.03 - 10.03 and then 01.03 - 03.03:
// the interval text reads as if the file ended on 03.03, but it has
// readings in 05.03 - 06.03 and stays in the report.
TEST_F(FileGridTest, RangeRuleGoesByTheEarliestAndLatestReadingNotTheFilesOrder) {
  // The readings jump back in time after 10/03, as they do when two read-outs are joined. The
  // file's last line is therefore not its latest reading.
  std::string text = test::Cp1251Lines({"Устройство - 21", "Значения температуры"});
  for (const char* line : {" 01/03/2014 00:00 - 1", " 10/03/2014 23:45 - 9", " 01/03/2014 00:15 - 1",
                           " 03/03/2014 12:00 - 1"})
    text += std::string(line) + "\r\n";
  // LoadChosenFiles registers the file in the state as row 4, after the three of SetUp. The grid
  // row is a separate step, made from the returned texts.
  const LoadResult loaded = LoadChosenFiles(state, {dir.write("joined.txt", text)});
  ASSERT_EQ(loaded.rows.size(), 1u);
  grid.AppendRow(loaded.rows[0].name, loaded.rows[0].label, loaded.rows[0].interval);
  EXPECT_EQ(grid.Cells(4, 4), "01/03/2014 00:00 - 03/03/2014 12:00");
  range = Range("05.03.2014", "0", "00", "06.03.2014", "23", "59");
  grid.RepaintGrid(2);
  // The stored extent, 01/03 00:00 to 10/03 23:45, overlaps 05.03 - 06.03. Going by the shown end
  // of 03/03 12:00 would have cleared the flag.
  EXPECT_EQ(state.SeriesInclude[4], 1);
  EXPECT_EQ(state.SeriesInclude[1], 1);
  EXPECT_EQ(state.SeriesInclude[2], 0);
  // 11.03 lies past the true latest reading, 10/03 23:45, so now the joined file does drop out.
  range = Range("11.03.2014", "0", "00", "11.03.2014", "23", "59");
  grid.RepaintGrid(2);
  EXPECT_EQ(state.SeriesInclude[4], 0);
}

TEST_F(FileGridTest, TypedSelectorTextKeepsEveryRowIncluded) {
  // No bound can be read from these texts. Both ways of repainting are tried, as either one could
  // clear the flags.
  range = Range("1", "x", "", "", "", "");
  Draw();
  grid.RepaintGrid(2);
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(state.SeriesInclude[r], 1) << r;
}

TEST_F(FileGridTest, HeaderIsGreen) {
  // The header paints in its own viewport, which Draw does not capture.
  const QImage header = grid.horizontalHeader()->viewport()->grab().toImage();
  EXPECT_EQ(header.pixelColor(2, 2), QColor(0, 132, 0));
  EXPECT_EQ(grid.horizontalHeader()->height(), kGridRowHeight);
}

// The delegate is called directly with a hand-made option, so the focus state is set exactly and
// does not depend on whether the test window is really active. Both runs have State_Selected; only
// State_HasFocus differs.
TEST_F(FileGridTest, CurrentCellShowsTheSelectionColourOnlyWithoutTheFocus) {
  const QModelIndex nameCell = grid.model()->index(1, 1);
  const QColor highlight = grid.palette().color(QPalette::Active, QPalette::Highlight);
  auto backgroundOfCurrentCell = [&](bool gridHasFocus) {
    QImage image(150, 21, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    option.palette = grid.palette();
    option.font = grid.font();
    option.widget = &grid;
    option.showDecorationSelected = true;  // as a table view paints its cells
    option.state = QStyle::State_Enabled | QStyle::State_Active | QStyle::State_Selected;
    if (gridHasFocus) option.state |= QStyle::State_HasFocus;
    QPainter painter(&image);
    grid.itemDelegate()->paint(&painter, option, nameCell);
    painter.end();
    // The point is 10 pixels from the right edge, clear of the short name "second", so it shows
    // background and not text.
    return image.pixelColor(140, 10);
  };
  EXPECT_EQ(backgroundOfCurrentCell(false), highlight);
  EXPECT_EQ(backgroundOfCurrentCell(true), QColor(Qt::white));
}

// Moving over column 0 makes the row under the pointer current without a click. The pointer shape
// is a separate question, decided by whether the position is inside the box.
TEST_F(FileGridTest, HoverFollowsColumnZeroAndShowsTheHandOverTheBox) {
  const QRect box3 = grid.IncludeBox(3);
  Mouse(QEvent::MouseMove, box3.center());
  EXPECT_EQ(grid.Row(), 3);
  EXPECT_TRUE(grid.ShowsHandPointer());
  EXPECT_EQ(grid.viewport()->cursor().shape(), Qt::PointingHandCursor);

  // In column 0 but beside the box: the row follows, the pointer is the arrow.
  Mouse(QEvent::MouseMove, QPoint(3, CellCentre(0, 2).y()));
  EXPECT_EQ(grid.Row(), 2);
  EXPECT_FALSE(grid.ShowsHandPointer());
  EXPECT_EQ(grid.viewport()->cursor().shape(), Qt::ArrowCursor);

  // While the window is busy, the list shows its wait cursor off the box.
  grid.window()->setCursor(Qt::BusyCursor);
  Mouse(QEvent::MouseMove, QPoint(4, CellCentre(0, 2).y()));
  EXPECT_EQ(grid.viewport()->cursor().shape(), Qt::BusyCursor);
  grid.window()->unsetCursor();

  // Other columns do not move the current row.
  Mouse(QEvent::MouseMove, CellCentre(2, 1));
  EXPECT_EQ(grid.Row(), 2);

  // The row follows the pointer; the column stays where the user put it.
  for (const int col : {2, 4}) {
    grid.SetCurrentCell(col, 1);
    Mouse(QEvent::MouseMove, box3.center());
    EXPECT_EQ(grid.Row(), 3) << col;
    EXPECT_EQ(grid.Col(), col);
  }
}

// The toggle belongs to the release, whatever the button. The hover before it makes the row
// current, as a real pointer would. Column 0 has no press action, so the dialog log stays empty.
TEST_F(FileGridTest, ReleaseOverTheBoxTogglesWithAnyButton) {
  const QPoint box2 = grid.IncludeBox(2).center();
  Mouse(QEvent::MouseMove, box2);
  Mouse(QEvent::MouseButtonPress, box2, Qt::RightButton);
  Mouse(QEvent::MouseButtonRelease, box2, Qt::RightButton);
  EXPECT_EQ(state.SeriesInclude[2], 0);
  Mouse(QEvent::MouseButtonPress, box2);
  Mouse(QEvent::MouseButtonRelease, box2);
  EXPECT_EQ(state.SeriesInclude[2], 1);
  EXPECT_TRUE(dialogs.log.empty());

  // A release beside the box toggles nothing.
  Mouse(QEvent::MouseMove, QPoint(3, box2.y()));
  Mouse(QEvent::MouseButtonRelease, QPoint(3, box2.y()));
  EXPECT_EQ(state.SeriesInclude[2], 1);
}

// The release ticks the box, but the range rule clears it again. No Draw follows, so the grid must
// already have reapplied the rule by the time the release has been handled.
TEST_F(FileGridTest, TickingARowOutsideTheRangeDoesNotLast) {
  range = Range("10.03.2014", "0", "00", "10.03.2014", "0", "30");
  Draw();
  const QPoint box1 = grid.IncludeBox(1).center();
  Mouse(QEvent::MouseMove, box1);
  Mouse(QEvent::MouseButtonPress, box1);
  Mouse(QEvent::MouseButtonRelease, box1);
  EXPECT_EQ(state.SeriesInclude[1], 0);
}

TEST_F(FileGridTest, ColourCellOpensTheColourThenTheMarkerDialog) {
  // Answers are used in order, and nullopt stands for a cancelled colour dialog. Cancelling keeps
  // the colour but does not stop the marker dialog from opening, as the log at the end shows.
  dialogs.colorAnswers = {std::nullopt, 0x123456u};
  Click(3, 2);
  EXPECT_EQ(dialogs.lastInitialColor, kDefaultPalette[1]);
  EXPECT_EQ(state.SeriesColor[2], kDefaultPalette[1]);  // cancelled: kept
  EXPECT_EQ(state.MarkerRow, 2);
  Click(3, 3);
  EXPECT_EQ(state.SeriesColor[3], 0x123456u);
  EXPECT_EQ(state.MarkerRow, 3);
  EXPECT_EQ(dialogs.log, (std::vector<std::string>{"color", "modal: Маркер", "color",
                                                   "modal: Маркер"}));
}

TEST_F(FileGridTest, RightPressOpensNothing) {
  Click(3, 2, Qt::RightButton);
  Click(1, 2, Qt::RightButton);
  EXPECT_TRUE(dialogs.log.empty());
}

TEST_F(FileGridTest, HeaderPressOrPressBelowTheRowsRepeatsTheCurrentCellsAction) {
  // One answer for each of the three presses. Each gives row 2 a different colour, so every repeat
  // can be told from the one before.
  dialogs.colorAnswers = {0x0000FFu, 0x00FF00u, 0xFF0000u};
  Click(3, 2);
  QWidget* header = grid.horizontalHeader()->viewport();
  // This point is over the name column's header. The colour dialog still opens, because the action
  // follows the current cell, column 3 of row 2, and not the pointer.
  const QPoint onName(grid.columnViewportPosition(1) + 60, 10);
  Mouse(QEvent::MouseButtonPress, onName, Qt::LeftButton, header);
  Mouse(QEvent::MouseButtonRelease, onName, Qt::LeftButton, header);
  EXPECT_EQ(state.SeriesColor[2], 0x00FF00u);
  // Three rows of about 21 pixels end well above y = 250, which is still inside the viewport. The
  // current row must stay 2.
  const QPoint belowRows(CellCentre(1, 3).x(), 250);
  Mouse(QEvent::MouseButtonPress, belowRows);
  Mouse(QEvent::MouseButtonRelease, belowRows);
  EXPECT_EQ(state.SeriesColor[2], 0xFF0000u);
  EXPECT_EQ(grid.Row(), 2);
  // Three presses, each logging a colour dialog and a marker dialog.
  EXPECT_EQ(dialogs.log.size(), 6u);
}

// Columns are sized by dragging only: a double click on a border leaves the
// widths as they are, however long the texts beside it.
TEST_F(FileGridTest, DoubleClickOnAHeaderBorderSizesNothing) {
  // A very long text and a very short one: fitting a column to its contents would visibly change
  // either width.
  grid.SetCells(2, 1, std::string(200, 'W'));
  grid.SetCells(1, 2, "x");
  QWidget* header = grid.horizontalHeader()->viewport();
  const std::vector<int> widths = {50, 150, 300, 50, 200};
  for (int col : {1, 2}) {
    // The right edge of the column, where the header takes hold of a border for resizing. The
    // events below follow the order of a real double click: press, release, double click, release.
    const QPoint border(grid.columnViewportPosition(col) + grid.columnWidth(col), 10);
    Mouse(QEvent::MouseButtonPress, border, Qt::LeftButton, header);
    Mouse(QEvent::MouseButtonRelease, border, Qt::LeftButton, header);
    Mouse(QEvent::MouseButtonDblClick, border, Qt::LeftButton, header);
    Mouse(QEvent::MouseButtonRelease, border, Qt::LeftButton, header);
  }
  for (int col = 0; col < 5; ++col) EXPECT_EQ(grid.columnWidth(col), widths[col]) << col;
  EXPECT_TRUE(dialogs.log.empty());
}

TEST_F(FileGridTest, IntervalCellOffersTheFilesIntervalAsTheRange) {
  // The first click is refused and must write nothing; the second is accepted.
  dialogs.yesNoAnswers = {false, true};
  Click(4, 3);
  EXPECT_TRUE(written.empty());
  Click(4, 3);
  ASSERT_EQ(written.size(), 1u);
  const RangeTexts& t = written[0];
  // The values come from the cell's text, since the readings in this file end at 12/03 10:30.
  // Slashes become dots in the dates, and the hour keeps its leading zero.
  EXPECT_EQ((std::vector<std::string>{t.fromDate, t.fromHour, t.fromMinute, t.toDate, t.toHour,
                                      t.toMinute}),
            (std::vector<std::string>{"12.03.2014", "10", "15", "15.03.2014", "09", "30"}));
  EXPECT_EQ(dialogs.log.front(), std::string("question: ") + kAskTakeInterval);

  // A file without readings offers no interval: no question, the range stays.
  grid.SetCells(4, 1, " - ");
  dialogs.log.clear();
  Click(4, 1);
  EXPECT_TRUE(dialogs.log.empty());
  EXPECT_EQ(written.size(), 1u);
}

TEST_F(FileGridTest, NameCellEditsTheSeriesNameInTheIdentifierDialog) {
  // The queued action runs while the dialog is open. The grid first places the name, device line
  // and label in the state, the dialog may rewrite EditedSeriesName, and the grid copies it to the
  // cell on return.
  dialogs.modalActions.push_back([this](QWidget&) {
    EXPECT_EQ(state.EditedSeriesName, "second");
    EXPECT_EQ(state.EditedDeviceLine, "Устройство - 21, серийный номер 10001");
    EXPECT_EQ(state.LabelBlockLines.front(), "Камера 2");
    state.EditedSeriesName = "Ларь №2";
  });
  Click(1, 2);
  EXPECT_EQ(grid.Cells(1, 2), "Ларь №2");
  EXPECT_EQ(dialogs.log, std::vector<std::string>{"modal: Идентификатор графика"});

  // Closed without OK: the dialog leaves the name alone.
  Click(1, 1);
  EXPECT_EQ(grid.Cells(1, 1), "first");
}

TEST_F(FileGridTest, LabelCellShowsTheLabelListWindowWithoutWaiting) {
  Click(2, 1);
  EXPECT_TRUE(labels.isVisible());
  EXPECT_EQ(state.LabelBlockLines.front(), "Камера 1");
  // The window is still open from the first click; a second one only has to change the lines it
  // shows.
  Click(2, 3);
  EXPECT_TRUE(labels.isVisible());
  EXPECT_EQ(state.LabelBlockLines.front(), "Камера 3");
  EXPECT_TRUE(dialogs.log.empty());  // not modal, no message
}

TEST_F(FileGridTest, RowWhoseFileHasGoneShowsNothing) {
  // Index 1 is the file of grid row 2.
  std::filesystem::remove(state.SourceFiles[1]);
  // An old value is planted so that the final check proves the lines were emptied, not merely left
  // unset.
  state.LabelBlockLines = {"earlier"};
  Click(1, 2);
  Click(2, 2);
  EXPECT_TRUE(dialogs.log.empty());
  EXPECT_FALSE(labels.isVisible());
  EXPECT_EQ(grid.Cells(1, 2), "second");
  EXPECT_TRUE(state.LabelBlockLines.empty());
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// Adds the limits dialog to the grid fixture and sets two common limits, the upper one and the
// alarm delay. The lower limit and the total delay stay unset, so the dialog must show them as
// empty fields.
class SeriesLimitsTest : public FileGridTest {
 protected:
  void SetUp() override {
    FileGridTest::SetUp();
    grid.LimitsWindow = &limits;
    state.UpperLimit = 8;
    state.AlarmDelay = 30;
  }

  // The context menu of a row by the right button, then its first item.
  void EditLimitsOf(int row, std::function<void(TForm8&)> inDialog) {
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(OpenRowMenu(row), (std::vector<std::string>{"Пределы ряда...", "Удалить из списка"}));
    // The action has to be queued before the item is taken, because the modal dialog opens and
    // closes within that call. The action must therefore close the dialog itself.
    dialogs.modalActions.push_back([&, inDialog](QWidget&) { inDialog(limits); });
    TakeMenuItem("Пределы ряда...");
  }

  // The tip hangs on the name cell, model column 1.
  std::string Tip(int row) { return grid.item(row - 1, 1)->toolTip().toStdString(); }

  TForm8 limits{state};
};

TEST_F(SeriesLimitsTest, RowDialogSetsAndRemovesTheRowsOwnLimits) {
  // The fields start from the common limits; refused values keep it open.
  EditLimitsOf(2, [](TForm8& d) {
    EXPECT_EQ(d.Label1->text().toStdString(), "second");
    EXPECT_EQ(d.Edit1->text().toStdString(), "8");
    EXPECT_EQ(d.Edit2->text().toStdString(), "");
    EXPECT_EQ(d.Edit3->text().toStdString(), "30");
    EXPECT_EQ(d.Edit4->text().toStdString(), "");
    // -15 is above -17, so the lower limit is not below the upper one and the dialog stays open
    // with the first warning. -2000 then draws the other warning, for an invalid value.
    d.Edit1->setText("-17");
    d.Edit2->setText("-15");
    d.Button1->click();
    EXPECT_TRUE(d.isVisible());
    d.Edit2->setText("-2000");
    d.Button1->click();
    EXPECT_TRUE(d.isVisible());
    // A decimal comma is accepted. The delay of 0 is a real value and is stored as such, unlike an
    // empty field, which means no value.
    d.Edit2->setText("-20,5");
    d.Edit3->setText("0");
    d.Edit4->setText("120");
    d.Button1->click();
    EXPECT_FALSE(d.isVisible());
  });
  EXPECT_EQ(dialogs.Warnings(), (std::vector<std::string>{kLowerLimitNotBelowUpper, kAlarmLimitInvalid}));
  // The optional is dereferenced below, so the test has to stop here if nothing was stored.
  ASSERT_TRUE(state.SeriesLimits[2]);
  EXPECT_EQ(*state.SeriesLimits[2], (AlarmLimits{-17.0, -20.5, 0, 120}));
  // A row with its own limits uses them as a whole; a row without them falls back to the common
  // ones.
  EXPECT_EQ(state.LimitsOfRow(2), *state.SeriesLimits[2]);
  EXPECT_EQ(state.LimitsOfRow(1), state.CommonLimits());
  EXPECT_EQ(Tip(2), "Свои пределы ряда: верхний предел -17,00 °С, нижний предел -20,50 °С, задержка тревоги 0 мин, "
                    "суммарная задержка 120 мин");
  EXPECT_EQ(Tip(1), "");

  // Opened again it shows the row's own; "Отмена" keeps them, "Как для всех" drops them.
  EditLimitsOf(2, [](TForm8& d) {
    EXPECT_EQ(d.Edit2->text().toStdString(), "-20,5");
    d.Edit1->setText("50");
    // Leaving through this button discards the 50 typed above, so the stored upper limit is still
    // -17.
    d.Button3->click();
  });
  EXPECT_EQ(state.SeriesLimits[2]->upper, -17.0);
  EditLimitsOf(2, [](TForm8& d) { d.Button2->click(); });
  EXPECT_FALSE(state.SeriesLimits[2]);
  EXPECT_EQ(Tip(2), "");

  // They live as long as the row's colour does.
  state.SeriesLimits[3] = AlarmLimits{};
  // Even a default AlarmLimits counts as present, so the check proves that Reset removes the
  // entry.
  state.Reset();
  EXPECT_FALSE(state.SeriesLimits[3]);
}

TEST_F(SeriesLimitsTest, RowDialogRefusesADelayPastTheLargestWholeNumber) {
  EditLimitsOf(2, [](TForm8& d) {
    // 5000000000 is greater than 2147483647, the largest 32-bit signed integer. It must be
    // refused, not wrapped or cut to fit.
    d.Edit3->setText("5000000000");
    d.Button1->click();
    EXPECT_TRUE(d.isVisible());
    // The first delay is made valid again, so that the second refusal can only come from Edit4.
    d.Edit3->setText("0");
    d.Edit4->setText("5000000000");
    d.Button1->click();
    EXPECT_TRUE(d.isVisible());
    // The dialog is still open after both refusals and has to be closed without saving, or the
    // modal call would not end.
    d.Button3->click();
  });
  EXPECT_EQ(dialogs.Warnings().size(), 2u);
  EXPECT_FALSE(state.SeriesLimits[2]);
}

// The menu key opens the menu of the current row, as the right button does.
TEST_F(SeriesLimitsTest, MenuKeyOpensTheCurrentRowsMenu) {
  grid.SetCurrentCell(1, 3);
  // The position (0, 0) lies over row 1 while row 3 is current. A menu that went by the position
  // would open the dialog for "first" instead of "third".
  QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(0, 0), grid.viewport()->mapToGlobal(QPoint(0, 0)));
  QApplication::sendEvent(grid.viewport(), &event);
  ASSERT_TRUE(grid.PopupMenu1->isVisible());
  EXPECT_EQ(grid.PopupMenu1->activeAction(), grid.PopupMenu1->actions()[0]);  // Enter takes it
  dialogs.modalActions.push_back([](QWidget& w) {
    auto& d = static_cast<TForm8&>(w);
    EXPECT_EQ(d.Label1->text().toStdString(), "third");
    // The lower limit was empty from the start, so clearing the upper one leaves no bound. The
    // common delay of 30 in Edit3 does not count as a limit.
    d.Edit1->setText("");
    d.Button1->click();
  });
  grid.PopupMenu1->actions()[0]->trigger();
  grid.PopupMenu1->hide();
  // Present but empty differs from absent: an absent entry would put the row back under the common
  // upper limit of 8.
  ASSERT_TRUE(state.SeriesLimits[3]);
  EXPECT_FALSE(state.SeriesLimits[3]->Any());  // judged by no limit at all
  EXPECT_EQ(Tip(3), "Свои пределы ряда: нет");
}

}  // namespace
}  // namespace vx
