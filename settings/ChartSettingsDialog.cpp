#include "settings/ChartSettingsDialog.h"

#include <QCloseEvent>
#include <QShowEvent>

namespace vx {

TForm4::TForm4(ProgramState& state, QWidget* parent) : QDialog(parent), state_(state) {
  setWindowTitle(QStringLiteral("Настройка вида графика"));
}

void TForm4::showEvent(QShowEvent* event) { QDialog::showEvent(event); }
void TForm4::closeEvent(QCloseEvent* event) { event->accept(); }
void TForm4::reject() { close(); }

}  // namespace vx
