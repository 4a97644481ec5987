#pragma once
// Where an unattended run talks: standard output carries only the paths of
// the files written (a script reads them), standard error every message and,
// on a terminal, a progress line.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "state/DialogLayer.h"

namespace vx::cli {

// Valid UTF-8 passes unchanged; bytes that are not (a file name in another
// code page) and control characters are written as \xNN, so that every
// message stays one readable line and no name is ever dropped or lets a file
// name drive the terminal.
std::string PrintableText(std::string_view text);

class Console {
 public:
  Console(std::ostream& out, std::ostream& err, bool showProgress);
  // One line on standard output: the path exactly, unless a control character
  // would break the one-path-per-line promise.
  void Path(const std::string& path);
  // Bytes on standard output as they are (a CSV asked for with "-").
  void Data(std::string_view bytes);
  // One line on standard error; a progress line shown is cleared first.
  void Message(const std::string& text);
  void Progress(int position, int maximum);
  void EndProgress();

 private:
  void ClearProgress();

  std::ostream& out_;
  std::ostream& err_;
  bool showProgress_;
  bool progressShown_ = false;
  int maximum_ = 0;
};

// The report's messages go to standard error; questions are answered "no"
// and nothing is ever opened or shown.
class ConsoleDialogs : public DialogLayer {
 public:
  explicit ConsoleDialogs(Console& console) : console_(console) {}
  void ShowMessage(const std::string& text) override;
  // "text: details" on one line; a further line of the details on a line of
  // its own.
  void ShowDetailedMessage(const std::string& text, const std::string& details) override;
  void ShowError(const std::string& text) override;
  void ShowDetailedError(const std::string& text, const std::string& details) override {
    ShowDetailedMessage(text, details);
  }
  void ShowStopError(const std::string& text) override;
  bool AskYesNo(const std::string& text) override;
  std::vector<std::string> OpenFiles(const OpenFilesRequest& request) override;
  std::optional<std::uint32_t> ChooseColor(std::uint32_t initial) override;
  std::optional<std::string> ChooseFolder(const std::string& caption,
                                          const std::string& startDir) override;
  void ShowModal(QWidget& window) override;
  void OpenUrl(const std::string& url) override;

 private:
  Console& console_;
};

// Installs a dialog layer for as long as it lives, then puts back the one
// that was there (none, in the program).
class ScopedDialogs {
 public:
  explicit ScopedDialogs(DialogLayer& layer);
  ~ScopedDialogs();
  ScopedDialogs(const ScopedDialogs&) = delete;
  ScopedDialogs& operator=(const ScopedDialogs&) = delete;

 private:
  DialogLayer* previous_;
};

}  // namespace vx::cli
