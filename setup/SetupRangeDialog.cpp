/*
 * Builds a small modal-style form of five exclusive range choices and hands the picked one back as
 * a value. Prepare must run before each showing: it clears the previous answer and ticks the rule
 * in force. Changes of the radio buttons pass through RadioButtonClick, which keeps the day count
 * editable only for the last-days choice. OK stores a RangeChoice in result_ before closing, while
 * the other ways out leave it empty.
 */
#include "setup/SetupRangeDialog.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace vx {

SetupRangeDialog::SetupRangeDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromUtf8(kSetupRangeCaption));
  setFixedSize(389, 215);
  QFont font;
  font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"),
                    QStringLiteral("DejaVu Sans")});
  font.setPixelSize(11);
  setFont(font);

  GroupBox1 = new QGroupBox(QStringLiteral("Визуализируемый диапазон в настройке"), this);
  QFont caption;
  caption.setFamilies({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"),
                       QStringLiteral("DejaVu Serif")});
  caption.setPixelSize(13);
  caption.setBold(true);
  GroupBox1->setFont(caption);
  GroupBox1->setGeometry(8, 8, 373, 164);

  // The controls inside keep the dialog's plain face.
  auto radio = [&](const QString& text, int top) {
    auto* button = new QRadioButton(text, GroupBox1);
    button->setFont(font);
    button->setGeometry(11, top, 352, 19);
    return button;
  };
  RadioButton1 = radio(QStringLiteral("Как выбран сейчас"), 24);
  RadioButton2 = radio(QStringLiteral("Последние"), 50);
  // Cut from 352 so it ends at 11 + 85 = 96, just short of the spin box at 98.
  RadioButton2->setFixedWidth(85);
  SpinEdit1 = new QSpinBox(GroupBox1);
  SpinEdit1->setFont(font);
  SpinEdit1->setRange(1, kMaxRangeDays);
  SpinEdit1->setValue(7);
  SpinEdit1->setGeometry(98, 48, 64, 23);
  Label1 = new QLabel(QStringLiteral("дней"), GroupBox1);
  Label1->setFont(font);
  Label1->setGeometry(168, 50, 60, 19);
  // The value 7 was set before this connection, so the label's first text has to suit 7 by itself.
  connect(SpinEdit1, &QSpinBox::valueChanged, this,
          [this](int days) { Label1->setText(QString::fromUtf8(DaysWord(days))); });
  RadioButton3 = radio(QStringLiteral("Прошлый месяц"), 78);
  RadioButton4 = radio(QStringLiteral("Этот месяц"), 104);
  RadioButton5 = radio(QStringLiteral("Весь загруженный"), 130);
  auto* group = new QButtonGroup(this);
  for (QRadioButton* b : {RadioButton1, RadioButton2, RadioButton3, RadioButton4, RadioButton5}) {
    group->addButton(b);
    // toggled also fires when code ticks a button, which clicked would not, so Prepare updates the
    // spin box too.
    connect(b, &QRadioButton::toggled, this, [this] { RadioButtonClick(); });
  }

  Button1 = new QPushButton(QStringLiteral("OK"), this);
  Button1->setGeometry(114, 182, 75, 25);
  Button1->setDefault(true);
  Button2 = new QPushButton(QStringLiteral("Отмена"), this);
  Button2->setGeometry(200, 182, 75, 25);
  // Without this, Отмена would become the default button on getting the focus, and Enter would
  // cancel.
  Button2->setAutoDefault(false);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { close(); });
  // Ticked after the connections, so the handler runs and disables the day count.
  RadioButton5->setChecked(true);
}

void SetupRangeDialog::Prepare(const RangeChoice& current, const std::string& chosenNowText) {
  result_.reset();
  // With no files loaded there is no range chosen to keep.
  const bool anyChosen = !chosenNowText.empty();
  RadioButton1->setEnabled(anyChosen);
  RadioButton1->setText(anyChosen ? QStringLiteral("Как выбран сейчас: ") +
                                        QString::fromStdString(chosenNowText)
                                  : QStringLiteral("Как выбран сейчас"));
  // Fixed with nothing loaded falls back to WholeLoaded, as its button is disabled; other kinds
  // stay as they are.
  switch (anyChosen || current.kind != RangeKind::Fixed ? current.kind : RangeKind::WholeLoaded) {
    case RangeKind::Fixed: RadioButton1->setChecked(true); break;
    case RangeKind::LastDays: RadioButton2->setChecked(true); break;
    case RangeKind::LastMonth: RadioButton3->setChecked(true); break;
    case RangeKind::ThisMonth: RadioButton4->setChecked(true); break;
    case RangeKind::WholeLoaded: RadioButton5->setChecked(true); break;
  }
  // For other kinds the spin box keeps its earlier number, 7 at first.
  if (current.kind == RangeKind::LastDays) SpinEdit1->setValue(current.days);
  // Ticking a button that is already ticked emits no signal, so the state is set here regardless.
  RadioButtonClick();
  // The arrow keys move the choice on from the one shown.
  for (QRadioButton* b : {RadioButton1, RadioButton2, RadioButton3, RadioButton4, RadioButton5})
    if (b->isChecked()) b->setFocus();
}

void SetupRangeDialog::RadioButtonClick() { SpinEdit1->setEnabled(RadioButton2->isChecked()); }

// Both buttons end in close(), which QDialog treats as a rejection, so the caller must look at
// Result(), not at the dialog code.
void SetupRangeDialog::Button1Click() {
  RangeChoice choice;
  if (RadioButton1->isChecked()) choice.kind = RangeKind::Fixed;
  else if (RadioButton2->isChecked()) choice.kind = RangeKind::LastDays;
  else if (RadioButton3->isChecked()) choice.kind = RangeKind::LastMonth;
  else if (RadioButton4->isChecked()) choice.kind = RangeKind::ThisMonth;
  else choice.kind = RangeKind::WholeLoaded;
  // Commits text still being typed, brought into the allowed range, before value() is read.
  SpinEdit1->interpretText();
  choice.days = SpinEdit1->value();
  result_ = choice;
  close();
}

}  // namespace vx
