/*
 * Edits the marker style of one row directly in the state's style tables. Showing the dialog runs
 * FormActivate, which clicks the hidden Button1 to load the row; checking another kind goes
 * through ApplyMarkerChoice. Colours, and the choice of no marker, are stored at once, while the
 * kind and the size are stored by FormClose. OK, Escape and the window's close button all reach
 * closeEvent, so there is no way out that discards the changes, and a refused size keeps the
 * dialog open.
 */
#include "grid/MarkerDialog.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>

#include "state/DialogLayer.h"
#include "common/Convert.h"
#include "grid/FieldLabels.h"

// The pictures live in a static library's resource objects, which the linker
// drops unless something refers to them.
static void InitDialogPictures() { Q_INIT_RESOURCE(dialogs); }

namespace vx {
namespace {

// Red is the lowest byte of a TColor: 0x0000FF becomes pure red and 0xFF0000 pure blue.
// SwatchColor packs the bytes back in the same order.
QColor ToQColor(TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

void SetSwatchColor(QLineEdit& swatch, TColor c) {
  QPalette p = swatch.palette();
  p.setColor(QPalette::Base, ToQColor(c));
  swatch.setPalette(p);
}

// The position is relative to the parent, here the group box, while the radio buttons are placed
// relative to the dialog.
QLabel* Picture(QWidget* parent, const char* file, int top) {
  auto* image = new QLabel(parent);
  image->setGeometry(16, top, 17, 18);
  image->setPixmap(QPixmap(QString(":/dialogs/") + file + ".png"));
  return image;
}

}  // namespace

TForm3::TForm3(ProgramState& state, QWidget* parent) : QDialog(parent), state_(state) {
  InitDialogPictures();
  setWindowTitle(QStringLiteral("Маркер"));
  setFixedSize(180, 315);
  QFont font("Tahoma");
  font.setPixelSize(11);
  setFont(font);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  setAutoFillBackground(true);

  GroupBox1 = new QGroupBox(this);
  GroupBox1->setGeometry(8, 8, 161, 267);

  Image10 = Picture(GroupBox1, "marker_square", 24);
  Image11 = Picture(GroupBox1, "marker_diamond", 47);
  Image12 = Picture(GroupBox1, "marker_triangle", 71);
  Image17 = Picture(GroupBox1, "marker_circle", 95);
  Image14 = Picture(GroupBox1, "marker_star", 119);
  Image15 = Picture(GroupBox1, "marker_short_bar", 141);
  Image16 = Picture(GroupBox1, "marker_long_bar", 164);
  Image13 = Picture(GroupBox1, "marker_x", 187);
  Image18 = Picture(GroupBox1, "marker_plus", 210);

  // The radio buttons sit on the dialog itself, over the group box, so that
  // they form one group of ten.
  kinds_ = new QButtonGroup(this);
  kinds_->setExclusive(true);
  // The order matters: entry k - 1 receives the button with group id k, and that id is the value
  // stored in SeriesMarkerStyle.
  QRadioButton** buttons[] = {&RadioButton1, &RadioButton2, &RadioButton3,
                              &RadioButton4, &RadioButton5, &RadioButton6,
                              &RadioButton7, &RadioButton8, &RadioButton9};
  for (int k = 1; k <= 9; ++k) {
    auto* b = new QRadioButton(this);
    // The buttons are 23 pixels apart: kind 1 is at y = 31, kind 9 at 31 + 23 * 8 = 215.
    b->setGeometry(47, 31 + 23 * (k - 1), 25, 17);
    kinds_->addButton(b, k);
    *buttons[k - 1] = b;
  }
  RadioButton10 = new QRadioButton(QStringLiteral("без маркера"), this);
  RadioButton10->setGeometry(24, 238, 113, 17);
  // Id 0 equals the stored style for no marker, so CheckedKind can return the group's id without a
  // translation.
  kinds_->addButton(RadioButton10, 0);
  RadioButton1->setChecked(true);

  Label2 = new QLabel(QStringLiteral("цвет:"), GroupBox1);
  Label2->move(70, 27);
  Edit1 = new QLineEdit(GroupBox1);
  Edit1->setGeometry(114, 21, 33, 21);
  Label3 = new QLabel(QStringLiteral("фон:"), GroupBox1);
  Label3->move(70, 50);
  Edit2 = new QLineEdit(GroupBox1);
  Edit2->setGeometry(114, 48, 33, 21);
  Label1 = new QLabel(QStringLiteral("размер:"), GroupBox1);
  Label1->move(70, 92);
  Edit3 = new QLineEdit(QStringLiteral("2"), GroupBox1);
  Edit3->setGeometry(114, 89, 31, 21);
  for (QLabel* l : {Label1, Label2, Label3}) l->adjustSize();
  KeepLabelsLeftOfFields({{Label2, Edit1}, {Label3, Edit2}, {Label1, Edit3}});
  SetStyleFieldsVisible(false);

  // The swatches are coloured rectangles: no text cursor, no typing.
  fore_ = {Edit1, &ProgramState::SeriesMarkerForeColor, 0};
  // Each swatch carries a pointer to its own state table, so ChooseSwatchColor can serve both
  // without knowing which one was clicked.
  back_ = {Edit2, &ProgramState::SeriesMarkerBackColor, 0};
  for (Swatch* s : {&fore_, &back_}) {
    s->edit->setCursor(Qt::ArrowCursor);
    s->edit->setContextMenuPolicy(Qt::NoContextMenu);
    s->edit->installEventFilter(this);
  }
  connect(Edit1, &QLineEdit::textChanged, this, &TForm3::Edit1Change);
  connect(Edit2, &QLineEdit::textChanged, this, &TForm3::Edit2Change);

  Button1 = new QPushButton(QStringLiteral("Button1"), this);
  Button1->setGeometry(78, 238, 75, 25);
  Button1->setAutoDefault(false);
  Button1->hide();
  Button2 = new QPushButton(QStringLiteral("OK"), this);
  Button2->setGeometry(47, 281, 75, 25);
  Button2->setDefault(true);

  // Connected after the design state is set: only real changes of the
  // checked button run the choice, whether the user or the load step checks.
  for (QAbstractButton* b : kinds_->buttons())
    connect(b, &QAbstractButton::toggled, this, [this](bool on) {
      if (on) ApplyMarkerChoice();
    });
  connect(Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TForm3::Button2Click);
}

// Rows count from 1. The style tables have kStyleTableSize + 1 entries, so the last row is a valid
// index and entry 0 is not used here. Code that indexes a table by MarkerRow must pass this test
// first.
bool TForm3::RowValid() const {
  return state_.MarkerRow >= 1 && state_.MarkerRow <= kStyleTableSize;
}

QRadioButton* TForm3::KindButton(int kind) const {
  return static_cast<QRadioButton*>(kinds_->button(kind));
}

// The group reports -1 when no button is checked; that counts as no marker.
int TForm3::CheckedKind() const { return kinds_->checkedId() < 0 ? 0 : kinds_->checkedId(); }

TColor TForm3::SwatchColor(const QLineEdit& swatch) {
  const QColor c = swatch.palette().color(QPalette::Base);
  return static_cast<TColor>(c.red() | (c.green() << 8) | (c.blue() << 16));
}

void TForm3::SetStyleFieldsVisible(bool visible) {
  for (QWidget* w : std::initializer_list<QWidget*>{Label1, Label2, Label3, Edit1, Edit2, Edit3})
    w->setVisible(visible);
}

// Indexes the tables without a test, so the caller must have checked RowValid.
void TForm3::ShowStoredStyle() {
  const int m = state_.MarkerRow;
  SetSwatchColor(*Edit1, state_.SeriesMarkerForeColor[m]);
  SetSwatchColor(*Edit2, state_.SeriesMarkerBackColor[m]);
  Edit3->setText(QString::number(state_.SeriesMarkerSize[m]));
}

void TForm3::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Each opening is one activation; a later reactivation (after the colour
  // dialog, or switching back to the program) must not reload the row and
  // overwrite what the user is typing.
  if (!event->spontaneous()) FormActivate();
}

void TForm3::FormActivate() {
  update();
  // click() runs Button1Click before it returns, and it works although the button is hidden.
  Button1->click();
  update();
}

void TForm3::Button1Click() {
  if (!RowValid()) return;
  const int m = state_.MarkerRow;
  const int k = state_.SeriesMarkerStyle[m];
  // Checking button 10 runs ApplyMarkerChoice, which hides the style fields. The other branch
  // shows them itself, because setChecked emits nothing for a button that is already checked: on a
  // first opening with style 1, RadioButton1 is checked from the constructor.
  if (k == 0)
    RadioButton10->setChecked(true);
  else
    SetStyleFieldsVisible(true);
  // The range test protects KindButton, which returns null for an id that is not in the group. The
  // stored style is loaded explicitly for the same reason as the fields are shown: toggled may not
  // fire.
  if (k >= 1 && k <= 9) {
    KindButton(k)->setChecked(true);
    ShowStoredStyle();
  }
}

void TForm3::ApplyMarkerChoice() {
  if (RadioButton10->isChecked()) {
    // Zero is stored at once; a kind from 1 to 9 reaches the table only in FormClose.
    if (RowValid()) state_.SeriesMarkerStyle[state_.MarkerRow] = 0;
    SetStyleFieldsVisible(false);
    return;
  }
  SetStyleFieldsVisible(true);
  if (RowValid()) ShowStoredStyle();
}

void TForm3::ChooseSwatchColor(Swatch& swatch) {
  const auto chosen = Dialogs().ChooseColor(swatch.lastChosen);
  // Without a chosen colour the swatch, its memory and the table all stay unchanged.
  if (!chosen) return;
  // Keeps the three colour bytes and drops anything above them.
  const TColor c = *chosen & 0xFFFFFF;
  swatch.lastChosen = c;
  SetSwatchColor(*swatch.edit, c);
  // The colour goes to the table immediately, since ApplyMarkerChoice repaints the swatches from
  // there; a colour held only in the swatch would be lost when another kind is checked.
  if (RowValid()) (state_.*swatch.table)[state_.MarkerRow] = c;
}

void TForm3::Edit1Click() { ChooseSwatchColor(fore_); }
void TForm3::Edit2Click() { ChooseSwatchColor(back_); }

// clear() emits textChanged and so comes back here; the second call finds the text empty and
// stops.
void TForm3::KeepSwatchEmpty(QLineEdit& swatch) {
  if (!swatch.text().isEmpty()) swatch.clear();
}

void TForm3::Edit1Change() { KeepSwatchEmpty(*Edit1); }
void TForm3::Edit2Change() { KeepSwatchEmpty(*Edit2); }

// Presses of any mouse button on a swatch are swallowed, so the line edit does not handle them,
// but only the left button opens the colour dialog. Other events pass on unchanged.
bool TForm3::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      if (watched == Edit1) Edit1Click();
      if (watched == Edit2) Edit2Click();
    }
    if (watched == Edit1 || watched == Edit2) return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TForm3::Button2Click() { close(); }

bool TForm3::FormClose() {
  // With no valid row there is nowhere to store, so the dialog may simply close.
  if (!RowValid()) return true;
  const int m = state_.MarkerRow;
  // The kind is written before the size is checked, so it stays stored even when the size is
  // refused and the dialog remains open.
  state_.SeriesMarkerStyle[m] = CheckedKind();
  int size = 0;
  try {
    size = StrToInt(Edit3->text().toStdString());
  } catch (const ConversionError& e) {
    Dialogs().ShowError(e.what());
    return false;
  }
  // The chart refuses any other size, and the report would then blame the
  // row's file. Without a marker the size is not used and stays as typed.
  if (CheckedKind() != 0 && (size < kMinMarkerSize || size > kMaxMarkerSize)) {
    // For example, kind 3 accepts sizes 2 and 72 but stops here at 1 or 73.
    Dialogs().ShowMessage(kMarkerSizeOutOfRange);
    return false;
  }
  state_.SeriesMarkerSize[m] = size;
  return true;
}

void TForm3::closeEvent(QCloseEvent* event) {
  // An ignored close event leaves the dialog visible, with the typed size still there to correct.
  if (FormClose())
    event->accept();
  else
    event->ignore();
}

// Escape closes the dialog like its close button, through the same storing.
void TForm3::reject() { close(); }

}  // namespace vx
