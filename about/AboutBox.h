#pragma once
// The About box "О программе": program name and version, the maker, and the
// maker's web address and e-mail as links.
#include <QDialog>

#include "app/ProgramState.h"

class QLabel;
class QPushButton;

namespace vx {

class TForm5 : public QDialog {
  Q_OBJECT

 public:
  explicit TForm5(ProgramState& state, QWidget* parent = nullptr);

 private:
  ProgramState& state_;
};

}  // namespace vx
