/*
 * Works out the folders a run uses and carries the remembered settings between the settings file
 * and ProgramState. StartProgramState has to run before ReadRememberedSettings: the reader appends
 * to SourceFiles and leaves a field alone when its line is missing, so stale values would survive.
 * ReloadRememberedQuietly then works from that list, and RememberAtClose writes the state back.
 * Standard exceptions from reading and reloading end here, as an error text or an empty result.
 */
#include "state/Session.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace vx {
namespace {

std::string WithTrailingSlash(std::string dir) {
  // An empty `dir` becomes "/", so Home() gives the root when homeDir is empty as well.
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

bool IsDirectory(const std::string& dir) {
  // With the error code overload a path that cannot be examined counts as no directory instead of
  // throwing.
  std::error_code error;
  return !dir.empty() && std::filesystem::is_directory(dir, error);
}

}  // namespace

std::string ProgramFolders::Home() const {
  if (!userFolders) return programDir + "/";
  return WithTrailingSlash(IsDirectory(documentsDir) ? documentsDir : homeDir);
}

std::string ProgramFolders::FolderDialogStart(const std::string& saveDir) const {
  if (IsDirectory(saveDir)) return saveDir;
  return userFolders ? Home() : programDir;
}

std::string ProgramFolders::RegisterPath() const {
  // A variable that is set but empty counts as unset; any other value is taken as it stands,
  // relative or not.
  if (const char* named = std::getenv(kRegisterVariable); named && *named) return named;
  if (!userFolders) return WithTrailingSlash(programDir) + kRegisterFileName;
  std::string base;
  // A relative value is ignored and HOME is tried instead, under the same rule.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/') {
    base = data;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') return {};
    base = WithTrailingSlash(home) + ".local/share";
  }
  return WithTrailingSlash(base) + "Vexplot/" + kRegisterFileName;
}

ProgramFolders FoldersOfProgram(const std::string& programDir) {
  ProgramFolders folders;
  // The loop below turns "/opt/vx//" into "/opt/vx" and stops at one character, so the root stays
  // "/".
  folders.programDir = programDir;
  while (folders.programDir.size() > 1 && folders.programDir.back() == '/') folders.programDir.pop_back();
  folders.userFolders = ProgramUsesUserFolders(folders.programDir);
  return folders;
}

void StartProgramState(ProgramState& state, const std::string& home) {
  state.StartupDir = home;
  state.SourceFiles.clear();
  // Paths left here would be merged back into the list at the next settings write.
  state.UnloadedRememberedFiles.clear();
  state.StrokaSt = 1;
  state.InitDefaults();
}

RememberedSettings ReadRememberedSettings(ProgramState& state, const SettingsPlace& place,
                                          const std::string& defaultSaveDir) {
  RememberedSettings remembered;
  // Set first, because the reader replaces it only when the file has a save directory line.
  remembered.saveDir = defaultSaveDir;
  try {
    ReadSettingsFile(place, remembered.saveDir, state);
  } catch (const std::exception& e) {
    remembered.error = e.what();
  }
  if (state.PreviewWindowPlace.Known()) remembered.chartWindowPlace = state.PreviewWindowPlace;
  return remembered;
}

LoadResult ReloadRememberedQuietly(ProgramState& state) {
  if (state.SourceFiles.empty()) return {};
  try {
    return ReloadRememberedFiles(state);
  } catch (const std::exception&) {
    return {};
  }
}

std::string RememberAtClose(ProgramState& state, const SettingsPlace& place,
                            const std::string& saveDir,
                            const std::optional<ProgramState::WindowPlace>& openedChartWindow) {
  // When no window was opened, the place already in the state is written back.
  if (openedChartWindow) state.PreviewWindowPlace = *openedChartWindow;
  // WriteSettingsFile returns the path written, so an empty result is the failure, including the
  // case of no usable path.
  if (!WriteSettingsFile(place, saveDir, state).empty()) return {};
  return std::string(kSettingsNotSaved) + kSettingsFileName;
}

}  // namespace vx
