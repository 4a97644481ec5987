/*
 * Carries a report setup into the program state and gathers one back from it. Opening resets the
 * state, takes the files in the setup's order and finishes with the chart settings; saving walks
 * the state's rows, puts back those that did not load and copies the settings out. Rows count from
 * 1 in the Series arrays but from 0 in SourceFiles, so row r pairs Series...[r] with SourceFiles[r
 * - 1]. A file not found holds a row in the state, while a file that is there but fails to load
 * stands in UnloadedSetupRows; both return on saving.
 */
#include "state/SetupState.h"

#include <filesystem>
#include <system_error>

#include "common/Convert.h"

namespace vx {
namespace {

// `row` counts from 1 and must be one that SourceFiles holds, as it is not checked here; the loop
// in SetupOfState sees to that.
ProgramState::RowSetup RowOfState(const ProgramState& state, int row, const std::string& name) {
  ProgramState::RowSetup setup;
  setup.path = state.SourceFiles[static_cast<size_t>(row - 1)];
  // A row whose file was not found stands unticked in SeriesInclude, so its tick comes from
  // SeriesMissingTick while that holds a value: SeriesInclude 0 with a missing tick of true is
  // saved as include = true.
  const std::optional<bool>& missing = state.SeriesMissingTick[static_cast<size_t>(row)];
  setup.include = missing ? *missing : state.SeriesInclude[static_cast<size_t>(row)] == 1;
  setup.name = name;
  setup.color = state.SeriesColor[static_cast<size_t>(row)];
  setup.marker = state.SeriesMarkerStyle[static_cast<size_t>(row)];
  setup.markerColor = state.SeriesMarkerForeColor[static_cast<size_t>(row)];
  setup.markerFill = state.SeriesMarkerBackColor[static_cast<size_t>(row)];
  setup.markerSize = state.SeriesMarkerSize[static_cast<size_t>(row)];
  setup.limits = state.SeriesLimits[static_cast<size_t>(row)];
  setup.layout = state.SeriesLayout[static_cast<size_t>(row)];
  return setup;
}

// Not there at all, as against there but unreadable: the row waits for the
// file to be pointed to.
bool IsNowhere(const std::string& path) {
  // The error_code form does not throw, and a status that cannot be determined comes back as a
  // type other than not_found, so such a path goes on to loading.
  std::error_code error;
  return std::filesystem::status(path, error).type() == std::filesystem::file_type::not_found;
}

// The Series arrays must already reach `row`. A setup row without a colour leaves the one the
// state has. The layout is not copied here: the branch for a file not found stores it itself.
void ApplyRowLook(const ProgramState::RowSetup& setup, int row, ProgramState& state) {
  const auto r = static_cast<size_t>(row);
  state.SeriesInclude[r] = setup.include ? 1 : 0;
  if (setup.color) state.SeriesColor[r] = *setup.color;
  state.SeriesMarkerStyle[r] = setup.marker;
  state.SeriesMarkerForeColor[r] = setup.markerColor;
  state.SeriesMarkerBackColor[r] = setup.markerFill;
  state.SeriesMarkerSize[r] = setup.markerSize;
  state.SeriesLimits[r] = setup.limits;
}

// The step count of the time axis as the settings dialog last stored it.
int TimeStepCount(const ProgramState& state) {
  // TimeStepIndex counts from 0, so "5" means a count of 6. It is tried first; the axis step
  // serves when the index does not read or lies outside 0..limit - 1.
  const int limit = state.TimeAxisMode == 1 ? 23 : 31;
  int index = 0;
  if (TryStrToInt(state.TimeStepIndex, index) && index >= 0 && index < limit) return index + 1;
  const double count = state.TimeAxisMode == 1 ? state.TimeAxisStep * 24 : state.TimeAxisStep;
  // Adding 0.5 before the cast rounds to the nearest whole number: in mode 1 a step of 0.125 gives
  // 0.125 * 24 = 3, and a product a shade under 3 still gives 3.
  if (count >= 1 && count <= limit) return static_cast<int>(count + 0.5);
  return 1;
}

}  // namespace

void ApplySetupSettings(const ReportSetup& setup, ProgramState& state) {
  state.VerticalGridlines = setup.verticalGridlines ? "true" : "false";
  state.TimeAxisMode = setup.timeAxisMode;
  // Mode 1 keeps the count as parts of 24, so 6 becomes 0.25, while mode 2 keeps 6 as it is.
  // TimeStepCount turns both back.
  if (setup.timeAxisMode == 1) state.TimeAxisStep = setup.timeStepCount / 24.0;
  else if (setup.timeAxisMode == 2) state.TimeAxisStep = setup.timeStepCount;
  else state.TimeAxisStep = AxisAuto;
  // The index must agree with the step set above, because TimeStepCount believes the index first.
  // An automatic axis has no count, so the index is left alone.
  if (setup.timeAxisMode != 0) state.TimeStepIndex = std::to_string(setup.timeStepCount - 1);
  state.TempAxisStep = setup.tempAxisStep;
  state.TempAxisMin = setup.tempAxisMin;
  state.TempAxisMax = setup.tempAxisMax;
  state.SetCommonLimits(setup.limits);
  state.MktActivationEnergy = setup.mktActivationEnergy;
  state.Explanations = setup.explanations;
  state.StatisticsSheet = setup.statisticsSheet;
  state.ReportInfo = setup.reportInfo;
  state.Organisation = setup.organisation;
  state.Journal = setup.journal;
  state.JournalTimes = setup.journalTimes;
}

SetupOpenResult OpenSetupInState(const ReportSetup& setup, ProgramState& state, const LoadReader& reader) {
  state.Reset();
  std::vector<std::string> paths;
  for (const ProgramState::RowSetup& row : setup.rows) paths.push_back(row.path);
  // Runs parallel to `paths` and setup.rows: wanted[i] is false for a repeat left out.
  const std::vector<bool> wanted = WantedFiles({}, paths);
  // The files that are there are read at once, before any of them is taken.
  std::vector<std::string> there;
  for (size_t i = 0; i < paths.size(); ++i)
    if (wanted[i] && !IsNowhere(paths[i])) there.push_back(paths[i]);
  // A table's with the layout the setup keeps for it.
  std::vector<std::string> thereLayouts;
  // The condition has to match the one above, since the reader pairs the two lists by position.
  for (size_t i = 0; i < paths.size(); ++i)
    if (wanted[i] && !IsNowhere(paths[i])) thereLayouts.push_back(setup.rows[i].layout);
  const std::vector<FileLoadReading> readings =
      reader ? reader(there, thereLayouts) : ReadEachForLoad(there, thereLayouts);
  std::size_t nextReading = 0;
  // Hands LoadEachFile the readings made above, one a call and in order, matched by path. A path
  // that is not the next one expected, such as a file that appeared after the first look, is read
  // on the spot.
  const LoadReader readNext = [&](const std::vector<std::string>& one, const std::vector<std::string>& layouts) {
    if (nextReading < there.size() && one.front() == there[nextReading]) return std::vector{readings.at(nextReading++)};
    return ReadEachForLoad(one, layouts);
  };
  SetupOpenResult result;
  result.given = setup.rows.size();
  for (size_t i = 0; i < setup.rows.size(); ++i) {
    const ProgramState::RowSetup& row = setup.rows[i];
    // The state row this file would take. It follows the rows placed so far and not `i`, because
    // files left out or not loaded take no row: when the second of three fails, the third gets row
    // 2.
    const int r = static_cast<int>(result.rows.size()) + 1;
    if (!wanted[i]) {
      --result.given;
      continue;
    }
    // With the grid full, a file not found falls through to LoadEachFile, and if that gives no row
    // it is kept in UnloadedSetupRows.
    if (IsNowhere(row.path) && state.FileRowCount() < kMaxFileRows) {
      // A file away today keeps its row and its look, to be pointed to.
      state.SourceFiles.push_back(row.path);
      ++state.StrokaSt;
      ApplyRowLook(row, r, state);
      state.SeriesLayout[static_cast<size_t>(r)] = row.layout;
      // Has to follow ApplyRowLook, which has just set the setup's own tick here.
      // SeriesMissingTick keeps that tick for RowOfState to save.
      state.SeriesInclude[static_cast<size_t>(r)] = 0;
      state.SeriesMissingTick[static_cast<size_t>(r)] = row.include;
      result.rows.push_back({row.path, row.name, "", kFileNotFoundText, ""});
      FileLoadOutcome fault;
      fault.path = row.path;
      fault.fault = kFileNotFoundText;
      fault.kind = LoadFault::NotFound;
      result.faults.push_back(std::move(fault));
      continue;
    }
    // A table is read with the layout the setup keeps for it.
    FileLoadOutcome loaded = LoadEachFile(state, {row.path}, readNext, {row.layout}).front();
    if (!loaded.row) {
      // The number of rows placed before this one is recorded with it, so that SetupOfState can
      // put it back between the right neighbours.
      state.UnloadedSetupRows.push_back({result.rows.size(), row});
      result.faults.push_back(std::move(loaded));
      continue;
    }
    LoadedRow shown = *loaded.row;
    shown.name = row.name;
    // Applied after the load so that the setup's look stands over whatever the load gave the row.
    ApplyRowLook(row, r, state);
    result.rows.push_back(std::move(shown));
  }
  ApplySetupSettings(setup, state);
  return result;
}

std::string SetupFaultsMessage(const SetupOpenResult& opened) {
  const std::vector<FileLoadOutcome>& faults = opened.faults;
  if (faults.empty()) return {};
  std::string text = "Не загружены файлы настройки: " + std::to_string(faults.size()) + " из " +
                     std::to_string(opened.given) + ".\n" + NotLoadedLines(faults);
  // The hint on pointing to a file is added once, however many files were not found, hence the
  // break.
  for (const FileLoadOutcome& fault : faults)
    if (fault.kind == LoadFault::NotFound) {
      text += "\nСтроки ненайденных файлов оставлены в списке: файл можно указать в меню строки (\"" +
              std::string(kPointToFileItem) + "\").";
      break;
    }
  return text + "\nИх вид сохранится, если сохранить настройку снова.";
}

SetupSaveDir SaveDirOfSetup(const ReportSetup& setup, const std::string& current) {
  if (!setup.saveDir) return {current, {}};
  std::error_code error;
  // Takes the error_code form so that a path that cannot be examined counts as no folder instead
  // of throwing. A path that names a plain file is turned down too.
  if (std::filesystem::is_directory(*setup.saveDir, error)) return {*setup.saveDir, {}};
  return {current, "Папка сохранения из настройки не найдена: " + *setup.saveDir +
                       "\nОтчеты будут сохраняться в " + current};
}

ReportSetup SetupOfState(const ProgramState& state, const SetupWindowFields& fields) {
  ReportSetup setup;
  std::vector<ProgramState::RowSetup> loaded;
  // The second bound guards RowOfState, which reads SourceFiles[r - 1] unchecked.
  for (int r = 1; r <= state.FileRowCount() && r <= static_cast<int>(state.SourceFiles.size());
       ++r) {
    const size_t i = static_cast<size_t>(r - 1);
    // A name list shorter than the rows gives the remaining rows an empty name.
    loaded.push_back(RowOfState(state, r, i < fields.seriesNames.size() ? fields.seriesNames[i]
                                                                        : std::string()));
  }
  setup.rows = WithKeptInPlace(loaded, state.UnloadedSetupRows,
                               [](const ProgramState::KeptSetupRow& k) { return k.row; });
  setup.range = fields.range;
  setup.title = fields.title;
  setup.verticalGridlines = state.VerticalGridlines == "true";
  setup.timeAxisMode = state.TimeAxisMode;
  // Mode 0 has no count, so 1 stands in; ApplySetupSettings does not use it in that mode.
  setup.timeStepCount = state.TimeAxisMode == 0 ? 1 : TimeStepCount(state);
  setup.tempAxisStep = state.TempAxisStep;
  // Bounds left with no room between them become automatic on the settings
  // dialog's closing; a setup never keeps them.
  if (state.TempAxisMin != AxisAuto && state.TempAxisMax != AxisAuto &&
      state.TempAxisMin < state.TempAxisMax) {
    // The bounds go in as a pair: one set bound beside an automatic one is left out as well, and
    // both fields keep their initial values.
    setup.tempAxisMin = state.TempAxisMin;
    setup.tempAxisMax = state.TempAxisMax;
  }
  setup.limits = state.CommonLimits();
  setup.mktActivationEnergy = state.MktActivationEnergy;
  setup.explanations = state.Explanations;
  setup.statisticsSheet = state.StatisticsSheet;
  setup.reportInfo = state.ReportInfo;
  setup.organisation = state.Organisation;
  setup.journal = state.Journal;
  setup.journalTimes = state.JournalTimes;
  setup.pdf = fields.pdf;
  // An empty directory leaves saveDir unset, and SaveDirOfSetup then stays with the current folder
  // without a note.
  if (!fields.saveDir.empty()) setup.saveDir = fields.saveDir;
  return setup;
}

// `open` is kept inside the returned DropKind, so whatever it refers to must live as long as that
// does.
DropKind SetupFilesDrop(std::function<void(const std::vector<std::string>&)> open) {
  return {[](const std::string& path) { return IsSetupFileName(path); }, std::move(open)};
}

}  // namespace vx
