/*
 * Lets the user choose how a text table is read and shows the result at once. A control passes its
 * new value to the TableImport object, then ChoiceChange refills the controls and the preview from
 * that object. The dialog keeps no copy of the choices: they stay in the object even after a
 * cancel, which only gives a rejected result, and the object must outlive the dialog. While
 * ShowChoices fills the controls, showing_ keeps their signals from being taken for user input.
 */
#include "grid/TableImportDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

namespace vx {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The items of the fixed lists, in the order of their values.
constexpr TableEncoding kEncodings[] = {TableEncoding::Automatic, TableEncoding::Utf8, TableEncoding::Windows1251,
                                        TableEncoding::Utf16};
// The order must match the captions given to ComboBox2, because the list index selects the entry:
// index 2 is the tab in both. The same holds for the encodings and the date layouts with their
// lists.
constexpr char kDelimiters[] = {';', ',', '\t', kBlanksDelimiter};
constexpr DateLayout kDateLayouts[] = {DateLayout::DayMonthYearDots, DateLayout::DayMonthYearSlashes,
                                       DateLayout::MonthDayYearSlashes, DateLayout::YearMonthDay};

// Turns a value back into its list index, so '\t' in kDelimiters gives 2. A value that is not in
// the array gives 0, and the list then shows its first item.
template <class T, std::size_t N>
int IndexOf(const T (&values)[N], T value) {
  for (std::size_t i = 0; i < N; ++i)
    if (values[i] == value) return static_cast<int>(i);
  return 0;
}

QComboBox* List(QWidget* parent, std::initializer_list<const char*> items) {
  auto* box = new QComboBox(parent);
  for (const char* item : items) box->addItem(QString::fromUtf8(item));
  return box;
}

// A list of the columns by number and name; `none` first when not needed.
void FillColumns(QComboBox* box, const std::vector<std::string>& names, const char* none) {
  // Clearing and refilling changes the current index and emits signals, so call this only while
  // showing_ is set. Column numbers are shown from 1: the column at index 0 named "T" reads "1 -
  // T".
  box->clear();
  if (none) box->addItem(QString::fromUtf8(none));
  for (std::size_t c = 0; c < names.size(); ++c) box->addItem(QString::number(c + 1) + " - " + Q(names[c]));
}

}  // namespace

TForm10::TForm10(TableImport& import, QWidget* parent) : QDialog(parent), import_(import) {
  setWindowTitle(QString::fromUtf8(kTableImportCaption));
  QFont font("Tahoma");
  font.setPixelSize(11);
  setFont(font);

  Label1 = new QLabel(Q("Файл: " + import.Path()), this);
  Label1->setTextInteractionFlags(Qt::TextSelectableByMouse);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setReadOnly(true);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setTabChangesFocus(true);
  StringGrid1 = new QTableWidget(this);
  StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringGrid1->verticalHeader()->setDefaultSectionSize(19);

  ComboBox1 = List(this, {"Автоматически", "UTF-8", "Windows-1251", "UTF-16"});
  ComboBox2 = List(this, {"Точка с запятой", "Запятая", "Табуляция", "Пробелы"});
  SpinEdit1 = new QSpinBox(this);
  SpinEdit1->setRange(0, 9999);
  CheckBox1 = new QCheckBox(QString::fromUtf8("Строка заголовков"), this);
  ComboBox3 = new QComboBox(this);
  ComboBox4 = new QComboBox(this);
  ComboBox5 = List(this, {"дд.мм.гггг", "дд/мм/гггг", "мм/дд/гггг", "гггг-мм-дд"});
  ComboBox6 = List(this, {"Запятая", "Точка"});
  ComboBox7 = new QComboBox(this);
  ComboBox8 = List(this, {"°С", "°F"});
  // Column names come from the file and can be long; with this policy the width follows the
  // minimum length of 12 characters set below, not the longest name.
  for (QComboBox* box : {ComboBox3, ComboBox4, ComboBox7}) box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  for (QComboBox* box : {ComboBox3, ComboBox4, ComboBox7}) box->setMinimumContentsLength(12);

  auto* choices = new QFormLayout;
  const auto row = [&](const char* caption, QWidget* field) {
    auto* label = new QLabel(QString::fromUtf8(caption), this);
    label->setBuddy(field);
    choices->addRow(label, field);
  };
  row("Кодировка", ComboBox1);
  row("Разделитель", ComboBox2);
  row("Строк до заголовка", SpinEdit1);
  choices->addRow(QString(), CheckBox1);
  row("Дата и время", ComboBox3);
  row("Время отдельно", ComboBox4);
  row("Порядок даты", ComboBox5);
  row("Десятичный знак", ComboBox6);
  row("Температура", ComboBox7);
  row("Единица", ComboBox8);

  Label2 = new QLabel(this);
  Label3 = new QLabel(this);
  Label4 = new QLabel(this);
  for (QLabel* label : {Label2, Label3, Label4}) {
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  }
  Label3->setStyleSheet(QStringLiteral("color: #A00000"));
  Label4->setStyleSheet(QStringLiteral("color: #A00000; font-weight: bold"));
  CheckBox2 = new QCheckBox(QString::fromUtf8("Применить ко всем"), this);
  CheckBox2->setToolTip(QString::fromUtf8("Так же прочитать остальные выбранные файлы с теми же заголовками"));
  // The tooltip promises the choice only for files with the same headers, so the box is enabled
  // only when this table has a signature.
  CheckBox2->setEnabled(!import.Signature().empty());
  Button1 = new QPushButton(QStringLiteral("OK"), this);
  Button1->setDefault(true);
  Button2 = new QPushButton(QString::fromUtf8("Отмена"), this);
  Button2->setAutoDefault(false);

  auto* grid = new QGridLayout(this);
  grid->addWidget(Label1, 0, 0, 1, 2);
  grid->addWidget(Memo1, 1, 0);
  grid->addWidget(StringGrid1, 2, 0);
  // The choices span grid rows 1 and 2, beside both the raw text and the table.
  grid->addLayout(choices, 1, 1, 2, 1);
  grid->addWidget(Label2, 3, 0, 1, 2);
  grid->addWidget(Label3, 4, 0, 1, 2);
  grid->addWidget(Label4, 5, 0, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(CheckBox2);
  buttons->addStretch();
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  grid->addLayout(buttons, 6, 0, 1, 2);
  grid->setColumnStretch(0, 1);
  // Extra height is shared 1 to 2 between the raw text and the table, and the other rows get none
  // of it.
  grid->setRowStretch(1, 1);
  grid->setRowStretch(2, 2);
  resize(860, 560);

  // Each control sets its one choice; the file is read again after it.
  const auto on = [this](QComboBox* box, auto set) {
    connect(box, &QComboBox::currentIndexChanged, this, [this, set](int index) {
      // Skips changes made by ShowChoices, and the index -1 of a list with nothing selected, which
      // would read before the start of the arrays.
      if (showing_ || index < 0) return;
      set(index);
      ChoiceChange();
    });
  };
  on(ComboBox1, [this](int i) { import_.SetEncoding(kEncodings[i]); });
  on(ComboBox2, [this](int i) { import_.SetDelimiter(kDelimiters[i]); });
  on(ComboBox3, [this](int i) { import_.SetTimeColumn(static_cast<std::size_t>(i)); });
  on(ComboBox4, [this](int i) {
    // Item 0 is "нет", so the columns are shifted by one: item 3 means column index 2. ShowChoices
    // adds the one back.
    import_.SetClockColumn(i == 0 ? std::nullopt : std::optional<std::size_t>(static_cast<std::size_t>(i - 1)));
  });
  on(ComboBox5, [this](int i) { import_.SetDates(kDateLayouts[i]); });
  on(ComboBox6, [this](int i) { import_.SetDecimal(i == 0 ? DecimalMark::Comma : DecimalMark::Point); });
  on(ComboBox7, [this](int i) { import_.SetTemperatureColumn(static_cast<std::size_t>(i)); });
  on(ComboBox8, [this](int i) { import_.SetUnit(i == 0 ? TemperatureUnit::Celsius : TemperatureUnit::Fahrenheit); });
  connect(SpinEdit1, &QSpinBox::valueChanged, this, [this](int lines) {
    // The spin box and the header box need the same guard as the lists, since setValue and
    // setChecked emit signals too.
    if (showing_) return;
    import_.SetSkip(static_cast<std::size_t>(lines));
    ChoiceChange();
  });
  connect(CheckBox1, &QCheckBox::toggled, this, [this](bool header) {
    if (showing_) return;
    import_.SetHeader(header);
    ChoiceChange();
  });
  // Only sets a flag; it does not alter how this file is read, so no refresh follows.
  connect(CheckBox2, &QCheckBox::toggled, this, [this](bool all) { import_.applyToAll = all; });
  connect(Button1, &QPushButton::clicked, this, &TForm10::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

  // The first fill uses the same path as later ones and runs after the connections are made;
  // showing_ keeps it from writing back into the import.
  ShowChoices();
  ShowReading();
  // The first thing to decide is the one in doubt.
  if (!import.DatesChosen()) ComboBox5->setFocus();
  else Button1->setFocus();
}

// All controls are refilled, not just the one that was changed, so they show what the import holds
// after the setter. The column lists also have to follow the current column names.
void TForm10::ChoiceChange() {
  ShowChoices();
  ShowReading();
}

void TForm10::ShowChoices() {
  // Without the flag, each control filled here would call its setter and ChoiceChange, and so
  // enter this method again while the remaining controls still show old values.
  showing_ = true;
  const TableLayout& layout = import_.Layout();
  ComboBox1->setCurrentIndex(IndexOf(kEncodings, layout.encoding));
  ComboBox2->setCurrentIndex(IndexOf(kDelimiters, layout.delimiter));
  SpinEdit1->setValue(static_cast<int>(layout.skip));
  CheckBox1->setChecked(layout.header);
  const std::vector<std::string>& names = import_.ColumnNames();
  FillColumns(ComboBox3, names, nullptr);
  ComboBox3->setCurrentIndex(static_cast<int>(layout.timeColumn));
  FillColumns(ComboBox4, names, "нет");
  ComboBox4->setCurrentIndex(layout.clockColumn ? static_cast<int>(*layout.clockColumn) + 1 : 0);
  // Until an order has been chosen, the list shows no selection. Preselecting the first item would
  // hide the open question, and picking that same item would then emit no change.
  ComboBox5->setCurrentIndex(import_.DatesChosen() ? IndexOf(kDateLayouts, layout.dates) : -1);
  ComboBox6->setCurrentIndex(layout.decimal == DecimalMark::Comma ? 0 : 1);
  FillColumns(ComboBox7, names, nullptr);
  ComboBox7->setCurrentIndex(static_cast<int>(layout.temperatureColumn));
  ComboBox8->setCurrentIndex(layout.unit == TemperatureUnit::Celsius ? 0 : 1);
  showing_ = false;
}

void TForm10::ShowReading() {
  QString lines;
  for (const std::string& line : import_.Lines()) lines += Q(line) + '\n';
  Memo1->setPlainText(lines);

  const auto& rows = import_.Rows();
  const std::vector<std::string>& names = import_.ColumnNames();
  // clear() removes the items and headers but keeps the table's size, so both counts are set anew
  // before the cells are filled.
  StringGrid1->clear();
  StringGrid1->setColumnCount(static_cast<int>(names.size()));
  StringGrid1->setRowCount(static_cast<int>(rows.size()));
  QStringList captions;
  for (const std::string& name : names) captions << Q(name);
  StringGrid1->setHorizontalHeaderLabels(captions);
  // Rows may differ in length: cells beyond the named columns are left out, and missing ones stay
  // empty. The table takes ownership of the items.
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size() && c < names.size(); ++c)
      StringGrid1->setItem(static_cast<int>(r), static_cast<int>(c), new QTableWidgetItem(Q(rows[r][c])));
  // The rows keep the file's line numbers.
  QStringList numbers;
  const std::size_t first = import_.Layout().skip + (import_.Layout().header ? 2 : 1);
  for (std::size_t r = 0; r < rows.size(); ++r) numbers << QString::number(first + r);
  StringGrid1->setVerticalHeaderLabels(numbers);

  Label2->setText(Q(import_.ReadingsText()));
  const std::string bad = import_.BadLinesText();
  Label3->setText(Q(bad));
  // An empty label is hidden so that it takes no room in the layout.
  Label3->setVisible(!bad.empty());
  const std::string refusal = import_.Refusal();
  const std::string doubts = import_.DoubtsText();
  // A refusal takes precedence and is shown as it is; doubts appear only without one, wrapped as
  // "Проверьте: ... .". With neither, the text is empty and the next line hides the label.
  Label4->setText(Q(!refusal.empty() ? refusal : doubts.empty() ? std::string() : "Проверьте: " + doubts + "."));
  Label4->setVisible(!Label4->text().isEmpty());
  // Doubts alone do not block OK; only a refusal does. The button is updated on each refresh, so a
  // choice that removes the refusal enables it again.
  Button1->setEnabled(refusal.empty());
}

void TForm10::Button1Click() {
  // The button is already disabled while there is a refusal; asking the import again also covers a
  // call that does not come from the button.
  if (!import_.Refusal().empty()) return;
  accept();
}

}  // namespace vx
