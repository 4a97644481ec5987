#pragma once
// The chart view settings dialog "Настройка вида графика": temperature axis
// range and step, time axis step and vertical grid lines, stored in the
// program state's chart settings by OK.
#include <QDialog>
#include <vector>

#include "state/ProgramState.h"
#include "settings/ChartSettingsRules.h"

class QButtonGroup;
class QCheckBox;
class QCloseEvent;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QShowEvent;

namespace vx {

class AlarmZonesEditor;

class TForm4 : public QDialog {
  Q_OBJECT

 public:
  explicit TForm4(ProgramState& state, QWidget* parent = nullptr);

  QGroupBox* GroupBox2;
  QCheckBox *CheckBox4, *CheckBox5;
  QLabel *Label3, *Label4;
  QLineEdit *Edit3, *Edit4;
  QGroupBox* GroupBox1;
  QCheckBox *CheckBox2, *CheckBox3;
  QLineEdit* Edit2;
  QGroupBox* RadioGroup2;
  QRadioButton *RadioGroup2Item0, *RadioGroup2Item1, *RadioGroup2Item2;
  QComboBox *ComboBox2, *ComboBox3;
  QCheckBox* CheckBox1;
  QPushButton* Button1;
  // "Пределы тревоги": upper and lower limit, alarm delay and total delay
  // in minutes.
  QGroupBox* GroupBox3;
  QLabel *Label5, *Label6, *Label7, *Label8;
  QLineEdit *Edit5, *Edit6, *Edit7, *Edit8;
  // "Организация": the maker the report names, remembered between runs.
  QLabel* Label9;
  QLineEdit* Edit9;
  // "Зоны тревоги" beside the original controls: each limit's own delays
  // and the further zones; and the energy of activation the kinetic
  // temperature is made with.
  QGroupBox* GroupBox4;
  AlarmZonesEditor* Zones;
  QLabel* Label10;
  QLineEdit* Edit10;

  // The selected item of RadioGroup2 (0 automatic, 1 hours, 2 days).
  int RadioGroup2ItemIndex() const;
  void SetRadioGroup2ItemIndex(int index);

  // Handlers.
  void FormShow();
  void CheckBox2Click();
  void CheckBox3Click();
  void CheckBox4Click();
  void CheckBox5Click();
  void RadioGroup2Click();
  void Button1Click();
  void FormClose();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 public slots:
  void reject() override;

 private:
  // Two check boxes of which exactly one is ticked: "Автоматически" and the
  // fixed value with its fields.
  struct CheckPair {
    QCheckBox* automatic = nullptr;
    QCheckBox* fixed = nullptr;
    std::vector<QWidget*> fields;           // enabled while the fixed box is ticked
    std::vector<QLineEdit*> emptiedOnAuto;  // emptied when the fixed box is unticked
  };
  void AutomaticClicked(CheckPair& pair);
  void FixedClicked(CheckPair& pair);
  static void SetEnabled(const CheckPair& pair, bool enabled);

  // What the controls hold, as OK reads them.
  ChartSettingsChoice Choice() const;
  AlarmLimitsTexts LimitsChoice() const;
  void ShowAlarmLimits();

  ProgramState& state_;
  QButtonGroup* timeModes_;
  CheckPair range_;
  CheckPair step_;
};

}  // namespace vx
