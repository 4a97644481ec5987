#include "state/Session.h"

#include <filesystem>
#include <system_error>

namespace vx {
namespace {

std::string WithTrailingSlash(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

bool IsDirectory(const std::string& dir) {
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

void StartProgramState(ProgramState& state, const std::string& home) {
  state.StartupDir = home;
  state.SourceFiles.clear();
  state.UnloadedRememberedFiles.clear();
  state.StrokaSt = 1;
  state.InitDefaults();
}

RememberedSettings ReadRememberedSettings(ProgramState& state, const SettingsPlace& place,
                                          const std::string& defaultSaveDir) {
  RememberedSettings remembered;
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
  if (openedChartWindow) state.PreviewWindowPlace = *openedChartWindow;
  if (!WriteSettingsFile(place, saveDir, state).empty()) return {};
  return std::string(kSettingsNotSaved) + kSettingsFileName;
}

}  // namespace vx
