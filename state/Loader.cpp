#include "state/Loader.h"

#include <algorithm>
#include <stdexcept>

#include "loggerfile/LoggerFile.h"

namespace vx {
namespace {

// The directory part of a path, without trailing "/" ("/" for a file at the root).
std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Reads one file's summary and, on success, gives it the next row and takes
// its readings into the loaded range. A file that fails leaves the range as
// it was: the rows shown are the only files the date lists may span. Throws
// the reader's error.
LoadedRow LoadOneFile(ProgramState& state, const std::string& path) {
  const FileSummary summary = ReadSummary(path);
  if (summary.extent) {
    state.WidenLoadedRange(*summary.extent);
    state.a = summary.lastTime;
  }
  state.SourceFiles.push_back(path);
  state.SeriesInclude[static_cast<size_t>(state.StrokaSt)] = 1;
  ++state.StrokaSt;
  return {path, SeriesNameFromPath(path), summary.label, MakeIntervalText(summary), summary.extent};
}

bool Full(const ProgramState& state) { return state.FileRowCount() >= kMaxFileRows; }

}  // namespace

LoadResult LoadChosenFiles(ProgramState& state, const std::vector<std::string>& chosen) {
  LoadResult result;
  std::vector<std::string> admitted;
  std::string unreadable;
  for (const std::string& path : chosen) {
    try {
      if (PassesDeviceTest(path)) admitted.push_back(path);
    } catch (const std::exception& e) {
      unreadable = e.what();
      break;
    }
  }
  result.admitted = static_cast<int>(admitted.size());

  for (size_t i = 0; i < admitted.size(); ++i) {
    if (Full(state)) {
      result.notLoaded = static_cast<int>(admitted.size() - i);
      break;
    }
    const std::string& path = admitted[i];
    state.StartupDir = DirectoryOf(path);
    try {
      result.rows.push_back(LoadOneFile(state, path));
    } catch (const std::exception& e) {
      result.error = e.what();
      return result;
    }
  }
  result.error = unreadable;
  return result;
}

std::vector<FileLoadOutcome> LoadEachFile(ProgramState& state,
                                          const std::vector<std::string>& files) {
  std::vector<FileLoadOutcome> outcomes;
  for (const std::string& path : files) {
    FileLoadOutcome outcome;
    outcome.path = path;
    const LoadResult result = LoadChosenFiles(state, {path});
    if (!result.error.empty()) outcome.fault = result.error;
    else if (result.admitted == 0) outcome.fault = kOtherDeviceReason;
    else if (result.rows.empty()) outcome.fault = CapacityMessage(result.notLoaded);
    else outcome.row = result.rows.front();
    outcomes.push_back(std::move(outcome));
  }
  return outcomes;
}

std::string CapacityMessage(int notLoaded) {
  if (notLoaded <= 0) return {};
  return "Файлы не загружены: " + std::to_string(notLoaded) + ". Список вмещает не более " +
         std::to_string(kMaxFileRows) + " файлов.";
}

LoadResult ReloadRememberedFiles(ProgramState& state) {
  LoadResult result;
  // Entries past the rows already shown are the remembered ones still to load.
  const size_t loaded =
      std::min(static_cast<size_t>(state.FileRowCount()), state.SourceFiles.size());
  std::vector<std::string> remembered(state.SourceFiles.begin() + static_cast<long>(loaded),
                                      state.SourceFiles.end());
  state.SourceFiles.resize(loaded);
  for (const std::string& path : remembered) {
    if (Full(state)) {
      ++result.notLoaded;
    } else {
      try {
        result.rows.push_back(LoadOneFile(state, path));
        continue;
      } catch (const std::exception&) {
        // Skipped without a message; the path stays remembered below.
      }
    }
    state.UnloadedRememberedFiles.push_back({state.SourceFiles.size(), path});
  }
  return result;
}

}  // namespace vx
