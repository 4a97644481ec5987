#pragma once
// Tables of readings as other loggers export them, one per layout, written
// by the tests themselves: each with the readings it holds, for the tests
// of the reader, the load, the report and the command line.
#include <string>
#include <vector>

namespace vx::test {

struct TableFixture {
  std::string name;   // the file's name, with its extension
  std::string bytes;  // the file as it is written
  std::string layout; // the layout it is read with, in its text form
  // The readings it holds, in file order: "dd.mm.yyyy hh:mm:ss" and °C.
  std::vector<std::pair<std::string, double>> readings;
};

// Semicolons, decimal comma, "dd.mm.yyyy hh:mm:ss", three title lines, in Windows-1251.
TableFixture SemicolonTable();
// Commas, ISO 8601 with "T" and seconds, a humidity column.
TableFixture IsoCommaTable();
// Tabs, "mm/dd/yyyy h:mm:ss AM", °F.
TableFixture FahrenheitTabTable();
// SemicolonTable saved in UTF-16 LE with its byte-order mark.
TableFixture Utf16Table();
// A date and a time in two columns.
TableFixture DateAndTimeApartTable();
// Slashes where no day is above 12: day and month cannot be told apart.
TableFixture UndecidableTable();
// Lines that do not read among the readings: a value, a date, a line over 64 KB.
TableFixture BadLinesTable();

// UTF-8 text in UTF-16 LE with a byte-order mark.
std::string Utf16LeWithBom(const std::string& utf8);

}  // namespace vx::test
