/*
 * Runs other programs for tests and hands back exit code and output as plain strings.
 */
#include "tests/support/ExternalTools.h"

#include <QProcess>
#include <QStandardPaths>

namespace vx::test {

bool HaveTool(const std::string& name) {
  return !QStandardPaths::findExecutable(QString::fromStdString(name)).isEmpty();
}

ToolRun RunTool(const std::string& program, const std::vector<std::string>& args) {
  QProcess process;
  QStringList list;
  for (const std::string& a : args) list << QString::fromStdString(a);
  process.start(QString::fromStdString(program), list);
  ToolRun run;
  // False when the program could not start as well as after 60 seconds; the early return keeps
  // status -1 and both texts empty.
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished();
    return run;
  }
  run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = process.readAllStandardOutput().toStdString();
  run.err = process.readAllStandardError().toStdString();
  return run;
}

}  // namespace vx::test
