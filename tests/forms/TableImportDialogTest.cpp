// The dialog "Импорт таблицы" driven by its controls and the keyboard: the
// controls preset from what was found, a change read again at once, OK
// refused while the order of day and month is not chosen.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "grid/TableImportDialog.h"
#include "tests/support/TableFixtures.h"
#include "tests/support/TempDir.h"

namespace vx {
namespace {

using test::TempDir;

std::string Text(const QLabel* label) { return label->text().toStdString(); }

TEST(TableImportDialog, ShowsWhatWasFoundAndReadsEveryChangeAgain) {
  TempDir dir;
  const test::TableFixture table = test::SemicolonTable();
  TableImport import(dir.write(table.name, table.bytes));
  TForm10 form(import);
  form.show();

  EXPECT_EQ(form.windowTitle().toStdString(), "Импорт таблицы");
  EXPECT_EQ(form.ComboBox2->currentText().toStdString(), "Точка с запятой");
  EXPECT_EQ(form.SpinEdit1->value(), 3);
  EXPECT_TRUE(form.CheckBox1->isChecked());
  EXPECT_EQ(form.ComboBox5->currentText().toStdString(), "дд.мм.гггг");
  EXPECT_EQ(form.ComboBox7->currentText().toStdString(), "2 - Температура, °C");
  ASSERT_EQ(form.StringGrid1->columnCount(), 3);
  EXPECT_EQ(form.StringGrid1->horizontalHeaderItem(0)->text().toStdString(), "Дата и время");
  EXPECT_EQ(form.StringGrid1->item(0, 1)->text().toStdString(), "4,5");
  EXPECT_EQ(form.StringGrid1->verticalHeaderItem(0)->text().toStdString(), "5");  // the file's line
  EXPECT_NE(Text(form.Label2).find("Показаний: 3."), std::string::npos);
  EXPECT_TRUE(form.Button1->isEnabled());

  form.ComboBox7->setCurrentIndex(2);
  EXPECT_EQ(import.Layout().temperatureColumn, 2u);
  EXPECT_NE(Text(form.Label2).find("3,10 °С"), std::string::npos) << Text(form.Label2);

  // Another delimiter cuts the lines anew; the lists of columns follow.
  form.ComboBox2->setCurrentIndex(1);
  EXPECT_EQ(import.Layout().delimiter, ',');
  EXPECT_EQ(form.ComboBox3->count(), form.StringGrid1->columnCount());
  EXPECT_FALSE(form.Button1->isEnabled());  // nothing reads now
  EXPECT_FALSE(Text(form.Label4).empty());

  form.CheckBox2->setChecked(true);
  EXPECT_TRUE(import.applyToAll);
  QTest::keyClick(&form, Qt::Key_Escape);
  EXPECT_EQ(form.result(), QDialog::Rejected);
}

// With the keyboard alone: the date layout has the focus, stands empty and
// OK is refused with a word until an order is chosen; Enter then closes.
TEST(TableImportDialog, AsksTheOrderOfDayAndMonthFromTheKeyboard) {
  TempDir dir;
  const test::TableFixture table = test::UndecidableTable();
  TableImport import(dir.write(table.name, table.bytes));
  TForm10 form(import);
  form.show();
  QApplication::setActiveWindow(&form);

  EXPECT_EQ(form.ComboBox5->currentIndex(), -1);
  EXPECT_FALSE(form.Button1->isEnabled());
  EXPECT_EQ(Text(form.Label4), "Выберите порядок дня и месяца в дате.");
  QTest::keyClick(&form, Qt::Key_Return);
  EXPECT_TRUE(form.isVisible());  // refused

  ASSERT_EQ(QApplication::focusWidget(), form.ComboBox5);
  QTest::keyClick(form.ComboBox5, Qt::Key_Down);
  QTest::keyClick(form.ComboBox5, Qt::Key_Down);
  EXPECT_EQ(form.ComboBox5->currentText().toStdString(), "дд/мм/гггг");
  EXPECT_TRUE(form.Button1->isEnabled());
  EXPECT_TRUE(form.Label4->isHidden());
  QTest::keyClick(form.ComboBox5, Qt::Key_Return);
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(import.Layout().dates, DateLayout::DayMonthYearSlashes);
}

}  // namespace
}  // namespace vx
