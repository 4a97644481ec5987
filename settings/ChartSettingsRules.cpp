#include "settings/ChartSettingsRules.h"

#include "app/DialogLayer.h"
#include "common/Convert.h"

namespace vx {

double ReadAxisBound(const std::string& text) { return StrToFloat(ReplaceAll(text, ".", ",")); }

bool StoreChartSettings(const ChartSettingsChoice& choice, ProgramState& state) {
  state.TimeAxisMode = choice.timeMode;

  state.TempAxisStep = choice.fixedStep ? StrToInt(choice.stepText) : 0;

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
    case 1:
      state.TimeStepIndex = std::to_string(choice.hoursIndex);
      state.TimeAxisStep = StrToFloat(choice.hoursText) / 24.0;
      break;
    case 2:
      state.TimeStepIndex = std::to_string(choice.daysIndex);
      state.TimeAxisStep = StrToInt(choice.daysText);
      break;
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

void ResetInvalidTempBounds(ProgramState& state) {
  if (!(state.TempAxisMin < state.TempAxisMax)) {
    state.TempAxisMin = AxisAuto;
    state.TempAxisMax = AxisAuto;
  }
}

}  // namespace vx
