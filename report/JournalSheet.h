#pragma once
// The sheet "Журнал": the daily temperature journal of every charted series,
// a table per series and month, one line a day, the series' name, label,
// month and limits above each table.
#include <string>
#include <vector>

#include "spreadsheet/Spreadsheet.h"
#include "stats/JournalTable.h"

namespace vx {

// Names the sheet "Журнал" and writes from A1 the heading, the organisation
// (where one is set) and the range, then the tables in grid order, each
// month of a series after the one before. Numbers stay numbers (dates in
// "ДД.ММ.ГГГГ", times of day "ч:мм", temperatures "0.00"); the columns are
// as wide as their texts, the captions wrapped.
void WriteJournalSheet(sheet::Worksheet& ws, const std::vector<NamedJournal>& series, const std::string& organisation,
                       const std::string& range);

}  // namespace vx
