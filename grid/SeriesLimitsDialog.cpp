/*
 * Edits the optional own limits of one grid row, SeriesLimits[row]. EditRow has to come first: it
 * remembers the row and fills the fields and the zone table, while row_ starts at 0, for which
 * nothing is stored. OK reads fields and zones together and stores them as one value or not at
 * all; Button2 empties the entry instead, and Button3 closes without a change. OwnLimitsTip reads
 * the same entry for the grid.
 */
#include "grid/SeriesLimitsDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/Convert.h"
#include "grid/AlarmZonesEditor.h"
#include "grid/FieldLabels.h"
#include "state/DialogLayer.h"
#include "stats/StatisticsTable.h"

namespace vx {

TForm8* Form8 = nullptr;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

TForm8::TForm8(ProgramState& state, QWidget* parent) : QDialog(parent), state_(state) {
  setWindowTitle(QString::fromUtf8(kSeriesLimitsCaption));
  setFixedSize(394, 502);
  QFont font("Tahoma");
  font.setPixelSize(11);
  setFont(font);

  Label1 = new QLabel(this);
  Label1->setGeometry(11, 8, 308, 18);
  QFont bold = font;
  bold.setBold(true);
  Label1->setFont(bold);
  // The same fields as the group "Пределы тревоги" of the settings dialog.
  const auto row = [this](const char* caption, int top, QLabel*& label, QLineEdit*& edit) {
    // The pointers come in by reference, so one call creates both widgets and sets both members.
    // The caption sits 2 pixels below the field's top: for top 34 it is at y = 36.
    label = new QLabel(QString::fromUtf8(caption), this);
    label->move(11, top + 2);
    label->adjustSize();
    edit = new QLineEdit(this);
    edit->setGeometry(200, top, 60, 23);
  };
  row("Верхний предел, °С", 34, Label2, Edit1);
  row("Нижний предел, °С", 64, Label3, Edit2);
  row("Задержка тревоги, мин", 94, Label4, Edit3);
  row("Суммарная задержка, мин", 124, Label5, Edit4);
  KeepLabelsLeftOfFields({{Label2, Edit1}, {Label3, Edit2}, {Label4, Edit3}, {Label5, Edit4}});

  // The zone table below the fields, as beside them in the settings dialog.
  Label6 = new QLabel(QStringLiteral("Зоны тревоги"), this);
  Label6->setFont(bold);
  Label6->move(11, 158);
  Label6->adjustSize();
  Zones = new AlarmZonesEditor(this);
  Zones->move(11, 178);
  Zones->FollowLimitFields(Edit1, Edit2);

  Button1 = new QPushButton(QStringLiteral("OK"), this);
  Button1->setGeometry(11, 466, 75, 25);
  Button1->setDefault(true);
  Button2 = new QPushButton(QStringLiteral("Как для всех"), this);
  Button2->setGeometry(94, 466, 120, 25);
  Button3 = new QPushButton(QStringLiteral("Отмена"), this);
  Button3->setGeometry(222, 466, 97, 25);
  // A button with autoDefault takes over Enter while it has the focus; turning it off leaves Enter
  // to OK.
  for (QPushButton* b : {Button2, Button3}) b->setAutoDefault(false);

  connect(Button1, &QPushButton::clicked, this, &TForm8::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TForm8::Button2Click);
  connect(Button3, &QPushButton::clicked, this, &QDialog::close);
}

// Only loads the widgets; showing the dialog is left to the caller.
void TForm8::EditRow(int row, const std::string& seriesName) {
  row_ = row;
  Label1->setText(Q(seriesName));
  const AlarmLimits limits = state_.LimitsOfRow(row);
  const AlarmLimitsTexts texts = AlarmLimitsFieldTexts(limits);
  Edit1->setText(Q(texts.upper));
  Edit2->setText(Q(texts.lower));
  Edit3->setText(Q(texts.delay));
  Edit4->setText(Q(texts.totalDelay));
  Zones->ShowZones(limits);
  Edit1->setFocus();
}

// Checked as the settings dialog checks its group; a refused value keeps
// the dialog open with what the row had.
void TForm8::Button1Click() {
  if (row_ < 1 || row_ > kStyleTableSize) return;
  ZoneTableReading read;
  // The texts are read into local values first, so a ConversionError leaves the row's stored
  // limits as they were.
  try {
    AlarmLimitsTexts fields;
    fields.upper = Edit1->text().toStdString();
    fields.lower = Edit2->text().toStdString();
    fields.delay = Edit3->text().toStdString();
    fields.totalDelay = Edit4->text().toStdString();
    read = ReadZoneTable(fields, Zones->Rows());
  } catch (const ConversionError& e) {
    Dialogs().ShowError(e.what());
    return;
  }
  // The row is selected before the warning opens, so the user already sees which zone is meant
  // while reading it.
  if (read.faultRow) Zones->SelectRow(*read.faultRow);
  if (!read.reading.fault.empty()) {
    Dialogs().ShowWarning(read.reading.fault);
    return;
  }
  // This makes the limits the row's own even if nothing was edited: a row that showed the common
  // limits holds a copy of them after OK.
  state_.SeriesLimits[row_] = read.reading.limits;
  close();
}

void TForm8::Button2Click() {
  // An empty entry means that the row has no limits of its own. An invalid row is skipped, but the
  // dialog still closes, unlike with OK.
  if (row_ >= 1 && row_ <= kStyleTableSize) state_.SeriesLimits[row_].reset();
  close();
}

std::string OwnLimitsTip(const ProgramState& state, int row) {
  // The range is tested before the table is indexed. An own entry whose LimitsText is empty still
  // gets a tip, ending in "нет", which tells it apart from a row without an entry.
  if (row < 1 || row > kStyleTableSize || !state.SeriesLimits[row]) return {};
  const std::string limits = LimitsText(*state.SeriesLimits[row]);
  return "Свои пределы ряда: " + (limits.empty() ? std::string("нет") : limits);
}

}  // namespace vx
