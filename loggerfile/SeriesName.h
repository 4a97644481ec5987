#pragma once
// The name a file is listed and charted under until the user gives another,
// and the logger it was read out from.
#include <optional>
#include <string>

namespace vx {

// File name without directory, with the first occurrence of its extension
// text (from the last "." of the name on) removed: "/d/report.txt.txt" -> "report.txt".
std::string SeriesNameFromPath(const std::string& path);

// The logger a file was read out from, which the explanations of its
// excursions are tied to: the serial number its device line states
// ("Устройство - 21, серийный номер 10002" gives "10002"), so that a later
// read-out of the same logger is known; else the file's name ("Камера 1.txt").
std::string LoggerIdentity(const std::optional<std::string>& deviceLine, const std::string& path);

}  // namespace vx
