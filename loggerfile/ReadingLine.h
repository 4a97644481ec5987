#pragma once
// The reading lines of a logger file's table, positions counted from 1: a
// character no reader takes, the date "dd/mm/yyyy" at 2 to 11, a blank, the
// time "hh:mm" at 13 to 17, a blank, the first "-" of the line at 19 and the
// temperature in the 8 characters 20 to 27. Their fields, their reading
// times (day first, whatever the machine's locale) and their temperatures.
#include <string_view>

#include "common/DateTime.h"

namespace vx {

// The one way a day count and a clock time make a date-time in this program:
// days + hour / 24 + (minute / 24) / 60 (the time counts backwards from a
// negative day count, as the date system does before 1899-12-30). Reading
// times and the visualized range's bounds are both composed with it, so that
// a reading at a bound compares equal to it.
inline TDateTime ComposeDateTime(double days, int hour, int minute) {
  if (days >= 0) return days + hour / 24.0 + (minute / 24.0) / 60.0;
  return days - hour / 24.0 - (minute / 24.0) / 60.0;
}

// Reads a "dd/mm/yyyy hh:mm" text day first (one or two digits for day, month,
// hour and minute, two or four for the year, blanks around allowed), with
// `dateSeparator` between the date's parts. False when it is no valid date-time.
bool TryParseReadingTime(std::string_view text, TDateTime& t, char dateSeparator = '/');

// Reading times of one file share their date for many lines in a row; the
// last date's day count is kept so that most lines need no calendar work.
struct ReadingDateCache {
  char text[10] = {};
  double days = 0;
  bool valid = false;
};

// A reading time and, when the time field is in the fixed layout
// "dd/mm/yyyy hh:mm" every read-out package line has, its date's day count
// and its minute of the day.
struct ReadingTimeParts {
  TDateTime time = 0;
  double days = 0;
  int minuteOfDay = -1;  // hour * 60 + minute; -1: the field is in another spelling
};
// The time of a reading's time field (positions 2 to 17) in any spelling the
// readers accept: the fixed layout read digit by digit, else the general
// reading. False when it is no valid date and time (a date alone is not).
bool ReadTimeField(std::string_view field, ReadingTimeParts& parts, ReadingDateCache& cache);
// The same when only the time is wanted.
bool ReadTimeField(std::string_view field, TDateTime& t, ReadingDateCache& cache);

// The reading time of a reading line: positions 2 to 17 (as much of them as
// the line has). False when they are no valid date and time (a date alone is not).
bool TryReadingTime(std::string_view line, TDateTime& t);
// Positions 2 to 17 of a reading line (clipped to the line), as a view into it.
inline std::string_view ReadingTimeField(std::string_view line) {
  return line.size() <= 1 ? std::string_view() : line.substr(1, 16);
}
// Positions 2 to 18 of a reading line (the data sheet's date-time text before
// its "/" are turned into "."), clipped to the line.
inline std::string_view ReadingDateTimeText(std::string_view line) {
  return line.size() <= 1 ? std::string_view() : line.substr(1, 17);
}
// The temperature field, positions 20 to 27 (never past 27; shorter or empty
// when the line is shorter), as a view into the line.
inline std::string_view TemperatureField(std::string_view line) {
  return line.size() <= 19 ? std::string_view() : line.substr(19, 8);
}
// The number a temperature field holds (its first 8 characters), with "."
// read as the decimal comma and blanks left out. Throws ConversionError when
// it holds none.
double ReadTemperature(std::string_view field);

}  // namespace vx
