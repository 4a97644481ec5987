#pragma once
// Fix-ups of parts the library writes (see LibraryOutputFixups.cpp).
#include <string>

#include "spreadsheet/EngineInternal.h"

namespace vx::sheet {

// A chart part: valid marker names, the time axis showing its linked format.
void FixChartPart(std::string& xml, const Workbook& workbook);
// The extended properties part: this program and its version as the
// application that wrote the workbook, in place of the library's stand-in.
void NameTheApplication(std::string& xml);
// A drawing part of `sheet`: each chart's anchor from its shape's points,
// exactly, over the sheet's columns and rows.
void PlaceChartsExactly(std::string& xml, const Worksheet& sheet);

}  // namespace vx::sheet
