#include "state/SetupState.h"

#include "common/Convert.h"

namespace vx {
namespace {

ProgramState::RowSetup RowOfState(const ProgramState& state, int row, const std::string& name) {
  ProgramState::RowSetup setup;
  setup.path = state.SourceFiles[static_cast<size_t>(row - 1)];
  setup.include = state.SeriesInclude[static_cast<size_t>(row)] == 1;
  setup.name = name;
  setup.color = state.SeriesColor[static_cast<size_t>(row)];
  setup.marker = state.SeriesMarkerStyle[static_cast<size_t>(row)];
  setup.markerColor = state.SeriesMarkerForeColor[static_cast<size_t>(row)];
  setup.markerFill = state.SeriesMarkerBackColor[static_cast<size_t>(row)];
  setup.markerSize = state.SeriesMarkerSize[static_cast<size_t>(row)];
  setup.limits = state.SeriesLimits[static_cast<size_t>(row)];
  return setup;
}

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
  const int limit = state.TimeAxisMode == 1 ? 23 : 31;
  int index = 0;
  if (TryStrToInt(state.TimeStepIndex, index) && index >= 0 && index < limit) return index + 1;
  const double count = state.TimeAxisMode == 1 ? state.TimeAxisStep * 24 : state.TimeAxisStep;
  if (count >= 1 && count <= limit) return static_cast<int>(count + 0.5);
  return 1;
}

}  // namespace

void ApplySetupSettings(const ReportSetup& setup, ProgramState& state) {
  state.VerticalGridlines = setup.verticalGridlines ? "true" : "false";
  state.TimeAxisMode = setup.timeAxisMode;
  if (setup.timeAxisMode == 1) state.TimeAxisStep = setup.timeStepCount / 24.0;
  else if (setup.timeAxisMode == 2) state.TimeAxisStep = setup.timeStepCount;
  else state.TimeAxisStep = AxisAuto;
  if (setup.timeAxisMode != 0) state.TimeStepIndex = std::to_string(setup.timeStepCount - 1);
  state.TempAxisStep = setup.tempAxisStep;
  state.TempAxisMin = setup.tempAxisMin;
  state.TempAxisMax = setup.tempAxisMax;
  state.UpperLimit = setup.limits.upper;
  state.LowerLimit = setup.limits.lower;
  state.AlarmDelay = setup.limits.delayMinutes;
  state.AlarmTotalDelay = setup.limits.totalDelayMinutes;
  state.StatisticsSheet = setup.statisticsSheet;
  state.ReportInfo = setup.reportInfo;
  state.Organisation = setup.organisation;
}

SetupOpenResult OpenSetupInState(const ReportSetup& setup, ProgramState& state) {
  state.Reset();
  std::vector<std::string> paths;
  for (const ProgramState::RowSetup& row : setup.rows) paths.push_back(row.path);
  SetupOpenResult result;
  const std::vector<FileLoadOutcome> loaded = LoadEachFile(state, paths);
  for (size_t i = 0; i < loaded.size(); ++i) {
    const ProgramState::RowSetup& row = setup.rows[i];
    if (!loaded[i].row) {
      state.UnloadedSetupRows.push_back({result.rows.size(), row});
      result.faults.push_back(loaded[i]);
      continue;
    }
    LoadedRow shown = *loaded[i].row;
    shown.name = row.name;
    ApplyRowLook(row, static_cast<int>(result.rows.size()) + 1, state);
    result.rows.push_back(std::move(shown));
  }
  ApplySetupSettings(setup, state);
  return result;
}

std::string SetupFaultsMessage(const std::vector<FileLoadOutcome>& faults) {
  if (faults.empty()) return {};
  std::string text =
      "Не загружены файлы настройки: " + std::to_string(faults.size()) +
      ". Их вид сохранится, если сохранить настройку снова.";
  for (const FileLoadOutcome& fault : faults) {
    // The reader's errors name the file themselves.
    const bool named = fault.fault.find(fault.path) != std::string::npos;
    text += "\n" + (named ? fault.fault : fault.path + " - " + fault.fault);
  }
  return text;
}

ReportSetup SetupOfState(const ProgramState& state, const SetupWindowFields& fields) {
  ReportSetup setup;
  std::vector<ProgramState::RowSetup> loaded;
  for (int r = 1; r <= state.FileRowCount() && r <= static_cast<int>(state.SourceFiles.size());
       ++r) {
    const size_t i = static_cast<size_t>(r - 1);
    loaded.push_back(RowOfState(state, r, i < fields.seriesNames.size() ? fields.seriesNames[i]
                                                                        : std::string()));
  }
  setup.rows = WithKeptInPlace(loaded, state.UnloadedSetupRows,
                               [](const ProgramState::KeptSetupRow& k) { return k.row; });
  setup.range = fields.range;
  setup.title = fields.title;
  setup.verticalGridlines = state.VerticalGridlines == "true";
  setup.timeAxisMode = state.TimeAxisMode;
  setup.timeStepCount = state.TimeAxisMode == 0 ? 1 : TimeStepCount(state);
  setup.tempAxisStep = state.TempAxisStep;
  // Bounds left with no room between them become automatic on the settings
  // dialog's closing; a setup never keeps them.
  if (state.TempAxisMin != AxisAuto && state.TempAxisMax != AxisAuto &&
      state.TempAxisMin < state.TempAxisMax) {
    setup.tempAxisMin = state.TempAxisMin;
    setup.tempAxisMax = state.TempAxisMax;
  }
  setup.limits = state.CommonLimits();
  setup.statisticsSheet = state.StatisticsSheet;
  setup.reportInfo = state.ReportInfo;
  setup.organisation = state.Organisation;
  setup.pdf = fields.pdf;
  if (!fields.saveDir.empty()) setup.saveDir = fields.saveDir;
  return setup;
}

DropKind SetupFilesDrop(std::function<void(const std::vector<std::string>&)> open) {
  return {[](const std::string& path) { return IsSetupFileName(path); }, std::move(open)};
}

}  // namespace vx
