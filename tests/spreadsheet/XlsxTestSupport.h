#pragma once
// Reading back saved workbooks in tests: the zip's parts through the unzip
// tool, so that the archive is checked by a reader other than our own.
#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "spreadsheet/Spreadsheet.h"

namespace vx::test {

inline std::string ShellQuote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Output of a shell command; empty when it fails.
inline std::string RunCommand(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return {};
  std::string out;
  std::array<char, 65536> buffer;
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0) out.append(buffer.data(), n);
  return out;
}

inline std::string ZipPart(const std::string& zip, const std::string& part) {
  return RunCommand("unzip -p " + ShellQuote(zip) + " " + ShellQuote(part) + " 2>/dev/null");
}

// What a report does on the engine: data sheet with a title, captions and a
// block of typed readings, an embedded chart with two series, the page set
// up, the sheets renamed. Saved under `base`.
struct ReportBook {
  sheet::Application app;
  sheet::Workbook* wb = nullptr;
  sheet::Chart* chart = nullptr;

  explicit ReportBook(int markerStyle = sheet::xlMarkerStyleCircle, int secondMarker = sheet::xlMarkerStyleDot);
  void Finish();  // page setup, zoom, names
};

}  // namespace vx::test
