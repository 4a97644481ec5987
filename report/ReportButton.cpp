/*
 * Decides whether a report can be made from the current state and controls. PrepareReport returns
 * either a filled request or, when no row is included, a message saying why.
 */
#include "report/ReportButton.h"

#include <utility>

#include "state/RangeTicks.h"

namespace vx {
namespace {

ReportRequest MakeReportRequest(const ProgramState& state, ReportControls controls,
                                bool showWhenDone) {
  ReportRequest request;
  request.seriesNames = std::move(controls.seriesNames);
  request.seriesLabels = std::move(controls.seriesLabels);
  // Only the address is kept: the state must outlive the request, and later changes to it show
  // through.
  request.state = &state;
  request.range = std::move(controls.range);
  request.saveDir = std::move(controls.saveDir);
  request.title = std::move(controls.title);
  request.pdf = controls.pdf;
  request.statisticsSheet = controls.statisticsSheet;
  request.infoSheet = controls.infoSheet;
  request.journal = controls.journal;
  request.showWhenDone = showWhenDone;
  request.nameRowsLeftOut = true;
  return request;
}

}  // namespace

bool AnyRowIncluded(const ProgramState& state, int rows) {
  // Rows count from 1: three series names check SeriesInclude[1] to [3]. No rows gives false.
  for (int r = 1; r <= rows && r <= kMaxFileRows; ++r)
    if (state.SeriesInclude[r] == 1) return true;
  return false;
}

PreparedReport PrepareReport(const ProgramState& state, ReportControls controls,
                             bool showWhenDone) {
  PreparedReport prepared;
  if (!AnyRowIncluded(state, static_cast<int>(controls.seriesNames.size()))) {
    // The note about the range goes first, the general text only where that is empty. The controls
    // are still whole here; they are moved from only below.
    prepared.message = NoReadingsInRangeNote(state, controls.rangeRule, controls.range);
    if (prepared.message.empty()) prepared.message = kNothingIncluded;
    return prepared;
  }
  prepared.request = MakeReportRequest(state, std::move(controls), showWhenDone);
  return prepared;
}

}  // namespace vx
