#include <QApplication>
#include <clocale>

#include "app/MainWindow.h"
#include "app/QtDialogLayer.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Qt sets the locale from the environment; numbers written into workbooks
  // must keep the '.' of the C locale.
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setApplicationName("Vexplot");
  vx::StandardDialogTexts standardTexts;
  QApplication::installTranslator(&standardTexts);
  vx::QtDialogLayer dialogs;
  vx::SetDialogs(&dialogs);

  vx::ProgramState state;
  std::unique_ptr<vx::TForm1> mainWindow = vx::CreateProgramWindows(state);
  mainWindow->show();
  const int exitCode = app.exec();
  mainWindow.reset();
  vx::SetDialogs(nullptr);
  return exitCode;
}
