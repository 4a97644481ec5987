#pragma once
// What the settings file remembers of tables, in lines of its own after the
// standard ones: the layout confirmed for a header (by its signature), so
// that the next file of that header loads without asking, and the layout of
// each remembered file that is a table, so that the start-up reload reads it
// as it was read. A line is "key=layout<TAB>name": a layout's text holds no
// tab, the name (a signature, a path) any character but a line's end. No Qt.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "state/ProgramState.h"

namespace vx {

inline constexpr std::string_view kTableLayoutKey = "Разметка таблицы";  // layout, signature
inline constexpr std::string_view kFileLayoutKey = "Разметка файла";     // layout, path

// The value of a line: the layout in its text form (TableLayoutText), a tab,
// the name.
std::string LayoutLineValue(const std::string& layout, const std::string& name);
// The layout and the name of a line's value; none when it has no tab or its
// layout does not read (a hand-edited line is passed over, not guessed at).
// The layout comes back in its text form.
std::optional<std::pair<std::string, std::string>> ReadLayoutLineValue(std::string_view value);

// The remembered files in the settings file's order (SourceFiles with the
// unloaded ones in their places), each with its layout: empty for a logger
// file.
std::vector<std::pair<std::string, std::string>> RememberedFilesWithLayouts(const ProgramState& state);

// Takes a settings line's value into the state when the key is one of the
// store's (TableLayouts, RememberedLayouts); false for any other key.
bool ReadLayoutLine(std::string_view key, std::string_view value, ProgramState& state);

// The store's lines, "key=value" each, for the settings file: one a table
// among the remembered files, then one a remembered header.
std::vector<std::string> LayoutLines(const ProgramState& state);

}  // namespace vx
