#pragma once
// What OK and closing of the chart view settings dialog do to the chart
// settings, apart from the dialog's widgets, so the rules can be checked case
// by case.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "state/ProgramState.h"
#include "stats/AlarmZoneTable.h"

namespace vx {

inline constexpr const char* kAxisValueMissing = "Значение оси не задано.";
inline constexpr const char* kAxisValueInvalid = "Значение оси задано не верно.";

// The dialog's controls as OK reads them.
struct ChartSettingsChoice {
  int timeMode = 0;  // 0 automatic, 1 hours, 2 days
  bool fixedStep = false;
  std::string stepText = "1";
  bool fixedRange = false;
  std::string minText;
  std::string maxText;
  int hoursIndex = 0;
  std::string hoursText = "1";
  int daysIndex = 0;
  std::string daysText = "1";
  bool verticalGridlines = false;
};

// A bound as the user typed it: a point or a comma as decimal separator.
double ReadAxisBound(const std::string& text);

// The OK steps in their order, storing into `state` step by step. The two
// axis messages go to the dialog layer. Returns whether the dialog may close.
// A text that cannot be read throws ConversionError, and a step the chart
// cannot take (temperature below 0, time 0 or below) is refused with the
// invalid-value message; either way what the earlier steps stored stays
// stored and the later steps do not run.
bool StoreChartSettings(const ChartSettingsChoice& choice, ProgramState& state);

// The alarm limits group and the zone table beside it as OK reads them,
// checked as every place where limits are typed checks them. A fault is
// shown with the warning icon and nothing is stored; `faultRow`, where
// given, gets the table's row the fault lies in. A limit or threshold that
// is no number throws ConversionError. Returns whether the dialog may close.
bool StoreAlarmLimits(const AlarmLimitsTexts& fields, const std::vector<AlarmZoneTexts>& zoneRows, ProgramState& state,
                      std::optional<std::size_t>* faultRow = nullptr);

// The energy of activation as typed: stored, or refused with the warning
// kActivationEnergyInvalid and nothing stored. Returns whether the dialog
// may close.
bool StoreActivationEnergy(const std::string& typed, ProgramState& state);

// On every closing: bounds that do not form a range become automatic, so the
// chart never gets a minimum at or above its maximum.
void ResetInvalidTempBounds(ProgramState& state);

}  // namespace vx
