/*
 * Runs the report program as a child process and hands back its exit status and output, with
 * helpers that prepare input files and look at what was left behind. A run goes through
 * StartReportExe and then Finished; keeping the two apart lets several programs run at the same
 * time. All of it is compiled only when VX_REPORT_EXE gives the program's path.
 */
#include "tests/cli/ExeRun.h"

#include <QProcess>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>

#include "bench/LoggerFileMaker.h"

#ifdef VX_REPORT_EXE

namespace vx::cli {
namespace {

namespace fs = std::filesystem;

// The program must find its own way without a display, whatever platform
// the desktop set; under a decimal-comma locale the workbook's numbers must
// still be written with a point (where the machine has that locale).
void StartReportExe(QProcess& process, const std::vector<std::string>& args, const std::string& workingDir,
                    int fileSizeLimit) {
  if (!workingDir.empty()) process.setWorkingDirectory(QString::fromStdString(workingDir));
  QStringList list;
  for (const auto& a : args) list << QString::fromStdString(a);
  QString program = VX_REPORT_EXE;
  // Prepending in reverse gives bash -c SCRIPT PROGRAM ARGS, so the script sees the program as $0
  // and its arguments, unsplit, as $@. exec replaces the shell, so the exit status is the
  // program's own.
  if (fileSizeLimit > 0) {
    list.prepend(program);
    list.prepend(QStringLiteral("ulimit -f %1; exec \"$0\" \"$@\"").arg(fileSizeLimit));
    list.prepend(QStringLiteral("-c"));
    program = QStringLiteral("bash");
  }
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.remove("DISPLAY");
  env.remove("WAYLAND_DISPLAY");
  env.insert("LC_ALL", "ru_RU.UTF-8");
  process.setProcessEnvironment(env);
  process.start(program, list);
  // Closes standard input, so a program that reads it meets the end of the file instead of
  // waiting.
  process.closeWriteChannel();
}

ExeRun Finished(QProcess& process) {
  ExeRun run;
  // After a minute the program is killed and waited for again, so the QProcess is not destroyed
  // while its child still runs. The status stays -1.
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished();
    ADD_FAILURE() << "vexplot-report did not finish";
    return run;
  }
  run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = process.readAllStandardOutput().toStdString();
  run.err = process.readAllStandardError().toStdString();
  return run;
}

}  // namespace

std::vector<std::string> ExeRun::OutLines() const {
  std::vector<std::string> lines;
  std::istringstream in(out);
  // A newline at the very end adds no empty line, but blank lines in between are kept.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

ExeRun RunReportExe(const std::vector<std::string>& args, const std::string& workingDir, int fileSizeLimit) {
  QProcess process;
  StartReportExe(process, args, workingDir, fileSizeLimit);
  return Finished(process);
}

std::vector<ExeRun> RunReportExeTogether(const std::vector<std::vector<std::string>>& argsOfEach) {
  std::vector<std::unique_ptr<QProcess>> processes;
  for (const auto& args : argsOfEach) {
    // QProcess cannot be copied or moved, so the vector holds pointers.
    processes.push_back(std::make_unique<QProcess>());
    StartReportExe(*processes.back(), args, "", 0);
  }
  std::vector<ExeRun> runs;
  // Results are collected in the order of the arguments, whichever program ends first.
  for (auto& process : processes) runs.push_back(Finished(*process));
  return runs;
}

std::string WorkbookXml(const std::string& path, const std::string& part) {
  QProcess unzip;
  QStringList args{"-p", QString::fromStdString(path)};
  if (!part.empty()) args << QString::fromStdString(part);
  unzip.start("unzip", args);
  // An empty result stands for any failure, including a part that the package does not hold.
  if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0) return {};
  return unzip.readAllStandardOutput().toStdString();
}

std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  // The directory iterator promises no order; sorting makes the lists comparable.
  std::sort(names.begin(), names.end());
  return names;
}

std::string WriteNumbered(const test::TempDir& dir, const std::string& name, TDateTime first, double base) {
  bench::LoggerFileRecipe recipe;
  recipe.firstReading = first;
  recipe.count = 12;
  recipe.temperature = [base](long long i) { return base + static_cast<double>(i); };
  const std::string path = dir.file(name);
  bench::WriteLoggerFile(path, recipe);
  return path;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

void ReportExe::SetUp() {
  out = in.path() + "/out";
  fs::create_directory(out);
}

}  // namespace vx::cli

#endif  // VX_REPORT_EXE
