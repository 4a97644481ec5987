#pragma once
// The name a file is listed and charted under until the user gives another.
#include <string>

namespace vx {

// File name without directory, with the first occurrence of its extension
// text (from the last "." of the name on) removed: "/d/report.txt.txt" -> "report.txt".
std::string SeriesNameFromPath(const std::string& path);

}  // namespace vx
