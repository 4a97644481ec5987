#pragma once
// The zone table of the dialogs "Настройка вида графика" and "Пределы ряда":
// the upper and the lower limit in its first two rows (their own delays
// typed here, their thresholds followed from the limit fields), then up to
// eight zones in all, each a name, выше/ниже, a threshold, a delay and a
// total delay. Worked by keyboard alone: the arrows move between cells,
// typing or F2 edits one, Insert adds a zone and Delete removes the current
// one; Tab leaves the table for its buttons. What the rows mean is the
// widget-free unit's (stats/AlarmZoneTable.h); this only shows them.
#include <QWidget>
#include <cstddef>
#include <vector>

#include "stats/AlarmZoneTable.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace vx {

class AlarmZonesEditor : public QWidget {
  Q_OBJECT

 public:
  // Columns of the table.
  enum Column { kNameColumn, kDirectionColumn, kThresholdColumn, kDelayColumn, kTotalColumn, kColumns };
  static constexpr int kWidth = 372;
  static constexpr int kHeight = 280;

  explicit AlarmZonesEditor(QWidget* parent = nullptr);

  QTableWidget* Table;
  QPushButton* AddButton;     // "Добавить зону"
  QPushButton* RemoveButton;  // "Удалить зону"
  QLabel* NoteLabel;          // what a limit's blank delay means

  // The upper and the lower limit's fields, whose texts the first two rows
  // show as their thresholds.
  void FollowLimitFields(QLineEdit* upper, QLineEdit* lower);
  // The rows of stored limits, in place of what the table held.
  void ShowZones(const AlarmLimits& limits);
  // The rows as typed, the limits' two first.
  std::vector<AlarmZoneTexts> Rows() const;
  // The row a refused OK names becomes the current one, its first cell the
  // user types into.
  void SelectRow(std::size_t row);

  // A further zone at the end, its name ready to be typed over; refused
  // with the check's message where the limits already hold eight zones.
  void AddButtonClick();
  // The current row, where it is a further zone's.
  void RemoveButtonClick();

 private:
  void SetRow(int row, const AlarmZoneTexts& texts);
  AlarmLimitsTexts FieldTexts() const;
  void ShowLimitThreshold(int row, const QString& text);
  void EnableRemove();

  QLineEdit* upperField_ = nullptr;
  QLineEdit* lowerField_ = nullptr;
};

}  // namespace vx
