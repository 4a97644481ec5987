#pragma once
// The two axes of the report's chart: the time axis spans exactly the
// visualized range, the temperature axis follows the chart settings. Three
// groups, run at fixed points while the chart is created.
#include "state/ProgramState.h"
#include "range/VisibleRange.h"
#include "spreadsheet/Spreadsheet.h"

namespace vx {

// Group 1: the time axis title "Время".
void SetTimeAxisTitle(sheet::Chart& chart);
// Group 2: tick label position, titles, fonts and grid lines of both axes.
void FormatAxes(sheet::Chart& chart);
// Group 3: major units, vertical grid lines and the bounds of both axes.
// Throws ConversionError when the range texts are no valid date-times.
void SetAxisScales(sheet::Chart& chart, const ProgramState& state, const RangeTexts& range);

}  // namespace vx
