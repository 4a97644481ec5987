/*
 * Turns remembered table layouts into settings lines and back. LayoutLines writes what
 * ReadLayoutLine takes in, with the key telling layouts by path from layouts by header signature.
 */
#include "state/TableLayoutStore.h"

#include "loggerfile/TableLayout.h"

namespace vx {

std::string LayoutLineValue(const std::string& layout, const std::string& name) {
  std::string value = layout + '\t' + name;
  // A line end inside the value would split the settings line in two, so each such character
  // becomes a space.
  for (char& c : value)
    if (c == '\r' || c == '\n') c = ' ';
  return value;
}

std::optional<std::pair<std::string, std::string>> ReadLayoutLineValue(std::string_view value) {
  const std::size_t tab = value.find('\t');
  // The first tab divides the value, and later tabs belong to the name. An empty name is refused:
  // "ab" and a tab has the tab at 2 and size 3, so 2 + 1 >= 3.
  if (tab == std::string_view::npos || tab + 1 >= value.size()) return std::nullopt;
  try {
    return std::make_pair(TableLayoutText(ParseTableLayout(value.substr(0, tab))), std::string(value.substr(tab + 1)));
  } catch (const TableLayoutError&) {
    return std::nullopt;
  }
}

std::vector<std::pair<std::string, std::string>> RememberedFilesWithLayouts(const ProgramState& state) {
  std::vector<std::pair<std::string, std::string>> loaded;
  for (std::size_t i = 0; i < state.SourceFiles.size(); ++i) {
    const std::size_t row = i + 1;
    // SeriesLayout counts rows from 1; a file beyond its end gets an empty layout.
    loaded.emplace_back(state.SourceFiles[i], row < state.SeriesLayout.size() ? state.SeriesLayout[row] : "");
  }
  return WithKeptInPlace(loaded, state.UnloadedRememberedFiles, [](const ProgramState::RememberedFile& f) {
    return std::make_pair(f.path, f.layout);
  });
}

bool ReadLayoutLine(std::string_view key, std::string_view value, ProgramState& state) {
  if (key != kTableLayoutKey && key != kFileLayoutKey) return false;
  if (const auto line = ReadLayoutLineValue(value)) {
    auto& store = key == kTableLayoutKey ? state.TableLayouts : state.RememberedLayouts;
    // A later line for the same name replaces the earlier one.
    store[line->second] = line->first;
  }
  // True even when the value did not read: the key is still the store's.
  return true;
}

std::vector<std::string> LayoutLines(const ProgramState& state) {
  std::vector<std::string> lines;
  const auto put = [&](std::string_view key, const std::string& layout, const std::string& name) {
    lines.push_back(std::string(key) + "=" + LayoutLineValue(layout, name));
  };
  for (const auto& [path, layout] : RememberedFilesWithLayouts(state))
    if (!layout.empty()) put(kFileLayoutKey, layout, path);
  for (const auto& [signature, layout] : state.TableLayouts)
    if (!signature.empty() && !layout.empty()) put(kTableLayoutKey, layout, signature);
  return lines;
}

}  // namespace vx
