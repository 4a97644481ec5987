#pragma once
// The dialog "Пояснение к отклонению" of the chart window: what caused an
// excursion, what was done about it and who says so, kept with the
// program's explanations (tied to the logger, the zone and the start), which
// a saved setup keeps and every later report's log shows.
#include <QDialog>

#include "state/ProgramState.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace vx {

inline constexpr const char* kExplanationCaption = "Пояснение к отклонению";

class TForm9 : public QDialog {
  Q_OBJECT

 public:
  explicit TForm9(ProgramState& state, QWidget* parent = nullptr);

  QLabel* Label1;  // the excursion: series, zone, start and end
  QLabel *Label2, *Label3, *Label4;
  QLineEdit *Edit1, *Edit2, *Edit3;  // cause, action taken, who
  QPushButton* Button1;              // "OK"
  QPushButton* Button2;              // "Отмена"

  // The excursion the dialog explains next, with what is stored of it.
  void EditExplanation(const ExcursionLogEntry& entry);

  // Stores the texts (all blank: the explanation goes) and closes.
  void Button1Click();

 private:
  ProgramState& state_;
  ExcursionExplanation explanation_;
};

}  // namespace vx
