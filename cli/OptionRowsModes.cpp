/*
 * Describes the options that ask for something other than a report, --verify, --register and
 * --register-check, along with --csv, --quiet, --help and --version. None of the readers parses
 * anything: each ignores the option's spelling and value and raises one flag in CliOptions, so
 * reading an option twice changes nothing more. Which options may go together is not decided in
 * the readers but in the check functions that three of the rows name as checkMode.
 */
#include "cli/OptionRows.h"

#include "cli/OptionValues.h"
#include "cli/RegisterRun.h"
#include "cli/VerifyRun.h"

namespace vx::cli {

// The rows are built anew on each call and returned by value, so the caller owns them. A new mode
// needs a flag in CliOptions, a reader that raises it and, where it does not combine freely with
// other options, a checkMode function. That function belongs in the row and not in the reader,
// because a reader runs while options that follow it on the command line are still unread.
std::vector<OptionEntry> ModeOptionRows() {
  // The row of --verify is the one marked positionalArgument, and its reader does not look at the
  // value it gets: o.verify says that a check is wanted, not of which report. --register and
  // --register-check name the same check function, so a change to that function affects both
  // modes. --csv raises a flag without a checkMode of its own, although its text ties it to
  // --register. --help and --version are the two rows marked endsParsing; --quiet, which also just
  // raises a flag, is not.
  return {
      {.names = {"--verify"},
       .argument = "ОТЧЕТ.xlsx|ОТЧЕТ.pdf [DIR]",
       .positionalArgument = true,
       .help = "проверить источники готового отчета: для каждого файла\n"
               "с листа \"Сведения\" - \"совпадает\", \"изменен\" или\n"
               "\"не найден\" (файл ищется по его пути, затем по имени\n"
               "в папке DIR); у PDF - сначала каждую подпись",
       .manual = R"(Check a report made with
.B \-\-info
instead of making one.
For a workbook, read its sheet \(lqСведения\(rq; for a PDF, first check each
signature (one line each: \(lqподпись верна\(rq or \(lqподпись неверна\(rq,
its meaning, the signer, the time, and whether the document was changed after
it), then read the facts it carries as its file
.BR vexplot\-facts.json .
Then print one line per source on standard output: \(lqсовпадает\(rq (the
file\(aqs SHA\-256 is the recorded one), \(lqизменен\(rq (it differs) or
\(lqне найден\(rq, with the series name and the file looked at.
A file is looked for at its recorded path (a relative one from the
report\(aqs folder), then by its name in
.IR DIR ;
only files stored on a disk are read, a file whose size differs from the
recorded one is \(lqизменен\(rq without being read, and each file is read
once.
A workbook that holds what no report does (elements nested deeper than 32
levels, tags of more than 64 attributes, a single text longer than 2 MB, a
document type, more than 8 MB of text) is refused with the reason; so is a PDF
larger than 256 MB, written with cross\-reference streams, or whose objects
nest deeper than 32 levels.
No other option goes with it.
Exit status 0 when every signature holds and every source matches, 1
otherwise, 2 when the file is no workbook or PDF or carries no facts.)",
       .manualTag = R"(.BI \-\-verify " REPORT.xlsx\fR|\fIREPORT.pdf \fR[\fIDIR\fR]")",
       .read = [](const std::string&, const std::string&, CliOptions& o) { o.verify = true; },
       .checkMode = CheckVerifyOptions},
      {.names = {"--register"},
       .help = "показать реестр отчетов: каждый построенный отчет\n"
               "и каждую подпись (с --from ДАТА - с этой даты, с --csv -\n"
               "в виде CSV)",
       .manual = R"(List the register of reports instead of making one: one line per report made
(in the window or from the command line) and per signature added later, with
its time, the user and the computer, the program, the sources and the files
written with their SHA\-256, and the signers.
With
.B \-\-from
only the entries from that date on, with
.B \-\-csv
as CSV.
The register is
.B register.jsonl
in
.B $XDG_DATA_HOME/Vexplot/
.RB ( ~/.local/share/Vexplot/ )
for the installed program, beside the program run from its build folder, or
the file
.B $VEXPLOT_REGISTER
names.)",
       .read = [](const std::string&, const std::string&, CliOptions& o) { o.registerList = true; },
       .checkMode = CheckRegisterOptions},
      {.names = {"--register-check"},
       .help = "проверить реестр отчетов: цепочку его строк и каждый\n"
               "записанный в нем файл (\"совпадает\", \"изменен\",\n"
               "\"не найден\")",
       .manual = R"(Check the register instead of making a report: each line holds the SHA\-256
of the line before, so a line edited or taken out is named; a line cut short
by a run that was killed is named; then each file the register lists (the
newest entry of each) is compared with its recorded SHA\-256: \(lqсовпадает\(rq,
\(lqизменен\(rq or \(lqне найден\(rq.
Exit status 0 when all hold, 1 otherwise, 2 without a register.)",
       .read = [](const std::string&, const std::string&, CliOptions& o) { o.registerCheck = true; },
       .checkMode = CheckRegisterOptions},
      {.names = {"--csv"},
       .help = "с --register: реестр в виде CSV",
       .manual = R"(With
.BR \-\-register :
write the register as CSV (UTF\-8, comma\-separated, a header row).)",
       .read = [](const std::string&, const std::string&, CliOptions& o) { o.csv = true; }},
      {.names = {"-q", "--quiet"},
       .help = "не показывать ход работы",
       .manual = "No progress line.",
       .read = [](const std::string&, const std::string&, CliOptions& o) { o.quiet = true; }},
      {.names = {"-h", "--help"},
       .help = "эта справка",
       .manual = "Print the usage and exit.",
       .read = [](const std::string&, const std::string&, CliOptions& o) { o.help = true; },
       .endsParsing = true},
      {.names = {"--version"},
       .help = "версия программы",
       .manual = "Print the version and exit.",
       .read = [](const std::string&, const std::string&, CliOptions& o) { o.version = true; },
       .endsParsing = true},
  };
}

}  // namespace vx::cli
