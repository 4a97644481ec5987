/*
 * Lets the user edit the explanation of one excursion in a dialog laid out at fixed positions.
 * EditExplanation comes first: it loads what is stored into explanation_ and the three fields. OK
 * writes the fields over a copy of it and hands that to the program's explanations, while "Отмена"
 * closes without storing. The program state is held by reference and must outlive the dialog.
 */
#include "preview/ExplanationDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "grid/FieldLabels.h"
#include "stats/StatisticsTable.h"

namespace vx {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

TForm9::TForm9(ProgramState& state, QWidget* parent) : QDialog(parent), state_(state) {
  setWindowTitle(QString::fromUtf8(kExplanationCaption));
  setFixedSize(460, 170);
  QFont font("Tahoma");
  font.setPixelSize(11);
  setFont(font);

  Label1 = new QLabel(this);
  Label1->setGeometry(11, 8, 438, 32);
  Label1->setWordWrap(true);
  Label1->setTextFormat(Qt::PlainText);
  QFont bold = font;
  bold.setBold(true);
  Label1->setFont(bold);
  // Fills the label and field members through references, so they must be made before
  // KeepLabelsLeftOfFields takes them.
  const auto row = [this](const char* caption, int top, QLabel*& label, QLineEdit*& edit) {
    label = new QLabel(QString::fromUtf8(caption), this);
    label->move(11, top + 3);
    label->adjustSize();
    edit = new QLineEdit(this);
    edit->setGeometry(120, top, 329, 23);
    edit->setMaxLength(static_cast<int>(kMaxExplanationText));
  };
  row("Причина:", 46, Label2, Edit1);
  row("Принятые меры:", 76, Label3, Edit2);
  row("Кто пояснил:", 106, Label4, Edit3);
  KeepLabelsLeftOfFields({{Label2, Edit1}, {Label3, Edit2}, {Label4, Edit3}});

  Button1 = new QPushButton(QStringLiteral("OK"), this);
  Button1->setGeometry(269, 138, 85, 25);
  Button1->setDefault(true);
  Button2 = new QPushButton(QStringLiteral("Отмена"), this);
  Button2->setGeometry(364, 138, 85, 25);
  // Dialog buttons are auto-default; switched off, so that "Отмена" does not replace OK as the
  // default button when it gets the focus.
  Button2->setAutoDefault(false);
  connect(Button1, &QPushButton::clicked, this, &TForm9::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &QDialog::close);
}

void TForm9::EditExplanation(const ExcursionLogEntry& entry) {
  explanation_ = ExplanationOf(entry, state_.Explanations);
  const ExcursionRecord& e = entry.excursion;
  Label1->setText(Q(entry.series + ", " + entry.zone.name + ": " + DateTimeText(e.start) + " - " +
                    DateTimeText(e.end)));
  Edit1->setText(Q(explanation_.cause));
  Edit2->setText(Q(explanation_.action));
  Edit3->setText(Q(explanation_.who));
  Edit1->setFocus();
}

void TForm9::Button1Click() {
  // Starting from the loaded explanation keeps whatever it holds besides these three texts.
  ExcursionExplanation typed = explanation_;
  typed.cause = Edit1->text().toStdString();
  typed.action = Edit2->text().toStdString();
  typed.who = Edit3->text().toStdString();
  SetExplanation(state_.Explanations, std::move(typed));
  close();
}

}  // namespace vx
