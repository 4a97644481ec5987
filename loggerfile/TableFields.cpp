#include "loggerfile/TableFields.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <algorithm>

#include "loggerfile/ReadingLine.h"

namespace vx {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view TrimField(std::string_view f) {
  while (!f.empty() && IsBlank(f.front())) f.remove_prefix(1);
  while (!f.empty() && (IsBlank(f.back()) || f.back() == '\r')) f.remove_suffix(1);
  if (f.size() >= 2 && f.front() == '"' && f.back() == '"') f = f.substr(1, f.size() - 2);
  return f;
}

// Up to `most` digits at `at`; their count, 0 for none.
std::size_t Number(std::string_view text, std::size_t at, std::size_t most, int& value) {
  std::size_t n = 0;
  value = 0;
  while (at + n < text.size() && n < most && IsDigit(text[at + n])) value = value * 10 + (text[at + n++] - '0');
  return n;
}

}  // namespace

void SplitTableLine(std::string_view line, char delimiter, std::vector<std::string_view>& fields, std::size_t most) {
  fields.clear();
  if (delimiter == kBlanksDelimiter) {
    std::size_t at = 0;
    while (true) {
      while (at < line.size() && (IsBlank(line[at]) || line[at] == '\r')) ++at;
      if (at >= line.size()) return;
      std::size_t end = at;
      while (end < line.size() && !IsBlank(line[end])) ++end;
      fields.push_back(TrimField(line.substr(at, end - at)));
      if (fields.size() >= most) return;
      at = end;
    }
  }
  std::size_t at = 0;
  while (true) {
    // A quoted field runs to its closing quote, delimiters in it and all.
    std::size_t end = at;
    while (end < line.size() && IsBlank(line[end])) ++end;
    if (end < line.size() && line[end] == '"') {
      const std::size_t close = line.find('"', end + 1);
      end = close == std::string_view::npos ? line.size() : close;
    }
    const void* found = end < line.size() ? std::memchr(line.data() + end, delimiter, line.size() - end) : nullptr;
    end = found ? static_cast<std::size_t>(static_cast<const char*>(found) - line.data()) : line.size();
    fields.push_back(TrimField(line.substr(at, end - at)));
    if (end >= line.size() || fields.size() >= most) return;
    at = end + 1;
  }
}

bool ReadDateNumbers(std::string_view field, DateNumbers& date) {
  std::size_t at = 0;
  std::size_t n = Number(field, at, 4, date.first);
  if (n == 0 || at + n >= field.size()) return false;
  at += n;
  date.separator = field[at];
  if (date.separator != '.' && date.separator != '/' && date.separator != '-') return false;
  n = Number(field, ++at, 2, date.second);
  if (n == 0 || at + n >= field.size() || field[at + n] != date.separator) return false;
  at += n + 1;
  n = Number(field, at, 4, date.third);
  if (n == 0) return false;
  date.thirdDigits = static_cast<int>(n);
  date.length = at + n;
  return date.length == field.size() || !IsDigit(field[date.length]);
}

bool ReadClockTime(std::string_view field, ClockTime& clock) {
  field = TrimField(field);
  std::size_t at = 0;
  std::size_t n = Number(field, at, 2, clock.hour);
  if (n == 0 || at + n >= field.size() || field[at + n] != ':') return false;
  at += n + 1;
  if (Number(field, at, 2, clock.minute) != 2) return false;
  at += 2;
  clock.second = 0;
  if (at < field.size() && field[at] == ':') {
    if (Number(field, at + 1, 2, clock.second) != 2) return false;
    at += 3;
    // A fraction of the second is passed over.
    if (at < field.size() && (field[at] == '.' || field[at] == ',')) {
      ++at;
      while (at < field.size() && IsDigit(field[at])) ++at;
    }
  }
  while (at < field.size() && field[at] == ' ') ++at;
  std::string_view rest = field.substr(at);
  if (rest == "Z") rest = {};
  if (!rest.empty()) {
    const bool am = rest == "AM" || rest == "am" || rest == "a.m.";
    const bool pm = rest == "PM" || rest == "pm" || rest == "p.m.";
    if ((!am && !pm) || clock.hour < 1 || clock.hour > 12) return false;
    if (am && clock.hour == 12) clock.hour = 0;
    if (pm && clock.hour != 12) clock.hour += 12;
  }
  return clock.hour <= 23 && clock.minute <= 59 && clock.second <= 59;
}

namespace {

// The date at the field's beginning in `dates`: its day count and its length.
bool ReadTableDate(std::string_view field, DateLayout dates, double& days, std::size_t& length) {
  DateNumbers d;
  if (!ReadDateNumbers(field, d)) return false;
  int year = 0, month = 0, day = 0;
  switch (dates) {
    case DateLayout::DayMonthYearDots:
    case DateLayout::DayMonthYearSlashes:
      if (d.separator != (dates == DateLayout::DayMonthYearDots ? '.' : '/')) return false;
      day = d.first, month = d.second, year = d.third;
      break;
    case DateLayout::MonthDayYearSlashes:
      if (d.separator != '/') return false;
      month = d.first, day = d.second, year = d.third;
      break;
    case DateLayout::YearMonthDay:
      if (d.separator != '-' || d.first < 1000) return false;
      year = d.first, month = d.second, day = d.third;
      break;
  }
  if (dates != DateLayout::YearMonthDay) {
    if (d.thirdDigits == 2) year += 2000;
    else if (d.thirdDigits != 4) return false;
  }
  length = d.length;
  return TryEncodeDate(year, month, day, days);
}

// "hh:mm" or "hh:mm:ss" as most tables write the time: read digit by digit,
// where ReadClockTime reads every spelling.
bool ReadPlainClock(std::string_view f, ClockTime& clock) {
  if (f.size() != 5 && f.size() != 8) return false;
  const char* p = f.data();
  if (!IsDigit(p[0]) || !IsDigit(p[1]) || p[2] != ':' || !IsDigit(p[3]) || !IsDigit(p[4])) return false;
  if (f.size() == 8 && (p[5] != ':' || !IsDigit(p[6]) || !IsDigit(p[7]))) return false;
  clock.hour = (p[0] - '0') * 10 + (p[1] - '0');
  clock.minute = (p[3] - '0') * 10 + (p[4] - '0');
  clock.second = f.size() == 8 ? (p[6] - '0') * 10 + (p[7] - '0') : 0;
  return true;
}

}  // namespace

bool ReadTableTime(std::string_view dateField, std::string_view clockField, bool clockApart, DateLayout dates,
                   TableTime& t, TableDateCache& cache) {
  // The date kept matches when the field begins with its text and no digit
  // carries it on (a year of 2 digits kept, one of 4 in the field).
  std::size_t length = cache.length;
  bool kept = length > 0 && dateField.size() >= length && (dateField.size() == length || !IsDigit(dateField[length]));
  for (std::size_t i = 0; kept && i < length; ++i) kept = dateField[i] == cache.text[i];
  if (kept) {
    t.days = cache.days;
  } else {
    if (!ReadTableDate(dateField, dates, t.days, length)) return false;
    cache.length = length <= sizeof cache.text ? length : 0;
    std::memcpy(cache.text, dateField.data(), cache.length);
    cache.days = t.days;
  }
  std::string_view rest = dateField.substr(length);
  if (!rest.empty() && (rest.front() == 'T' || rest.front() == ' ')) rest.remove_prefix(1);
  if (clockApart) {
    if (!TrimField(rest).empty()) return false;
    rest = clockField;
  }
  ClockTime clock;
  if (!ReadPlainClock(rest, clock)) {
    rest = TrimField(rest);
    if (!rest.empty() && !ReadClockTime(rest, clock)) return false;
  }
  if (clock.hour > 23 || clock.minute > 59 || clock.second > 59) return false;
  t.minuteOfDay = clock.hour * 60 + clock.minute;
  // The program keeps reading times to the minute, as the ranges and the
  // data sheet do: a reading at 09:30:30 belongs to a range ending 09:30.
  t.time = ComposeDateTime(t.days, clock.hour, clock.minute);
  return true;
}

namespace {

// A plain decimal ("-3,5", "20") is read as its digits over a power of ten:
// both exact, their quotient is the double nearest the decimal, which is what
// reading its text gives. Any other text (an exponent, many digits) goes the
// text's way. With no `value`, whether the field is a number at all.
bool ReadNumber(std::string_view field, DecimalMark decimal, double* value) {
  static constexpr double kPowers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  field = TrimField(field);
  if (field.empty() || field.size() > 64) return false;
  const char mark = decimal == DecimalMark::Comma ? ',' : '.';
  std::size_t at = field[0] == '+' || field[0] == '-' ? 1 : 0;
  std::int64_t digits = 0;
  int count = 0, decimals = -1;
  for (; at < field.size() && count <= 15; ++at) {
    const char c = field[at];
    if (IsDigit(c)) {
      digits = digits * 10 + (c - '0');
      ++count;
      decimals += decimals >= 0;
    } else if (c == mark && decimals < 0) {
      decimals = 0;
    } else {
      break;
    }
  }
  if (at == field.size() && count > 0 && count <= 15) {
    if (value) {
      const double magnitude = static_cast<double>(digits) / kPowers[std::max(decimals, 0)];
      *value = field[0] == '-' ? -magnitude : magnitude;
    }
    return true;
  }
  char text[64] = {};
  std::size_t n = 0;
  at = field[0] == '+' ? 1 : 0;
  for (; at < field.size(); ++at) {
    char c = field[at];
    if (c == mark) c = '.';
    else if (c == '.' || c == ',') return false;  // the other mark: not this layout's number
    text[n++] = c;
  }
  double read = 0;
  const auto [end, error] = std::from_chars(text, text + n, read);
  // "nan" and "inf" read as numbers, but no thermometer writes them: such a
  // line is a bad line, not a reading that fails the report later.
  if (error != std::errc() || end != text + n || n == 0 || !std::isfinite(read)) return false;
  if (value) *value = read;
  return true;
}

}  // namespace

bool ReadTableNumber(std::string_view field, DecimalMark decimal, double& value) {
  return ReadNumber(field, decimal, &value);
}

bool IsTableNumber(std::string_view field, DecimalMark decimal) { return ReadNumber(field, decimal, nullptr); }

double ToCelsius(double value, TemperatureUnit unit) {
  return unit == TemperatureUnit::Fahrenheit ? (value - 32) * 5 / 9 : value;
}

}  // namespace vx
