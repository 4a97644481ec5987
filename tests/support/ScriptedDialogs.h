#pragma once
// A dialog layer for tests: answers come from queues the test fills, and every
// question asked is recorded. An unexpected question fails the test.
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "state/DialogLayer.h"

namespace vx::test {

class ScriptedDialogs : public DialogLayer {
 public:
  ScriptedDialogs();   // installs itself as the program's dialog layer
  ~ScriptedDialogs();  // and uninstalls

  // What was shown, in order: "message: ...", "warning: ...", "error: ...", "stop: ...",
  // "question: ...", "import: <path>", "open: <title>", "color", "folder: <caption>", "save: <title>", "password: <prompt>",
  // "modal: <window title>", "url: ...".
  std::vector<std::string> log;
  std::vector<std::string> Messages() const;  // texts of plain messages
  // Each message shown with details, in order; its text is logged as a plain
  // message's is, or an error's for an error box with details.
  struct DetailedMessage {
    std::string text, details;
    bool error = false;
    bool operator==(const DetailedMessage&) const = default;
  };
  std::vector<DetailedMessage> detailedMessages;
  std::vector<std::string> Warnings() const;  // texts of warnings
  std::vector<std::string> Errors() const;    // texts of error and stop boxes

  std::deque<bool> yesNoAnswers;
  std::deque<std::vector<std::string>> openAnswers;
  std::deque<std::optional<std::uint32_t>> colorAnswers;
  std::deque<std::optional<std::string>> folderAnswers;
  std::deque<std::optional<std::string>> saveAnswers;
  // What is typed into the password dialog; nullopt: it is cancelled.
  std::deque<std::optional<std::string>> passwordAnswers;
  // Called with the window while it is "shown" modally; the window is then
  // closed (if the callback left it open) before ShowModal returns. With no
  // callback queued the window is just closed.
  std::deque<std::function<void(QWidget&)>> modalActions;
  std::vector<std::string> openedUrls;
  // Called with the import dialog's choices, which it may change as a user
  // does; its answer is OK's (true) or Cancel's.
  std::deque<std::function<bool(TableImport&)>> tableImportActions;

  void ShowMessage(const std::string& text) override;
  void ShowDetailedMessage(const std::string& text, const std::string& details) override;
  void ShowWarning(const std::string& text) override;
  void ShowError(const std::string& text) override;
  void ShowDetailedError(const std::string& text, const std::string& details) override;
  void ShowStopError(const std::string& text) override;
  bool AskYesNo(const std::string& text) override;
  // Answered as the first form; the button named is kept in `preselected`.
  bool AskYesNo(const std::string& text, Preselected preselected) override;
  // The button Enter would press, of every question in order.
  std::vector<Preselected> preselected;
  std::vector<std::string> OpenFiles(const OpenFilesRequest& request) override;
  std::optional<std::uint32_t> ChooseColor(std::uint32_t initial) override;
  std::optional<std::string> ChooseFolder(const std::string& caption,
                                          const std::string& startDir) override;
  std::optional<std::string> SaveFile(const SaveFileRequest& request) override;
  bool AskPassword(const std::string& prompt, SecretText& password) override;
  bool AskTableImport(TableImport& import) override;
  void ShowModal(QWidget& window) override;
  void OpenUrl(const std::string& url) override;
  // Logged and recorded as OpenUrl is; answers openDocumentSucceeds.
  bool OpenDocument(const std::string& path) override;
  bool openDocumentSucceeds = true;

  // Last request seen by OpenFiles / initial colour seen by ChooseColor.
  OpenFilesRequest lastOpenRequest;
  std::uint32_t lastInitialColor = 0;
  std::string lastFolderStart;
  std::vector<SaveFileRequest> saveRequests;  // every SaveFile, in order

 private:
  bool Ask(const std::string& text);
};

}  // namespace vx::test
