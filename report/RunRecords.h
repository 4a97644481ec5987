#pragma once
// What a report run records of itself beside its sheets: the setup that
// makes the report again, its PDF's facts as a file of its own and its
// signature, and its line in the register of reports.
#include <cstddef>
#include <ctime>
#include <future>
#include <map>
#include <optional>
#include <string>

#include "report/ReportRegister.h"
#include "report/ReportRun.h"

namespace vx {

// The setup of the request's rows and settings, the range fixed as it was
// taken.
std::string RunSetupJson(const ReportRequest& request);

// The run's PDF with the facts embedded as vexplot-facts.json and, when the
// request asks, signed over the line of the signature's meaning; the facts'
// pages follow `pagesBefore` pages. The signature made goes to `signature`.
// Without the facts the PDF comes back as it is. Throws where the PDF cannot
// be read or signed.
std::string FinishedReportPdf(std::string pdf, const ReportRequest& request, const ReportFacts& facts,
                              std::time_t madeAt, std::size_t pagesBefore,
                              std::optional<pdf::SignatureState>& signature);

// The sources of a report without its facts, hashed for the register on a
// thread of their own while the rows are written: the run waits for them
// only at its end.
class SourceHashes {
 public:
  void Start(const ReportRequest& request);
  // Grid row -> SHA-256; a file that could not be read has none.
  std::map<int, std::string> Take();

 private:
  std::future<std::map<int, std::string>> hashes_;
};

// The run's line in the register: its sources as the facts hashed them or
// as `hashes` has them (a row without one is hashed now), the files
// written, the signer.
RegisterRecord RunRegisterRecord(const ReportRequest& request, const ReportResult& result, const ReportFacts& facts,
                                 std::time_t madeAt, const std::map<int, std::string>& hashes);

}  // namespace vx
