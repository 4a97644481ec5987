#pragma once
// "Сохранение настройки": which visualized range the saved setup keeps, the
// one chosen now or a rule that gives the range anew each time the setup is
// opened ("прошлый месяц" for a monthly report).
#include <QDialog>
#include <optional>
#include <string>

#include "range/RangeChoice.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QShowEvent;
class QSpinBox;

namespace vx {

inline constexpr const char* kSetupRangeCaption = "Сохранение настройки";

class SetupRangeDialog : public QDialog {
  Q_OBJECT

 public:
  explicit SetupRangeDialog(QWidget* parent = nullptr);

  QGroupBox* GroupBox1;
  QRadioButton* RadioButton1;  // the range chosen now
  QRadioButton* RadioButton2;  // the last N days
  QSpinBox* SpinEdit1;         // N
  QLabel* Label1;              // "дней"
  QRadioButton* RadioButton3;  // last month
  QRadioButton* RadioButton4;  // this month
  QRadioButton* RadioButton5;  // the whole loaded range
  QPushButton *Button1, *Button2;  // OK, Отмена

  // Before showing: the rule in force and the texts of the range chosen now
  // ("05.03.2014 9:00 - 12.03.2014 17:30").
  void Prepare(const RangeChoice& current, const std::string& chosenNowText);
  // After OK: the kind chosen (a Fixed choice carries no bounds; the caller
  // reads them from the selectors); nullopt after Отмена or closing.
  const std::optional<RangeChoice>& Result() const { return result_; }

  void Button1Click();
  void RadioButtonClick();

 private:
  std::optional<RangeChoice> result_;
};

}  // namespace vx
