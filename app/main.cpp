#include <QApplication>
#include <clocale>

#include "app/QtDialogLayer.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Qt sets the locale from the environment; numbers written into workbooks
  // must keep the '.' of the C locale.
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setApplicationName("Vexplot");
  vx::QtDialogLayer dialogs;
  vx::SetDialogs(&dialogs);
  return 0;
}
