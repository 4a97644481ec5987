#pragma once
// A cell's value, typed input as a Russian user types it, and references to
// blocks of cells.
#include <cstdint>
#include <string>

namespace vx::sheet {

class Worksheet;

// One cell's value as the sheet keeps it. Dates are numbers (day counts) with
// a date number format, as in the application.
struct CellValue {
  enum class Kind : std::uint8_t { Empty, Number, Text };
  Kind kind = Kind::Empty;
  double number = 0;
  std::string text;
  bool operator==(const CellValue&) const = default;
};

// Reads one typed text as a Russian user's input is read: a day-first date
// or date-time ("05.03.2014 09:00", "05.03.2014", "05/03/2014 9:00") gives a
// day count with `isDate`, a decimal-comma number ("23,50000", "-7,25000",
// "1 234,5") a number, anything else stays text. A leading "=" is not a
// formula here (the engine keeps no formulas): the text is kept as typed.
struct TypedInput {
  CellValue value;
  bool isDate = false;     // the cell then gets a date display format
  bool hasTime = false;
};
TypedInput ReadTypedInput(const std::string& text);

// The day count a date-time cell holds for a date (day count) and a time of
// day, as typed input makes it: the time counts backwards from a negative
// day count. Whoever must meet such a cell exactly (a chart's axis bound on
// a reading's minute) takes its value from here.
double DateTimeValue(double days, int hour, int minute, int second = 0);

// Russian number-format letters ("ДД/ММ/ГГ Ч:ММ;@") to the stored format code
// ("DD/MM/YY h:mm;@"). Quoted text and escaped characters are kept.
std::string NumberFormatFromLocal(const std::string& local);

// A block of cells on one sheet, 1-based, inclusive corners. Held parsed (the
// sheet object, never its name), so that renaming the sheet carries over.
struct CellRef {
  Worksheet* sheet = nullptr;
  int row1 = 1, col1 = 1, row2 = 1, col2 = 1;
  bool operator==(const CellRef&) const = default;
  // "=Лист2!R3C5:R40C5" with the sheet's current name (quoted when needed).
  std::string FormulaR1C1() const;
};

}  // namespace vx::sheet
