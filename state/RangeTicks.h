#pragma once
// Which ticks the range takes and which it gives back. The grid's range rule
// unticks a row whose file lies wholly outside the visualized range. A row
// that lost its tick to a range picked in the chart window (a zoom) gets it
// back as soon as a range covers its file again, wherever that range is set:
// the main window's selectors, a row's interval, a load, the chart window.
// A row unticked by hand is never the zoom's, and stays unticked.
#include <functional>
#include <string>
#include <vector>

#include "range/RangeChoice.h"
#include "range/VisibleRange.h"
#include "state/ProgramState.h"

namespace vx {

// The grid's check of every row against the range, `placements[r - 1]` being
// row r's: Outside unticks it, Inside gives a row the zoom unticked its tick
// back; Unknown (a text that is no date-time) decides nothing.
void CheckRowsAgainstRange(ProgramState& state, const std::vector<RowPlacement>& placements);

// Runs `choose`, which takes a range picked in the chart window into the
// selectors (the grid checking its rows in it), and marks the rows it
// unticked as the zoom's.
void ChooseZoomRange(ProgramState& state, const std::function<void()>& choose);

// A setup's date rule ("последние 7 дней", "прошлый месяц", "этот месяц")
// can give a range that the readings of no loaded file reach into: every row
// is then unticked by the range, which "Не выбран ни один файл" does not
// explain.
// The words that say so and name the range ("В визуализируемом диапазоне
// (прошлый месяц: 01.02.2024 00:00 - 29.02.2024 23:59) нет показаний ни
// одного файла."); empty when a loaded file's readings reach into it, when nothing
// is loaded, for any other rule, and when the texts do not read.
std::string NoReadingsInRangeNote(const ProgramState& state, const RangeChoice& rule,
                                  const RangeTexts& texts);

}  // namespace vx
