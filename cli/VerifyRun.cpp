/*
 * Checks a finished report, PDF or workbook, against the source files it was built from. The kind
 * is told by the file's first bytes, not its extension. A PDF has its signatures printed first and
 * its sources read from the embedded facts; any other file is read as a workbook. Both ways yield
 * the same list of recorded sources, which SourceChecker then goes through one by one, and the
 * exit status joins the source counts with the state of the signatures.
 */
#include "cli/VerifyRun.h"

#include <sys/stat.h>

#include <fstream>

#include "cli/BatchRun.h"
#include "pdf/EmbeddedFile.h"
#include "pdf/SignatureCheck.h"
#include "report/FactsJson.h"
#include "report/ReportSigning.h"
#include "report/SourceCheck.h"
#include "xlsx/XlsxReader.h"

namespace vx::cli {
namespace {

// A file that cannot be opened or is shorter than five bytes gives false, so it goes on to the
// workbook reader, whose error then tells the reason.
bool StartsAsPdf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char head[5] = {};
  // The length is passed explicitly because the five bytes have no terminating NUL.
  return in.read(head, sizeof head) && std::string(head, sizeof head) == "%PDF-";
}

// One line per signature; true when all hold.
bool PrintSignatures(const std::vector<pdf::SignatureState>& states, Console& console) {
  // An empty list leaves this true, so an unsigned PDF does not fail the check for lack of
  // signatures.
  bool hold = true;
  for (const pdf::SignatureState& state : states) {
    std::string line = std::string(state.intact ? "подпись верна" : "подпись неверна") + ": " + SignatureText(state);
    if (!state.intact && !state.fault.empty()) line += " (" + state.fault + ")";
    switch (state.after) {
      case pdf::SignatureState::After::Nothing: line += "; после подписи отчет не изменен"; break;
      case pdf::SignatureState::After::SignaturesOnly: line += "; после подписи добавлены только подписи"; break;
      case pdf::SignatureState::After::Changed: line += "; отчет изменен после подписи"; break;
    }
    console.Data(PrintableText(line) + "\n");
    // The loop goes on after a failure, so each signature gets its line even when the result is
    // already settled.
    hold = hold && state.Holds();
  }
  return hold;
}

}  // namespace

void CheckVerifyOptions(const CliOptions& options) {
  for (const std::string& name : options.given)
    if (name != "--verify" && name != "--quiet")
      throw UsageError("Параметр --verify проверяет готовый отчет и не сочетается с " + name);
  // RunVerify takes the first file as the report and the second as the folder; these limits make
  // sure that the report is there and no argument is ignored.
  if (options.files.empty())
    throw UsageError("Параметру --verify нужен файл отчета: --verify ОТЧЕТ.xlsx|ОТЧЕТ.pdf [DIR]");
  if (options.files.size() > 2)
    throw UsageError("После --verify ОТЧЕТ допускается одна папка, а задано: " +
                     std::to_string(options.files.size() - 1));
}

int RunVerify(const CliOptions& options, Console& console) {
  const std::string& report = options.files.at(0);
  const std::string folder = options.files.size() > 1 ? options.files[1] : std::string();
  // The folder is checked before the report is read, so a mistyped folder ends the run before any
  // result is printed.
  if (!folder.empty()) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
      throw UsageError("Папка для поиска файлов не найдена: \"" + folder + "\"");
  }
  std::vector<RecordedSource> sources;
  // Stays true for a workbook, whose outcome then depends on its sources alone.
  bool signaturesHold = true;
  try {
    if (StartsAsPdf(report)) {
      // The PDF alone: its signatures first, then the facts it carries.
      const std::string bytes = ReadReportPdf(report);
      const pdf::PdfFile file(bytes);
      // Signatures are printed before the facts are looked for, so their lines appear even when
      // the PDF carries no facts and the run ends with kExitUsage.
      signaturesHold = PrintSignatures(pdf::CheckSignatures(file), console);
      const std::optional<std::string> facts = pdf::ReadEmbeddedFile(file, kFactsFileName, kMaxFactsSize);
      if (!facts) {
        console.Message("В PDF \"" + report + "\" нет сведений об отчете (" + kFactsFileName +
                        "): отчет построен без сведений");
        return kExitUsage;
      }
      sources = RecordedSourcesOfFacts(*facts);
    } else {
      sources = ReadRecordedSources(report);
    }
  } catch (const sheet::SheetError& error) {  // no workbook, or one that cannot be read
    console.Message(error.what());
    return kExitUsage;
  } catch (const NoSourcesTableError& error) {
    console.Message(error.what());
    return kExitUsage;
  } catch (const pdf::PdfError& error) {
    console.Message(error.what());
    return kExitUsage;
  }
  // With no sources nothing has been compared, so this does not count as a match, even if the
  // signatures hold.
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
    // Each comparison adds 1 or 0. With 3 sources, one changed and one not found, the summary
    // shows 3, 1 and 1.
    changed += check.state == SourceState::Changed;
    missing += check.state == SourceState::NotFound;
  }
  // Matching sources are not enough: a signature that does not hold also leads to
  // kExitSomeLeftOut.
  if (changed == 0 && missing == 0 && signaturesHold) {
    console.Message("Все источники совпадают: " + std::to_string(sources.size()));
    return kExitAllIn;
  }
  console.Message("Источников: " + std::to_string(sources.size()) + ", изменено: " + std::to_string(changed) +
                  ", не найдено: " + std::to_string(missing) + (signaturesHold ? "" : "; подпись не сходится или отчет изменен после нее"));
  return kExitSomeLeftOut;
}

}  // namespace vx::cli
