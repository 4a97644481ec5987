/*
 * Lets the user set the chart's axes, gridlines, alarm limits and zones, organisation and
 * activation energy, all kept in ProgramState. The constructor builds the controls and connects
 * them last; showing the dialog fills them from the state, and OK gathers their raw texts and
 * passes them to the Store functions, which may refuse them. Two pairs of boxes, automatic and
 * fixed, keep each other opposite through their toggled signals and enable the fields they govern.
 * OK, Escape and the title bar all end in closeEvent, which checks the temperature bounds once
 * more.
 */
#include "settings/ChartSettingsDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>

#include "state/DialogLayer.h"
#include "common/Convert.h"
#include "grid/AlarmZonesEditor.h"
#include "grid/FieldLabels.h"

namespace vx {
namespace {

// Sized in pixels because the controls stand at fixed pixel places, which would not follow a size
// in points.
QFont BoldSerif() {
  QFont f("Times New Roman");
  f.setPixelSize(13);
  f.setBold(true);
  return f;
}

// Item index i shows the number i + 1, so a list with last = 23 offers 1 to 23 at indices 0 to 22.
// The list starts disabled, as the automatic time mode is the one checked first.
QComboBox* NumberList(QWidget* parent, int last, int top) {
  auto* list = new QComboBox(parent);
  list->setEditable(true);
  // A typed number is read as typed; it must not become a new list item.
  list->setInsertPolicy(QComboBox::NoInsert);
  for (int i = 1; i <= last; ++i) list->addItem(QString::number(i));
  list->setCurrentIndex(0);
  list->setGeometry(85, top, 52, 23);
  list->setFont(BoldSerif());
  list->setEnabled(false);
  return list;
}

}  // namespace

TForm4::TForm4(ProgramState& state, QWidget* parent) : QDialog(parent), state_(state) {
  setWindowTitle(QStringLiteral("Настройка вида графика"));
  setFixedSize(692, 593);
  QFont font("Tahoma");
  font.setPixelSize(11);
  setFont(font);

  GroupBox2 = new QGroupBox(QStringLiteral("Диапазон отображения по оси Температура"), this);
  GroupBox2->setGeometry(8, 8, 274, 122);
  GroupBox2->setFont(BoldSerif());
  CheckBox4 = new QCheckBox(QStringLiteral("Автоматически"), GroupBox2);
  CheckBox4->move(11, 24);
  CheckBox4->setChecked(true);
  CheckBox5 = new QCheckBox(GroupBox2);
  CheckBox5->move(11, 47);
  Label3 = new QLabel(QStringLiteral("Максимальное значение:"), GroupBox2);
  Label3->move(38, 47);
  Edit3 = new QLineEdit(GroupBox2);
  Edit3->setGeometry(186, 45, 44, 23);
  Label4 = new QLabel(QStringLiteral("Минимальное значение:"), GroupBox2);
  Label4->move(38, 78);
  Edit4 = new QLineEdit(GroupBox2);
  Edit4->setGeometry(186, 76, 44, 23);

  GroupBox1 = new QGroupBox(QStringLiteral("Цена деления оси Температура"), this);
  GroupBox1->setGeometry(8, 136, 274, 88);
  GroupBox1->setFont(BoldSerif());
  CheckBox2 = new QCheckBox(QStringLiteral("Автоматически"), GroupBox1);
  CheckBox2->move(11, 24);
  CheckBox2->setChecked(true);
  CheckBox3 = new QCheckBox(GroupBox1);
  CheckBox3->move(11, 50);
  Edit2 = new QLineEdit(QStringLiteral("1"), GroupBox1);
  Edit2->setGeometry(32, 47, 49, 23);

  RadioGroup2 = new QGroupBox(QStringLiteral("Цена деления оси Время"), this);
  RadioGroup2->setGeometry(8, 230, 274, 123);
  RadioGroup2->setFont(BoldSerif());
  timeModes_ = new QButtonGroup(this);
  QRadioButton** items[] = {&RadioGroup2Item0, &RadioGroup2Item1, &RadioGroup2Item2};
  const char* captions[] = {"Автоматически", "Часы", "Сутки"};
  for (int i = 0; i < 3; ++i) {
    auto* item = new QRadioButton(QString::fromUtf8(captions[i]), RadioGroup2);
    // Only the first item may run wide; the others end before their lists.
    item->setGeometry(10, 22 + 35 * i, i == 0 ? 200 : 70, 17);
    // The button's id is the time mode itself: 0 automatic, 1 hours, 2 days. FormShow, Choice and
    // RadioGroup2Click rely on these numbers.
    timeModes_->addButton(item, i);
    *items[i] = item;
  }
  RadioGroup2Item0->setChecked(true);
  // The lists sit beside their items, on the dialog above the group.
  ComboBox2 = NumberList(this, 23, 285);
  // The third item is at 22 + 35 * 2 = 92 in a group whose top is 230, thus at 322 in the dialog;
  // the taller list starts 2 pixels above it. Moving the group means moving both lists too.
  ComboBox3 = NumberList(this, 31, 320);

  CheckBox1 = new QCheckBox(QStringLiteral("Вертикальные линии сетки"), this);
  CheckBox1->setFont(BoldSerif());
  // At least 180 wide, and wider where the font makes the caption longer, so that it is not cut.
  CheckBox1->setGeometry(8, 359, std::max(180, CheckBox1->sizeHint().width()), 17);

  // The alarm limits below the chart settings; OK moves below them.
  GroupBox3 = new QGroupBox(QStringLiteral("Пределы тревоги"), this);
  GroupBox3->setGeometry(8, 382, 274, 143);
  GroupBox3->setFont(BoldSerif());
  // Takes the label and the field by reference to the members, so each call fills in the two
  // pointers used later. The label stands 2 pixels lower than its field to line up with the text
  // in it.
  const auto limitRow = [this](const char* caption, int top, QLabel*& label, QLineEdit*& edit) {
    label = new QLabel(QString::fromUtf8(caption), GroupBox3);
    label->move(11, top + 2);
    label->adjustSize();
    edit = new QLineEdit(GroupBox3);
    edit->setGeometry(186, top, 60, 23);
  };
  limitRow("Верхний предел, °С", 22, Label5, Edit5);
  limitRow("Нижний предел, °С", 52, Label6, Edit6);
  limitRow("Задержка тревоги, мин", 82, Label7, Edit7);
  Edit7->setText(QStringLiteral("0"));
  // Empty: the total time beyond a limit raises no alarm.
  limitRow("Суммарная задержка, мин", 112, Label8, Edit8);

  // The organisation below the limits; OK moves below it.
  Label9 = new QLabel(QStringLiteral("Организация"), this);
  Label9->setFont(BoldSerif());
  Label9->move(8, 534);
  Label9->adjustSize();
  Edit9 = new QLineEdit(this);
  Edit9->setGeometry(106, 531, 176, 23);

  // The zones and the energy of activation beside the original controls,
  // which keep their places; the dialog grows to the right for them.
  GroupBox4 = new QGroupBox(QStringLiteral("Зоны тревоги"), this);
  GroupBox4->setGeometry(290, 8, 394, 310);
  GroupBox4->setFont(BoldSerif());
  Zones = new AlarmZonesEditor(GroupBox4);
  // The table in the dialog's own font, not the group's caption's.
  QFont plain = font;
  // Set outright although it is the default weight: a weight left unset would be inherited from
  // the group box, which is bold.
  plain.setWeight(QFont::Normal);
  Zones->setFont(plain);
  Zones->move(11, 22);
  // The editor gets the two limit fields themselves, so they must have been created before this.
  Zones->FollowLimitFields(Edit5, Edit6);
  Label10 = new QLabel(QStringLiteral("Энергия активации, кДж/моль"), this);
  Label10->setFont(BoldSerif());
  Label10->move(290, 330);
  Label10->adjustSize();
  Edit10 = new QLineEdit(this);
  Edit10->setGeometry(624, 327, 60, 23);
  KeepLabelsLeftOfFields({{Label10, Edit10}});

  Button1 = new QPushButton(QStringLiteral("OK"), this);
  Button1->setGeometry(108, 561, 75, 25);
  Button1->setFont(BoldSerif());
  Button1->setDefault(true);

  for (QWidget* w : std::initializer_list<QWidget*>{CheckBox4, CheckBox5, Label3, Label4,
                                                    CheckBox2, CheckBox3})
    w->adjustSize();
  // Comes after the sizes are adjusted, since until then the labels do not have the width of their
  // text.
  KeepLabelsLeftOfFields({{Label3, Edit3}, {Label4, Edit4}, {Label5, Edit5}, {Label6, Edit6},
                          {Label7, Edit7}, {Label8, Edit8}});

  // The labels go grey with their fields, but only the fields are emptied when the range becomes
  // automatic. The step has nothing to empty, so its number stays for the next time.
  range_ = {CheckBox4, CheckBox5, {Edit3, Edit4, Label3, Label4}, {Edit3, Edit4}};
  step_ = {CheckBox2, CheckBox3, {Edit2}, {}};
  // The handlers are not connected yet, so the fields are disabled by hand to agree with the
  // automatic boxes checked above.
  SetEnabled(range_, false);
  SetEnabled(step_, false);

  // A box changed by the program acts as when the user clicks it, so the
  // partner box and the fields always follow.
  connect(CheckBox2, &QCheckBox::toggled, this, &TForm4::CheckBox2Click);
  connect(CheckBox3, &QCheckBox::toggled, this, &TForm4::CheckBox3Click);
  connect(CheckBox4, &QCheckBox::toggled, this, &TForm4::CheckBox4Click);
  connect(CheckBox5, &QCheckBox::toggled, this, &TForm4::CheckBox5Click);
  // A switch of mode toggles two items, the one going off and the one coming on; only the second
  // is acted on.
  connect(timeModes_, &QButtonGroup::idToggled, this, [this](int, bool on) {
    if (on) RadioGroup2Click();
  });
  connect(Button1, &QPushButton::clicked, this, &TForm4::Button1Click);
}

int TForm4::RadioGroup2ItemIndex() const { return timeModes_->checkedId(); }

// An index without a button, such as 7, leaves the mode as it was.
void TForm4::SetRadioGroup2ItemIndex(int index) {
  if (QAbstractButton* item = timeModes_->button(index)) item->setChecked(true);
}

// Touches the fields only; the pair's two boxes stay usable, or the user could not switch back.
void TForm4::SetEnabled(const CheckPair& pair, bool enabled) {
  for (QWidget* w : pair.fields) w->setEnabled(enabled);
}

// Changing the partner box runs FixedClicked in turn. That sets this box to the value it already
// has, which sends no signal, so the exchange ends there. Unchecking automatic thus checks the
// fixed box and enables the fields.
void TForm4::AutomaticClicked(CheckPair& pair) {
  const bool automatic = pair.automatic->isChecked();
  pair.fixed->setChecked(!automatic);
  SetEnabled(pair, !automatic);
}

// The emptying is done here alone, yet checking the automatic box leads to it as well, because
// that unchecks this one.
void TForm4::FixedClicked(CheckPair& pair) {
  const bool fixed = pair.fixed->isChecked();
  if (!fixed)
    for (QLineEdit* e : pair.emptiedOnAuto) e->clear();
  pair.automatic->setChecked(!fixed);
  SetEnabled(pair, fixed);
}

void TForm4::CheckBox2Click() { AutomaticClicked(step_); }
void TForm4::CheckBox3Click() { FixedClicked(step_); }
void TForm4::CheckBox4Click() { AutomaticClicked(range_); }
void TForm4::CheckBox5Click() { FixedClicked(range_); }

// In the automatic mode, 0, neither comparison holds and both lists are disabled.
void TForm4::RadioGroup2Click() {
  const int mode = RadioGroup2ItemIndex();
  ComboBox2->setEnabled(mode == 1);
  ComboBox3->setEnabled(mode == 2);
}

void TForm4::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A spontaneous event comes from the window system, as when a minimised window is restored;
  // filling the fields then would wipe what the user has typed.
  if (!event->spontaneous()) FormShow();
}

void TForm4::FormShow() {
  CheckBox1->setChecked(state_.VerticalGridlines == "true");
  SetRadioGroup2ItemIndex(state_.TimeAxisMode);
  // The lower bound alone tells whether the range is fixed; AxisAuto there leaves both fields
  // alone.
  if (state_.TempAxisMin != AxisAuto) {
    // Checking the box unchecks its partner and enables the fields through the handlers.
    CheckBox5->setChecked(true);
    Edit4->setText(QString::fromStdString(FloatToStr(state_.TempAxisMin)));
    Edit3->setText(QString::fromStdString(FloatToStr(state_.TempAxisMax)));
  }
  // A step of 0 stands for the automatic one.
  if (state_.TempAxisStep != 0) {
    CheckBox3->setChecked(true);
    Edit2->setText(QString::number(state_.TempAxisStep));
  }
  // The index is only ever written by OK; an unreadable or foreign one leaves
  // the list as it was.
  QComboBox* list = state_.TimeAxisMode == 1 ? ComboBox2
                    : state_.TimeAxisMode == 2 ? ComboBox3
                                               : nullptr;
  int index = 0;
  // The stored text is a zero-based index, not the number shown: "4" selects 5. In the hours list
  // 22 is the last one accepted.
  if (list && TryStrToInt(state_.TimeStepIndex, index) && index >= 0 && index < list->count())
    list->setCurrentIndex(index);
  ShowAlarmLimits();
}

// The limits are remembered between runs, so the fields always show what is
// stored, not what was last typed.
void TForm4::ShowAlarmLimits() {
  const AlarmLimitsTexts texts = AlarmLimitsFieldTexts(state_.CommonLimits());
  Edit5->setText(QString::fromStdString(texts.upper));
  Edit6->setText(QString::fromStdString(texts.lower));
  Edit7->setText(QString::fromStdString(texts.delay));
  Edit8->setText(QString::fromStdString(texts.totalDelay));
  // The zones come from the same stored limits as the fields above, so both show one state.
  Zones->ShowZones(state_.CommonLimits());
  Edit9->setText(QString::fromStdString(state_.Organisation));
  Edit10->setText(QString::fromStdString(FloatToStr(state_.MktActivationEnergy)));
}

AlarmLimitsTexts TForm4::LimitsChoice() const {
  AlarmLimitsTexts texts;
  texts.upper = Edit5->text().toStdString();
  texts.lower = Edit6->text().toStdString();
  texts.delay = Edit7->text().toStdString();
  texts.totalDelay = Edit8->text().toStdString();
  return texts;
}

// Edit3 holds the maximum and Edit4 the minimum, against the order of their names. Each list gives
// both index and text, because a typed number need not be the current item.
ChartSettingsChoice TForm4::Choice() const {
  ChartSettingsChoice c;
  c.timeMode = RadioGroup2ItemIndex();
  c.fixedStep = CheckBox3->isChecked();
  c.stepText = Edit2->text().toStdString();
  c.fixedRange = CheckBox5->isChecked();
  c.minText = Edit4->text().toStdString();
  c.maxText = Edit3->text().toStdString();
  c.hoursIndex = ComboBox2->currentIndex();
  c.hoursText = ComboBox2->currentText().toStdString();
  c.daysIndex = ComboBox3->currentIndex();
  c.daysText = ComboBox3->currentText().toStdString();
  c.verticalGridlines = CheckBox1->isChecked();
  return c;
}

void TForm4::Button1Click() {
  bool mayClose = false;
  try {
    std::optional<std::size_t> faultRow;
    // The chart settings go first; a false from them skips the limits, and a false from either
    // skips the energy and the organisation.
    mayClose = StoreChartSettings(Choice(), state_) && StoreAlarmLimits(LimitsChoice(), Zones->Rows(), state_, &faultRow);
    // Tests whether a row was reported, not its number, so the first row, 0, is selected too.
    if (faultRow) Zones->SelectRow(*faultRow);
    mayClose = mayClose && StoreActivationEnergy(Edit10->text().toStdString(), state_);
    if (mayClose) state_.Organisation = OrganisationName(Edit9->text().toStdString());
  } catch (const ConversionError& e) {
    // A text that is no number is reported and the dialog stays open with the fields as typed.
    Dialogs().ShowError(e.what());
    return;
  }
  if (mayClose) close();
}

void TForm4::FormClose() { ResetInvalidTempBounds(state_); }

// The base handler is not called: it would call reject(), which here calls close() again.
void TForm4::closeEvent(QCloseEvent* event) {
  FormClose();
  event->accept();
}

// Escape closes like the title-bar button, through the same bound check.
void TForm4::reject() { close(); }

}  // namespace vx
