/*
 * Checks how chart settings, alarm limits and the organisation's name travel from the dialog's
 * controls into ProgramState and back. The table tests hand prepared texts straight to the storing
 * functions, then compare the state and the messages shown. The fixture tests work the form
 * itself: an action queued in modalActions runs during ShowModal, and the state is read
 * afterwards. Several then open a second form on the same state, which must show what the first
 * one stored.
 */
#include <QCheckBox>
#include <QGroupBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "common/Convert.h"
#include "settings/ChartSettingsDialog.h"
#include "settings/ChartSettingsRules.h"
#include "tests/support/ScriptedDialogs.h"

namespace vx {
namespace {

using test::ScriptedDialogs;

// One row of the table below. The rows are filled by position and leave off the members after the
// last one they need, so the order of members matters and a new one belongs at the end. The
// defaults describe a dialog that closes silently with everything automatic.
struct OkCase {
  const char* name;
  ChartSettingsChoice choice;
  double storedMin = AxisAuto;  // bounds held before OK
  double storedMax = AxisAuto;
  // expected
  bool closes = true;
  const char* message = nullptr;
  double min = AxisAuto;
  double max = AxisAuto;
  int tempStep = 0;
  double timeStep = AxisAuto;
  const char* timeStepIndex = "";
};

// Takes the minimum first, although on the form the minimum is typed in Edit4 and the maximum in
// Edit3.
ChartSettingsChoice Range(const char* min, const char* max) {
  ChartSettingsChoice c;
  c.fixedRange = true;
  c.minText = min;
  c.maxText = max;
  return c;
}

// The index and the text of a list item are both needed: the step comes from the text, as a
// fraction of a day, and the index is what is stored to pick the item again. Hours(5, "6") gives 6
// / 24 = 0.25 and the index "5".
ChartSettingsChoice Hours(int index, const char* text) {
  ChartSettingsChoice c;
  c.timeMode = 1;
  c.hoursIndex = index;
  c.hoursText = text;
  return c;
}

// As for hours, but the text is already in days: Days(1, "2") stores the step 2.0 and the index
// "1".
ChartSettingsChoice Days(int index, const char* text) {
  ChartSettingsChoice c;
  c.timeMode = 2;
  c.daysIndex = index;
  c.daysText = text;
  return c;
}

// The text is read as a whole number, so "5" is stored as 5 while "2.5" is a conversion error.
ChartSettingsChoice Step(const char* text) {
  ChartSettingsChoice c;
  c.fixedStep = true;
  c.stepText = text;
  return c;
}

TEST(ChartSettingsOk, StoresAndDecidesWhetherToClose) {
  // A range with min not below max is refused but still stored: "30" and "20" leave 30 and 20 in
  // the state with the dialog open, and closing it clears them later. An empty bound is different:
  // a message is shown, the dialog closes, and both bounds stay as they were, so Range("1", "")
  // does not store the 1. Unticking the range makes both bounds automatic.
  const OkCase cases[] = {
      {"nothing changed", {}},
      {"point as separator", Range("-5.5", "30"), AxisAuto, AxisAuto, true, nullptr, -5.5, 30},
      {"comma as separator", Range("-5,5", "30"), AxisAuto, AxisAuto, true, nullptr, -5.5, 30},
      {"min above max", Range("30", "20"), AxisAuto, AxisAuto, false, kAxisValueInvalid, 30, 20},
      {"equal bounds", Range("20", "20"), AxisAuto, AxisAuto, false, kAxisValueInvalid, 20, 20},
      {"max empty, stored automatic", Range("1", ""), AxisAuto, AxisAuto, true,
       kAxisValueMissing},
      {"min empty, stored fixed", Range("", "9"), -1, 4, true, kAxisValueMissing, -1, 4},
      {"range unticked", {}, -1, 4, true, nullptr},
      {"fixed step", Step("5"), AxisAuto, AxisAuto, true, nullptr, AxisAuto, AxisAuto, 5},
      {"hours item 6", Hours(5, "6"), AxisAuto, AxisAuto, true, nullptr, AxisAuto, AxisAuto, 0,
       0.25, "5"},
      {"days item 2", Days(1, "2"), AxisAuto, AxisAuto, true, nullptr, AxisAuto, AxisAuto, 0, 2.0,
       "1"},
  };
  for (const OkCase& c : cases) {
    SCOPED_TRACE(c.name);
    // New for each row, so that a message from one row cannot be counted in the next.
    ScriptedDialogs dialogs;
    ProgramState state;
    state.TempAxisMin = c.storedMin;
    state.TempAxisMax = c.storedMax;
    EXPECT_EQ(StoreChartSettings(c.choice, state), c.closes);
    // The whole list is compared, so a second message would fail the row as well as a missing one.
    if (c.message)
      EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{c.message});
    else
      EXPECT_TRUE(dialogs.log.empty());
    EXPECT_EQ(state.TempAxisMin, c.min);
    EXPECT_EQ(state.TempAxisMax, c.max);
    EXPECT_EQ(state.TempAxisStep, c.tempStep);
    EXPECT_DOUBLE_EQ(state.TimeAxisStep, c.timeStep);
    EXPECT_EQ(state.TimeStepIndex, c.timeStepIndex);
    EXPECT_EQ(state.TimeAxisMode, c.choice.timeMode);
  }
}

TEST(ChartSettingsOk, AutomaticTimeStepKeepsTheStoredIndex) {
  ScriptedDialogs dialogs;
  ProgramState state;
  // An index and a step left from an earlier choice of days or hours. The automatic mode must
  // replace the step but leave the index alone.
  state.TimeStepIndex = "7";
  state.TimeAxisStep = 8;
  ChartSettingsChoice c;
  c.verticalGridlines = true;
  EXPECT_TRUE(StoreChartSettings(c, state));
  EXPECT_EQ(state.TimeStepIndex, "7");
  EXPECT_EQ(state.TimeAxisStep, AxisAuto);
  // The tick is kept as text, "true" or "false", not as a bool.
  EXPECT_EQ(state.VerticalGridlines, "true");
}

TEST(ChartSettingsOk, UnreadableTextKeepsWhatEarlierStepsStored) {
  struct Case {
    const char* name;
    ChartSettingsChoice choice;
    const char* error;
  };
  // Everything before the hours is valid here, so the checks below can tell that the temperature
  // step and the range were stored before the hours text failed.
  ChartSettingsChoice badHours = Hours(0, "abc");
  badHours.fixedStep = true;
  badHours.stepText = "3";
  badHours.fixedRange = true;
  badHours.minText = "1";
  badHours.maxText = "2";
  // The two range rows each pair a readable bound with an unreadable one, in either position. Both
  // texts have to be converted before either bound is stored; otherwise one row would find 5 in
  // place of -3 or 7.
  const Case cases[] = {
      {"step", Step("2.5"), "\"2.5\" не является допустимым целым числом"},
      {"maximum", Range("5", "abc"), "\"abc\" не является допустимым числом с плавающей точкой"},
      {"minimum", Range("x", "5"), "\"x\" не является допустимым числом с плавающей точкой"},
      {"hours", badHours, "\"abc\" не является допустимым числом с плавающей точкой"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramState state;
    state.TempAxisMin = -3;
    state.TempAxisMax = 7;
    // StoreChartSettings lets the conversion error out to its caller and shows nothing itself; the
    // form turns it into an error box, as ConversionErrorKeepsTheDialogOpen checks.
    try {
      StoreChartSettings(c.choice, state);
      ADD_FAILURE() << "no conversion error";
    } catch (const ConversionError& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
    }
    // The time mode is expected in every row, so it has to be stored before the first text that
    // can fail.
    EXPECT_EQ(state.TimeAxisMode, c.choice.timeMode);
    // Only the hours row has mode 1, so this picks out the case that gets past the temperature
    // settings.
    if (c.choice.timeMode == 1) {
      // Steps before the time step ran in full.
      EXPECT_EQ(state.TempAxisStep, 3);
      EXPECT_EQ(state.TempAxisMin, 1);
      EXPECT_EQ(state.TempAxisMax, 2);
    } else {
      // A bound that cannot be read leaves both stored bounds as they were,
      // never one of them changed alone.
      EXPECT_EQ(state.TempAxisMin, -3);
      EXPECT_EQ(state.TempAxisMax, 7);
    }
  }
}

// A step the chart cannot take would fail the report at every file; it is
// refused like a range with min above max, the settings stored before it
// stay and the stored step keeps its earlier value.
TEST(ChartSettingsOk, StepTheChartCannotTakeIsRefused) {
  // The time mode is set here to show that it is stored even though the temperature step is
  // refused, while the time step keeps its 0.5.
  ChartSettingsChoice negativeTempStep = Step("-1");
  negativeTempStep.timeMode = 1;
  ChartSettingsChoice zeroHours = Hours(0, "0");
  // A valid temperature step ahead of the refused hours: 3 must replace the earlier 4, because it
  // is stored before the time step is looked at.
  zeroHours.fixedStep = true;
  zeroHours.stepText = "3";
  const struct {
    const char* name;
    ChartSettingsChoice choice;
    // Expected after the refusal. The last two rows expect 0, not the earlier 4: their choices
    // have no fixed step, so the automatic one is stored before the time step is refused.
    int tempStep;
    double timeStep;
  } cases[] = {
      {"temperature step below zero", negativeTempStep, 4, 0.5},
      {"zero hours", zeroHours, 3, 0.5},
      {"hours below zero", Hours(0, "-2"), 0, 0.5},
      {"zero days", Days(0, "0"), 0, 0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedDialogs dialogs;
    ProgramState state;
    // Both values differ from what the choices ask for, so a kept value cannot be mistaken for a
    // newly stored one.
    state.TempAxisStep = 4;
    state.TimeAxisStep = 0.5;
    EXPECT_FALSE(StoreChartSettings(c.choice, state));
    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{kAxisValueInvalid});
    EXPECT_EQ(state.TimeAxisMode, c.choice.timeMode);
    EXPECT_EQ(state.TempAxisStep, c.tempStep);
    EXPECT_EQ(state.TimeAxisStep, c.timeStep);
  }
  // A temperature step of 0 is the automatic one, as before.
  ScriptedDialogs dialogs;
  ProgramState state;
  EXPECT_TRUE(StoreChartSettings(Step("0"), state));
  EXPECT_EQ(state.TempAxisStep, 0);
  EXPECT_TRUE(dialogs.log.empty());
}

TEST(ChartSettingsClose, BoundsThatFormNoRangeBecomeAutomatic) {
  const struct {
    double min, max, wantMin, wantMax;
  } cases[] = {
      {AxisAuto, AxisAuto, AxisAuto, AxisAuto},
      {-5.5, 30, -5.5, 30},
      {30, 20, AxisAuto, AxisAuto},
      {20, 20, AxisAuto, AxisAuto},
  };
  // Equal bounds count as no range, just like reversed ones, and both are reset together: 20 and
  // 20 become automatic, while -5.5 and 30 stay.
  for (const auto& c : cases) {
    ProgramState state;
    state.TempAxisMin = c.min;
    state.TempAxisMax = c.max;
    ResetInvalidTempBounds(state);
    EXPECT_EQ(state.TempAxisMin, c.wantMin);
    EXPECT_EQ(state.TempAxisMax, c.wantMax);
  }
}

class ChartSettingsDialogTest : public ::testing::Test {
 protected:
  ScriptedDialogs dialogs;
  // Must stay declared before the form, which is built from it: members are constructed in the
  // order of their declaration and destroyed in reverse.
  ProgramState state;
  TForm4 form{state};
};

TEST_F(ChartSettingsDialogTest, CheckBoxPairsKeepExactlyOneTicked) {
  // CheckBox4 and CheckBox5 are the automatic and the fixed range, CheckBox2 and CheckBox3 the
  // automatic and the fixed step. The automatic one of each pair starts ticked, with its fields
  // disabled.
  EXPECT_TRUE(form.CheckBox4->isChecked());
  EXPECT_FALSE(form.Edit3->isEnabled());
  EXPECT_FALSE(form.Edit2->isEnabled());

  form.CheckBox5->click();
  EXPECT_FALSE(form.CheckBox4->isChecked());
  EXPECT_TRUE(form.Edit3->isEnabled() && form.Edit4->isEnabled() && form.Label3->isEnabled());
  form.Edit3->setText("10");
  form.Edit4->setText("1");
  // Ticking "Автоматически" unticks the fixed range and empties its bounds.
  form.CheckBox4->click();
  EXPECT_FALSE(form.CheckBox5->isChecked());
  EXPECT_FALSE(form.Edit3->isEnabled());
  EXPECT_TRUE(form.Edit3->text().isEmpty() && form.Edit4->text().isEmpty());

  // Unticking the automatic step ticks the fixed one; the step keeps its text.
  form.Edit2->setText("4");
  form.CheckBox2->click();
  EXPECT_TRUE(form.CheckBox3->isChecked());
  EXPECT_TRUE(form.Edit2->isEnabled());
  // Clicking a ticked box off ticks its partner, in this direction too, so a pair can never end
  // with neither ticked.
  form.CheckBox3->click();
  EXPECT_TRUE(form.CheckBox2->isChecked());
  EXPECT_FALSE(form.Edit2->isEnabled());
  EXPECT_EQ(form.Edit2->text(), "4");
}

TEST_F(ChartSettingsDialogTest, BoundLabelsEndBeforeTheirFields) {
  const std::pair<QLabel*, QLineEdit*> rows[] = {{form.Label3, form.Edit3}, {form.Label4, form.Edit4}};
  for (const auto& [label, field] : rows) {
    SCOPED_TRACE(label->text().toStdString());
    // A label narrower than its size hint would have its text cut.
    EXPECT_GE(label->width(), label->sizeHint().width());
    // QRect::right() is the last column inside the rectangle, x + width - 1, so a label may touch
    // its field but not overlap it.
    EXPECT_LT(label->geometry().right(), field->x());
    EXPECT_EQ(label->x(), form.Label3->x());
    EXPECT_GT(label->x(), form.CheckBox5->geometry().right());
  }
}

TEST_F(ChartSettingsDialogTest, TimeModeEnablesItsList) {
  // The items stand for the time modes 0, 1 and 2: automatic, hours from ComboBox2 and days from
  // ComboBox3. At most one list is enabled at a time.
  form.RadioGroup2Item1->click();
  EXPECT_TRUE(form.ComboBox2->isEnabled());
  EXPECT_FALSE(form.ComboBox3->isEnabled());
  form.RadioGroup2Item2->click();
  EXPECT_FALSE(form.ComboBox2->isEnabled());
  EXPECT_TRUE(form.ComboBox3->isEnabled());
  form.RadioGroup2Item0->click();
  EXPECT_FALSE(form.ComboBox2->isEnabled() || form.ComboBox3->isEnabled());
}

TEST_F(ChartSettingsDialogTest, OkWithoutChangesStoresAutomaticSettings) {
  // Emptied first, so that the "false" checked at the end can only have come from OK.
  state.VerticalGridlines = "";
  dialogs.modalActions.push_back([this](QWidget&) {
    form.Button1->click();
    EXPECT_FALSE(form.isVisible());
  });
  Dialogs().ShowModal(form);
  EXPECT_EQ(state.TimeAxisMode, 0);
  EXPECT_EQ(state.TempAxisStep, 0);
  EXPECT_EQ(state.TempAxisMin, AxisAuto);
  EXPECT_EQ(state.TempAxisMax, AxisAuto);
  EXPECT_EQ(state.TimeAxisStep, AxisAuto);
  EXPECT_EQ(state.VerticalGridlines, "false");
}

TEST_F(ChartSettingsDialogTest, StoredSettingsShowOnTheNextShowing) {
  dialogs.modalActions.push_back([this](QWidget&) {
    form.CheckBox5->click();
    form.Edit4->setText("-5.5");
    form.Edit3->setText("30");
    form.CheckBox3->click();
    form.Edit2->setText("5");
    form.RadioGroup2Item1->click();
    // The index counts from zero, so 5 is the item "6": six hours, stored as 0.25 of a day.
    form.ComboBox2->setCurrentIndex(5);
    form.CheckBox1->click();
    form.Button1->click();
  });
  Dialogs().ShowModal(form);
  EXPECT_EQ(state.TempAxisMin, -5.5);
  EXPECT_DOUBLE_EQ(state.TimeAxisStep, 0.25);
  EXPECT_EQ(state.TimeStepIndex, "5");

  // A fresh dialog shows what was stored.
  TForm4 again(state);
  dialogs.modalActions.push_back([&again](QWidget&) {
    EXPECT_TRUE(again.CheckBox5->isChecked());
    EXPECT_FALSE(again.CheckBox4->isChecked());
    // Typed with a point, shown with a comma: the text is made anew from the stored number, not
    // kept as it was typed.
    EXPECT_EQ(again.Edit4->text(), "-5,5");
    EXPECT_EQ(again.Edit3->text(), "30");
    EXPECT_TRUE(again.CheckBox3->isChecked());
    EXPECT_EQ(again.Edit2->text(), "5");
    EXPECT_TRUE(again.RadioGroup2Item1->isChecked());
    EXPECT_TRUE(again.ComboBox2->isEnabled());
    EXPECT_EQ(again.ComboBox2->currentText(), "6");
    EXPECT_TRUE(again.CheckBox1->isChecked());
  });
  Dialogs().ShowModal(again);
}

// The dialog is one window shown again and again: a step picked and then
// cancelled gives way to the stored one at the next showing, the first and
// the last item of either list alike.
TEST_F(ChartSettingsDialogTest, ACancelledTimeStepGivesWayToTheStoredOne) {
  // The stored value is an index counted from zero, kept as text; 22 and 30 are the far ends of
  // the hours and the days list.
  const struct {
    int mode;
    const char* stored;
  } cases[] = {{1, "0"}, {1, "22"}, {2, "0"}, {2, "30"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + ": " + c.stored);
    state.TimeAxisMode = c.mode;
    state.TimeStepIndex = c.stored;
    QComboBox* list = c.mode == 1 ? form.ComboBox2 : form.ComboBox3;
    // Two actions for the two ShowModal calls below, one each. They capture the row and the list
    // by reference, which holds because both calls finish within this pass of the loop.
    dialogs.modalActions.push_back([&](QWidget&) {
      EXPECT_EQ(list->currentIndex(), std::stoi(c.stored));
      // Item 5 is none of the stored ones, so if the form kept the cancelled pick, the second
      // showing would find it.
      list->setCurrentIndex(5);
      form.close();
    });
    dialogs.modalActions.push_back([&](QWidget&) {
      EXPECT_EQ(list->currentIndex(), std::stoi(c.stored));
      form.close();
    });
    Dialogs().ShowModal(form);
    Dialogs().ShowModal(form);
    EXPECT_EQ(state.TimeStepIndex, c.stored);
  }
}

TEST_F(ChartSettingsDialogTest, RefusedRangeStaysOpenThenBecomesAutomaticOnClose) {
  dialogs.modalActions.push_back([this](QWidget&) {
    form.CheckBox5->click();
    form.Edit4->setText("30");
    form.Edit3->setText("20");
    form.Button1->click();
    EXPECT_TRUE(form.isVisible());
    // The refused bounds are already in the state at this point; it is closing the dialog that
    // makes them automatic, as the checks after ShowModal show.
    EXPECT_EQ(state.TempAxisMin, 30);
  });
  Dialogs().ShowModal(form);  // then closed by the title-bar button
  EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{kAxisValueInvalid});
  EXPECT_EQ(state.TempAxisMin, AxisAuto);
  EXPECT_EQ(state.TempAxisMax, AxisAuto);
}

TEST_F(ChartSettingsDialogTest, ConversionErrorKeepsTheDialogOpen) {
  dialogs.modalActions.push_back([this](QWidget&) {
    form.CheckBox3->click();
    form.Edit2->setText("abc");
    // The error must be caught within the form's handling of OK: the click returns normally, the
    // dialog stays open and the text is reported as an error, not as a message or a warning.
    form.Button1->click();
    EXPECT_TRUE(form.isVisible());
  });
  Dialogs().ShowModal(form);
  EXPECT_EQ(dialogs.Errors(),
            std::vector<std::string>{"\"abc\" не является допустимым целым числом"});
}

TEST_F(ChartSettingsDialogTest, AutomaticStepAfterFixedOneIsStoredAndShown) {
  // The form was built before this value was set, so CheckBox3 can be ticked in the action only if
  // the form reads the state when it is shown.
  state.TempAxisStep = 5;
  dialogs.modalActions.push_back([this](QWidget&) {
    EXPECT_TRUE(form.CheckBox3->isChecked());
    form.CheckBox2->click();
    form.Button1->click();
  });
  Dialogs().ShowModal(form);
  EXPECT_EQ(state.TempAxisStep, 0);
  TForm4 again(state);
  again.show();
  EXPECT_TRUE(again.CheckBox2->isChecked());
  again.close();
}

TEST_F(ChartSettingsDialogTest, AfterResetAFixedRangeStaysTickedAndIsStoredAgain) {
  dialogs.modalActions.push_back([this](QWidget&) {
    form.CheckBox5->click();
    form.Edit4->setText("1");
    form.Edit3->setText("9");
    form.Button1->click();
  });
  Dialogs().ShowModal(form);
  // Reset makes the stored bounds automatic, but the same form keeps its tick and its texts. The
  // next OK therefore stores 1 and 9 again without anything being typed.
  state.Reset();
  ASSERT_EQ(state.TempAxisMin, AxisAuto);
  dialogs.modalActions.push_back([this](QWidget&) {
    EXPECT_TRUE(form.CheckBox5->isChecked());
    form.Button1->click();
  });
  Dialogs().ShowModal(form);
  EXPECT_EQ(state.TempAxisMin, 1);
  EXPECT_EQ(state.TempAxisMax, 9);
}

// The limits are checked as the values they are, by the same rules as a
// row's own limits and the command line; a refusal stores nothing.
TEST(AlarmLimitsOk, StoresAllOrNothing) {
  struct Case {
    const char* name;
    // In the order upper limit, lower limit, delay, total delay.
    AlarmLimitsTexts texts;
    const char* warning;  // nullptr: stored and closed
    std::optional<double> upper, lower;
    int delay;
    std::optional<int> total;
  };
  const std::optional<double> none;
  const std::optional<int> off;
  // An empty limit means none and an empty delay means 0, while the total delay is off both when
  // empty and when "0". Refused rows expect the earlier 1, 0, 5 and 60 untouched. Each value is
  // checked before the two are compared: "2" and "5000" are reported as an invalid limit, not as a
  // wrong order. The ends of the scale belong to it, so -273,15 passes and -273,16 does not.
  const Case cases[] = {
      {"all empty", {"", "", "", ""}, nullptr, none, none, 0, off},
      {"point and comma", {"8.5", "-2,25", "30", "120"}, nullptr, 8.5, -2.25, 30, 120},
      {"upper only", {"8", " ", "0", " "}, nullptr, 8.0, none, 0, off},
      {"lower only", {"", "2", "15", "0"}, nullptr, none, 2.0, 15, 0},
      {"the ends of the scale", {"1000", "-273,15", "", ""}, nullptr, 1000.0, -273.15, 0, off},
      {"lower above upper", {"2", "8", "0", ""}, kLowerLimitNotBelowUpper, 1.0, 0.0, 5, 60},
      {"equal limits", {"5", "5", "0", ""}, kLowerLimitNotBelowUpper, 1.0, 0.0, 5, 60},
      {"upper beyond the scale", {"99999999999", "", "0", ""}, kAlarmLimitInvalid, 1.0, 0.0, 5, 60},
      {"lower below absolute zero", {"8", "-273,16", "0", ""}, kAlarmLimitInvalid, 1.0, 0.0, 5, 60},
      {"beyond the scale and the wrong way round", {"2", "5000", "0", ""}, kAlarmLimitInvalid, 1.0, 0.0, 5, 60},
      {"negative delay", {"8", "2", "-1", ""}, kAlarmDelayInvalid, 1.0, 0.0, 5, 60},
      {"fractional delay", {"8", "2", "1,5", ""}, kAlarmDelayInvalid, 1.0, 0.0, 5, 60},
      {"negative total delay", {"8", "2", "0", "-5"}, kTotalDelayInvalid, 1.0, 0.0, 5, 60},
      {"total delay in words", {"8", "2", "0", "час"}, kTotalDelayInvalid, 1.0, 0.0, 5, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedDialogs dialogs;
    ProgramState state;
    state.UpperLimit = 1;  // held before OK
    state.LowerLimit = 0;
    state.AlarmDelay = 5;
    state.AlarmTotalDelay = 60;
    // The zone rows are made from the state as it stands before OK, so only the texts bring
    // anything new.
    EXPECT_EQ(StoreAlarmLimits(c.texts, ZoneTableRows(state.CommonLimits()), state), c.warning == nullptr);
    // Comparing the whole log also checks the kind: refused limits are warnings, whereas refused
    // axis values appear among the messages.
    if (c.warning) EXPECT_EQ(dialogs.log, std::vector<std::string>{std::string("warning: ") + c.warning});
    else EXPECT_TRUE(dialogs.log.empty());
    EXPECT_EQ(state.UpperLimit, c.upper);
    EXPECT_EQ(state.LowerLimit, c.lower);
    EXPECT_EQ(state.AlarmDelay, c.delay);
    EXPECT_EQ(state.AlarmTotalDelay, c.total);
  }
  ScriptedDialogs dialogs;
  ProgramState state;
  // A limit that is no number throws, unlike a delay in words, which is refused with a warning in
  // the table above. Here too nothing is stored.
  EXPECT_THROW(StoreAlarmLimits({"тепло", "", "", ""}, ZoneTableRows(state.CommonLimits()), state), ConversionError);
  EXPECT_FALSE(state.UpperLimit);
}

// A delay past the largest whole number the program keeps is refused, never
// stored as what is left of it (5000000000 would come out as 705032704).
TEST(AlarmLimitsOk, DelaysPastTheLargestWholeNumberAreRefused) {
  // The last row is the nearest value refused: 2147483648 is one more than a 32-bit int can hold.
  for (const AlarmLimitsTexts& texts : {AlarmLimitsTexts{"8", "", "5000000000", ""},
                                        AlarmLimitsTexts{"8", "", "0", "5000000000"},
                                        AlarmLimitsTexts{"8", "", "2147483648", ""}}) {
    SCOPED_TRACE(texts.delay + " " + texts.totalDelay);
    ScriptedDialogs dialogs;
    ProgramState state;
    state.AlarmDelay = 5;
    state.AlarmTotalDelay = 60;
    EXPECT_FALSE(StoreAlarmLimits(texts, ZoneTableRows(state.CommonLimits()), state));
    EXPECT_EQ(dialogs.Warnings().size(), 1u);
    EXPECT_EQ(state.AlarmDelay, 5);
    EXPECT_EQ(state.AlarmTotalDelay, 60);
    // The limit "8" is valid by itself, but the refused delay must keep it out of the state too.
    EXPECT_FALSE(state.UpperLimit);
  }
}

// The group sits below the original controls, which keep their places; OK
// is at the bottom of the grown dialog.
TEST_F(ChartSettingsDialogTest, AlarmLimitsGroupBelowTheOriginalControls) {
  // Fixed positions with 6 pixels between neighbours: the first group ends at 8 + 122 = 130 and
  // the next starts at 136, and so on down to the check box at 359.
  EXPECT_EQ(form.GroupBox2->geometry(), QRect(8, 8, 274, 122));
  EXPECT_EQ(form.GroupBox1->geometry(), QRect(8, 136, 274, 88));
  EXPECT_EQ(form.RadioGroup2->geometry(), QRect(8, 230, 274, 123));
  EXPECT_EQ(form.CheckBox1->pos(), QPoint(8, 359));
  EXPECT_EQ(form.GroupBox3->title(), "Пределы тревоги");
  // The new controls are checked only relative to their neighbours, so their own sizes may change
  // as long as the order from top to bottom holds.
  EXPECT_GT(form.GroupBox3->y(), form.CheckBox1->geometry().bottom());
  EXPECT_GT(form.Button1->y(), form.GroupBox3->geometry().bottom());
  EXPECT_LE(form.Button1->geometry().bottom(), form.height());
  EXPECT_EQ(form.Label5->text(), "Верхний предел, °С");
  EXPECT_EQ(form.Label6->text(), "Нижний предел, °С");
  EXPECT_EQ(form.Label7->text(), "Задержка тревоги, мин");
  EXPECT_EQ(form.Label8->text(), "Суммарная задержка, мин");
  EXPECT_GT(form.Edit8->y(), form.Edit7->geometry().bottom());
  EXPECT_LE(form.Edit8->geometry().bottom(), form.GroupBox3->height());
  for (const auto& [label, field] : {std::pair{form.Label5, form.Edit5}, std::pair{form.Label6, form.Edit6},
                                     std::pair{form.Label7, form.Edit7}, std::pair{form.Label8, form.Edit8}})
    EXPECT_LT(label->geometry().right(), field->x());
}

TEST_F(ChartSettingsDialogTest, LimitsAreStoredByOkAndShownNextTime) {
  dialogs.modalActions.push_back([this](QWidget&) {
    EXPECT_EQ(form.Edit7->text(), "0");
    // Edit5 is the upper limit and Edit6 the lower one, so 2 and 8 are the wrong way round.
    form.Edit5->setText("2");
    form.Edit6->setText("8");
    form.Button1->click();
    EXPECT_TRUE(form.isVisible());  // lower above upper: refused
    form.Edit5->setText("8.5");
    form.Edit6->setText("2");
    form.Edit7->setText("30");
    // A total delay that is off shows as an empty field, whereas a common delay of zero shows as
    // "0".
    EXPECT_EQ(form.Edit8->text(), "");  // off
    form.Button1->click();
    EXPECT_FALSE(form.isVisible());
  });
  Dialogs().ShowModal(form);
  EXPECT_EQ(dialogs.Warnings(), std::vector<std::string>{kLowerLimitNotBelowUpper});
  EXPECT_TRUE(dialogs.Messages().empty());  // the axis messages are for the axis
  EXPECT_EQ(state.UpperLimit, 8.5);
  EXPECT_EQ(state.LowerLimit, 2);
  EXPECT_EQ(state.AlarmDelay, 30);
  EXPECT_FALSE(state.AlarmTotalDelay);
  state.Reset();  // the limits are kept like the directories
  // Set by hand after Reset, since OK stored no total delay; it lets the second form show a filled
  // Edit8 as well.
  state.AlarmTotalDelay = 90;
  TForm4 again(state);
  dialogs.modalActions.push_back([&again](QWidget&) {
    EXPECT_EQ(again.Edit5->text(), "8,5");
    EXPECT_EQ(again.Edit6->text(), "2");
    EXPECT_EQ(again.Edit7->text(), "30");
    EXPECT_EQ(again.Edit8->text(), "90");
  });
  Dialogs().ShowModal(again);
}

// "Организация" below the limits, above OK: stored by OK as one trimmed
// line, left as it was when OK is refused, shown again next time.
TEST_F(ChartSettingsDialogTest, OrganisationIsStoredByOkAndShownNextTime) {
  EXPECT_EQ(form.Label9->text(), "Организация");
  EXPECT_GT(form.Edit9->y(), form.GroupBox3->geometry().bottom());
  EXPECT_GT(form.Button1->y(), form.Edit9->geometry().bottom());
  EXPECT_LE(form.Button1->geometry().bottom(), form.height());
  EXPECT_LT(form.Label9->geometry().right(), form.Edit9->x());
  EXPECT_LE(form.Edit9->geometry().right(), form.GroupBox3->geometry().right());
  state.Organisation = "Старая";
  dialogs.modalActions.push_back([this](QWidget&) {
    EXPECT_EQ(form.Edit9->text(), "Старая");
    form.Edit9->setText("  ООО «Холод»  ");
    form.Edit5->setText("2");
    form.Edit6->setText("8");
    // The name is valid here, yet it must wait for the limits: they are checked before it is
    // stored.
    form.Button1->click();  // lower above upper: refused, nothing stored
    EXPECT_EQ(state.Organisation, "Старая");
    // With the lower limit gone, the upper one stands alone and the same OK is accepted, storing
    // the name without the spaces around it.
    form.Edit6->setText("");
    form.Button1->click();
  });
  Dialogs().ShowModal(form);
  EXPECT_EQ(state.Organisation, "ООО «Холод»");
  // The name survives Reset as the limits do, so a newly built form still shows it.
  state.Reset();
  TForm4 again(state);
  dialogs.modalActions.push_back([&again](QWidget&) { EXPECT_EQ(again.Edit9->text(), "ООО «Холод»"); });
  Dialogs().ShowModal(again);
}

}  // namespace
}  // namespace vx
