#pragma once
// The dialog "Импорт таблицы": how a table of readings from another logger
// is read. It shows the file's first lines as they stand and as read into
// columns, the layout's choices preset from what was found, and what the
// file comes to with them; every change is read again at once. The logic is
// TableImport's; the dialog writes its controls into it and shows what it
// says. OK is refused while TableImport::Refusal says why.
#include <QDialog>

#include "state/TableImport.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace vx {

class TForm10 : public QDialog {
  Q_OBJECT

 public:
  explicit TForm10(TableImport& import, QWidget* parent = nullptr);

  QLabel* Label1;             // the file
  QPlainTextEdit* Memo1;      // the first lines as they stand
  QTableWidget* StringGrid1;  // the same lines read into columns
  QComboBox* ComboBox1;       // encoding
  QComboBox* ComboBox2;       // delimiter
  QSpinBox* SpinEdit1;        // lines before the header
  QCheckBox* CheckBox1;       // "Строка заголовков"
  QComboBox* ComboBox3;       // the date (and time) column
  QComboBox* ComboBox4;       // the time column, when apart ("нет")
  QComboBox* ComboBox5;       // date layout; empty while day and month are undecided
  QComboBox* ComboBox6;       // decimal mark
  QComboBox* ComboBox7;       // temperature column
  QComboBox* ComboBox8;       // unit
  QLabel* Label2;             // the count, the first and the last reading
  QLabel* Label3;             // the lines that do not read
  QLabel* Label4;             // what is in doubt, or why OK is refused
  QCheckBox* CheckBox2;       // "Применить ко всем"
  QPushButton* Button1;       // "OK"
  QPushButton* Button2;       // "Отмена"

  // Handlers: a control changed, OK.
  void ChoiceChange();
  void Button1Click();

 private:
  // The controls set from the choices, the columns' lists rebuilt.
  void ShowChoices();
  // The lines, the columns and what the file comes to.
  void ShowReading();

  TableImport& import_;
  bool showing_ = false;
};

}  // namespace vx
