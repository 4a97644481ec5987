#include "loggerfile/TableFields.h"

#include <charconv>
#include <cstdint>
#include <cstring>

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
    std::size_t end = at;
    // A quoted field runs to its closing quote, delimiters in it and all.
    std::size_t look = at;
    while (look < line.size() && IsBlank(line[look])) ++look;
    if (look < line.size() && line[look] == '"') {
      const std::size_t close = line.find('"', look + 1);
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

bool ReadTableTime(std::string_view dateField, std::string_view clockField, bool clockApart, DateLayout dates,
                   TableTime& t) {
  DateNumbers d;
  if (!ReadDateNumbers(dateField, d)) return false;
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
  if (!TryEncodeDate(year, month, day, t.days)) return false;
  std::string_view rest = dateField.substr(d.length);
  if (!rest.empty() && (rest.front() == 'T' || rest.front() == ' ')) rest.remove_prefix(1);
  if (clockApart) {
    if (!TrimField(rest).empty()) return false;
    rest = clockField;
  }
  ClockTime clock;
  if (!TrimField(rest).empty() && !ReadClockTime(rest, clock)) return false;
  t.minuteOfDay = clock.hour * 60 + clock.minute;
  // The program keeps reading times to the minute, as the ranges and the
  // data sheet do: a reading at 09:30:30 belongs to a range ending 09:30.
  t.time = ComposeDateTime(t.days, clock.hour, clock.minute);
  return true;
}

bool ReadTableNumber(std::string_view field, DecimalMark decimal, double& value) {
  field = TrimField(field);
  if (field.empty() || field.size() > 64) return false;
  char text[64];
  std::size_t n = 0;
  const char mark = decimal == DecimalMark::Comma ? ',' : '.';
  std::size_t at = 0;
  if (field[0] == '+') at = 1;
  for (; at < field.size(); ++at) {
    char c = field[at];
    if (c == mark) c = '.';
    else if (c == '.' || c == ',') return false;  // the other mark: not this layout's number
    text[n++] = c;
  }
  const auto [end, error] = std::from_chars(text, text + n, value);
  return error == std::errc() && end == text + n && n > 0;
}

double ToCelsius(double value, TemperatureUnit unit) {
  return unit == TemperatureUnit::Fahrenheit ? (value - 32) * 5 / 9 : value;
}

}  // namespace vx
