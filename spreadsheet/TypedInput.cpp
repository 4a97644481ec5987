// How a Russian user's typed input and local format codes are read.
#include <charconv>
#include <cmath>
#include <string_view>

#include "common/DateTime.h"
#include "spreadsheet/Cells.h"

namespace vx::sheet {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// 1..maxDigits digits at pos.
bool Digits(std::string_view s, size_t& pos, int maxDigits, int& value, int& count) {
  value = 0;
  count = 0;
  while (pos < s.size() && IsDigit(s[pos]) && count < maxDigits) {
    value = value * 10 + (s[pos++] - '0');
    ++count;
  }
  return count > 0;
}

// "d.m.yyyy", "d/m/yy", optionally followed by " h:mm" or " h:mm:ss".
bool ReadDateTime(std::string_view s, TypedInput& out) {
  size_t pos = 0;
  int day, month, year, n;
  if (!Digits(s, pos, 2, day, n) || pos >= s.size()) return false;
  const char sep = s[pos];
  if (sep != '.' && sep != '/') return false;
  ++pos;
  if (!Digits(s, pos, 2, month, n) || pos >= s.size() || s[pos] != sep) return false;
  ++pos;
  if (!Digits(s, pos, 4, year, n) || (n != 2 && n != 4)) return false;
  // Two-digit years as the application reads them: 00..29 this century.
  if (n == 2) year += year < 30 ? 2000 : 1900;
  double days = 0;
  if (!TryEncodeDate(year, month, day, days)) return false;
  int secondOfDay = 0;
  out.hasTime = false;
  if (pos < s.size()) {
    if (s[pos] != ' ') return false;
    while (pos < s.size() && s[pos] == ' ') ++pos;
    int hour, minute, second = 0;
    if (!Digits(s, pos, 2, hour, n) || pos >= s.size() || s[pos] != ':') return false;
    ++pos;
    if (!Digits(s, pos, 2, minute, n) || n != 2) return false;
    if (pos < s.size()) {
      if (s[pos] != ':') return false;
      ++pos;
      if (!Digits(s, pos, 2, second, n) || n != 2) return false;
    }
    if (pos != s.size() || hour > 23 || minute > 59 || second > 59) return false;
    secondOfDay = hour * 3600 + minute * 60 + second;
    out.hasTime = true;
  }
  out.value = {CellValue::Kind::Number, DateTimeValue(days, 0, 0, secondOfDay), {}};
  out.isDate = true;
  return true;
}

// "-7,25000", "1 234,5", "1,5E+3" with the decimal comma; blanks (also
// no-break spaces) are taken as group separators between digits.
// The digits are gathered into a small buffer on the stack: every reading
// of a report passes through here.
class PlainNumber {
 public:
  explicit PlainNumber(size_t size) : large_(size > sizeof small_) {
    if (large_) text_.reserve(size);
  }
  void operator+=(char c) {
    if (large_) text_ += c;
    else small_[size_++] = c;
  }
  const char* data() const { return large_ ? text_.data() : small_; }
  size_t size() const { return large_ ? text_.size() : size_; }
 private:
  bool large_;
  char small_[64];
  size_t size_ = 0;
  std::string text_;
};

bool ReadNumber(std::string_view s, double& value) {
  PlainNumber plain(s.size());
  size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) plain += s[i++];
  bool digits = false, comma = false, exponent = false;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (IsDigit(c)) {
      plain += c;
      digits = true;
    } else if (c == ',' && !comma && !exponent) {
      plain += '.';
      comma = true;
    } else if ((c == ' ' || (c == '\xC2' && i + 1 < s.size() && s[i + 1] == '\xA0')) && digits &&
               !comma && !exponent) {
      if (c == '\xC2') ++i;
      const size_t next = i + 1;
      if (next >= s.size() || !IsDigit(s[next])) return false;
    } else if ((c == 'E' || c == 'e') && digits && !exponent) {
      plain += 'e';
      exponent = true;
      if (i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) plain += s[++i];
      if (i + 1 >= s.size()) return false;
    } else {
      return false;
    }
  }
  if (!digits) return false;
  const char* first = plain.data();
  if (*first == '+') ++first;
  const auto [end, ec] = std::from_chars(first, plain.data() + plain.size(), value);
  return ec == std::errc() && end == plain.data() + plain.size() && std::isfinite(value);
}

}  // namespace

namespace {

// The time of day of every whole minute, as the one division below makes it:
// every reading of a report comes this way, some of them twice.
struct MinuteTimes {
  double time[24 * 60];
  constexpr MinuteTimes() : time() {
    for (int m = 0; m < 24 * 60; ++m) time[m] = (m / 60 * 3600.0 + m % 60 * 60.0) / 86400.0;
  }
};
constexpr MinuteTimes kMinuteTimes;

}  // namespace

double DateTimeValue(double days, int hour, int minute, int second) {
  // One rounding of the time of day, one of the sum.
  const double time = second == 0 && hour >= 0 && hour < 24 && minute >= 0 && minute < 60
                          ? kMinuteTimes.time[hour * 60 + minute]
                          : (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
  return days >= 0 ? days + time : days - time;
}

TypedInput ReadTypedInput(const std::string& text) {
  TypedInput out;
  const std::string_view s = Trim(text);
  if (s.empty()) return out;  // an empty entry clears the cell
  if (IsDigit(s.front()) && ReadDateTime(s, out)) return out;
  double number = 0;
  if (ReadNumber(s, number)) {
    out.value = {CellValue::Kind::Number, number, {}};
    return out;
  }
  out.value = {CellValue::Kind::Text, 0, text};
  return out;
}

std::string NumberFormatFromLocal(const std::string& local) {
  if (local == "Основной") return "General";
  std::string code;
  code.reserve(local.size());
  // Letters of the local codes; "М" is a month unless it follows an hour or
  // precedes seconds, where it means minutes (the stored code uses "m" then).
  bool afterHour = false;
  for (size_t i = 0; i < local.size();) {
    const unsigned char c = static_cast<unsigned char>(local[i]);
    if (c == '"') {  // quoted text is copied as it is
      const size_t end = local.find('"', i + 1);
      const size_t stop = end == std::string::npos ? local.size() : end + 1;
      code.append(local, i, stop - i);
      i = stop;
      continue;
    }
    if (c == '\\' && i + 1 < local.size()) {  // an escaped character, UTF-8 aware
      size_t len = 1;
      const unsigned char n = static_cast<unsigned char>(local[i + 1]);
      if (n >= 0xF0) len = 4; else if (n >= 0xE0) len = 3; else if (n >= 0xC0) len = 2;
      code.append(local, i, 1 + len);
      i += 1 + len;
      continue;
    }
    if (c == '[') {  // colours, conditions, elapsed-time brackets
      const size_t end = local.find(']', i);
      const size_t stop = end == std::string::npos ? local.size() : end + 1;
      code.append(local, i, stop - i);
      i = stop;
      continue;
    }
    static const struct { const char* ru; const char* code; } kLetters[] = {
        {"Д", "D"}, {"д", "d"}, {"Г", "Y"}, {"г", "y"}, {"Ч", "h"}, {"ч", "h"},
        {"С", "s"}, {"с", "s"}, {"М", "M"}, {"м", "m"},
    };
    bool matched = false;
    for (const auto& l : kLetters) {
      const std::string_view ru = l.ru;
      if (local.compare(i, ru.size(), ru) != 0) continue;
      std::string letter = l.code;
      if (letter == "M" || letter == "m") {
        // minutes: after an hour, or before seconds ("ММ:СС")
        size_t j = i;
        while (local.compare(j, ru.size(), ru) == 0) j += ru.size();
        const std::string_view rest = std::string_view(local).substr(j);
        const bool beforeSeconds = rest.starts_with(":С") || rest.starts_with(":с");
        if (afterHour || beforeSeconds) letter = "m";
      }
      if (letter == "h") afterHour = true;
      else if (letter != "m" && letter != "s") afterHour = false;
      code += letter;
      i += ru.size();
      matched = true;
      break;
    }
    if (matched) continue;
    if (c == ';') afterHour = false;
    code += local[i++];
  }
  return code;
}

}  // namespace vx::sheet
