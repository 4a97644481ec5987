#pragma once
// A run of the program as the main window begins and ends it: the folders it
// starts from, the program state before the settings file is read, what the
// settings file gives back, the quiet reload of the remembered files and what
// is remembered when the window closes.
#include <optional>
#include <string>

#include "state/Loader.h"
#include "state/ProgramState.h"
#include "state/SettingsFile.h"

namespace vx {

// The folders a run starts from.
struct ProgramFolders {
  std::string programDir;  // without trailing "/"
  // ProgramUsesUserFolders: the installed program, or one whose directory
  // cannot be written, keeps its settings under the user's configuration
  // directory and starts in the user's documents folder.
  bool userFolders = false;
  std::string documentsDir;  // the user's documents folder; empty when there is none
  std::string homeDir;       // the user's home folder

  // The default save directory and the open dialog's first folder, with its
  // trailing "/": the program's directory, or for a program that uses the
  // user's folders the documents folder (the home folder when there is none).
  std::string Home() const;
  // Where the folder dialog "Выбор директории" starts: the save directory
  // shown (`saveDir`) when it is a folder that is there, else the program's
  // directory as it stands, or Home() for a program that uses the user's
  // folders.
  std::string FolderDialogStart(const std::string& saveDir) const;
  SettingsPlace Settings() const { return {programDir, userFolders}; }
  // The register of the reports made (register.jsonl): the file that
  // $VEXPLOT_REGISTER names, when set (a register several people share, or
  // one kept elsewhere); otherwise beside the program, or for a program that
  // uses the user's folders in $XDG_DATA_HOME/Vexplot/ (~/.local/share/Vexplot/).
  // Empty when there is no place for it.
  std::string RegisterPath() const;
};

inline constexpr const char* kRegisterFileName = "register.jsonl";
inline constexpr const char* kRegisterVariable = "VEXPLOT_REGISTER";

// The folders of a program in `programDir` as a run without its window
// takes them (the command line): the documents folder plays no part.
ProgramFolders FoldersOfProgram(const std::string& programDir);

// Before the settings file is read: the open dialog starts in `home`, no file
// is listed, the next loaded file fills row 1, the chart settings, palette
// and markers are the defaults.
void StartProgramState(ProgramState& state, const std::string& home);

// What the settings file gave back, besides what it wrote into the state
// (StartupDir, SourceFiles, the limits, the statistics box).
struct RememberedSettings {
  std::string saveDir;
  // The chart window's place, when one is remembered.
  std::optional<ProgramState::WindowPlace> chartWindowPlace;
  // Why the file could not be read, for the error box; what was read before
  // the fault stays.
  std::string error;
};
RememberedSettings ReadRememberedSettings(ProgramState& state, const SettingsPlace& place,
                                          const std::string& defaultSaveDir);

// The start-up reload of the remembered files: rows for those that load,
// nothing said about those that do not. Nothing when nothing is remembered.
LoadResult ReloadRememberedQuietly(ProgramState& state);

inline constexpr const char* kSettingsNotSaved = "Не удалось сохранить файл настроек ";

// At the close: the chart window's place is remembered only when the window
// was opened in this run (so that the settings file of someone who never uses
// it keeps the lines it had), then the settings file is written. Returns the
// message for the error box when it could not be written, empty otherwise.
std::string RememberAtClose(ProgramState& state, const SettingsPlace& place,
                            const std::string& saveDir,
                            const std::optional<ProgramState::WindowPlace>& openedChartWindow);

}  // namespace vx
