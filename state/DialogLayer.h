#pragma once
// Every message box, question and standard dialog of the program goes through
// this interface, so that windows can be driven headless: the program installs
// the Qt implementation, tests a scripted one that answers and records.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/SecretText.h"

class QWidget;

namespace vx {

class TableImport;

struct OpenFilesRequest {
  std::string title;       // "Загрузить данные из файла"
  std::string filter;      // "Формат Vexplot|*.txt|All|*.*" (description|pattern pairs)
  std::string startDir;
};

struct SaveFileRequest {
  std::string title;
  std::string filter;      // as OpenFilesRequest::filter; the first entry is the default
  std::string startPath;   // folder, or folder and suggested name
};

class DialogLayer {
 public:
  virtual ~DialogLayer() = default;

  // Plain message box: one OK button, the application title as caption.
  virtual void ShowMessage(const std::string& text) = 0;
  // The same message with what lies behind it (why a file failed): the Qt
  // layer keeps `details` behind the box's button for them, so the message
  // itself reads as ever. A layer without such a button shows them after
  // the text.
  virtual void ShowDetailedMessage(const std::string& text, const std::string& details) {
    ShowMessage(details.empty() ? text : text + "\n\n" + details);
  }
  // A value the program refuses, with the warning icon. Layers without
  // icons show it as a plain message.
  virtual void ShowWarning(const std::string& text) { ShowMessage(text); }
  // Standard error box (error icon): conversion and file errors.
  virtual void ShowError(const std::string& text) = 0;
  // The same box with what lies behind it, kept as ShowDetailedMessage keeps it.
  virtual void ShowDetailedError(const std::string& text, const std::string& details) {
    ShowError(details.empty() ? text : text + "\n\n" + details);
  }
  // General error box of a failed report run: stop icon, application title.
  virtual void ShowStopError(const std::string& text) = 0;
  // Standard Yes/No confirmation; true for Yes.
  virtual bool AskYesNo(const std::string& text) = 0;
  // The same question with the button that Enter presses named, for a
  // question whose safe answer is No. Layers without a default button ask
  // it as the first form does.
  enum class Preselected { Yes, No };
  virtual bool AskYesNo(const std::string& text, Preselected preselected) {
    (void)preselected;
    return AskYesNo(text);
  }

  // Several files; empty when cancelled.
  virtual std::vector<std::string> OpenFiles(const OpenFilesRequest& request) = 0;
  // Colour dialog starting at `initial` (0x00BBGGRR); nullopt when cancelled.
  virtual std::optional<std::uint32_t> ChooseColor(std::uint32_t initial) = 0;
  // Folder browser; nullopt when cancelled.
  virtual std::optional<std::string> ChooseFolder(const std::string& caption,
                                                  const std::string& startDir) = 0;

  // File name to save under; nullopt when cancelled. A name typed without an
  // extension gets the one of the chosen filter. The dialog asks nothing
  // about an existing file: the caller asks with AskYesNo. Layers without
  // windows offer no file.
  virtual std::optional<std::string> SaveFile(const SaveFileRequest& request) {
    (void)request;
    return std::nullopt;
  }

  // A password typed into a field that does not show it, put into
  // `password` (which it never leaves); false when cancelled. Layers
  // without windows ask nothing.
  virtual bool AskPassword(const std::string& prompt, SecretText& password) {
    (void)prompt;
    (void)password;
    return false;
  }

  // The dialog "Импорт таблицы" for a table whose layout is not known: the
  // user's choices go into `import`; true for OK. Layers without windows
  // ask nothing, and the file is not loaded.
  virtual bool AskTableImport(TableImport& import) {
    (void)import;
    return false;
  }

  // Shows a window modally and returns when it has been closed.
  virtual void ShowModal(QWidget& window) = 0;
  // Opens a URL ("http://...", "mailto:...") or a document with the desktop's
  // default application.
  virtual void OpenUrl(const std::string& url) = 0;
  // Opens a saved file (the finished report) with the desktop's default
  // application; false when the desktop could not open it. A layer that
  // cannot tell hands it to OpenUrl and answers true.
  virtual bool OpenDocument(const std::string& path) {
    OpenUrl(path);
    return true;
  }
};

// The layer in use; the program installs the Qt one at start.
DialogLayer& Dialogs();
void SetDialogs(DialogLayer* layer);

}  // namespace vx
