#pragma once
// The facts of the sheet "Сведения" as a JSON file the PDF carries
// ("vexplot-facts.json"), so that a report's PDF alone proves its sources:
// the report's facts as the sheet names them, each source as its row says
// it (file, full path, size, modification time, SHA-256, ...), the ticked
// files left out with their reasons, and the setup that makes the report
// again.
#include <string>
#include <vector>

#include "common/DateTime.h"
#include "report/ReportInfo.h"
#include "report/SourceCheck.h"

namespace vx {

inline constexpr const char* kFactsFileName = "vexplot-facts.json";
inline constexpr int kFactsFormat = 1;
// Larger facts are no facts the program wrote (100 sources with their label
// blocks take some hundreds of kilobytes).
inline constexpr std::size_t kMaxFactsSize = 16 * 1024 * 1024;

// `setupJson`: the setup's file text (SetupJson), or empty for none.
std::string FactsJson(const ReportFacts& facts, const std::string& setupJson);

// The sources the facts list, in their order. Throws NoSourcesTableError
// when the text is no facts of this program's.
std::vector<RecordedSource> RecordedSourcesOfFacts(const std::string& json);

}  // namespace vx
