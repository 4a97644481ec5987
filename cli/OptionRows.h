#pragma once
// The rows of the option table by group, in the order --help lists them.
// within each; OptionTable() joins them in the order of the groups here.
#include <vector>

#include "cli/OptionTable.h"

namespace vx::cli {

// The report's files, output, setups, range and chart.
std::vector<OptionEntry> ChartOptionRows();
// The alarm limits, their delays, the zones and the energy of activation.
std::vector<OptionEntry> LimitOptionRows();
// The report's further parts: statistics, CSVs, facts, journal.
std::vector<OptionEntry> PartOptionRows();
// Signing the PDF and countersigning a signed report.
std::vector<OptionEntry> SigningOptionRows();
// The modes that make no report (--verify, --register) and the general options.
std::vector<OptionEntry> ModeOptionRows();

}  // namespace vx::cli
