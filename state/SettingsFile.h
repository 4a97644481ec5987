#pragma once
// The settings file "Vexplot.ini": save directory, start directory of the open
// dialog and the remembered data files. Windows-1251 with CR LF as long as
// every path fits that code page, UTF-8 otherwise; both are read.
#include <cstdint>
#include <string>

#include "state/ProgramState.h"

namespace vx {

inline constexpr const char* kSettingsFileName = "Vexplot.ini";
// A settings file the program writes holds a few hundred paths at most; a
// larger file is none of its own and is not read.
inline constexpr std::uint64_t kMaxSettingsFileBytes = 16 * 1024 * 1024;

// The file beside the program: programDir + "/Vexplot.ini".
std::string SettingsFilePath(const std::string& programDir);
// The file of an installed program, or of one whose directory cannot be
// written: $XDG_CONFIG_HOME/Vexplot/Vexplot.ini (default
// ~/.config/Vexplot/Vexplot.ini).
std::string FallbackSettingsFilePath();

// True when the program keeps its files in the user's folders rather than in
// its own directory: it was installed (its directory is a "bin" directory
// whose "../share/applications" holds the program's desktop entry), or its
// directory cannot be written.
bool ProgramUsesUserFolders(const std::string& programDir);
// True when this process may create files in `dir`.
bool DirectoryWritable(const std::string& dir);

// Where a run keeps its settings file.
struct SettingsPlace {
  std::string programDir;
  // Under the user's configuration directory instead of beside the program.
  bool userConfig = false;

  std::string FilePath() const;
};

// The place for a program in `programDir`, decided by ProgramUsesUserFolders.
SettingsPlace PlaceOfSettings(const std::string& programDir);

// Reads the settings into saveDir, state.StartupDir and state.SourceFiles
// (appended). The caller sets the defaults first; a missing or unreadable
// file changes nothing and shows nothing. A file larger than
// kMaxSettingsFileBytes changes nothing either and throws FileTooLargeError,
// whose message says so. Only the place's own file is read:
// a copy of the program in a writable directory never takes up the settings
// another copy left in the user's configuration directory.
void ReadSettingsFile(const SettingsPlace& place, std::string& saveDir, ProgramState& state);
void ReadSettingsFile(const std::string& programDir, std::string& saveDir, ProgramState& state);

// The settings file's whole contents for these values, as bytes.
std::string SettingsFileBytes(const std::string& saveDir, const ProgramState& state);

// Writes the file anew at its place, creating the configuration directory
// where needed. The old file is replaced only by a complete new one. Never
// throws; returns the path written, empty when it could not be written.
std::string WriteSettingsFile(const SettingsPlace& place, const std::string& saveDir,
                              const ProgramState& state);
std::string WriteSettingsFile(const std::string& programDir, const std::string& saveDir,
                              const ProgramState& state);

}  // namespace vx
