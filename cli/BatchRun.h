#pragma once
// One unattended report: load the files as the main window's load does (but
// skip a failing file instead of stopping), leave out rows outside the range,
// apply the command line's styles and settings, run the report, and turn the
// outcome into an exit status.
#include <string>
#include <vector>

#include "state/ProgramState.h"
#include "cli/CliOptions.h"
#include "cli/Console.h"
#include "range/RangeChoice.h"
#include "range/VisibleRange.h"

namespace vx::cli {

enum ExitStatus { kExitAllIn = 0, kExitSomeLeftOut = 1, kExitUsage = 2, kExitAlarm = 3 };

// A file that became a grid row.
struct BatchRow {
  int fileIndex = 0;  // position among the FILE arguments, from 1
  int row = 0;        // grid row, from 1
  std::string path;
  std::string seriesName;  // UTF-8, whatever the file name's bytes
  std::string label;       // the file's label, as the file list shows it
  std::string interval;
};

struct LoadOutcome {
  std::vector<BatchRow> rows;  // rows 1..n in order
  int skipped = 0;             // files that got no row
  // --import auto met a table whose layout it could not decide.
  bool layoutInDoubt = false;
};

// Loads `files` into the (empty) state one by one through the interactive
// load: device test, summary, row, include flag, widened loaded range. A file
// that fails is named through `console` with its reason and skipped; as in
// the interactive load, it leaves the loaded range as it was.
// `layouts`, where given, the layout a setup keeps for each file (empty: as
// the readers find it).
LoadOutcome LoadFiles(const std::vector<std::string>& files, ProgramState& state, Console& console,
                      const std::vector<std::string>& layouts = {});

// Gives each row the styles --series set for its file.
void ApplySeriesStyles(const CliOptions& options, LoadOutcome& loaded, ProgramState& state);

// The range from the command line: the rule of --range (or of the setup)
// taken on `today`, else the loaded range; --from and --to replace the bound
// each gives.
RangeTexts RangeFor(const CliOptions& options, const ProgramState& state,
                    const CalendarDay& today = LocalToday());

// Clears the include flag of rows wholly outside `range`, as the grid does
// (by the earliest and latest reading), and names them with those two.
// Returns how many were left out.
int LeaveOutRowsOutside(const LoadOutcome& loaded, const RangeTexts& range, ProgramState& state,
                        Console& console);

// Writes the setup of --save-setup; returns the exit status.
int SaveSetup(const CliOptions& options, Console& console);

// The whole run after the command line has been parsed; returns the exit
// status. Throws UsageError for an output directory that cannot be used.
// With --save-setup the setup is written and no report is made.
int RunBatch(const CliOptions& options, Console& console);

}  // namespace vx::cli
