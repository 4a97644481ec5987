/*
 * Appends records to the register of reports, and lists or checks it. RunRegister reads the lines
 * once, then either filters them for RegisterListing or tests each line and the files they name.
 * Problem gives both paths the same wording for a damaged line. Results go out through
 * Console::Data and remarks through Console::Message, which keeps the two apart when a listing is
 * saved as CSV.
 */
#include "cli/RegisterRun.h"

#include <sys/stat.h>

#include <filesystem>

#include "cli/BatchRun.h"
#include "pdf/PdfSigning.h"
#include "report/ReportInfo.h"
#include "state/Session.h"
#include "stats/StatisticsTable.h"

namespace vx::cli {
namespace {

std::string Names(const std::vector<RegisteredFile>& files) {
  std::string text;
  for (const RegisteredFile& f : files) text += (text.empty() ? "" : ", ") + f.path;
  return text;
}

std::string Signers(const std::vector<RegisteredSigner>& signers) {
  std::string text;
  for (const RegisteredSigner& s : signers) text += (text.empty() ? "" : ", ") + s.meaning + " - " + s.name;
  return text;
}

// An empty text means the line is sound in itself; its link to the line before is tested apart, by
// Chained in RunRegister. The missing record is tested first, so the second wording is for a torn
// line that could still be read.
std::string Problem(const RegisterLine& line) {
  if (!line.record) return "строка " + std::to_string(line.number) + " не читается (запись прервана или испорчена)";
  if (!line.complete) return "строка " + std::to_string(line.number) + " оборвана: запись прервана";
  return {};
}

}  // namespace

std::string RegisterPathOfProgram() {
  std::error_code ec;
  // The link names the running executable whatever the current folder is; if it cannot be read,
  // the current folder stands in.
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return FoldersOfProgram(ec ? std::string(".") : exe.parent_path().string()).RegisterPath();
}

bool EnterInRegister(const RegisterRecord& record, Console& console) {
  const std::string path = RegisterPathOfProgram();
  try {
    // Thrown inside the try, so a missing folder is reported in the same way as a failed write.
    if (path.empty()) throw RegisterError("нет папки для реестра отчетов");
    AppendToRegister(path, record);
    return true;
  } catch (const std::exception& e) {
    console.Message(std::string("Отчет не внесен в реестр отчетов: ") + e.what());
    return false;
  }
}

void CheckRegisterOptions(const CliOptions& options) {
  // With both modes given, `mode` is --register-check, and --register is then refused beside it.
  const char* mode = options.registerCheck ? "--register-check" : "--register";
  for (const std::string& name : options.given) {
    // These two shape a listing, so --register --csv passes and --register-check --csv is refused.
    const bool listing = name == "--from" || name == "--csv";
    if (name != mode && name != "--quiet" && !(listing && !options.registerCheck))
      throw UsageError(std::string("Параметр ") + mode + " не сочетается с " + name);
  }
  if (!options.files.empty()) throw UsageError(std::string("После ") + mode + " файлы не задаются");
}

std::string RegisterListing(const std::vector<RegisterLine>& lines, bool csv) {
  std::string out;
  if (csv) out = "line,time,action,login,computer,program,sources,files,signers\n";
  for (const RegisterLine& line : lines) {
    // There is nothing to print for such a line; RunRegister reports it by itself.
    if (!line.record) continue;
    const RegisterRecord& r = *line.record;
    const std::string time = pdf::SigningTimeText(r.time);
    if (csv) {
      // The order must match the header above. Lists are joined with commas, so each field goes
      // through CsvField.
      const std::vector<std::string> fields = {std::to_string(line.number), time, r.action, r.login, r.computer,
                                               r.program, Names(r.sources), Names(r.files), Signers(r.signers)};
      for (size_t i = 0; i < fields.size(); ++i) out += (i ? "," : "") + CsvField(fields[i]);
      out += "\n";
      continue;
    }
    out += std::to_string(line.number) + ". " + time + ", " + r.action + ", " + r.login + " (" + r.computer + "), " +
           r.program;
    if (!r.sources.empty()) out += "; источники: " + Names(r.sources);
    if (!r.files.empty()) out += "; файлы: " + Names(r.files);
    if (!r.signers.empty()) out += "; подписи: " + Signers(r.signers);
    out += "\n";
  }
  return out;
}

int RunRegister(const CliOptions& options, Console& console) {
  const std::string path = RegisterPathOfProgram();
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) {
    console.Message("Реестр отчетов не найден: " + (path.empty() ? std::string("нет папки для него") : path));
    return kExitUsage;
  }
  std::vector<RegisterLine> lines;
  try {
    lines = ReadRegister(path);
  } catch (const std::exception& e) {
    console.Message(e.what());
    return kExitUsage;
  }
  console.Message("Реестр отчетов: " + path);
  int problems = 0;
  if (options.registerList) {
    std::vector<RegisterLine> shown;
    for (const RegisterLine& line : lines) {
      // Damage is counted over the whole register, also in lines that --from leaves out of the
      // listing.
      if (const std::string problem = Problem(line); !problem.empty()) {
        console.Message(problem);
        ++problems;
      }
      // With --from, a line without a record has no time to compare and is left out.
      if (!options.from || (line.record && LocalDateTime(line.record->time) >= options.from->Value()))
        shown.push_back(line);
    }
    console.Data(RegisterListing(shown, options.csv));
    return problems ? kExitSomeLeftOut : kExitAllIn;
  }
  for (const RegisterLine& line : lines) {
    std::string problem = Problem(line);
    if (problem.empty() && !line.Chained())
      problem = "строка " + std::to_string(line.number) + ": цепочка прервана - строка " +
                std::to_string(line.number - 1) + " изменена, или перед строкой " + std::to_string(line.number) +
                " удалена строка";
    if (problem.empty()) continue;
    console.Data(PrintableText(problem) + "\n");
    ++problems;
  }
  int changed = 0, missing = 0;
  const std::vector<RegisteredFileCheck> files = CheckRegisteredFiles(lines);
  for (const RegisteredFileCheck& file : files) {
    console.Data(PrintableText(std::string(SourceStateText(file.state)) + ": " + file.path + " (строка " +
                               std::to_string(file.line) + ")") +
                 "\n");
    // A true comparison adds 1. A file in another state is printed but does not count as a
    // failure.
    changed += file.state == SourceState::Changed;
    missing += file.state == SourceState::NotFound;
  }
  console.Message("Строк: " + std::to_string(lines.size()) + ", нарушений: " + std::to_string(problems) +
                  "; файлов: " + std::to_string(files.size()) + ", изменено: " + std::to_string(changed) +
                  ", не найдено: " + std::to_string(missing));
  return problems || changed || missing ? kExitSomeLeftOut : kExitAllIn;
}

}  // namespace vx::cli
