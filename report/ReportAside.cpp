#include "report/ReportAside.h"

#include <QMetaObject>
#include <QObject>

#include "state/WorkAside.h"

namespace vx {
namespace {

// A step of the progress, told on the thread of `here`.
std::function<void(int)> ToldOn(QObject& here, const std::function<void(int)>& step) {
  if (!step) return {};
  return [&here, step](int value) {
    QMetaObject::invokeMethod(&here, [step, value] { step(value); }, Qt::QueuedConnection);
  };
}

}  // namespace

ReportResult RunReportAside(const ReportRequest& request, const ReportProgress& progress, const ReportRunner& run) {
  const ProgramState state = request.state ? *request.state : ProgramState{};
  ReportRequest own = request;
  own.state = &state;
  // Steps told after the run has ended are let go with `here`.
  QObject here;
  ReportProgress told;
  told.setRange = ToldOn(here, progress.setRange);
  told.setPosition = ToldOn(here, progress.setPosition);
  DialogsFromAnyThread dialogs;
  return RunAside([&] { return run ? run(own, told) : RunReport(own, told); });
}

}  // namespace vx
