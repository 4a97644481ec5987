#pragma once
// The fields of a delimited table's line and what they hold: a date and
// time in one of the layouts other loggers write, a time of day, a number
// with a decimal comma or point. Every reading of a table goes through here,
// the detection's and the reader's alike.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/DateTime.h"
#include "loggerfile/TableLayout.h"

namespace vx {

// The fields of `line` apart by `delimiter` (kBlanksDelimiter: runs of
// blanks and tabs, none before the first field), each trimmed of blanks and
// of the quotes around it; a quoted field may hold the delimiter. Views
// into the line, in `fields` (cleared first).
// At most `most` fields: the fields after those a reader needs are not cut.
void SplitTableLine(std::string_view line, char delimiter, std::vector<std::string_view>& fields,
                    std::size_t most = SIZE_MAX);

// The three numbers of a date "a?b?c" apart by one of ". / -", and the
// separator; false when the field does not begin with such a date.
struct DateNumbers {
  int first = 0, second = 0, third = 0;
  int thirdDigits = 0;  // digits of the third number (a year of 2 or 4)
  char separator = 0;
  std::size_t length = 0;  // of the date in the field
};
bool ReadDateNumbers(std::string_view field, DateNumbers& date);

// What the dates of a column with slashes tell: a first number above 12 is
// a day, so is a second one. Neither: day and month cannot be told apart.
struct DayMonthVote {
  bool dayFirst = false, monthFirst = false;
};

// A time of day "h:mm" or "h:mm:ss" (a fraction of the second passed over),
// with AM or PM after it on a 12-hour clock; blanks around allowed.
struct ClockTime {
  int hour = 0, minute = 0, second = 0;
};
bool ReadClockTime(std::string_view field, ClockTime& clock);

// The moment of a reading: its date in `dates` and its time of day, in the
// date field after a blank or a "T", or in `clockField` when the time
// stands apart (then the date field holds the date alone). A date without
// a time is midnight; the seconds are dropped (times are kept to the
// minute). False when it does not read.
struct TableTime {
  TDateTime time = 0;
  double days = 0;      // the date's day count
  int minuteOfDay = 0;  // hour * 60 + minute
};
// The lines of a table mostly share their date with the line before: the
// last date read is kept with its day count, so that such a line needs no
// calendar work.
struct TableDateCache {
  char text[16] = {};
  std::size_t length = 0;  // 0: nothing kept
  double days = 0;
};
bool ReadTableTime(std::string_view dateField, std::string_view clockField, bool clockApart, DateLayout dates,
                   TableTime& t, TableDateCache& cache);

// A number with `decimal` as its mark, optionally signed; false for none.
bool ReadTableNumber(std::string_view field, DecimalMark decimal, double& value);
// Whether the field holds such a number, for a reader that wants its value
// only later (or never): the same reading, without working the value out.
bool IsTableNumber(std::string_view field, DecimalMark decimal);
// The number as °C.
double ToCelsius(double value, TemperatureUnit unit);

}  // namespace vx
