/*
 * Shows the alarm zones in an editable table and reads them back as texts. The table's cells hold
 * the state: ShowZones fills them from the limits, Rows collects them again, and the add and
 * remove commands work on the rows directly. Rows 0 and 1 stand for the upper and lower limits;
 * their thresholds mirror two outside fields given to FollowLimitFields. Which rows may be added
 * or removed is decided by the Zone functions called here, not by the widget.
 */
#include "grid/AlarmZonesEditor.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include "state/DialogLayer.h"

namespace vx {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

constexpr int kRowHeight = 22;
constexpr int kHeaderHeight = 34;  // two lines of captions
// Leaves room for the header and kMaxAlarmZones rows, so a full table needs no vertical scrolling.
// The buttons and the note are placed below this height.
constexpr int kTableHeight = 2 + kHeaderHeight + static_cast<int>(kMaxAlarmZones) * kRowHeight;

// выше/ниже picked from a list, so that no other word can be typed; a
// letter typed on the cell picks the word it begins.
class DirectionDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
    auto* list = new QComboBox(parent);
    // The same two constants are written by SetRow and compared in Rows, so a picked word reads
    // back as the direction it names.
    list->addItems({QString::fromUtf8(kAboveText), QString::fromUtf8(kBelowText)});
    return list;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    auto* list = static_cast<QComboBox*>(editor);
    // The cast holds because createEditor makes nothing but a QComboBox. A cell text that matches
    // neither word leaves the list on its first entry, kAboveText.
    const int item = list->findText(index.data().toString());
    if (item >= 0) list->setCurrentIndex(item);
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    model->setData(index, static_cast<QComboBox*>(editor)->currentText());
  }
};

QTableWidgetItem* FixedItem(const QString& text, const QPalette& palette) {
  auto* item = new QTableWidgetItem(text);
  // Only the editable flag is cleared: the cell can still be selected, and the code can still
  // change its text, as ShowLimitThreshold does.
  item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  item->setForeground(palette.brush(QPalette::Disabled, QPalette::Text));
  return item;
}

}  // namespace

AlarmZonesEditor::AlarmZonesEditor(QWidget* parent) : QWidget(parent) {
  resize(kWidth, kHeight);
  Table = new QTableWidget(0, kColumns, this);
  Table->setGeometry(0, 0, kWidth, kTableHeight);
  // The labels create the header items; before this call horizontalHeaderItem would return null
  // for the tooltips below.
  Table->setHorizontalHeaderLabels({QStringLiteral("Зона"), QStringLiteral("Где"), QStringLiteral("Порог,\n°С"),
                                    QStringLiteral("Задержка,\nмин"), QStringLiteral("Суммарная,\nмин")});
  Table->horizontalHeaderItem(kDirectionColumn)->setToolTip(QStringLiteral("выше или ниже порога"));
  Table->horizontalHeaderItem(kDelayColumn)
      ->setToolTip(QStringLiteral("Тревога, когда одно отклонение длится столько минут"));
  Table->horizontalHeaderItem(kTotalColumn)
      ->setToolTip(QStringLiteral("Тревога, когда все отклонения вместе длятся столько минут"));
  Table->verticalHeader()->hide();
  Table->verticalHeader()->setDefaultSectionSize(kRowHeight);
  Table->horizontalHeader()->setFixedHeight(kHeaderHeight);
  // The columns fill the table's width, which holds them all.
  const int widths[kColumns] = {110, 44, 60, 72, 0};
  // Stops before the last column, which is stretched over the remaining width, so its 0 in the
  // array is not applied.
  for (int column = 0; column < kTotalColumn; ++column) Table->setColumnWidth(column, widths[column]);
  Table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  Table->horizontalHeader()->setStretchLastSection(true);
  Table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Table->setSelectionMode(QAbstractItemView::SingleSelection);
  // Tab leaves the table for the buttons; the arrows move inside it.
  Table->setTabKeyNavigation(false);
  Table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed);
  // The table does not take ownership of a delegate; having the table as its parent is what gets
  // it deleted.
  Table->setItemDelegateForColumn(kDirectionColumn, new DirectionDelegate(Table));

  AddButton = new QPushButton(QStringLiteral("Добавить зону"), this);
  AddButton->setGeometry(0, kTableHeight + 6, 120, 25);
  RemoveButton = new QPushButton(QStringLiteral("Удалить зону"), this);
  RemoveButton->setGeometry(128, kTableHeight + 6, 120, 25);
  // In a dialog an auto-default button is pressed by Enter while it has the focus; here Enter is
  // left to the dialog's own default button.
  for (QPushButton* b : {AddButton, RemoveButton}) b->setAutoDefault(false);
  NoteLabel = new QLabel(QStringLiteral("Пустая задержка верхнего или нижнего предела — как в полях "
                                        "«Задержка тревоги» и «Суммарная задержка»."),
                         this);
  NoteLabel->setWordWrap(true);
  NoteLabel->setGeometry(0, kTableHeight + 36, kWidth, kHeight - kTableHeight - 36);
  NoteLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  // Keys of the table itself, not of a cell being edited.
  auto* insert = new QShortcut(QKeySequence(Qt::Key_Insert), Table, nullptr, nullptr, Qt::WidgetShortcut);
  auto* remove = new QShortcut(QKeySequence(Qt::Key_Delete), Table, nullptr, nullptr, Qt::WidgetShortcut);
  connect(insert, &QShortcut::activated, this, &AlarmZonesEditor::AddButtonClick);
  connect(remove, &QShortcut::activated, this, &AlarmZonesEditor::RemoveButtonClick);
  connect(AddButton, &QPushButton::clicked, this, &AlarmZonesEditor::AddButtonClick);
  connect(RemoveButton, &QPushButton::clicked, this, &AlarmZonesEditor::RemoveButtonClick);
  connect(Table, &QTableWidget::currentCellChanged, this, &AlarmZonesEditor::EnableRemove);
  // Comes last because ShowZones ends in EnableRemove, which needs RemoveButton to exist. No limit
  // fields are followed yet at this point.
  ShowZones(AlarmLimits{});
}

// Keeps plain pointers, so both fields must live as long as this editor uses them. Call it once:
// each call adds connections and drops none. The fields' present texts are not copied here; they
// reach the table with the next change or the next ShowZones.
void AlarmZonesEditor::FollowLimitFields(QLineEdit* upper, QLineEdit* lower) {
  upperField_ = upper;
  lowerField_ = lower;
  connect(upper, &QLineEdit::textChanged, this, [this](const QString& text) { ShowLimitThreshold(0, text); });
  connect(lower, &QLineEdit::textChanged, this, [this](const QString& text) { ShowLimitThreshold(1, text); });
}

void AlarmZonesEditor::ShowLimitThreshold(int row, const QString& text) {
  // The item is null while the table has no such row, and the change is then dropped; ShowZones
  // later takes the text from the field itself.
  if (QTableWidgetItem* item = Table->item(row, kThresholdColumn)) item->setText(text.trimmed());
}

// The row must already exist, so callers set the row count first. Each setItem replaces the cell's
// former item, which the table deletes. In a row that cannot be removed, name, direction and
// threshold are fixed.
void AlarmZonesEditor::SetRow(int row, const AlarmZoneTexts& texts) {
  const bool fixed = !ZoneRowRemovable(static_cast<std::size_t>(row));
  const auto cell = [&](const std::string& text) {
    return fixed ? FixedItem(Q(text), palette()) : new QTableWidgetItem(Q(text));
  };
  Table->setItem(row, kNameColumn, cell(texts.name));
  Table->setItem(row, kDirectionColumn, cell(texts.above ? kAboveText : kBelowText));
  Table->setItem(row, kThresholdColumn, cell(texts.threshold));
  // A limit's delays are its own and typed here.
  Table->setItem(row, kDelayColumn, new QTableWidgetItem(Q(texts.delay)));
  Table->setItem(row, kTotalColumn, new QTableWidgetItem(Q(texts.total)));
  if (fixed) Table->item(row, kNameColumn)->setToolTip(QStringLiteral("Порог задается в поле слева"));
}

void AlarmZonesEditor::ShowZones(const AlarmLimits& limits) {
  const std::vector<AlarmZoneTexts> rows = ZoneTableRows(limits);
  Table->setRowCount(static_cast<int>(rows.size()));
  for (std::size_t row = 0; row < rows.size(); ++row) SetRow(static_cast<int>(row), rows[row]);
  // The thresholds of the limits are what their fields hold now.
  if (upperField_) ShowLimitThreshold(0, upperField_->text());
  if (lowerField_) ShowLimitThreshold(1, lowerField_->text());
  // The delay is editable in every row, unlike a limit row's first three cells.
  Table->setCurrentCell(0, kDelayColumn);
  // Called directly too, because currentCellChanged is not sent when the current cell was already
  // this one.
  EnableRemove();
}

std::vector<AlarmZoneTexts> AlarmZonesEditor::Rows() const {
  std::vector<AlarmZoneTexts> rows;
  const auto text = [this](int row, int column) {
    const QTableWidgetItem* item = Table->item(row, column);
    return item ? item->text().toStdString() : std::string();
  };
  for (int row = 0; row < Table->rowCount(); ++row)
    rows.push_back({text(row, kNameColumn), text(row, kDirectionColumn) != kBelowText, text(row, kThresholdColumn),
                    text(row, kDelayColumn), text(row, kTotalColumn)});
  return rows;
}

// Gives the fields as typed, without the trimming the table's copy gets. A field that is not
// followed leaves its text at the default.
AlarmLimitsTexts AlarmZonesEditor::FieldTexts() const {
  AlarmLimitsTexts fields;
  if (upperField_) fields.upper = upperField_->text().toStdString();
  if (lowerField_) fields.lower = lowerField_->text().toStdString();
  return fields;
}

void AlarmZonesEditor::SelectRow(std::size_t row) {
  if (row >= static_cast<std::size_t>(Table->rowCount())) return;
  const int r = static_cast<int>(row);
  // Goes to a cell that can be typed in: the threshold of an added zone, but the delay of a limit,
  // whose threshold is fixed. A row past the end is ignored above.
  Table->setCurrentCell(r, ZoneRowRemovable(row) ? kThresholdColumn : kDelayColumn);
  Table->setFocus();
}

void AlarmZonesEditor::AddButtonClick() {
  const std::vector<AlarmZoneTexts> rows = Rows();
  // An empty text means the zone may be added. The check comes before the table is touched, so a
  // refusal leaves it as it was.
  if (const std::string fault = ZoneRowAddFault(rows, FieldTexts()); !fault.empty()) {
    Dialogs().ShowWarning(fault);
    return;
  }
  const int row = Table->rowCount();
  Table->setRowCount(row + 1);
  // Built from the rows as they were before the empty one was appended, the same ones the check
  // saw.
  SetRow(row, NewZoneRow(rows));
  Table->setCurrentCell(row, kNameColumn);
  Table->setFocus();
  // Opens the name for typing at once; the cell must have its item by now, which SetRow has
  // created.
  Table->editItem(Table->item(row, kNameColumn));
}

void AlarmZonesEditor::RemoveButtonClick() {
  const int row = Table->currentRow();
  // Repeats the test of EnableRemove because the Delete shortcut arrives here even while the
  // button is disabled.
  if (row < 0 || !ZoneRowRemovable(static_cast<std::size_t>(row))) return;
  Table->removeRow(row);
  // Keeps the selection at the same place or on the new last row. Of four rows, removing row 3
  // leaves three, and min(3, 2) selects row 2; removing row 1 selects the row that moved up into
  // it.
  Table->setCurrentCell(std::min(row, Table->rowCount() - 1), kNameColumn);
  Table->setFocus();
  EnableRemove();
}

void AlarmZonesEditor::EnableRemove() {
  const int row = Table->currentRow();
  // currentRow is -1 when nothing is current. That is tested before the cast, which would turn it
  // into a huge row number.
  RemoveButton->setEnabled(row >= 0 && ZoneRowRemovable(static_cast<std::size_t>(row)));
}

}  // namespace vx
