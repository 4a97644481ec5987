#pragma once
// The command line and report setups: a setup's values as the starting point
// of the options (--setup), and the setup the options describe (--save-setup).
#include <string>

#include "cli/CliOptions.h"
#include "state/ReportSetup.h"

namespace vx::cli {

// The options a setup gives, before the command line is read over them.
// `given` is the command line read alone: FILEs given there replace the
// setup's files, each taking the look of the setup's row of the same file
// name (the first one not yet taken); --range given there replaces the
// setup's whole range, --from or --to the one bound it gives.
CliOptions OptionsFromSetup(const ReportSetup& setup, const CliOptions& given);

// The setup the options describe: the FILEs with their --series looks,
// paths made absolute from `currentDir`, the range, the chart settings, the
// boxes and the output folder.
ReportSetup SetupFromOptions(const CliOptions& options, const std::string& currentDir);

}  // namespace vx::cli
