#include "cli/VerifyRun.h"

#include <sys/stat.h>

#include "cli/BatchRun.h"
#include "report/SourceCheck.h"
#include "spreadsheet/XlsxReader.h"

namespace vx::cli {

void CheckVerifyOptions(const CliOptions& options) {
  for (const std::string& name : options.given)
    if (name != "--verify" && name != "--quiet")
      throw UsageError("Параметр --verify проверяет готовый отчет и не сочетается с " + name);
  if (options.files.empty()) throw UsageError("Параметру --verify нужен файл отчета: --verify ОТЧЕТ.xlsx [DIR]");
  if (options.files.size() > 2)
    throw UsageError("После --verify ОТЧЕТ.xlsx допускается одна папка, а задано: " +
                     std::to_string(options.files.size() - 1));
}

int RunVerify(const CliOptions& options, Console& console) {
  const std::string& report = options.files.at(0);
  const std::string folder = options.files.size() > 1 ? options.files[1] : std::string();
  if (!folder.empty()) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
      throw UsageError("Папка для поиска файлов не найдена: \"" + folder + "\"");
  }
  std::vector<RecordedSource> sources;
  try {
    sources = ReadRecordedSources(report);
  } catch (const sheet::SheetError& error) {  // no workbook, or one that cannot be read
    console.Message(error.what());
    return kExitUsage;
  } catch (const NoSourcesTableError& error) {
    console.Message(error.what());
    return kExitUsage;
  }
  if (sources.empty()) {
    console.Message("В отчете \"" + report + "\" нет ни одного источника");
    return kExitSomeLeftOut;
  }
  int changed = 0, missing = 0;
  SourceChecker checker(report, folder);
  for (const RecordedSource& source : sources) {
    const SourceCheck check = checker.Check(source);
    std::string line = std::string(SourceStateText(check.state)) + ": " + source.seriesName + " - " + check.checkedPath;
    if (check.state == SourceState::NotFound && !folder.empty()) line += " (и в папке \"" + folder + "\" нет)";
    if (!check.note.empty()) line += " (" + check.note + ")";
    console.Data(PrintableText(line) + "\n");
    changed += check.state == SourceState::Changed;
    missing += check.state == SourceState::NotFound;
  }
  if (changed == 0 && missing == 0) {
    console.Message("Все источники совпадают: " + std::to_string(sources.size()));
    return kExitAllIn;
  }
  console.Message("Источников: " + std::to_string(sources.size()) + ", изменено: " + std::to_string(changed) +
                  ", не найдено: " + std::to_string(missing));
  return kExitSomeLeftOut;
}

}  // namespace vx::cli
