/*
 * Produces the lasting records of a run: its setup as JSON, the facts and signature inside its
 * PDF, and a register record with SHA-256 hashes. RunSetupJson feeds both the embedded facts and
 * the record, so both describe the request in the same way. SourceHashes can start on the source
 * files early; its map is later passed to RunRegisterRecord, which hashes whatever the map lacks.
 */
#include "report/RunRecords.h"

#include <exception>
#include <filesystem>
#include <vector>

#include "common/Sha256.h"
#include "common/TextFile.h"
#include "pdf/EmbeddedFile.h"
#include "report/FactsJson.h"
#include "state/ReportSetup.h"
#include "state/SetupState.h"

namespace vx {
namespace {

// As the facts name a file: absolute, and in UTF-8 whatever its bytes.
std::string ShownPath(const std::string& path) {
  // With an error_code the call reports failure instead of throwing, and the path is then shown as
  // it was given.
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  return DecodeText(ec ? path : absolute.lexically_normal().string());
}

}  // namespace

std::string RunSetupJson(const ReportRequest& request) {
  SetupWindowFields fields;
  fields.seriesNames = request.seriesNames;
  const RangeBounds bounds = ReadBounds(request.range);
  fields.range.kind = RangeKind::Fixed;
  fields.range.from = bounds.from;
  fields.range.to = bounds.to;
  fields.title = request.title;
  // An empty folder stands for the current one, so the setup names it in full.
  fields.saveDir = ShownPath(request.saveDir.empty() ? "." : request.saveDir);
  fields.pdf = request.pdf;
  ReportSetup setup = SetupOfState(*request.state, fields);
  setup.statisticsSheet = request.statisticsSheet;
  setup.reportInfo = request.infoSheet;
  return SetupJson(setup, "");
}

std::string FinishedReportPdf(std::string pdf, const ReportRequest& request, const ReportFacts& facts,
                              std::time_t madeAt, std::size_t pagesBefore,
                              std::optional<pdf::SignatureState>& signature) {
  if (!request.infoSheet) return pdf;
  // Embedding comes before signing, since bytes changed afterwards would not be covered by the
  // signature.
  pdf = pdf::WithEmbeddedFile(pdf, {kFactsFileName, kInfoHeading, "application/json",
                                    FactsJson(facts, RunSetupJson(request)), madeAt});
  if (!request.signature) return pdf;
  pdf = SignReportPdf(pdf, *request.signature, SignatureFieldPlaces(facts, pagesBefore));
  // The new signature is the one that covers the whole file.
  for (const pdf::SignatureState& state : pdf::CheckSignatures(pdf::PdfFile(pdf)))
    if (state.after == pdf::SignatureState::After::Nothing) signature = state;
  return pdf;
}

void SourceHashes::Start(const ReportRequest& request) {
  // Hashing ahead is pointless without a register, or when the facts bring the hashes themselves.
  if (request.registerPath.empty() || request.infoSheet) return;
  const ProgramState& state = *request.state;
  // The paths are copied out here, so the thread works without the request or its state. Rows
  // count from 1 and files from 0: row 3 is SourceFiles[2].
  std::vector<std::pair<int, std::string>> files;
  const int rows = std::min(static_cast<int>(state.SourceFiles.size()), kMaxFileRows);
  for (int r = 1; r <= rows; ++r)
    if (state.SeriesInclude[r] == 1 && !state.FileMissing(r)) files.emplace_back(r, state.SourceFiles[r - 1]);
  hashes_ = std::async(std::launch::async, [files = std::move(files)] {
    std::map<int, std::string> hashes;
    for (const auto& [r, path] : files) {
      // Caught file by file, so a failure costs only its own entry; an exception leaving the
      // lambda would be rethrown by Take and lose the other hashes.
      try {
        hashes[r] = FileSha256Hex(path);
      } catch (const std::exception&) {
        // The row fails in the report as well, or is hashed again at the end.
      }
    }
    return hashes;
  });
}

// Waits for the thread if it is still running. get() leaves the future invalid, so the hashes can
// be taken once; a second call, or one where Start launched nothing, gives an empty map.
std::map<int, std::string> SourceHashes::Take() { return hashes_.valid() ? hashes_.get() : std::map<int, std::string>(); }

RegisterRecord RunRegisterRecord(const ReportRequest& request, const ReportResult& result, const ReportFacts& facts,
                                 std::time_t madeAt, const std::map<int, std::string>& hashes) {
  RegisterRecord record = NewRegisterRecord(kReportAction);
  record.time = madeAt;
  record.setupJson = RunSetupJson(request);
  if (request.infoSheet) {
    for (const SourceFacts& source : facts.sources) record.sources.push_back({source.path, source.sha256});
  } else {
    for (int r : result.chartedRows) {
      const std::string& path = request.state->SourceFiles[r - 1];
      const auto hashed = hashes.find(r);
      record.sources.push_back({ShownPath(path), hashed != hashes.end() ? hashed->second : FileSha256Hex(path)});
    }
  }
  for (const std::string& path : {result.workbookPath, result.pdfPath})
    if (!path.empty()) record.files.push_back({ShownPath(path), FileSha256Hex(path)});
  if (result.signature)
    record.signers.push_back({result.signature->signer, result.signature->reason, result.signature->time.value_or(madeAt)});
  return record;
}

}  // namespace vx
