#pragma once
// vexplot-report's signatures: the signature a report's PDF is to carry
// (--sign, --sign-as, --sign-password-file) and the second signature put on
// a signed report (--countersign REPORT.pdf).
#include <string>

#include "cli/CliOptions.h"
#include "cli/Console.h"
#include "report/ReportSigning.h"

namespace vx::cli {

// --sign-as's value: "составил" or "проверил", any case. Throws UsageError.
std::string ParseSignatureMeaning(const std::string& option, const std::string& value);

// The checks of a report's command line for signing: --sign-as and
// --sign-password-file go with --sign, and a setup saved keeps no
// signature. Throws UsageError.
void CheckSigningOptions(const CliOptions& options);

// --countersign's command line: the report, --sign, and no other option
// but --sign-as, --sign-password-file and --quiet. Throws UsageError.
void CheckCountersignOptions(const CliOptions& options);

// The signature asked for: the password read from its file or asked at the
// terminal, the certificate read and checked with it, the password wiped.
// Throws UsageError or pdf::SigningError.
ReportSignature SignatureOfOptions(const CliOptions& options, const std::string& defaultMeaning);

// Adds the signature to the report and enters it in the register; prints
// the report's path on standard output and the signatures it carries now on
// standard error. Returns the exit status: 0, or 2 when it is refused
// (the reason on standard error).
int RunCountersign(const CliOptions& options, Console& console);

}  // namespace vx::cli
