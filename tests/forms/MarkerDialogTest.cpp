/*
 * Runs the marker dialog modally under scripted dialogs and checks both what it shows for a grid
 * row and what it leaves in the per-row marker arrays of the program state. A test typically seeds
 * those arrays, opens the dialog for a row, acts while it is open and then reads the arrays back.
 * One form serves all openings within a test, so text and colours left by an earlier row can show
 * up in a later one, and several tests depend on exactly that.
 */
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "grid/MarkerDialog.h"
#include "tests/support/ScriptedDialogs.h"

namespace vx {
namespace {

class MarkerDialogTest : public ::testing::Test {
 protected:
  // Members are built before this body runs, so the form is constructed on a state that has not
  // had InitDefaults yet.
  MarkerDialogTest() {
    state.InitDefaults();
    state.MarkerRow = 2;
  }

  // Shows the dialog for `row` as the grid does, runs `action` while it is
  // open, then closes it (by the title-bar button when `action` left it open).
  void Open(int row, const std::function<void()>& action = [] {}) {
    state.MarkerRow = row;
    // Queued before ShowModal, which returns only after the dialog has closed. The widget argument
    // goes unused because actions reach the form through the fixture.
    dialogs.modalActions.push_back([action](QWidget&) { action(); });
    Dialogs().ShowModal(form);
  }

  // A press alone, with no release, has to open the colour choice. Its answer must already be
  // waiting in dialogs.colorAnswers.
  void ClickSwatch(QLineEdit& swatch) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), swatch.mapToGlobal(QPointF(3, 3)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&swatch, &press);
  }

  // Meaningful only while the dialog is open, since isVisible() is false for children of a hidden
  // window. A half-shown mix, such as Edit1 without Edit2, makes `edits` false and `any` true,
  // which fails the test.
  bool FieldsVisible() const {
    const bool edits = form.Edit1->isVisible() && form.Edit2->isVisible() &&
                       form.Edit3->isVisible() && form.Label1->isVisible();
    const bool any = form.Edit1->isVisible() || form.Edit3->isVisible() ||
                     form.Label2->isVisible() || form.Label3->isVisible();
    EXPECT_EQ(edits, any) << "the colour and size fields show and hide together";
    return edits;
  }

  test::ScriptedDialogs dialogs;
  ProgramState state;
  // Must stay below `state`, which its constructor takes.
  TForm3 form{state};
};

TEST_F(MarkerDialogTest, LabelsEndBeforeTheirFieldsAndClearOfTheRadioButtons) {
  const std::pair<QLabel*, QLineEdit*> rows[] = {
      {form.Label2, form.Edit1}, {form.Label3, form.Edit2}, {form.Label1, form.Edit3}};
  for (const auto& [label, field] : rows) {
    SCOPED_TRACE(label->text().toStdString());
    // A label narrower than its size hint would have its text cut off.
    EXPECT_GE(label->width(), label->sizeHint().width());
    EXPECT_LT(label->geometry().right(), field->x());
    EXPECT_EQ(label->x(), form.Label2->x());
    // A label's own x() counts from its parent, so the corner is mapped to the dialog before it is
    // compared with the radio button.
    const QPoint onDialog = label->mapTo(&form, QPoint(0, 0));
    EXPECT_GT(onDialog.x(), form.RadioButton1->x() + form.RadioButton1->sizeHint().width());
  }
}

TEST_F(MarkerDialogTest, UnstyledRowOpensWithoutMarkerAndStoresTheDesignSize) {
  Open(2, [this] {
    EXPECT_TRUE(form.RadioButton10->isChecked());
    EXPECT_FALSE(FieldsVisible());
  });
  EXPECT_EQ(state.SeriesMarkerStyle[2], 0);
  EXPECT_EQ(state.SeriesMarkerSize[2], 2);  // the hidden field's first text
}

TEST_F(MarkerDialogTest, ChosenKindIsStoredWithTheRowsDefaultsAndShownAgain) {
  Open(2, [this] {
    form.RadioButton1->click();
    EXPECT_TRUE(FieldsVisible());
    // Choosing a kind replaces the 2 that the hidden field held with 5.
    EXPECT_EQ(form.Edit3->text(), "5");
    form.Button2->click();
    EXPECT_FALSE(form.isVisible());
  });
  EXPECT_EQ(state.SeriesMarkerStyle[2], 1);
  EXPECT_EQ(state.SeriesMarkerForeColor[2], 0x000000u);
  EXPECT_EQ(state.SeriesMarkerBackColor[2], 0xFFFFFFu);
  EXPECT_EQ(state.SeriesMarkerSize[2], 5);

  // Another row in between, then the same row again.
  Open(3, [this] { EXPECT_TRUE(form.RadioButton10->isChecked()); });
  // Row 3 has switched the form to no marker, so these values have to come back from the arrays
  // rather than from leftover widgets.
  Open(2, [this] {
    EXPECT_TRUE(form.RadioButton1->isChecked());
    EXPECT_TRUE(FieldsVisible());
    EXPECT_EQ(TForm3::SwatchColor(*form.Edit1), 0x000000u);
    EXPECT_EQ(TForm3::SwatchColor(*form.Edit2), 0xFFFFFFu);
    EXPECT_EQ(form.Edit3->text(), "5");
  });
}

// Rows 4 and 5 share kind 6, and Qt emits no toggled signal when a checked button is checked
// again. The fields must therefore be refreshed without relying on that signal: size 9 gives way
// to 3, and row 4's 0x0000FF to row 5's black.
TEST_F(MarkerDialogTest, OpeningShowsTheRowsStoredStyleEvenWithTheSameKindChecked) {
  state.SeriesMarkerStyle[4] = 6;
  state.SeriesMarkerSize[4] = 9;
  state.SeriesMarkerForeColor[4] = 0x0000FF;
  state.SeriesMarkerStyle[5] = 6;
  state.SeriesMarkerSize[5] = 3;
  state.SeriesMarkerBackColor[5] = 0x00FF00;
  Open(4, [this] {
    EXPECT_TRUE(form.RadioButton6->isChecked());
    EXPECT_EQ(form.Edit3->text(), "9");
    EXPECT_EQ(TForm3::SwatchColor(*form.Edit1), 0x0000FFu);
  });
  Open(5, [this] {
    EXPECT_EQ(form.Edit3->text(), "3");
    EXPECT_EQ(TForm3::SwatchColor(*form.Edit1), 0x000000u);
    EXPECT_EQ(TForm3::SwatchColor(*form.Edit2), 0x00FF00u);
  });
  EXPECT_EQ(state.SeriesMarkerSize[4], 9);
  EXPECT_EQ(state.SeriesMarkerSize[5], 3);
}

TEST_F(MarkerDialogTest, TypedSizeIsReplacedByAKindChangeButStoredByOk) {
  // Starts at kind 3 so that clicking RadioButton4 is a real change, which resets the typed 8 to
  // 5.
  state.SeriesMarkerStyle[2] = 3;
  Open(2, [this] {
    form.Edit3->setText("8");
    form.RadioButton4->click();
    EXPECT_EQ(form.Edit3->text(), "5");
    form.Edit3->setText("8");
    form.Button2->click();
  });
  EXPECT_EQ(state.SeriesMarkerStyle[2], 4);
  EXPECT_EQ(state.SeriesMarkerSize[2], 8);
}

TEST_F(MarkerDialogTest, NoMarkerIsStoredAtOnceAndKeepsTheSizeLastShown) {
  state.SeriesMarkerStyle[2] = 2;
  state.SeriesMarkerSize[2] = 7;
  Open(2, [this] {
    form.RadioButton10->click();
    EXPECT_EQ(state.SeriesMarkerStyle[2], 0);
    EXPECT_FALSE(FieldsVisible());
  });
  EXPECT_EQ(state.SeriesMarkerSize[2], 7);
  // An unstyled row closed now gets the size last shown, that of row 2.
  Open(6);
  EXPECT_EQ(state.SeriesMarkerSize[6], 7);
}

TEST_F(MarkerDialogTest, ColoursAreStoredWhenPickedAndCancelChangesNothing) {
  state.SeriesMarkerStyle[2] = 1;
  state.SeriesMarkerForeColor[2] = 0x112233;
  // Taken in order by the three clicks below; nullopt stands for a cancelled choice.
  dialogs.colorAnswers = {0x123456, std::nullopt, 0xAABBCC};
  Open(2, [this] {
    ClickSwatch(*form.Edit1);
    EXPECT_EQ(dialogs.lastInitialColor, 0u);  // black before the first choice
    EXPECT_EQ(TForm3::SwatchColor(*form.Edit1), 0x123456u);
    ClickSwatch(*form.Edit1);  // cancelled
    EXPECT_EQ(dialogs.lastInitialColor, 0x123456u);
    EXPECT_EQ(TForm3::SwatchColor(*form.Edit1), 0x123456u);
    ClickSwatch(*form.Edit2);
    EXPECT_EQ(dialogs.lastInitialColor, 0u);  // each swatch has its own dialog
  });  // closed by the title-bar button
  EXPECT_EQ(state.SeriesMarkerForeColor[2], 0x123456u);
  EXPECT_EQ(state.SeriesMarkerBackColor[2], 0xAABBCCu);
  EXPECT_TRUE(form.Edit1->text().isEmpty());
}

TEST_F(MarkerDialogTest, SwatchesStayFreeOfText) {
  form.Edit1->setText("x");
  // insert() edits as typing does, while setText() replaces the text from code, so both routes are
  // covered.
  form.Edit2->insert("y");
  EXPECT_TRUE(form.Edit1->text().isEmpty());
  EXPECT_TRUE(form.Edit2->text().isEmpty());
}

TEST_F(MarkerDialogTest, SizeThatIsNoWholeNumberKeepsTheDialogOpen) {
  state.SeriesMarkerStyle[2] = 1;
  state.SeriesMarkerSize[2] = 6;
  Open(2, [this] {
    form.RadioButton5->click();
    for (const char* text : {"abc", "4,5", ""}) {
      form.Edit3->setText(text);
      form.Button2->click();
      EXPECT_TRUE(form.isVisible()) << text;
    }
    EXPECT_EQ(state.SeriesMarkerStyle[2], 5);  // the kind is stored before the size
    // Neither the 5 set by the kind change nor a rejected text has reached the array.
    EXPECT_EQ(state.SeriesMarkerSize[2], 6);
    form.Edit3->setText("12");
    form.Button2->click();
    EXPECT_FALSE(form.isVisible());
  });
  // One error per refused text, in order, each quoting it; the accepted 12 adds none.
  EXPECT_EQ(dialogs.Errors(), (std::vector<std::string>{
                                  "\"abc\" не является допустимым целым числом",
                                  "\"4,5\" не является допустимым целым числом",
                                  "\"\" не является допустимым целым числом"}));
  EXPECT_EQ(state.SeriesMarkerSize[2], 12);
}

TEST_F(MarkerDialogTest, SizeTheChartCannotTakeKeepsTheDialogOpen) {
  state.SeriesMarkerStyle[2] = 1;
  state.SeriesMarkerSize[2] = 6;
  Open(2, [this] {
    // 1 and 73 are refused while 72 passes below, so the upper limit is inclusive. -5 is a whole
    // number and gets the range message, not the parsing error.
    for (const char* text : {"1", "73", "-5"}) {
      form.Edit3->setText(text);
      form.Button2->click();
      EXPECT_TRUE(form.isVisible()) << text;
    }
    EXPECT_EQ(state.SeriesMarkerSize[2], 6);
    form.Edit3->setText("72");
    form.Button2->click();
    EXPECT_FALSE(form.isVisible());
  });
  EXPECT_EQ(dialogs.Messages(), std::vector<std::string>(3, kMarkerSizeOutOfRange));
  EXPECT_EQ(state.SeriesMarkerSize[2], 72);

  // Without a marker the size is not used: the hidden text is stored as it is.
  Open(3, [this] { form.Edit3->setText("100"); });
  EXPECT_EQ(state.SeriesMarkerStyle[3], 0);
  EXPECT_EQ(state.SeriesMarkerSize[3], 100);
}

}  // namespace
}  // namespace vx
