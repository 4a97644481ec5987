#include "state/Loader.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "loggerfile/SeriesName.h"
#include "loggerfile/TableReader.h"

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
LoadedRow LoadOneFile(ProgramState& state, const std::string& path, const FileReader& reader = LoggerFiles(),
                      const std::string& layout = {}) {
  const int row = state.StrokaSt;
  LoadedRow loaded = ReadIntoRow(state, path, row, reader, layout);
  state.SourceFiles.push_back(path);
  ++state.StrokaSt;
  return loaded;
}

// A file a reader takes, with the layout it reads it with.
struct AdmittedFile {
  std::string path;
  const FileReader* reader = nullptr;
  std::string layout;
};

// Why no reader took a file.
struct Refusal {
  std::string reason;
  bool asksLayout = false;  // a table whose layout nobody confirmed
};

// The reader that takes the file, or none: a reader that asks for the
// layout to be confirmed takes nothing until the user has confirmed it
// (`layout`: a table's layout the user confirmed for this file).

std::optional<AdmittedFile> Admit(const ProgramState& state, const std::string& path, Refusal* refusal = nullptr,
                                  const std::string& layout = {}) {
  ChosenReader chosen = ChooseReader(path);
  if (chosen.reader && chosen.admission.answer == Admission::Answer::Takes)
    return AdmittedFile{path, chosen.reader, std::move(chosen.admission.layout)};
  if (chosen.reader && chosen.admission.answer == Admission::Answer::AsksLayout) {
    // Only a file its reader asks a layout for is read with the one given:
    // a logger file stays a logger file whatever a setup says.
    if (!layout.empty() && chosen.reader->Admit(path, layout).answer == Admission::Answer::Takes)
      return AdmittedFile{path, chosen.reader, layout};
    if (std::optional<std::string> layout = ConfirmedLayout(state, chosen.admission)) {
      chosen.admission = chosen.reader->Admit(path, *layout);
      return AdmittedFile{path, chosen.reader, std::move(chosen.admission.layout)};
    }
    if (refusal) *refusal = {LayoutRefusal(chosen.admission), true};
    return std::nullopt;
  }
  if (refusal) *refusal = {std::move(chosen.admission.reason), false};
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ConfirmedLayout(const ProgramState& state, const Admission& admission) {
  if (!admission.signature.empty()) {
    const auto remembered = state.TableLayouts.find(admission.signature);
    if (remembered != state.TableLayouts.end()) return remembered->second;
  }
  if (state.ImportLayout.empty()) return std::nullopt;
  if (state.ImportLayout != kImportAuto) return state.ImportLayout;
  if (!admission.reason.empty()) return std::nullopt;  // something is in doubt
  return admission.layout;
}

std::string LayoutRefusal(const Admission& admission) {
  return "таблица показаний, формат не подтвержден" + (admission.reason.empty() ? "" : ": " + admission.reason);
}

namespace {

bool Full(const ProgramState& state) { return state.FileRowCount() >= kMaxFileRows; }

}  // namespace

// A file that fails leaves the loaded range as it was: the rows shown are
// the only files the date lists may span.
static LoadedRow SummaryIntoRow(ProgramState& state, const std::string& path, int row, const FileSummary& summary,
                                const std::string& layout) {
  if (summary.extent) {
    state.WidenLoadedRange(*summary.extent);
    state.a = summary.lastTime;
  }
  const auto r = static_cast<size_t>(row);
  state.SeriesInclude[r] = 1;
  state.SeriesExtent[r] = summary.extent;
  state.SeriesLayout[r] = layout;
  return {path, SeriesNameFromPath(path), summary.label, MakeIntervalText(summary), summary.notice};
}

LoadedRow ReadIntoRow(ProgramState& state, const std::string& path, int row, const FileReader& reader,
                      const std::string& layout) {
  return SummaryIntoRow(state, path, row, reader.Summary(path, layout), layout);
}

FileLoadReading ReadForLoad(const std::string& path, const std::string& layout) {
  FileLoadReading reading;
  try {
    ChosenReader chosen = ChooseReader(path);
    if (chosen.reader && chosen.admission.answer == Admission::Answer::AsksLayout && !layout.empty()) {
      // A table whose layout was decided on the window's thread is read
      // here with it, off that thread as a logger file is.
      Admission given = chosen.reader->Admit(path, layout);
      if (given.answer == Admission::Answer::Takes) chosen.admission = std::move(given);
    }
    if (chosen.reader && chosen.admission.answer == Admission::Answer::Takes) {
      reading.admitted = true;
      reading.reader = chosen.reader;
      reading.layout = chosen.admission.layout;
      reading.summary = chosen.reader->Summary(path, reading.layout);
    } else if (chosen.reader && chosen.admission.answer == Admission::Answer::AsksLayout) {
      // A table: its layout is the load's to decide, from the state.
      reading.reader = chosen.reader;
      reading.proposal = std::move(chosen.admission);
    } else {
      reading.refusal = std::move(chosen.admission.reason);
    }
  } catch (const std::exception& e) {
    reading.error = e.what();
  }
  return reading;
}

std::vector<FileLoadReading> ReadEachForLoad(const std::vector<std::string>& paths,
                                             const std::vector<std::string>& layouts) {
  std::vector<FileLoadReading> readings;
  for (std::size_t i = 0; i < paths.size(); ++i)
    readings.push_back(ReadForLoad(paths[i], i < layouts.size() ? layouts[i] : std::string()));
  return readings;
}

LoadResult LoadChosenFiles(ProgramState& state, const std::vector<std::string>& chosen,
                           const std::vector<std::string>& layouts) {
  LoadResult result;
  std::vector<AdmittedFile> admitted;
  std::string unreadable;
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    const std::string& path = chosen[i];
    try {
      Refusal refusal;
      if (std::optional<AdmittedFile> file =
              Admit(state, path, &refusal, i < layouts.size() ? layouts[i] : std::string())) {
        admitted.push_back(std::move(*file));
      } else {
        result.refusal = std::move(refusal.reason);
        result.refusalAsksLayout = refusal.asksLayout;
      }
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
    const AdmittedFile& file = admitted[i];
    state.StartupDir = DirectoryOf(file.path);
    try {
      result.rows.push_back(LoadOneFile(state, file.path, *file.reader, file.layout));
    } catch (const std::exception& e) {
      result.error = e.what();
      return result;
    }
  }
  result.error = unreadable;
  return result;
}

// A table read for the load whose reader asks for its layout: read with
// the one given for the file, else the one remembered for its header or
// given to the load; without one it is refused, naming what is in doubt.
void ConfirmTableLayout(const ProgramState& state, const std::string& path, const std::string& given,
                        FileLoadReading& reading) {
  if (!reading.proposal) return;
  const Admission& proposal = *reading.proposal;
  try {
    std::optional<std::string> layout;
    if (!given.empty() && reading.reader->Admit(path, given).answer == Admission::Answer::Takes) layout = given;
    else layout = ConfirmedLayout(state, proposal);
    if (!layout) {
      reading.refusal = LayoutRefusal(proposal);
      reading.asksLayout = true;
      return;
    }
    reading.layout = reading.reader->Admit(path, *layout).layout;
    reading.admitted = true;
    reading.summary = reading.reader->Summary(path, reading.layout);
  } catch (const std::exception& e) {
    reading.error = e.what();
  }
}

// As LoadChosenFiles takes one file, from what was read of it: a file that
// cannot be read, of another device, past the row limit or whose summary
// fails gets no row and changes nothing but the folder the next dialog opens.
std::vector<FileLoadOutcome> LoadEachFile(ProgramState& state, const std::vector<std::string>& files,
                                          const LoadReader& reader, const std::vector<std::string>& layouts) {
  std::vector<FileLoadReading> readings = reader ? reader(files, layouts) : ReadEachForLoad(files, layouts);
  std::vector<FileLoadOutcome> outcomes;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string& path = files[i];
    FileLoadReading& reading = readings.at(i);
    ConfirmTableLayout(state, path, i < layouts.size() ? layouts[i] : std::string(), reading);
    FileLoadOutcome outcome;
    outcome.path = path;
    outcome.admitted = reading.admitted;
    if (!reading.admitted && !reading.error.empty()) {
      outcome.fault = reading.error;
      outcome.kind = LoadFault::Unreadable;
    } else if (!reading.admitted) {
      outcome.fault = reading.refusal;
      outcome.kind = reading.asksLayout ? LoadFault::LayoutNotConfirmed : LoadFault::OtherDevice;
    } else if (Full(state)) {
      outcome.fault = CapacityMessage(1);
      outcome.kind = LoadFault::ListFull;
    } else {
      state.StartupDir = DirectoryOf(path);
      if (!reading.summary) {
        outcome.fault = reading.error;
        outcome.kind = LoadFault::Unreadable;
      } else {
        outcome.row = SummaryIntoRow(state, path, state.StrokaSt, *reading.summary, reading.layout);
        state.SourceFiles.push_back(path);
        ++state.StrokaSt;
      }
    }
    outcomes.push_back(std::move(outcome));
  }
  return outcomes;
}

FileLoadOutcome LoadIntoRow(ProgramState& state, const std::string& path, int row, const std::string& layout) {
  FileLoadOutcome outcome;
  outcome.path = path;
  if (row < 1 || row > state.FileRowCount() || row > kMaxFileRows ||
      static_cast<size_t>(row) > state.SourceFiles.size())
    throw std::out_of_range("Строка таблицы файлов вне допустимых");
  try {
    Refusal refusal;
    const std::optional<AdmittedFile> file = Admit(state, path, &refusal, layout);
    outcome.admitted = file.has_value();
    if (!outcome.admitted) {
      outcome.fault = refusal.reason;
      outcome.kind = refusal.asksLayout ? LoadFault::LayoutNotConfirmed : LoadFault::OtherDevice;
      return outcome;
    }
    state.StartupDir = DirectoryOf(path);
    outcome.row = ReadIntoRow(state, path, row, *file->reader, file->layout);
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
    // A table is read with the layout remembered for it; a file remembered
    // without one (an older settings file) as a logger file, as it always
    // was, unless it is a table whose header's layout is remembered.
    const auto kept = state.RememberedLayouts.find(path);
    std::string layout = kept != state.RememberedLayouts.end() ? kept->second : std::string();
    if (Full(state)) {
      ++result.notLoaded;
    } else {
      try {
        if (layout.empty())
          if (const std::optional<AdmittedFile> table = Admit(state, path)) layout = table->layout;
        result.rows.push_back(LoadOneFile(state, path, ReaderOfLayout(layout), layout));
        continue;
      } catch (const std::exception&) {
        // Skipped without a message; the path stays remembered below, with its layout.
      }
    }
    state.UnloadedRememberedFiles.push_back({state.SourceFiles.size(), path, layout});
  }
  return result;
}

}  // namespace vx
