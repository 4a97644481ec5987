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

// Reads one file's summary and, on success, gives it the next row. Throws
// the reader's error.
LoadedRow LoadOneFile(ProgramState& state, const std::string& path) {
  const int row = state.StrokaSt;
  LoadedRow loaded = ReadIntoRow(state, path, row);
  state.SourceFiles.push_back(path);
  ++state.StrokaSt;
  return loaded;
}

bool Full(const ProgramState& state) { return state.FileRowCount() >= kMaxFileRows; }

}  // namespace

// A file that fails leaves the loaded range as it was: the rows shown are
// the only files the date lists may span.
LoadedRow ReadIntoRow(ProgramState& state, const std::string& path, int row) {
  const FileSummary summary = ReadSummary(path);
  if (summary.extent) {
    state.WidenLoadedRange(*summary.extent);
    state.a = summary.lastTime;
  }
  const auto r = static_cast<size_t>(row);
  state.SeriesInclude[r] = 1;
  state.SeriesExtent[r] = summary.extent;
  return {path, SeriesNameFromPath(path), summary.label, MakeIntervalText(summary)};
}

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
    outcome.admitted = result.admitted > 0;
    if (!result.error.empty()) {
      outcome.fault = result.error;
      outcome.kind = LoadFault::Unreadable;
    } else if (result.admitted == 0) {
      outcome.fault = kOtherDeviceReason;
      outcome.kind = LoadFault::OtherDevice;
    } else if (result.rows.empty()) {
      outcome.fault = CapacityMessage(result.notLoaded);
      outcome.kind = LoadFault::ListFull;
    } else {
      outcome.row = result.rows.front();
    }
    outcomes.push_back(std::move(outcome));
  }
  return outcomes;
}

FileLoadOutcome LoadIntoRow(ProgramState& state, const std::string& path, int row) {
  FileLoadOutcome outcome;
  outcome.path = path;
  if (row < 1 || row > state.FileRowCount() || row > kMaxFileRows ||
      static_cast<size_t>(row) > state.SourceFiles.size())
    throw std::out_of_range("Строка таблицы файлов вне допустимых");
  try {
    outcome.admitted = PassesDeviceTest(path);
    if (!outcome.admitted) {
      outcome.fault = kOtherDeviceReason;
      outcome.kind = LoadFault::OtherDevice;
      return outcome;
    }
    state.StartupDir = DirectoryOf(path);
    outcome.row = ReadIntoRow(state, path, row);
  } catch (const std::exception& e) {
    outcome.fault = e.what();
    outcome.kind = LoadFault::Unreadable;
    return outcome;
  }
  state.SourceFiles[static_cast<size_t>(row - 1)] = path;
  return outcome;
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
