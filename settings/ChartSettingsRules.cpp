#include "settings/ChartSettingsRules.h"


#include "state/DialogLayer.h"
#include "common/Convert.h"
#include "stats/KineticTemperature.h"

namespace vx {

namespace {

bool RefuseAxisValue() {
  Dialogs().ShowMessage(kAxisValueInvalid);
  return false;
}

}  // namespace

double ReadAxisBound(const std::string& text) { return StrToFloat(ReplaceAll(text, ".", ",")); }

bool StoreChartSettings(const ChartSettingsChoice& choice, ProgramState& state) {
  state.TimeAxisMode = choice.timeMode;

  // A step the chart cannot take (below zero; for the time axis zero too) is
  // refused here like bounds that form no range: stored, it would fail the
  // report at every file as if the file were at fault. A temperature step of
  // 0 is the automatic one.
  const int tempStep = choice.fixedStep ? StrToInt(choice.stepText) : 0;
  if (tempStep < 0) return RefuseAxisValue();
  state.TempAxisStep = tempStep;

  if (!choice.fixedRange) {
    state.TempAxisMin = AxisAuto;
    state.TempAxisMax = AxisAuto;
  } else if (choice.minText.empty() || choice.maxText.empty()) {
    Dialogs().ShowMessage(kAxisValueMissing);
  } else {
    // Both bounds are read before either is stored: a bound that cannot be
    // read must not leave the other one changed on its own.
    const double min = ReadAxisBound(choice.minText);
    const double max = ReadAxisBound(choice.maxText);
    state.TempAxisMin = min;
    state.TempAxisMax = max;
  }

  switch (choice.timeMode) {
    case 1: {
      state.TimeStepIndex = std::to_string(choice.hoursIndex);
      const double hours = StrToFloat(choice.hoursText);
      if (hours <= 0) return RefuseAxisValue();
      state.TimeAxisStep = hours / 24.0;
      break;
    }
    case 2: {
      state.TimeStepIndex = std::to_string(choice.daysIndex);
      const int days = StrToInt(choice.daysText);
      if (days <= 0) return RefuseAxisValue();
      state.TimeAxisStep = days;
      break;
    }
    default:
      state.TimeAxisStep = AxisAuto;
      break;
  }

  state.VerticalGridlines = choice.verticalGridlines ? "true" : "false";

  if (state.TempAxisMin == AxisAuto && state.TempAxisMax == AxisAuto) return true;
  if (state.TempAxisMin >= state.TempAxisMax) {
    Dialogs().ShowMessage(kAxisValueInvalid);
    return false;
  }
  return true;
}

bool StoreAlarmLimits(const AlarmLimitsTexts& fields, const std::vector<AlarmZoneTexts>& zoneRows, ProgramState& state,
                      std::optional<std::size_t>* faultRow) {
  const ZoneTableReading read = ReadZoneTable(fields, zoneRows);
  if (faultRow) *faultRow = read.faultRow;
  if (!read.reading.fault.empty()) {
    Dialogs().ShowWarning(read.reading.fault);
    return false;
  }
  state.SetCommonLimits(read.reading.limits);
  return true;
}

bool StoreActivationEnergy(const std::string& typed, ProgramState& state) {
  const std::optional<double> energy = ReadActivationEnergy(typed);
  if (!energy) {
    Dialogs().ShowWarning(kActivationEnergyInvalid);
    return false;
  }
  state.MktActivationEnergy = *energy;
  return true;
}

void ResetInvalidTempBounds(ProgramState& state) {
  if (!(state.TempAxisMin < state.TempAxisMax)) {
    state.TempAxisMin = AxisAuto;
    state.TempAxisMax = AxisAuto;
  }
}

}  // namespace vx
