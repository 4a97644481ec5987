#pragma once
// The identifier dialog "Идентификатор графика": the series name of a grid
// row, editable, beside the file's device line and label block, read-only.
#include <QDialog>
#include <string>

#include "state/ProgramState.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QShowEvent;

namespace vx {

class TForm6 : public QDialog {
  Q_OBJECT

 public:
  explicit TForm6(ProgramState& state, QWidget* parent = nullptr);

  QLineEdit* Edit1;
  QLabel* Label1;
  QPlainTextEdit* Memo1;
  QPushButton* BitBtn1;

  // What Memo1 shows: the device line, an empty line, the label block; lines
  // end with CR LF.
  std::string strM;

  void FormShow();
  void BitBtn1Click();
  void Memo1Change();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QString MemoText() const;

  ProgramState& state_;
  bool restoringMemo_ = false;
};

}  // namespace vx
