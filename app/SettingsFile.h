#pragma once
// The settings file "Vexplot.ini": save directory, start directory of the open
// dialog and the remembered data files. Windows-1251 with CR LF as long as
// every path fits that code page, UTF-8 otherwise; both are read.
#include <string>

#include "app/ProgramState.h"

namespace vx {

inline constexpr const char* kSettingsFileName = "Vexplot.ini";

// The file beside the program: programDir + "/Vexplot.ini".
std::string SettingsFilePath(const std::string& programDir);
// The fallback when the program's directory cannot be written:
// $XDG_CONFIG_HOME/Vexplot/Vexplot.ini (default ~/.config/Vexplot/Vexplot.ini).
std::string FallbackSettingsFilePath();

// Reads the settings into saveDir, state.StartupDir and state.SourceFiles
// (appended). The caller sets the defaults first; a missing or unreadable
// file changes nothing and shows nothing. Reads the program directory's file,
// or the fallback file when that one is missing or older than the fallback.
void ReadSettingsFile(const std::string& programDir, std::string& saveDir, ProgramState& state);

// The settings file's whole contents for these values, as bytes.
std::string SettingsFileBytes(const std::string& saveDir, const ProgramState& state);

// Writes the file anew beside the program, or at the fallback place when that
// fails. The old file is replaced only by a complete new one. Never throws;
// returns the path written, empty when both places failed.
std::string WriteSettingsFile(const std::string& programDir, const std::string& saveDir,
                              const ProgramState& state);

}  // namespace vx
