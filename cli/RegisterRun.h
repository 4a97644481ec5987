#pragma once
// vexplot-report --register [--from DATE] [--csv] and --register-check: the
// register of reports listed and checked; and the register's place for
// this program.
#include <string>

#include "cli/CliOptions.h"
#include "cli/Console.h"
#include "report/ReportRegister.h"

namespace vx::cli {

// The register this program keeps (see ProgramFolders::RegisterPath): the
// place is decided from the executable's own folder.
std::string RegisterPathOfProgram();

// Appends the record; a failure is said on standard error. False then.
bool EnterInRegister(const RegisterRecord& record, Console& console);

// --register and --register-check go with --quiet only; --register also
// with --from (the listing's first day) and --csv. Throws UsageError.
void CheckRegisterOptions(const CliOptions& options);

// The listing, one line per entry, or the check: a line per break in the
// chain and per torn line, then per file "совпадает", "изменен" or
// "не найден". Returns 0 when all hold, 1 otherwise, 2 without a register.
int RunRegister(const CliOptions& options, Console& console);

// The listing's lines as printed (with --csv, the CSV with its header).
std::string RegisterListing(const std::vector<RegisterLine>& lines, bool csv);

}  // namespace vx::cli
