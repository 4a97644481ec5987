#pragma once
// Loading logger files into the file list: the interactive load after the
// open dialog and the start-up reload of the remembered files. Core logic
// only: the caller shows messages, fills the grid rows it gets back and
// rebuilds the range selectors when rows were added.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "loggerfile/FileReader.h"
#include "state/ProgramState.h"

namespace vx {

struct LoadedRow {
  std::string path;      // full path, as appended to SourceFiles
  std::string name;      // grid column 1: file name without extension
  std::string label;     // grid column 2
  std::string interval;  // grid column 4: IntervalText
  // What the load names of the file all the same (a table's lines that do
  // not read); empty for most files.
  std::string notice;
};

struct LoadResult {
  std::vector<LoadedRow> rows;  // in row order, row StrokaSt-before + i
  // Text of the open or conversion error of the file that stopped an
  // interactive load; empty if none (the start-up reload never sets it).
  std::string error;
  // Files refused because the list already held kMaxFileRows files.
  int notLoaded = 0;
  // Files that passed the device test (interactive load); the grid's column
  // 4 header becomes "Диапазон дат" when this is at least 1.
  int admitted = 0;
  // Why no reader took the last chosen file that none took (the readers'
  // words, kOtherDeviceReason for a logger file of another device).
  std::string refusal;
  // That file is a table whose layout nobody confirmed (LayoutRefusal).
  bool refusalAsksLayout = false;
};

// The interactive load of the files chosen in the open dialog, in the
// dialog's order: every file asked about by the readers first (the logger
// files' device test; a file that no reader takes is dropped silently; a
// file that cannot be read stops the admitted list there and its error is
// reported), then for each admitted file, read by the reader that took it:
// StartupDir := its directory (no trailing "/"), the summary (widening
// the loaded range and setting a), SourceFiles += path, SeriesInclude[StrokaSt] := 1, StrokaSt++.
// A file whose summary fails stops the load there: it gets no row and no
// SourceFiles entry; rows loaded before it stay. A file that fails leaves
// min/m/a as they were before it, so the date lists span loaded rows only.
// At most kMaxFileRows file rows: files beyond are counted in notLoaded.
// `layouts`, where given, holds for each chosen file the layout of a table
// the user confirmed for it (empty: as the readers find it).
LoadResult LoadChosenFiles(ProgramState& state, const std::vector<std::string>& chosen,
                           const std::vector<std::string>& layouts = {});

// Why a file got no row.
enum class LoadFault {
  None,
  Unreadable,   // the reader's open or conversion error
  OtherDevice,  // no reader takes it: no line "Устройство - 21"
  ListFull,     // the list held kMaxFileRows files
  NotFound,     // a setup's file that is not where the setup says
  LayoutNotConfirmed,  // a table whose layout is neither remembered nor given (LayoutRefusal)
};

// One file of LoadEachFile: its row, or why it got none.
struct FileLoadOutcome {
  std::string path;
  std::optional<LoadedRow> row;
  // Empty when loaded; else the reader's error (which names the file), the
  // reason the readers refused it (kOtherDeviceReason) or the capacity message.
  std::string fault;
  LoadFault kind = LoadFault::None;
  // The file passed the device test (whether its summary then read or not).
  bool admitted = false;
};

// What the interactive load reads of a file before it changes anything:
// which reader takes it (or why none does) and, for a file taken, the
// summary. Made of the path alone, so that it may be read on any thread.
struct FileLoadReading {
  bool admitted = false;
  std::string refusal;  // why the readers refused the file; empty if one takes it
  const FileReader* reader = nullptr;
  std::string layout;
  std::optional<FileSummary> summary;
  std::string error;  // the reader's open or conversion error; empty if none
  // A table whose reader asks for its layout: what it proposes; the load
  // reads it once the layout is decided (given, remembered or --import).
  std::optional<Admission> proposal;
  bool asksLayout = false;  // refused for want of a confirmed layout
};
// `layout`: the one decided for a table before the reading (the dialog's,
// a setup's or its header's), read with here where its reader takes it.
FileLoadReading ReadForLoad(const std::string& path, const std::string& layout = {});
// Reads the files given, the readings in their order; the load is told how
// (here by default, off the window's thread by the window).
// `layouts`, where given, the layout of each file as ReadForLoad takes it.
using LoadReader = std::function<std::vector<FileLoadReading>(const std::vector<std::string>& paths,
                                                              const std::vector<std::string>& layouts)>;
std::vector<FileLoadReading> ReadEachForLoad(const std::vector<std::string>& paths,
                                             const std::vector<std::string>& layouts = {});

// The interactive load of each file on its own, in order: a file that fails
// is named with its reason and the next one goes on, where the interactive
// load of a dialog's choice stops.
std::vector<FileLoadOutcome> LoadEachFile(ProgramState& state, const std::vector<std::string>& files,
                                          const LoadReader& reader = {}, const std::vector<std::string>& layouts = {});

// The summary of `path` read by `reader` with `layout` for file row `row`,
// which it fills whether new or already listed: SeriesInclude[row] := 1, its
// reading extent, the loaded range widened. A file that fails leaves
// min/m/a as they were before it, so the date lists span loaded rows only;
// throws the reader's error. The row's SourceFiles entry is the caller's.
LoadedRow ReadIntoRow(ProgramState& state, const std::string& path, int row,
                      const FileReader& reader = LoggerFiles(), const std::string& layout = {});

// A file pointed to for listed row `row` (one whose file was not found),
// admitted and read as the interactive load admits and reads a file, into
// that row: StartupDir := its directory, SourceFiles[row - 1] := path. A file
// that fails changes nothing of the row. `layout`: a table's layout the user
// confirmed for the file.
FileLoadOutcome LoadIntoRow(ProgramState& state, const std::string& path, int row, const std::string& layout = {});

// ProgramState::ImportLayout for tables read with the layout found.
inline constexpr const char* kImportAuto = "auto";

// The layout a table whose reader asks for one is read with: the one
// remembered for its header, else the load's ImportLayout ("auto": the
// proposal, when nothing is in doubt); none: the window asks.
std::optional<std::string> ConfirmedLayout(const ProgramState& state, const Admission& admission);
// Why a table without a confirmed layout is not loaded, naming what
// detection could not decide: "... : не определен порядок дня и месяца".
std::string LayoutRefusal(const Admission& admission);

// "Файлы не загружены: 3. Список вмещает не более 100 файлов." style message
// for the user; empty when notLoaded is 0.
std::string CapacityMessage(int notLoaded);

// The start-up reload of state.SourceFiles (no device test: a remembered
// file is read as a logger file). A file that
// fails is skipped silently: it gets no row and leaves SourceFiles, so rows
// and entries stay in step, but its path goes to UnloadedRememberedFiles and
// is written back to the settings file in its place. Files past the capacity
// are kept the same way and counted in notLoaded.
LoadResult ReloadRememberedFiles(ProgramState& state);

}  // namespace vx
