/*
 * Converts between calendar dates, day-count date-times and their text forms. Encoding checks the
 * parts, counts days from 1970 and shifts them to the 1899 epoch; decoding undoes the shift and
 * rounds the fraction to whole seconds. The text reader collects parts and passes them through the
 * same encoding, and FormatDate starts from the decoded parts. The local-clock functions at the
 * end work from time_t instead and do not use the day count.
 */
#include "common/DateTime.h"

#include <cstdio>

#include <cmath>

#include "common/Convert.h"

namespace vx {
namespace {

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must be 1 to 12, since it indexes the table; TryEncodeDate tests the month before
// calling.
int DaysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Days from 0001-01-01 to the given date (proleptic Gregorian), then shifted
// so that 1899-12-30 is day 0.
long long DaysFromCivil(int y, int m, int d) {
  // January and February are counted with the previous year, so years start in March and a leap
  // day falls at the end. Eras are blocks of 400 years, or 146097 days. For 1970-01-01 the year
  // becomes 1969, the era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 is 0.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;  // days since 1970-01-01
}

constexpr long long kEpochShift = 25569;  // 1970-01-01 is day 25569 since 1899-12-30

// The inverse of DaysFromCivil, taking days since 1970-01-01. Day 0 gives era 4, doe 135080, yoe
// 369 and doy 306; then mp is 10, so the month is January, the day 1, and the year moves from 1969
// to 1970.
void CivilFromDays(long long z, int& y, int& m, int& d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long yy = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yy + (m <= 2));
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads 1..maxDigits digits at pos; false when none.
bool ReadNumber(std::string_view s, size_t& pos, int maxDigits, int& value, int& digits) {
  value = 0;
  digits = 0;
  // Stops after maxDigits even if more digits follow; the caller then finds a digit where it
  // expects a separator or the end, and refuses the text.
  while (pos < s.size() && IsDigit(s[pos]) && digits < maxDigits) {
    value = value * 10 + (s[pos] - '0');
    ++pos;
    ++digits;
  }
  return digits > 0;
}

}  // namespace

bool TryEncodeDate(int year, int month, int day, double& days) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month))
    return false;
  // The date 1900-01-01 is day -25567 from 1970, so the shift makes it 2.
  days = static_cast<double>(DaysFromCivil(year, month, day) + kEpochShift);
  return true;
}

TDateTime EncodeDateTime(const DateParts& p) {
  double days = 0;
  if (!TryEncodeDate(p.year, p.month, p.day, days) || p.hour < 0 || p.hour > 23 ||
      p.minute < 0 || p.minute > 59 || p.second < 0 || p.second > 59)
    throw ConversionError("Неверная дата или время");
  const double time = (p.hour * 3600.0 + p.minute * 60.0 + p.second) / 86400.0;
  // Days before 1899-12-30 carry the time as a positive fraction after a
  // negative day count, as the date system has always done.
  return days >= 0 ? days + time : days - time;
}

DateParts DecodeDateTime(TDateTime value) {
  DateParts p;
  double whole = std::trunc(value);
  // The time is the distance from the whole part whatever the sign, matching EncodeDateTime: -1.25
  // is day -1 at a quarter of a day, 1899-12-29 06:00.
  double frac = std::fabs(value - whole);
  long long secs = std::llround(frac * 86400.0);
  if (secs >= 86400) {  // a fraction that rounds up to the next midnight
    secs -= 86400;
    whole += value >= 0 ? 1 : -1;
  }
  CivilFromDays(static_cast<long long>(whole) - kEpochShift, p.year, p.month, p.day);
  p.hour = static_cast<int>(secs / 3600);
  p.minute = static_cast<int>(secs / 60 % 60);
  p.second = static_cast<int>(secs % 60);
  return p;
}

bool TryStrToDateTime(std::string_view text, TDateTime& value, char sep) {
  size_t pos = 0;
  const auto skipBlanks = [&] {
    while (pos < text.size() && text[pos] == ' ') ++pos;
  };
  DateParts p;
  int digits = 0;
  skipBlanks();
  if (!ReadNumber(text, pos, 2, p.day, digits)) return false;
  if (pos >= text.size() || text[pos] != sep) return false;
  ++pos;
  if (!ReadNumber(text, pos, 2, p.month, digits)) return false;
  if (pos >= text.size() || text[pos] != sep) return false;
  ++pos;
  if (!ReadNumber(text, pos, 4, p.year, digits)) return false;
  // ReadNumber accepts one to four digits, so years of one or three digits are turned away here.
  if (digits != 2 && digits != 4) return false;
  // Two-digit years up to 49 belong to the 2000s and the rest to the 1900s: 49 is 2049, 50 is
  // 1950.
  if (digits == 2) p.year += p.year < 50 ? 2000 : 1900;
  if (pos < text.size() && text[pos] == ' ') {
    skipBlanks();
    // Blanks after the date may simply end the text; once anything else follows, both hour and
    // minute are required and only the seconds may be left out.
    if (pos < text.size()) {
      if (!ReadNumber(text, pos, 2, p.hour, digits)) return false;
      if (pos >= text.size() || text[pos] != ':') return false;
      ++pos;
      if (!ReadNumber(text, pos, 2, p.minute, digits)) return false;
      if (pos < text.size() && text[pos] == ':') {
        ++pos;
        if (!ReadNumber(text, pos, 2, p.second, digits)) return false;
      }
      skipBlanks();
    }
  }
  if (pos != text.size()) return false;
  double days = 0;
  // The ranges are tested first because EncodeDateTime throws on bad parts, while this function
  // reports them by returning false. Negative parts cannot occur, as ReadNumber takes digits only.
  if (!TryEncodeDate(p.year, p.month, p.day, days) || p.hour > 23 || p.minute > 59 ||
      p.second > 59)
    return false;
  value = EncodeDateTime(p);
  return true;
}

TDateTime StrToDateTime(std::string_view text, char sep) {
  TDateTime value = 0;
  if (!TryStrToDateTime(text, value, sep))
    throw ConversionError("\"" + std::string(text) + "\" не является допустимой датой и временем");
  return value;
}

std::string TwoDigits(int value) {
  std::string s = std::to_string(value);
  return s.size() < 2 ? "0" + s : s;
}

std::string FormatDate(TDateTime value, char separator) {
  const DateParts p = DecodeDateTime(value);
  std::string year = std::to_string(p.year);
  // Pads early years to four digits, so year 987 is written 0987.
  if (year.size() < 4) year = std::string(4 - year.size(), '0') + year;
  return TwoDigits(p.day) + separator + TwoDigits(p.month) + separator + year;
}

LocalMoment LocalMomentOf(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  LocalMoment moment;
  moment.year = local.tm_year + 1900;
  moment.month = local.tm_mon + 1;
  moment.day = local.tm_mday;
  moment.hour = local.tm_hour;
  moment.minute = local.tm_min;
  moment.second = local.tm_sec;
  long offset = local.tm_gmtoff;
  // The sign is kept apart and the offset made positive, so that hours and minutes both come out
  // non-negative: -12600 seconds gives '-', 3 and 30.
  moment.sign = offset < 0 ? '-' : '+';
  if (offset < 0) offset = -offset;
  moment.offsetHours = static_cast<int>(offset / 3600);
  moment.offsetMinutes = static_cast<int>(offset % 3600 / 60);
  return moment;
}

std::string IsoMoment(std::time_t t) {
  const LocalMoment m = LocalMomentOf(t);
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", m.year, m.month, m.day, m.hour,
                m.minute, m.second, m.sign, m.offsetHours, m.offsetMinutes);
  return text;
}

}  // namespace vx
