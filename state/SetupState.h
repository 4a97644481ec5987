#pragma once
// A report setup and the program state: opening a setup into the state, and
// the setup the state (with what the window shows beside it) describes. Used
// by the main window and by vexplot-report alike.
#include <string>
#include <vector>

#include "state/FileDrop.h"
#include "state/Loader.h"
#include "state/ProgramState.h"
#include "state/ReportSetup.h"

namespace vx {

struct SetupOpenResult {
  // The rows to append to the grid, in order, named as the setup names them.
  std::vector<LoadedRow> rows;
  // The files of the setup that got no row, each with its reason.
  std::vector<FileLoadOutcome> faults;
};

// Opens a checked setup: Reset, then each file loaded as "Ввести файлы" loads
// it (device test, summary), each on its own so that one file that is away
// does not stop the others; each loaded row gets its tick, colour, marker and
// own limits; then the chart settings, limits, organisation and the boxes
// "Лист статистики" and "Сведения об отчете". The rows whose
// files got no row are kept in state.UnloadedSetupRows. Title, range, PDF
// box and save directory are the caller's (they live in the window).
SetupOpenResult OpenSetupInState(const ReportSetup& setup, ProgramState& state);

// The chart settings, limits, organisation and the two report boxes of a
// setup, as the settings dialog and the boxes would store them.
void ApplySetupSettings(const ReportSetup& setup, ProgramState& state);

// One message naming every file of the setup that got no row; empty when
// all were loaded.
std::string SetupFaultsMessage(const std::vector<FileLoadOutcome>& faults);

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
