/*
 * Keeps an unattended run's two output streams apart and makes text fit for a terminal. Console
 * sends paths and raw data to one stream, messages and the progress line to the other. Text passes
 * through EscapeControls, which walks it one UTF-8 sequence at a time, except for Data, which
 * writes bytes untouched. ConsoleDialogs turns dialog calls into Console messages or empty
 * answers, and ScopedDialogs puts such a layer in place for its own lifetime. The flag
 * progressShown_ ties Progress and Message together, so that a message never lands on a half-drawn
 * progress line.
 */
#include "cli/Console.h"

#include <cstdio>
#include <stdexcept>

#include "common/TextFile.h"

namespace vx::cli {
namespace {

void AppendEscaped(std::string& text, unsigned char byte) {
  // An escape takes four characters and the terminating zero, so 8 bytes are enough: 0x1B becomes
  // \x1B.
  char escaped[8];
  std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
  text += escaped;
}

// Length of the UTF-8 sequence that begins at `pos`, 0 when it is not one.
size_t SequenceLength(std::string_view text, size_t pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  // The lead byte gives only a candidate length: 0xD0 gives 2, while a stray continuation byte
  // such as 0x85 gives 0. Reading text[pos] needs pos to be inside the text.
  const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || pos + length > text.size()) return 0;
  return IsValidUtf8(text.substr(pos, length)) ? length : 0;
}

bool IsControl(std::string_view sequence) {
  const auto first = static_cast<unsigned char>(sequence[0]);
  if (sequence.size() == 1) return first < 0x20 || first == 0x7F;
  // U+0080..U+009F: some terminals act on them as on ESC sequences.
  return sequence.size() == 2 && first == 0xC2 && static_cast<unsigned char>(sequence[1]) < 0xA0;
}

std::string EscapeControls(std::string_view text, bool escapeInvalid) {
  std::string result;
  result.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t length = SequenceLength(text, pos);
    if (length == 0) {
      if (escapeInvalid) AppendEscaped(result, static_cast<unsigned char>(text[pos]));
      else result += text[pos];
      // Skipping a single byte lets the scan pick up again at the next valid sequence, so one bad
      // byte does not swallow the characters after it.
      ++pos;
      continue;
    }
    const std::string_view sequence = text.substr(pos, length);
    if (IsControl(sequence)) {
      for (char byte : sequence) AppendEscaped(result, static_cast<unsigned char>(byte));
    } else {
      result += sequence;
    }
    pos += length;
  }
  return result;
}

}  // namespace

std::string PrintableText(std::string_view text) { return EscapeControls(text, true); }

Console::Console(std::ostream& out, std::ostream& err, bool showProgress)
    : out_(out), err_(err), showProgress_(showProgress) {}

// Invalid UTF-8 stays as raw bytes here, unlike in messages, because a script must be able to open
// the file by the printed name.
void Console::Path(const std::string& path) {
  out_ << EscapeControls(path, false) << '\n';
  out_.flush();
}

void Console::Data(std::string_view bytes) {
  out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out_.flush();
}

void Console::Message(const std::string& text) {
  ClearProgress();
  err_ << PrintableText(text) << '\n';
  err_.flush();
}

void Console::Progress(int position, int maximum) {
  if (!showProgress_) return;
  // A maximum of zero or less keeps the last known total.
  if (maximum > 0) maximum_ = maximum;
  err_ << "\rОтчет: файл " << position << " из " << maximum_ << "\x1b[K";
  err_.flush();
  progressShown_ = true;
}

void Console::EndProgress() { ClearProgress(); }

void Console::ClearProgress() {
  // Without a progress line nothing is written, which keeps terminal codes out of a redirected
  // error stream.
  if (!progressShown_) return;
  err_ << "\r\x1b[K";
  err_.flush();
  progressShown_ = false;
}

void ConsoleDialogs::ShowMessage(const std::string& text) { console_.Message(text); }

void ConsoleDialogs::ShowDetailedMessage(const std::string& text, const std::string& details) {
  // The split comes first because Message would turn a line break inside the text into \x0A.
  const std::vector<std::string> lines = SplitLines(details);
  console_.Message(lines.empty() ? text : text + ": " + lines.front());
  for (size_t i = 1; i < lines.size(); ++i) console_.Message(lines[i]);
}
void ConsoleDialogs::ShowError(const std::string& text) { console_.Message(text); }
void ConsoleDialogs::ShowStopError(const std::string& text) { console_.Message(text); }

bool ConsoleDialogs::AskYesNo(const std::string& text) {
  console_.Message(text + " - нет");
  return false;
}

std::vector<std::string> ConsoleDialogs::OpenFiles(const OpenFilesRequest&) { return {}; }
std::optional<std::uint32_t> ConsoleDialogs::ChooseColor(std::uint32_t) { return std::nullopt; }
std::optional<std::string> ConsoleDialogs::ChooseFolder(const std::string&, const std::string&) {
  return std::nullopt;
}
void ConsoleDialogs::ShowModal(QWidget&) {}
void ConsoleDialogs::OpenUrl(const std::string&) {}

// The layer must outlive this object, and nested objects must end in reverse order, or the wrong
// layer is put back.
ScopedDialogs::ScopedDialogs(DialogLayer& layer) {
  // Dialogs() throws when none is installed; that is the usual case here.
  try {
    previous_ = &Dialogs();
  } catch (const std::logic_error&) {
    previous_ = nullptr;
  }
  SetDialogs(&layer);
}

ScopedDialogs::~ScopedDialogs() { SetDialogs(previous_); }

}  // namespace vx::cli
