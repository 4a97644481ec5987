#pragma once
// One unattended report: load the files as the main window's load does (but
// skip a failing file instead of stopping), leave out rows outside the range,
// apply the command line's styles and settings, run the report, and turn the
// outcome into an exit status.
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/DialogLayer.h"
#include "app/ProgramState.h"
#include "cli/CliOptions.h"
#include "range/VisibleRange.h"

namespace vx::cli {

enum ExitStatus { kExitAllIn = 0, kExitSomeLeftOut = 1, kExitUsage = 2 };

// Valid UTF-8 passes unchanged; bytes that are not (a file name in another
// code page) and control characters are written as \xNN, so that every
// message stays one readable line and no name is ever dropped.
std::string PrintableText(std::string_view text);

// Standard output for the written paths, standard error for messages and, on
// a terminal, a progress line that messages first clear.
class Console {
 public:
  Console(std::ostream& out, std::ostream& err, bool showProgress);
  void Path(const std::string& path);
  void Message(const std::string& text);
  void Progress(int position, int maximum);
  void EndProgress();

 private:
  std::ostream& out_;
  std::ostream& err_;
  bool showProgress_;
  bool progressShown_ = false;
};

// The report's messages go to standard error; questions are answered "no" and
// nothing is ever opened.
class ConsoleDialogs : public DialogLayer {
 public:
  explicit ConsoleDialogs(Console& console) : console_(console) {}
  void ShowMessage(const std::string& text) override;
  void ShowError(const std::string& text) override;
  void ShowStopError(const std::string& text) override;
  bool AskYesNo(const std::string& text) override;
  std::vector<std::string> OpenFiles(const OpenFilesRequest& request) override;
  std::optional<std::uint32_t> ChooseColor(std::uint32_t initial) override;
  std::optional<std::string> ChooseFolder(const std::string& caption,
                                          const std::string& startDir) override;
  void ShowModal(QWidget& window) override;
  void OpenUrl(const std::string& url) override;

 private:
  Console& console_;
};

// A file that became a grid row.
struct LoadedRow {
  int fileIndex = 0;  // position among the FILE arguments, from 1
  std::string path;
  std::string seriesName;
  std::string intervalText;
};

struct LoadOutcome {
  std::vector<LoadedRow> rows;  // rows 1..n in order
  int skipped = 0;              // files that got no row
};

// Loads `files` into the (empty) state: device test, summary, row, include
// flag, widened loaded range. A file that fails is named through `console`
// and skipped; its partial readings do not widen the loaded range.
LoadOutcome LoadFiles(const std::vector<std::string>& files, ProgramState& state, Console& console);

// The range from the command line, defaulting each bound to the loaded range.
RangeTexts RangeFor(const CliOptions& options, const ProgramState& state);

// Clears the include flag of rows wholly outside `range` and names them.
// Returns how many were left out.
int LeaveOutRowsOutside(const LoadOutcome& loaded, const RangeTexts& range, ProgramState& state,
                        Console& console);

// The whole run after the command line has been parsed. Installs its own
// dialog layer for the duration of the run.
int RunBatch(const CliOptions& options, Console& console);

}  // namespace vx::cli
