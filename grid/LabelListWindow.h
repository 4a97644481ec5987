#pragma once
// The label list window "Ярлык": the label block of a file, one line per
// item. It stays open beside the main window and keeps its lines until it is
// closed; it fills itself again only when it next becomes visible.
#include <QWidget>

#include "state/ProgramState.h"

class QListWidget;
class QShowEvent;

namespace vx {

class TForm2 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm2(ProgramState& state, QWidget* parent = nullptr);

  QListWidget* ListBox1;

  void FormShow();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  ProgramState& state_;
};

}  // namespace vx
