/*
 * Tests the modal dialog that edits a series name and shows its file's device and label lines.
 * Each test queues a callback in the scripted dialogs, then ShowModal runs it in place of the
 * user, so the callback must be queued first. The stored name is checked after ShowModal returns,
 * the memo while the form is showing.
 */
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "grid/IdentifierDialog.h"
#include "tests/support/ScriptedDialogs.h"

namespace vx {
namespace {

class IdentifierDialogTest : public ::testing::Test {
 protected:
  // Runs after form is built, so the dialog must read these values when shown, not when
  // constructed.
  IdentifierDialogTest() {
    state.EditedSeriesName = "sklad3_0305";
    state.EditedDeviceLine = "Устройство ОРВИКС-2 № 1234";
    state.LabelBlockLines = {"Ярлык: склад 3", "Данные считаны: 05.03.2014 09:00"};
  }

  test::ScriptedDialogs dialogs;
  // Must stay declared before form, which is constructed from it.
  ProgramState state;
  TForm6 form{state};
};

TEST_F(IdentifierDialogTest, OkStoresTheNameAsTypedAlsoEmpty) {
  for (const char* name : {"Склад 3, верхняя полка", ""}) {
    dialogs.modalActions.push_back([this, name](QWidget&) {
      // On the second pass this expects the name stored by the first, so the field is refilled at
      // each showing.
      EXPECT_EQ(form.Edit1->text(), QString::fromStdString(state.EditedSeriesName));
      form.Edit1->setText(QString::fromUtf8(name));
      form.BitBtn1->click();
      EXPECT_FALSE(form.isVisible());
    });
    Dialogs().ShowModal(form);
    EXPECT_EQ(state.EditedSeriesName, name);
  }
}

TEST_F(IdentifierDialogTest, ClosingWithoutOkDiscardsTheEdit) {
  dialogs.modalActions.push_back([this](QWidget&) { form.Edit1->setText("другое имя"); });
  Dialogs().ShowModal(form);
  EXPECT_EQ(state.EditedSeriesName, "sklad3_0305");
  // Escape is the same as the title-bar button.
  dialogs.modalActions.push_back([this](QWidget&) {
    form.Edit1->setText("другое имя");
    form.reject();
  });
  Dialogs().ShowModal(form);
  EXPECT_EQ(state.EditedSeriesName, "sklad3_0305");
}

TEST_F(IdentifierDialogTest, MemoShowsDeviceLineAndLabelBlockAndCannotBeChanged) {
  dialogs.modalActions.push_back([this](QWidget&) {
    EXPECT_EQ(form.strM,
              "Устройство ОРВИКС-2 № 1234\r\n\r\nЯрлык: склад 3\r\n"
              "Данные считаны: 05.03.2014 09:00\r\n");
    const QString shown = form.Memo1->toPlainText();
    EXPECT_EQ(shown, "Устройство ОРВИКС-2 № 1234\n\nЯрлык: склад 3\n"
                     "Данные считаны: 05.03.2014 09:00\n");
    // Qt's read-only flag stops only user input; here changes made from code must have no effect
    // either.
    form.Memo1->setPlainText("typed over");
    form.Memo1->clear();
    EXPECT_EQ(form.Memo1->toPlainText(), shown);
  });
  Dialogs().ShowModal(form);

  // Each showing is built anew: a file without label lines shows only its
  // device line.
  state.EditedDeviceLine = "Устройство ОРВИКС-1";
  state.LabelBlockLines.clear();
  dialogs.modalActions.push_back([this](QWidget&) {
    EXPECT_EQ(form.Memo1->toPlainText(), "Устройство ОРВИКС-1\n\n");
  });
  Dialogs().ShowModal(form);
}

}  // namespace
}  // namespace vx
