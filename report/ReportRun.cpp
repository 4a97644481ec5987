#include "report/ReportRun.h"

#include <stdexcept>

namespace vx {

// Replaced by the report run as it is written.
ReportResult RunReport(const ReportRequest&, const ReportProgress&) {
  throw std::runtime_error("Отчёт ещё не построен");
}

}  // namespace vx
