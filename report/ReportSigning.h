#pragma once
// A report's PDF signed by the one who made it and countersigned by the one
// who checked it: each signature in the field over its line of the facts'
// last page ("Составил:", "Проверил:"), its meaning as the signature's
// reason. The signed file only ever replaces the report whole: it is
// written beside it, then put in its place.
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pdf/PdfSigning.h"
#include "pdf/SignatureCheck.h"
#include "report/ReportInfo.h"

namespace vx {

inline constexpr const char* kMakerMeaning = "составил";
inline constexpr const char* kCheckerMeaning = "проверил";

// A signature the report's PDF is to carry.
struct ReportSignature {
  std::shared_ptr<const pdf::SigningCredentials> credentials;
  std::string meaning = kMakerMeaning;
};

// The signature of a report made in the window: the certificate file's
// password asked through the dialog layer, the file read and checked with
// it, the password wiped. A refusal is shown (a wrong password, a
// certificate that may not sign); nullopt then and when the dialog is
// cancelled, and no report is made.
std::optional<ReportSignature> AskReportSignature(const std::string& certificate);

// The meaning as a signature keeps it ("составил", "проверил", whatever the
// case typed); nullopt for one the report has no line for.
std::optional<std::string> SignatureMeaning(const std::string& typed);
// The field of a meaning's line: "Составил".
std::string SignatureFieldName(const std::string& meaning);

// The fields over the signature lines, the facts' pages following
// `pagesBefore` pages (the chart, the statistics and the excursion log).
std::vector<pdf::FieldPlace> SignatureFieldPlaces(const ReportFacts& facts, std::size_t pagesBefore);

// The run's PDF signed, for a report that has no signature yet.
std::string SignReportPdf(const std::string& pdf, const ReportSignature& signature,
                          const std::vector<pdf::FieldPlace>& places, std::time_t time = std::time(nullptr));

// Adds a signature to a signed report at `path`: refused (SigningError) when
// it is not signed, when a signature on it does not hold or the report was
// changed after it, or when its field of this meaning is signed already.
// Returns the signatures as they stand afterwards.
std::vector<pdf::SignatureState> CountersignReportFile(const std::string& path, const ReportSignature& signature,
                                                       std::time_t time = std::time(nullptr));

// The report's PDF, read as input from anyone (at most kMaxReportPdfSize).
// Throws FileError or pdf::PdfError.
inline constexpr long long kMaxReportPdfSize = 256LL * 1024 * 1024;
std::string ReadReportPdf(const std::string& path);

// "составил: Иванов Иван Иванович, 05.03.2024 09:05:07".
std::string SignatureText(const pdf::SignatureState& state);

}  // namespace vx
