/*
 * Edits one name held in the shared program state and shows a text built from other parts of that
 * state. FormShow runs when the dialog goes from hidden to visible: it copies the name into Edit1
 * and rebuilds strM, from which Memo1 is filled. BitBtn1Click is the one place that writes the
 * name back, so closing the dialog another way leaves the state as it was.
 */
#include "grid/IdentifierDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>

namespace vx {

TForm6::TForm6(ProgramState& state, QWidget* parent) : QDialog(parent), state_(state) {
  setWindowTitle(QStringLiteral("Идентификатор графика"));
  setFixedSize(439, 263);
  QFont font("Tahoma");
  font.setPixelSize(11);
  setFont(font);

  Edit1 = new QLineEdit(this);
  Edit1->setGeometry(8, 8, 422, 21);

  Label1 = new QLabel(QStringLiteral("Ярлык"), this);
  QFont caption("Times New Roman");
  caption.setPixelSize(21);
  caption.setBold(true);
  Label1->setFont(caption);
  Label1->setGeometry(174, 29, 65, 24);

  Memo1 = new QPlainTextEdit(QStringLiteral("Memo1"), this);
  Memo1->setGeometry(8, 59, 422, 166);
  Memo1->setReadOnly(true);
  Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

  BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
  BitBtn1->setGeometry(174, 231, 75, 25);
  BitBtn1->setDefault(true);

  connect(BitBtn1, &QPushButton::clicked, this, &TForm6::BitBtn1Click);
  connect(Memo1, &QPlainTextEdit::textChanged, this, &TForm6::Memo1Change);
}

QString TForm6::MemoText() const {
  // The text widget keeps paragraphs, not CR LF pairs.
  return QString::fromStdString(strM).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

void TForm6::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TForm6::FormShow() {
  Edit1->setText(QString::fromStdString(state_.EditedSeriesName));
  // strM must be rebuilt before the memo is filled, because setPlainText runs Memo1Change, which
  // would otherwise put the old text back.
  strM = state_.EditedDeviceLine + "\r\n\r\n";
  for (const std::string& line : state_.LabelBlockLines) strM += line + "\r\n";
  Memo1->setPlainText(MemoText());
}

void TForm6::Memo1Change() {
  // The setPlainText below emits textChanged again; the flag stops that nested call.
  if (restoringMemo_) return;
  const QString wanted = MemoText();
  if (Memo1->toPlainText() == wanted) return;
  restoringMemo_ = true;
  Memo1->setPlainText(wanted);
  restoringMemo_ = false;
}

void TForm6::BitBtn1Click() {
  state_.EditedSeriesName = Edit1->text().toStdString();
  close();
}

}  // namespace vx
