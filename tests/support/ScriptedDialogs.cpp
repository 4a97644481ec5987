/*
 * Plays the user's part in tests: a call is first written to the log, then answered from the front
 * of the queue for its kind, so a test fills the queues before the code under test asks. When a
 * question, file, colour, folder, password or import dialog finds its queue empty, a test failure
 * is recorded and the caller gets a refusal or an empty result, which lets it run on instead of
 * blocking. Messages and opened addresses need no answer.
 */
#include "tests/support/ScriptedDialogs.h"

#include <QWidget>
#include <gtest/gtest.h>

#include "state/TableImport.h"

namespace vx::test {

// The destructor passes nullptr, not the layer installed before, so keep one instance alive at a
// time.
ScriptedDialogs::ScriptedDialogs() { SetDialogs(this); }
ScriptedDialogs::~ScriptedDialogs() { SetDialogs(nullptr); }

// Picks entries by the prefix the Show methods write; 9 is the length of "message: ", so "message:
// Done" gives "Done". A changed prefix must change here too.
std::vector<std::string> ScriptedDialogs::Messages() const {
  std::vector<std::string> out;
  for (const auto& e : log)
    if (e.rfind("message: ", 0) == 0) out.push_back(e.substr(9));
  return out;
}

std::vector<std::string> ScriptedDialogs::Warnings() const {
  std::vector<std::string> out;
  for (const auto& e : log)
    if (e.rfind("warning: ", 0) == 0) out.push_back(e.substr(9));
  return out;
}

// One pass over the log keeps error and stop boxes in the order they were shown; the prefixes
// differ in length, hence 7 and 6.
std::vector<std::string> ScriptedDialogs::Errors() const {
  std::vector<std::string> out;
  for (const auto& e : log) {
    if (e.rfind("error: ", 0) == 0) out.push_back(e.substr(7));
    if (e.rfind("stop: ", 0) == 0) out.push_back(e.substr(6));
  }
  return out;
}

void ScriptedDialogs::ShowMessage(const std::string& text) { log.push_back("message: " + text); }
void ScriptedDialogs::ShowDetailedMessage(const std::string& text, const std::string& details) {
  log.push_back("message: " + text);
  detailedMessages.push_back({text, details});
}
void ScriptedDialogs::ShowWarning(const std::string& text) { log.push_back("warning: " + text); }
void ScriptedDialogs::ShowError(const std::string& text) { log.push_back("error: " + text); }
void ScriptedDialogs::ShowDetailedError(const std::string& text, const std::string& details) {
  log.push_back("error: " + text);
  detailedMessages.push_back({text, details, true});
}
void ScriptedDialogs::ShowStopError(const std::string& text) { log.push_back("stop: " + text); }

bool ScriptedDialogs::AskYesNo(const std::string& text, Preselected button) {
  preselected.push_back(button);
  return Ask(text);
}

// Records Yes as the button, so that preselected gains one entry per question whichever form is
// called.
bool ScriptedDialogs::AskYesNo(const std::string& text) {
  preselected.push_back(Preselected::Yes);
  return Ask(text);
}

bool ScriptedDialogs::Ask(const std::string& text) {
  log.push_back("question: " + text);
  if (yesNoAnswers.empty()) {
    ADD_FAILURE() << "unexpected question: " << text;
    return false;
  }
  bool a = yesNoAnswers.front();
  yesNoAnswers.pop_front();
  return a;
}

std::vector<std::string> ScriptedDialogs::OpenFiles(const OpenFilesRequest& request) {
  log.push_back("open: " + request.title);
  lastOpenRequest = request;
  if (openAnswers.empty()) {
    ADD_FAILURE() << "unexpected open dialog";
    return {};
  }
  auto a = openAnswers.front();
  openAnswers.pop_front();
  return a;
}

std::optional<std::uint32_t> ScriptedDialogs::ChooseColor(std::uint32_t initial) {
  log.push_back("color");
  lastInitialColor = initial;
  if (colorAnswers.empty()) {
    ADD_FAILURE() << "unexpected colour dialog";
    return std::nullopt;
  }
  auto a = colorAnswers.front();
  colorAnswers.pop_front();
  return a;
}

std::optional<std::string> ScriptedDialogs::SaveFile(const SaveFileRequest& request) {
  log.push_back("save: " + request.title);
  saveRequests.push_back(request);
  if (saveAnswers.empty()) {
    ADD_FAILURE() << "unexpected save dialog";
    return std::nullopt;
  }
  auto a = saveAnswers.front();
  saveAnswers.pop_front();
  return a;
}

std::optional<std::string> ScriptedDialogs::ChooseFolder(const std::string& caption,
                                                         const std::string& startDir) {
  log.push_back("folder: " + caption);
  lastFolderStart = startDir;
  if (folderAnswers.empty()) {
    ADD_FAILURE() << "unexpected folder dialog";
    return std::nullopt;
  }
  auto a = folderAnswers.front();
  folderAnswers.pop_front();
  return a;
}

// A queued nullopt is a cancel and leaves password untouched; an empty string is still an accepted
// entry and returns true.
bool ScriptedDialogs::AskPassword(const std::string& prompt, SecretText& password) {
  log.push_back("password: " + prompt);
  if (passwordAnswers.empty()) {
    ADD_FAILURE() << "unexpected password dialog";
    return false;
  }
  const auto a = passwordAnswers.front();
  passwordAnswers.pop_front();
  if (!a) return false;
  password.Append(*a);
  return true;
}

bool ScriptedDialogs::AskTableImport(TableImport& import) {
  log.push_back("import: " + import.Path());
  if (tableImportActions.empty()) {
    ADD_FAILURE() << "unexpected import dialog: " << import.Path();
    return false;
  }
  // Taken off the queue before it runs, so an action that leads to another import dialog meets the
  // next entry, not itself.
  auto action = std::move(tableImportActions.front());
  tableImportActions.pop_front();
  return action(import);
}

// Returns without waiting for a user: show() does not block, and the action runs right here. An
// empty queue is no failure, unlike for the questions.
void ScriptedDialogs::ShowModal(QWidget& window) {
  log.push_back("modal: " + window.windowTitle().toStdString());
  window.show();
  if (!modalActions.empty()) {
    auto action = std::move(modalActions.front());
    modalActions.pop_front();
    action(window);
  }
  // The action may have closed the window already, as a button in it would.
  if (window.isVisible()) window.close();
}

void ScriptedDialogs::OpenUrl(const std::string& url) {
  log.push_back("url: " + url);
  openedUrls.push_back(url);
}

// Goes through OpenUrl, so the path lands in openedUrls and is logged with the "url: " prefix.
bool ScriptedDialogs::OpenDocument(const std::string& path) {
  OpenUrl(path);
  return openDocumentSucceeds;
}

}  // namespace vx::test
