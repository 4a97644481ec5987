// The zone table of "Настройка вида графика" and "Пределы ряда": zones added,
// removed and refused with the check's messages, each limit's own delays,
// the energy of activation, stored by OK and shown when the dialog opens
// again; worked by keyboard alone.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "grid/AlarmZonesEditor.h"
#include "grid/SeriesLimitsDialog.h"
#include "settings/ChartSettingsDialog.h"
#include "stats/KineticTemperature.h"
#include "tests/support/ScriptedDialogs.h"

namespace vx {
namespace {

using test::ScriptedDialogs;
using Editor = AlarmZonesEditor;

std::string Cell(const Editor& zones, int row, int column) {
  const QTableWidgetItem* item = zones.Table->item(row, column);
  return item ? item->text().toStdString() : "<none>";
}

void Type(Editor& zones, int row, int column, const char* text) {
  zones.Table->item(row, column)->setText(QString::fromUtf8(text));
}

std::vector<std::string> Names(const Editor& zones) {
  std::vector<std::string> names;
  for (int row = 0; row < zones.Table->rowCount(); ++row) names.push_back(Cell(zones, row, Editor::kNameColumn));
  return names;
}

class AlarmZonesDialogTest : public ::testing::Test {
 protected:
  ScriptedDialogs dialogs;
  ProgramState state;
};

TEST_F(AlarmZonesDialogTest, SettingsDialogStoresZonesAndDelaysAndShowsThemAgain) {
  TForm4 form(state);
  dialogs.modalActions.push_back([&](QWidget&) {
    Editor& zones = *form.Zones;
    EXPECT_EQ(Names(zones), (std::vector<std::string>{kUpperZoneName, kLowerZoneName}));
    EXPECT_FALSE(zones.RemoveButton->isEnabled());
    EXPECT_EQ(form.Edit10->text(), "83,144");
    // The limits' thresholds follow their fields; their delays are typed in the table.
    form.Edit5->setText("8");
    form.Edit6->setText(" 2 ");
    EXPECT_EQ(Cell(zones, 0, Editor::kThresholdColumn), "8");
    EXPECT_EQ(Cell(zones, 1, Editor::kThresholdColumn), "2");
    EXPECT_FALSE(zones.Table->item(0, Editor::kThresholdColumn)->flags() & Qt::ItemIsEditable);
    Type(zones, 0, Editor::kDelayColumn, "60");
    Type(zones, 1, Editor::kDelayColumn, "15");

    zones.AddButton->click();
    EXPECT_EQ(Cell(zones, 2, Editor::kNameColumn), "Зона 3");
    EXPECT_EQ(Cell(zones, 2, Editor::kDirectionColumn), kAboveText);
    Type(zones, 2, Editor::kNameColumn, "Действие");
    Type(zones, 2, Editor::kThresholdColumn, "8");  // the upper limit's threshold
    Type(zones, 2, Editor::kDelayColumn, "30");
    zones.AddButton->click();
    Type(zones, 3, Editor::kThresholdColumn, "-5");
    form.Button1->click();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(zones.Table->currentRow(), 2);  // the row the fault lies in
    Type(zones, 2, Editor::kThresholdColumn, "12,5");

    // The fourth row goes; the limits' rows stay.
    zones.Table->setCurrentCell(3, 0);
    EXPECT_TRUE(zones.RemoveButton->isEnabled());
    zones.RemoveButton->click();
    zones.Table->setCurrentCell(1, 0);
    EXPECT_FALSE(zones.RemoveButton->isEnabled());
    zones.RemoveButtonClick();
    EXPECT_EQ(zones.Table->rowCount(), 3);

    form.Edit10->setText("5");
    form.Button1->click();
    EXPECT_TRUE(form.isVisible());
    form.Edit10->setText("90.5");
    form.Button1->click();
    EXPECT_FALSE(form.isVisible());
  });
  Dialogs().ShowModal(form);
  EXPECT_EQ(dialogs.Warnings(),
            (std::vector<std::string>{"Зоны тревоги «Верхний предел» и «Действие» заданы выше одного порога.",
                                      kActivationEnergyInvalid}));
  EXPECT_EQ(state.UpperLimit, 8);
  EXPECT_EQ(state.UpperAlarmDelay, 60);
  EXPECT_EQ(state.LowerAlarmDelay, 15);
  EXPECT_FALSE(state.UpperTotalDelay);
  EXPECT_EQ(state.AlarmDelay, 0);  // the common delay as it was typed
  EXPECT_EQ(state.AlarmZones, (std::vector<AlarmZone>{{"Действие", true, 12.5, 30, std::nullopt}}));
  EXPECT_EQ(state.MktActivationEnergy, 90.5);

  state.Reset();  // kept as the limits are
  TForm4 again(state);
  dialogs.modalActions.push_back([&](QWidget&) {
    EXPECT_EQ(Names(*again.Zones), (std::vector<std::string>{kUpperZoneName, kLowerZoneName, "Действие"}));
    EXPECT_EQ(Cell(*again.Zones, 0, Editor::kThresholdColumn), "8");
    EXPECT_EQ(Cell(*again.Zones, 1, Editor::kDelayColumn), "15");
    EXPECT_EQ(Cell(*again.Zones, 2, Editor::kThresholdColumn), "12,5");
    EXPECT_EQ(again.Edit10->text(), "90,5");
    again.Button1->click();
  });
  Dialogs().ShowModal(again);
  EXPECT_EQ(state.AlarmZones.size(), 1u);
  EXPECT_EQ(state.LowerAlarmDelay, 15);
}

// With the table untouched, OK stores what it stored before the table was
// there: no limit's own delay, no zone, the default energy.
TEST_F(AlarmZonesDialogTest, UntouchedTableStoresNothingNew) {
  TForm4 form(state);
  dialogs.modalActions.push_back([&](QWidget&) {
    form.Edit5->setText("8");
    form.Edit7->setText("30");
    form.Button1->click();
  });
  Dialogs().ShowModal(form);
  EXPECT_TRUE(dialogs.Warnings().empty());
  EXPECT_EQ(state.CommonLimits(), (AlarmLimits{8.0, std::nullopt, 30, std::nullopt}));
  EXPECT_EQ(state.MktActivationEnergy, kDefaultMktActivationEnergy);
}

// Eight zones in all, the limits counted once their fields hold one.
TEST_F(AlarmZonesDialogTest, TheNinthZoneIsRefused) {
  TForm4 form(state);
  dialogs.modalActions.push_back([&](QWidget&) {
    form.Edit5->setText("8");
    form.Edit6->setText("2");
    for (int i = 0; i < 7; ++i) {
      form.Zones->AddButton->click();
      if (form.Zones->Table->rowCount() > 2 + i)
        Type(*form.Zones, 2 + i, Editor::kThresholdColumn, std::to_string(20 + i).c_str());
    }
    EXPECT_EQ(form.Zones->Table->rowCount(), 8);
    form.Button1->click();
  });
  Dialogs().ShowModal(form);
  EXPECT_EQ(dialogs.Warnings(), std::vector<std::string>{kTooManyZones});
  EXPECT_EQ(state.AlarmZones.size(), 6u);
}

// The keyboard alone: Insert adds a zone with its name ready to be typed,
// a letter picks выше/ниже, Delete removes the current zone but never a
// limit's row, and Tab leaves the table.
TEST_F(AlarmZonesDialogTest, TheTableIsWorkedByKeyboardAlone) {
  TForm8 form(state);
  form.EditRow(1, "Камера");
  form.show();
  QApplication::setActiveWindow(&form);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  QTableWidget* table = form.Zones->Table;
  table->setFocus();
  // Letters as a keyboard layout gives them, Cyrillic ones too.
  const auto typed = [](const char* text) {
    for (const QChar c : QString::fromUtf8(text)) {
      if (c.unicode() < 0x80) {
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        continue;
      }
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(QApplication::focusWidget(), &press);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();  // the closed editor goes
  };
  QTest::keyClick(table, Qt::Key_Insert);
  ASSERT_NE(QApplication::focusWidget(), table);  // the name's editor
  typed("Холод");
  QTest::keyClick(table, Qt::Key_Right);
  typed("н");
  QTest::keyClick(table, Qt::Key_Right);
  typed("-5");
  QTest::keyClick(table, Qt::Key_Right);
  typed("10");
  EXPECT_EQ(Names(*form.Zones), (std::vector<std::string>{kUpperZoneName, kLowerZoneName, "Холод"}));
  EXPECT_EQ(Cell(*form.Zones, 2, Editor::kDirectionColumn), kBelowText);
  EXPECT_EQ(Cell(*form.Zones, 2, Editor::kThresholdColumn), "-5");
  EXPECT_EQ(Cell(*form.Zones, 2, Editor::kDelayColumn), "10");

  table->setCurrentCell(0, Editor::kNameColumn);
  QTest::keyClick(table, Qt::Key_Delete);
  EXPECT_EQ(table->rowCount(), 3);
  QTest::keyClick(table, Qt::Key_Insert);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_EQ(table->rowCount(), 4);
  QTest::keyClick(table, Qt::Key_Delete);
  EXPECT_EQ(table->rowCount(), 3);

  QTest::keyClick(table, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), form.Zones->AddButton);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_EQ(table->rowCount(), 4);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  table->setCurrentCell(3, 0);
  QTest::keyClick(table, Qt::Key_Delete);
  form.Button1->click();
  EXPECT_TRUE(dialogs.Warnings().empty());
  ASSERT_TRUE(state.SeriesLimits[1]);
  EXPECT_EQ(state.SeriesLimits[1]->zones, (std::vector<AlarmZone>{{"Холод", false, -5, 10, std::nullopt}}));
}

// A row's own zones: stored with its limits, refused with the check's
// message, shown when the row's dialog opens again; "Как для всех" drops
// them with the rest, and the common zones show again.
TEST_F(AlarmZonesDialogTest, RowDialogKeepsTheRowsOwnZones) {
  state.UpperLimit = 8;
  state.AlarmZones = {{"Действие", true, 12, 30, std::nullopt}};
  TForm8 form(state);
  form.EditRow(2, "Витрина");
  dialogs.modalActions.push_back([&](QWidget&) {
    EXPECT_EQ(Names(*form.Zones), (std::vector<std::string>{kUpperZoneName, kLowerZoneName, "Действие"}));
    form.Zones->AddButton->click();
    Type(*form.Zones, 3, Editor::kNameColumn, "Действие");
    Type(*form.Zones, 3, Editor::kThresholdColumn, "15");
    form.Button1->click();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.Zones->Table->currentRow(), 3);
    Type(*form.Zones, 3, Editor::kNameColumn, "Авария");
    Type(*form.Zones, 3, Editor::kTotalColumn, "600");
    Type(*form.Zones, 0, Editor::kDelayColumn, "45");
    form.Button1->click();
    EXPECT_FALSE(form.isVisible());
  });
  Dialogs().ShowModal(form);
  EXPECT_EQ(dialogs.Warnings(), std::vector<std::string>{"Имя зоны тревоги «Действие» уже занято."});
  ASSERT_TRUE(state.SeriesLimits[2]);
  EXPECT_EQ(state.SeriesLimits[2]->upperDelayMinutes, 45);
  EXPECT_EQ(state.SeriesLimits[2]->zones.size(), 2u);
  EXPECT_EQ(state.SeriesLimits[2]->zones[1], (AlarmZone{"Авария", true, 15, std::nullopt, 600}));
  EXPECT_EQ(state.AlarmZones.size(), 1u);  // the common ones untouched

  form.EditRow(2, "Витрина");
  dialogs.modalActions.push_back([&](QWidget&) {
    EXPECT_EQ(Cell(*form.Zones, 3, Editor::kNameColumn), "Авария");
    EXPECT_EQ(Cell(*form.Zones, 0, Editor::kDelayColumn), "45");
    form.Button2->click();
  });
  Dialogs().ShowModal(form);
  EXPECT_FALSE(state.SeriesLimits[2]);
  form.EditRow(2, "Витрина");
  EXPECT_EQ(form.Zones->Table->rowCount(), 3);
}

}  // namespace
}  // namespace vx
