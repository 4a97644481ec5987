#include <QApplication>
#include <QIcon>
#include <algorithm>
#include <clocale>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/MainWindow.h"
#include "app/QtDialogLayer.h"
#include "common/UnfinishedFiles.h"

int main(int argc, char** argv) {
  // Before any thread exists: a report interrupted by a signal leaves no
  // unfinished workbook, and a write past the file-size limit fails with a
  // message.
  vx::InstallInterruptCleanup();
  QApplication app(argc, argv);
  // Qt sets the locale from the environment; numbers written into workbooks
  // must keep the '.' of the C locale.
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setApplicationName("Vexplot");
  // Lets the desktop match the windows with the installed menu entry and
  // icon; a program run from its build folder finds no such icon.
  QGuiApplication::setDesktopFileName(QStringLiteral(VX_APP_ID));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral(VX_APP_ID)));
  vx::InstallQtTranslations();
  vx::QtDialogLayer dialogs;
  vx::SetDialogs(&dialogs);

  // QApplication has taken its own options out of argv; the rest are files,
  // kept as the bytes the system gave.
  std::error_code ec;
  const std::vector<std::string> files = vx::FilesFromArguments(
      std::vector<std::string>(argv + std::min(argc, 1), argv + argc),
      std::filesystem::current_path(ec).string());

  vx::ProgramState state;
  std::unique_ptr<vx::TForm1> mainWindow = vx::CreateProgramWindows(state);
  vx::ShowProgramWindow(*mainWindow, files);
  const int exitCode = app.exec();
  mainWindow.reset();
  vx::SetDialogs(nullptr);
  return exitCode;
}
