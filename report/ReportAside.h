#pragma once
// The report the main window makes, off the window's thread: the window goes
// on answering while the run reads a copy of the program state taken when it
// starts, so that what the user changes meanwhile (a load, a row taken out,
// Reset) neither reaches the report nor races with it. Its messages are shown
// on the window's thread, its progress told there.
#include <functional>

#include "report/ReportRun.h"

namespace vx {

using ReportRunner = std::function<ReportResult(const ReportRequest&, const ReportProgress&)>;

// Runs `run` (RunReport by default) on the request with a copy of its state,
// and returns when it is done, the window's events handled meanwhile.
ReportResult RunReportAside(const ReportRequest& request, const ReportProgress& progress,
                            const ReportRunner& run = {});

}  // namespace vx
