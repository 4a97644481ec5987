#pragma once
// Date-times as the program keeps them: days since 30 December 1899, the time
// of day as the fraction.
#include <ctime>
#include <string>
#include <string_view>

namespace vx {

using TDateTime = double;

struct DateParts {
  int year = 1899, month = 12, day = 30;
  int hour = 0, minute = 0, second = 0;
};

// Throws ConversionError when the parts do not form a real date and time.
TDateTime EncodeDateTime(const DateParts& parts);
// Whole day count of a date (no time of day); false when the date does not exist.
bool TryEncodeDate(int year, int month, int day, double& days);
DateParts DecodeDateTime(TDateTime value);

// Reads "d<sep>m<sep>yyyy[ h:mm[:ss]]" day first, as a Russian user types it:
// one or two digits for day, month, hour and minute, two or four for the year,
// blanks around the text allowed. Date separator is `dateSeparator`, the time
// separator ':'. Throws ConversionError naming the text.
TDateTime StrToDateTime(std::string_view text, char dateSeparator = '.');
bool TryStrToDateTime(std::string_view text, TDateTime& value, char dateSeparator = '.');

// "dd.mm.yyyy" (separator given), always two-digit day and month.
std::string FormatDate(TDateTime value, char separator = '.');
// Two-digit zero-padded number, "05".
std::string TwoDigits(int value);

// A moment as the local clock shows it, with its offset east of UTC.
struct LocalMoment {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  char sign = '+';  // of the offset
  int offsetHours = 0, offsetMinutes = 0;
};
LocalMoment LocalMomentOf(std::time_t t);
// "2014-12-25T09:05:07+03:00", as XMP and JSON write a moment.
std::string IsoMoment(std::time_t t);

}  // namespace vx
