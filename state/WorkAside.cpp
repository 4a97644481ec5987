/*
 * Keeps a thread's events turning while work runs elsewhere. RunAsideAndWait starts a thread,
 * turns a nested event loop in the caller until the worker queues a quit, then joins and passes on
 * any exception. File reading is spread over Qt's thread pool instead and blocks its caller. The
 * dialog forwarder covers work that has to ask something: its call is queued to the thread that
 * built the forwarder, which must be turning events, as that nested loop does, and the worker
 * sleeps until the answer is there.
 */
#include "state/WorkAside.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <QtConcurrent/QtConcurrentMap>
#include <thread>

namespace vx {
namespace {

// A count, not a flag: the nested loop may handle an event that starts further work, so several
// calls can be under way at once.
std::atomic<int> workAside{0};

}  // namespace

void RunAsideAndWait(const std::function<void()>& work) {
  std::exception_ptr failure;
  QEventLoop loop;
  std::atomic<bool> done{false};
  ++workAside;
  std::thread worker([&] {
    try {
      work();
    } catch (...) {
      // An exception leaving a thread's function would end the program, so it is carried over to
      // the caller, which reads it only after the join.
      failure = std::current_exception();
    }
    done = true;
    // Queued: the loop ends from its own thread, also when it is not yet
    // turning (the call waits in the queue for it).
    QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
  });
  // Work already finished needs no loop; if it finishes just after this test, the queued quit ends
  // the loop once it turns.
  if (!done) loop.exec();
  // A loop ended early (the program quitting) still waits for its work.
  worker.join();
  --workAside;
  if (failure) std::rethrow_exception(failure);
}

bool WorkAsideRunning() { return workAside > 0; }

std::vector<FileLoadReading> ReadForLoadOnCores(const std::vector<std::string>& paths, std::atomic<std::size_t>* done,
                                                const std::vector<std::string>& layouts) {
  // Indices are mapped instead of paths, so each call can find its own layout; the results keep
  // the order of `paths`.
  std::vector<std::size_t> files(paths.size());
  for (std::size_t i = 0; i < files.size(); ++i) files[i] = i;
  return QtConcurrent::blockingMapped<std::vector<FileLoadReading>>(files, [&, done](std::size_t i) {
    FileLoadReading reading = ReadForLoad(paths[i], i < layouts.size() ? layouts[i] : std::string());
    if (done) ++*done;
    return reading;
  });
}

// The current layer is taken before SetDialogs replaces it; taken afterwards, inner_ would be this
// object and every call would forward to itself.
DialogsFromAnyThread::DialogsFromAnyThread() : inner_(Dialogs()), owner_(std::make_unique<QObject>()) {
  SetDialogs(this);
}

DialogsFromAnyThread::~DialogsFromAnyThread() { SetDialogs(&inner_); }

void DialogsFromAnyThread::OnOwnerThread(const std::function<void()>& call) {
  // A blocking queued call to the current thread would wait for itself forever, hence the direct
  // call.
  if (QThread::currentThread() == owner_->thread()) return call();
  QMetaObject::invokeMethod(owner_.get(), call, Qt::BlockingQueuedConnection);
}

void DialogsFromAnyThread::ShowMessage(const std::string& text) {
  OnOwnerThread([&] { inner_.ShowMessage(text); });
}
void DialogsFromAnyThread::ShowDetailedMessage(const std::string& text, const std::string& details) {
  OnOwnerThread([&] { inner_.ShowDetailedMessage(text, details); });
}
void DialogsFromAnyThread::ShowWarning(const std::string& text) {
  OnOwnerThread([&] { inner_.ShowWarning(text); });
}
void DialogsFromAnyThread::ShowError(const std::string& text) {
  OnOwnerThread([&] { inner_.ShowError(text); });
}
void DialogsFromAnyThread::ShowDetailedError(const std::string& text, const std::string& details) {
  OnOwnerThread([&] { inner_.ShowDetailedError(text, details); });
}
void DialogsFromAnyThread::ShowStopError(const std::string& text) {
  OnOwnerThread([&] { inner_.ShowStopError(text); });
}
bool DialogsFromAnyThread::AskYesNo(const std::string& text) {
  // The lambda may write this local by reference because OnOwnerThread returns only after the call
  // has run.
  bool yes = false;
  OnOwnerThread([&] { yes = inner_.AskYesNo(text); });
  return yes;
}
bool DialogsFromAnyThread::AskYesNo(const std::string& text, Preselected preselected) {
  bool yes = false;
  OnOwnerThread([&] { yes = inner_.AskYesNo(text, preselected); });
  return yes;
}
std::vector<std::string> DialogsFromAnyThread::OpenFiles(const OpenFilesRequest& request) {
  std::vector<std::string> chosen;
  OnOwnerThread([&] { chosen = inner_.OpenFiles(request); });
  return chosen;
}
std::optional<std::uint32_t> DialogsFromAnyThread::ChooseColor(std::uint32_t initial) {
  std::optional<std::uint32_t> color;
  OnOwnerThread([&] { color = inner_.ChooseColor(initial); });
  return color;
}
std::optional<std::string> DialogsFromAnyThread::ChooseFolder(const std::string& caption,
                                                              const std::string& startDir) {
  std::optional<std::string> folder;
  OnOwnerThread([&] { folder = inner_.ChooseFolder(caption, startDir); });
  return folder;
}
std::optional<std::string> DialogsFromAnyThread::SaveFile(const SaveFileRequest& request) {
  std::optional<std::string> path;
  OnOwnerThread([&] { path = inner_.SaveFile(request); });
  return path;
}
bool DialogsFromAnyThread::AskPassword(const std::string& prompt, SecretText& password) {
  bool given = false;
  OnOwnerThread([&] { given = inner_.AskPassword(prompt, password); });
  return given;
}
void DialogsFromAnyThread::ShowModal(QWidget& window) {
  OnOwnerThread([&] { inner_.ShowModal(window); });
}
void DialogsFromAnyThread::OpenUrl(const std::string& url) {
  OnOwnerThread([&] { inner_.OpenUrl(url); });
}
bool DialogsFromAnyThread::OpenDocument(const std::string& path) {
  bool opened = false;
  OnOwnerThread([&] { opened = inner_.OpenDocument(path); });
  return opened;
}

}  // namespace vx
