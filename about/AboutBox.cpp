#include "about/AboutBox.h"

namespace vx {

TForm5::TForm5(ProgramState& state, QWidget* parent) : QDialog(parent), state_(state) {
  setWindowTitle(QStringLiteral("О программе"));
}

}  // namespace vx
