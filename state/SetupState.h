#pragma once
// A report setup and the program state: opening a setup into the state, and
// the setup the state (with what the window shows beside it) describes. Used
// by the main window and by vexplot-report alike.
#include <string>
#include <vector>

#include "state/FileDrop.h"
#include "state/LoadFlow.h"
#include "state/Loader.h"
#include "state/ProgramState.h"
#include "state/ReportSetup.h"

namespace vx {

struct SetupOpenResult {
  // The rows to append to the grid, in order, named as the setup names them;
  // the row of a file not found has "файл не найден" for its interval.
  std::vector<LoadedRow> rows;
  // The files of the setup that were not loaded, each with its reason; a
  // file not found among them, though it has its row.
  std::vector<FileLoadOutcome> faults;
  // The setup's files, less the repeats the user chose to leave out.
  size_t given = 0;
};

// Opens a checked setup: Reset, then each file loaded as "Ввести файлы" loads
// it (device test, summary), each on its own so that one file that is away
// does not stop the others (a file listed twice is asked about as a load
// asks); each loaded row gets its tick, colour, marker and own limits; then
// the chart settings, limits, organisation and the boxes "Лист статистики",
// "Сведения об отчете" and "Журнал температуры". A file that is not there
// gets its row with its look, unticked and marked missing (SeriesMissingTick
// keeps its tick); the
// rows whose files are there but could not be loaded are kept in
// state.UnloadedSetupRows. Title, range, PDF box and save directory are the
// caller's (they live in the window).
// The setup's files are read by `reader` (ReadEachForLoad by default).
SetupOpenResult OpenSetupInState(const ReportSetup& setup, ProgramState& state, const LoadReader& reader = {});

// The chart settings, limits and zones, the energy of activation, the
// explanations, organisation, the boxes "Лист статистики", "Сведения об
// отчете" and "Журнал температуры" with the journal's times, as the settings
// dialog and the boxes would store them.
void ApplySetupSettings(const ReportSetup& setup, ProgramState& state);

// One message naming every file of the setup that was not loaded, with its
// reason; empty when all were loaded.
std::string SetupFaultsMessage(const SetupOpenResult& opened);

// The save directory after opening `setup`: its own when it is a folder
// that is there, otherwise `current` stays and `note` says so (a report
// would fail on a folder that is not there, naming only that).
struct SetupSaveDir {
  std::string dir;
  std::string note;  // empty when the setup's own is taken or it has none
};
SetupSaveDir SaveDirOfSetup(const ReportSetup& setup, const std::string& current);

// What the window holds beside the program state.
struct SetupWindowFields {
  std::vector<std::string> seriesNames;  // grid rows 1..n
  RangeChoice range;
  std::string title;
  std::string saveDir;
  bool pdf = false;
};

// The setup of the state and the window: the loaded rows with the kept rows
// of the last opened setup back in their places, the settings, the range.
ReportSetup SetupOfState(const ProgramState& state, const SetupWindowFields& fields);

// Setups dropped on a window (".vxsetup"), handed to `open` in their order;
// this kind goes before the logger files, which take every file.
DropKind SetupFilesDrop(std::function<void(const std::vector<std::string>&)> open);

}  // namespace vx
