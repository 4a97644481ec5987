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
static LoadedRow SummaryIntoRow(ProgramState& state, const std::string& path, int row, const FileSummary& summary) {
  if (summary.extent) {
    state.WidenLoadedRange(*summary.extent);
    state.a = summary.lastTime;
  }
  const auto r = static_cast<size_t>(row);
  state.SeriesInclude[r] = 1;
  state.SeriesExtent[r] = summary.extent;
  return {path, SeriesNameFromPath(path), summary.label, MakeIntervalText(summary)};
}

LoadedRow ReadIntoRow(ProgramState& state, const std::string& path, int row) {
  return SummaryIntoRow(state, path, row, ReadSummary(path));
}

FileReading ReadForLoad(const std::string& path) {
  FileReading reading;
  try {
    reading.admitted = PassesDeviceTest(path);
    if (reading.admitted) reading.summary = ReadSummary(path);
  } catch (const std::exception& e) {
    reading.error = e.what();
  }
  return reading;
}

std::vector<FileReading> ReadEachForLoad(const std::vector<std::string>& paths) {
  std::vector<FileReading> readings;
  for (const std::string& path : paths) readings.push_back(ReadForLoad(path));
  return readings;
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

// As LoadChosenFiles takes one file, from what was read of it: a file that
// cannot be read, of another device, past the row limit or whose summary
// fails gets no row and changes nothing but the folder the next dialog opens.
std::vector<FileLoadOutcome> LoadEachFile(ProgramState& state, const std::vector<std::string>& files,
                                          const LoadReader& reader) {
  const std::vector<FileReading> readings = reader ? reader(files) : ReadEachForLoad(files);
  std::vector<FileLoadOutcome> outcomes;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string& path = files[i];
    const FileReading& reading = readings.at(i);
    FileLoadOutcome outcome;
    outcome.path = path;
    outcome.admitted = reading.admitted;
    if (!reading.admitted && !reading.error.empty()) {
      outcome.fault = reading.error;
      outcome.kind = LoadFault::Unreadable;
    } else if (!reading.admitted) {
      outcome.fault = kOtherDeviceReason;
      outcome.kind = LoadFault::OtherDevice;
    } else if (Full(state)) {
      outcome.fault = CapacityMessage(1);
      outcome.kind = LoadFault::ListFull;
    } else {
      state.StartupDir = DirectoryOf(path);
      if (!reading.summary) {
        outcome.fault = reading.error;
        outcome.kind = LoadFault::Unreadable;
      } else {
        outcome.row = SummaryIntoRow(state, path, state.StrokaSt, *reading.summary);
        state.SourceFiles.push_back(path);
        ++state.StrokaSt;
      }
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
