#pragma once
// vexplot-report --verify REPORT.xlsx [DIR]: the sources of a filed report
// checked against the files as they stand now.
#include "cli/CliOptions.h"
#include "cli/Console.h"

namespace vx::cli {

// The check of --verify's command line in place of a report's: the report
// and at most one folder, and no option but --quiet. Throws UsageError.
void CheckVerifyOptions(const CliOptions& options);

// One line per source on standard output ("совпадает: Камера 1 - /path");
// returns 0 when every source matches, 1 when some source was changed or
// not found (or the report lists none), 2 when the file is no workbook or
// has no sheet "Сведения", with the reason on standard error.
int RunVerify(const CliOptions& options, Console& console);

}  // namespace vx::cli
