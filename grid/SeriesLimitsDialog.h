#pragma once
// The row dialog "Пределы ряда": a grid row's own alarm limits, delays and
// zones, which replace the common ones of "Настройка вида графика" for its series.
// Opened from the row's context menu.
#include <QDialog>
#include <string>

#include "state/ProgramState.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace vx {

class AlarmZonesEditor;

inline constexpr const char* kSeriesLimitsCaption = "Пределы ряда";

class TForm8 : public QDialog {
  Q_OBJECT

 public:
  explicit TForm8(ProgramState& state, QWidget* parent = nullptr);

  QLabel* Label1;  // the series name
  QLabel *Label2, *Label3, *Label4, *Label5;
  QLineEdit *Edit1, *Edit2, *Edit3, *Edit4;  // upper, lower, delay, total delay
  // "Зоны тревоги": each limit's own delays and the row's further zones.
  QLabel* Label6;
  AlarmZonesEditor* Zones;
  QPushButton* Button1;  // "OK"
  QPushButton* Button2;  // "Как для всех"
  QPushButton* Button3;  // "Отмена"

  // The row the dialog edits next, with the name its series has: the fields
  // show the row's own limits, or the common ones for a row without.
  void EditRow(int row, const std::string& seriesName);

  void Button1Click();
  void Button2Click();

 private:
  ProgramState& state_;
  int row_ = 0;
};

// The row dialog, created with the other windows and hidden.
extern TForm8* Form8;

// What the name cell's tooltip says of a row's own limits; "" for a row
// judged by the common ones.
std::string OwnLimitsTip(const ProgramState& state, int row);

}  // namespace vx
