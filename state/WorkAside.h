#pragma once
// Work that would hold a window's thread (reading many files, making a
// report) done on a thread of its own while the window's thread goes on with
// its events: the window answers clicks, moves and repaints, and the caller
// still gets the work's result where it asked for it, as if it had waited.
// The caller is called again meanwhile by what the user does, so the work
// takes copies of what it reads. No widgets.
#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "state/DialogLayer.h"
#include "state/Loader.h"

class QObject;

namespace vx {

// Runs `work` on another thread and returns when it is done, the events of
// the calling thread handled meanwhile. What the work throws is thrown here.
void RunAsideAndWait(const std::function<void()>& work);

template <class Work>
auto RunAside(Work work) -> decltype(work()) {
  std::optional<decltype(work())> result;
  RunAsideAndWait([&] { result.emplace(work()); });
  return std::move(*result);
}

// Work aside under way now (RunAsideAndWait not yet returned).
bool WorkAsideRunning();

// The files' readings for a load (ReadForLoad, each with its layout of
// `layouts` where given), on all cores; `done` counts the files read.
std::vector<FileLoadReading> ReadForLoadOnCores(const std::vector<std::string>& paths,
                                                std::atomic<std::size_t>* done = nullptr,
                                                const std::vector<std::string>& layouts = {});

// While it lives, the dialog layer in use is reached from any thread: a
// message or question asked by work aside is shown on the thread that made
// this, the work waiting for its answer; on that thread itself the layer is
// called as ever.
class DialogsFromAnyThread final : public DialogLayer {
 public:
  DialogsFromAnyThread();  // installs itself in place of the layer in use
  ~DialogsFromAnyThread() override;  // and puts that layer back
  DialogsFromAnyThread(const DialogsFromAnyThread&) = delete;
  DialogsFromAnyThread& operator=(const DialogsFromAnyThread&) = delete;

  void ShowMessage(const std::string& text) override;
  void ShowDetailedMessage(const std::string& text, const std::string& details) override;
  void ShowWarning(const std::string& text) override;
  void ShowError(const std::string& text) override;
  void ShowDetailedError(const std::string& text, const std::string& details) override;
  void ShowStopError(const std::string& text) override;
  bool AskYesNo(const std::string& text) override;
  bool AskYesNo(const std::string& text, Preselected preselected) override;
  std::vector<std::string> OpenFiles(const OpenFilesRequest& request) override;
  std::optional<std::uint32_t> ChooseColor(std::uint32_t initial) override;
  std::optional<std::string> ChooseFolder(const std::string& caption, const std::string& startDir) override;
  std::optional<std::string> SaveFile(const SaveFileRequest& request) override;
  bool AskPassword(const std::string& prompt, SecretText& password) override;
  void ShowModal(QWidget& window) override;
  void OpenUrl(const std::string& url) override;
  bool OpenDocument(const std::string& path) override;

 private:
  // Calls `call` on the owner's thread and waits for it.
  void OnOwnerThread(const std::function<void()>& call);

  DialogLayer& inner_;
  std::unique_ptr<QObject> owner_;
};

}  // namespace vx
