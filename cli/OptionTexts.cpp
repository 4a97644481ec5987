// --help and the manual page's OPTIONS section, written from the option table.
#include <stdexcept>
#include <string_view>

#include "cli/OptionTable.h"
#include "cli/OptionValues.h"

namespace vx::cli {
namespace {

// --help: the synopsis in the first 30 columns, the text beside it in the
// next 55; a synopsis too wide for its column stands on a line of its own.
constexpr size_t kHelpColumn = 30;
constexpr size_t kHelpTextWidth = 55;

// Characters as the terminal shows them: the texts are UTF-8.
size_t Width(std::string_view text) {
  size_t width = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++width;
  return width;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

std::string HelpSynopsis(const OptionEntry& entry) {
  if (!entry.synopsis.empty()) return entry.synopsis;
  return Joined(entry.names, ", ") + (entry.argument.empty() ? "" : " " + entry.argument);
}

std::string ManualTag(const OptionEntry& entry) {
  if (!entry.manualTag.empty()) return entry.manualTag;
  std::vector<std::string> names;
  for (const std::string& name : entry.names) names.push_back(RoffText(name));
  if (entry.argument.empty())
    return (names.size() == 1 ? ".B " : ".BR ") + Joined(names, " \", \" ");
  if (names.size() == 1) return ".BI " + names[0] + " \" " + RoffText(entry.argument) + "\"";
  return ".BR " + Joined(names, " \", \" ") + " \" \\fI" + RoffText(entry.argument) + "\\fR\"";
}

// A value too long for a line, such as the list of markers, is broken after
// a "|" and goes on under its start.
std::vector<std::string> BrokenValue(const std::string& key, const std::string& item) {
  std::vector<std::string> lines{""};
  size_t start = 0;
  while (start < item.size()) {
    const size_t bar = item.find('|', start);
    const std::string piece = item.substr(start, bar == std::string::npos ? bar : bar + 1 - start);
    if (!lines.back().empty() && Width(lines.back() + piece) > kHelpTextWidth)
      lines.push_back(std::string(Width(key) + 1, ' '));
    lines.back() += piece;
    start = bar == std::string::npos ? item.size() : bar + 1;
  }
  return lines;
}

}  // namespace

std::string RoffText(const std::string& plain) {
  std::string text;
  for (char c : plain) {
    if (c == '-') text += "\\-";
    else if (c == '\\') text += "\\e";
    else text += c;
  }
  return text;
}

std::string OptionsHelp() {
  std::string text;
  for (const OptionEntry& entry : OptionTable()) {
    if (entry.help.empty()) continue;
    const std::string synopsis = "  " + HelpSynopsis(entry);
    const std::vector<std::string> lines = Lines(entry.help);
    size_t i = 0;
    if (Width(synopsis) + 2 <= kHelpColumn)
      text += synopsis + std::string(kHelpColumn - Width(synopsis), ' ') + lines[i++] + "\n";
    else
      text += synopsis + "\n";
    for (; i < lines.size(); ++i) text += std::string(kHelpColumn, ' ') + lines[i] + "\n";
  }
  return text;
}

std::string ManualPageOptions() {
  std::string text;
  for (const OptionEntry& entry : OptionTable()) {
    if (entry.manual.empty()) continue;
    text += ".TP\n" + ManualTag(entry) + "\n" + entry.manual + "\n";
  }
  return text;
}

std::string SeriesKeysHelp(const std::string& intro) {
  const std::vector<SeriesKey>& keys = SeriesKeys();
  std::vector<std::string> lines{intro};
  bool lineClosed = false;
  for (size_t k = 0; k < keys.size(); ++k) {
    const std::string item =
        keys[k].name + "=" + keys[k].value + (k + 1 < keys.size() ? "," : "");
    if (!lineClosed && Width(lines.back()) + 1 + Width(item) <= kHelpTextWidth) {
      lines.back() += " " + item;
    } else if (Width(item) <= kHelpTextWidth) {
      lines.push_back(item);
      lineClosed = false;
    } else {
      // A broken value ends its line: the next key starts under it.
      for (const std::string& line : BrokenValue(keys[k].name, item)) lines.push_back(line);
      lineClosed = true;
    }
  }
  return Joined(lines, "\n");
}

std::string SeriesKeysManual() {
  const std::vector<SeriesKey>& keys = SeriesKeys();
  std::string text;
  for (size_t k = 0; k < keys.size(); ++k) {
    const std::string& manual = keys[k].manual;
    const size_t lastLine = manual.rfind('\n') == std::string::npos ? 0 : manual.rfind('\n') + 1;
    // After a font macro the punctuation goes back to the roman font.
    const bool endsInMacro = manual.compare(lastLine, 1, ".") == 0;
    text += (text.empty() ? "" : "\n") + manual + (endsInMacro ? "\\fR" : "") +
            (k + 1 < keys.size() ? "," : ".");
  }
  return text;
}

std::string FillManualPage(const std::string& page) {
  const std::string marker = ".\\\" OPTIONS-TABLE\n";
  const size_t at = page.find(marker);
  if (at == std::string::npos) throw std::runtime_error("no line OPTIONS-TABLE in the manual page");
  return page.substr(0, at) + ManualPageOptions() + page.substr(at + marker.size());
}

}  // namespace vx::cli
