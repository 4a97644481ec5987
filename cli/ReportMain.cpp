// vexplot-report: the Vexplot report from the command line, for scripts and
// scheduled tasks.
#include <unistd.h>

#include <QGuiApplication>
#include <clocale>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cli/BatchRun.h"
#include "cli/CliOptions.h"
#include "cli/Console.h"
#include "cli/RegisterRun.h"
#include "cli/VerifyRun.h"
#include "common/UnfinishedFiles.h"

namespace {

// Qt reads only messages it must not swallow; its chatter about fonts or
// runtime folders would drown the program's own lines on standard error.
void QuietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtCriticalMsg || type == QtFatalMsg)
    std::cerr << vx::cli::PrintableText(text.toStdString()) << '\n';
}

// The message and where to read more: the whole help would push the message
// off the screen.
int UsageFailure(const std::string& message) {
  std::cerr << "vexplot-report: " << vx::cli::PrintableText(message) << "\n"
            << "Подробнее: vexplot-report --help\n";
  return vx::cli::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  // Before any thread exists: an interrupted run leaves no unfinished file.
  vx::InstallInterruptCleanup();
  // Taken before Qt sees the command line: it would take "-platform" or
  // "-style" and their values for itself.
  const std::vector<std::string> args(argv + 1, argv + argc);
  vx::cli::CliOptions options;
  try {
    options = vx::cli::ParseArguments(args);
  } catch (const vx::cli::UsageError& error) {
    return UsageFailure(error.what());
  }
  if (options.help) {
    std::cout << vx::cli::UsageText();
    return vx::cli::kExitAllIn;
  }
  if (options.version) {
    std::cout << vx::cli::VersionText();
    return vx::cli::kExitAllIn;
  }

  if (options.verify || options.registerList || options.registerCheck) {
    // Reading a workbook, a PDF or the register and hashing files needs no GUI.
    vx::cli::Console console(std::cout, std::cerr, false);
    try {
      return options.verify ? vx::cli::RunVerify(options, console) : vx::cli::RunRegister(options, console);
    } catch (const vx::cli::UsageError& error) {
      return UsageFailure(error.what());
    } catch (const std::exception& error) {
      console.Message(error.what());
      return vx::cli::kExitUsage;
    }
  }

  // The chart's PDF is painted with QtGui, which needs a platform even where
  // there is no display (a scheduled task, a remote shell). No window is ever
  // shown, so the offscreen one always serves; a platform set for the desktop
  // (xcb without a display) would abort the run.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  qInstallMessageHandler(QuietQtMessages);
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QGuiApplication app(qtArgc, qtArgv);
  QGuiApplication::setApplicationName("Vexplot");
  // Qt switched the process to the user's locale; numbers in the workbook are
  // written with printf and must keep the decimal point.
  std::setlocale(LC_NUMERIC, "C");

  vx::cli::Console console(std::cout, std::cerr, !options.quiet && ::isatty(STDERR_FILENO));
  try {
    return vx::cli::RunBatch(options, console);
  } catch (const vx::cli::UsageError& error) {
    return UsageFailure(error.what());
  } catch (const std::exception& error) {
    console.Message(error.what());
    console.Message("Отчет не записан");
    return vx::cli::kExitUsage;
  }
}
