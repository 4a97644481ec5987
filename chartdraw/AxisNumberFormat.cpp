#include "chartdraw/AxisNumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "common/DateTime.h"

namespace vx::sheet {

namespace {

constexpr double kFirstDayAfter9999 = 2958466;  // 01.01.10000

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

std::string_view FirstSection(std::string_view code) {
  // A ';' inside quotes or after a backslash is literal text, not a section end.
  bool quoted = false;
  for (size_t i = 0; i < code.size(); ++i) {
    if (code[i] == '"') quoted = !quoted;
    else if (!quoted && code[i] == '\\') ++i;
    else if (!quoted && code[i] == ';') return code.substr(0, i);
  }
  return code;
}

bool IsDateCode(std::string_view code) {
  bool quoted = false;
  for (size_t i = 0; i < code.size(); ++i) {
    const char c = Lower(code[i]);
    if (code[i] == '"') quoted = !quoted;
    else if (quoted) continue;
    else if (c == '\\') ++i;
    else if (c == 'd' || c == 'm' || c == 'y' || c == 'h' || c == 's') return true;
  }
  return false;
}

std::string WithComma(std::string text) {
  for (char& c : text)
    if (c == '.') c = ',';
  return text;
}

// The "General" format: up to ten significant digits, no trailing zeros.
std::string FormatGeneral(double value) {
  if (value == 0) return "0";  // also -0
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                    std::chars_format::general, 10);
  std::string text = WithComma(std::string(buffer, result.ptr));
  if (const auto e = text.find('e'); e != std::string::npos) text[e] = 'E';  // 1,5E+20
  return text;
}

std::string FormatFixed(double value, std::string_view code) {
  int decimals = 0;
  // The stored code has '.'; a code typed the Russian way may have ','.
  auto point = code.find('.');
  if (point == std::string_view::npos) point = code.rfind(',');
  if (point != std::string_view::npos)
    for (size_t i = point + 1; i < code.size() && (code[i] == '0' || code[i] == '#'); ++i)
      ++decimals;
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                    std::chars_format::fixed, decimals);
  std::string text(buffer, result.ptr);
  if (text.find_first_not_of("-0.") == std::string::npos && text[0] == '-') text.erase(0, 1);
  return WithComma(text);
}

// Date and time of a serial, rounded to the nearest second as the spreadsheet
// shows it (09:00 stored as 0.37499999 still reads 9:00).
DateParts SplitSerial(double value) {
  const long long seconds = std::llround(value * 86400.0);
  const long long days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
  const long long inDay = seconds - days * 86400;
  DateParts parts = DecodeDateTime(static_cast<double>(days));
  parts.hour = static_cast<int>(inDay / 3600);
  parts.minute = static_cast<int>(inDay / 60 % 60);
  parts.second = static_cast<int>(inDay % 60);
  return parts;
}

std::string Padded(int value, size_t width) {
  std::string digits = std::to_string(value);
  if (digits.size() >= width) return digits;
  return std::string(width - digits.size(), '0') + digits;
}

std::string FormatDate(double value, std::string_view code) {
  const DateParts p = SplitSerial(value);
  std::string out;
  bool lastWasHour = false;  // "m" right after an hour token means minutes
  for (size_t i = 0; i < code.size();) {
    const char c = Lower(code[i]);
    size_t run = 1;
    while (i + run < code.size() && Lower(code[i + run]) == c) ++run;
    if (code[i] == '"') {
      const size_t end = code.find('"', i + 1);
      out.append(code.substr(i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1));
      i = end == std::string_view::npos ? code.size() : end + 1;
      continue;
    }
    if (c == '\\' && i + 1 < code.size()) {
      out += code[i + 1];
      i += 2;
      continue;
    }
    if (c == 'y') {
      out += run <= 2 ? Padded(p.year % 100, 2) : Padded(p.year, 4);
      lastWasHour = false;
    } else if (c == 'd') {
      out += Padded(p.day, run >= 2 ? 2 : 1);
      lastWasHour = false;
    } else if (c == 'h') {
      out += Padded(p.hour, run >= 2 ? 2 : 1);
      lastWasHour = true;
    } else if (c == 's') {
      out += Padded(p.second, run >= 2 ? 2 : 1);
      lastWasHour = false;
    } else if (c == 'm') {
      // Minutes after an hour or before seconds; the month otherwise.
      size_t next = i + run;
      while (next < code.size() && std::string_view(":. ").find(code[next]) != std::string_view::npos) ++next;
      const bool minutes = lastWasHour || (next < code.size() && Lower(code[next]) == 's');
      out += Padded(minutes ? p.minute : p.month, run >= 2 ? 2 : 1);
      lastWasHour = false;
    } else if (c == '/') {
      // "/" stands for the regional date separator, "." under the Russian
      // settings the report is made for ("\/" above is a literal slash).
      out.append(run, '.');
    } else if (code[i] == '[' || code[i] == '_' || code[i] == '*') {
      // Colour/locale tags and spacing directives print nothing themselves.
      const size_t end = code[i] == '[' ? code.find(']', i) : i + 1;
      i = end == std::string_view::npos ? code.size() : end + 1;
      continue;
    } else {
      out.append(code.substr(i, run));
    }
    i += run;
  }
  return out;
}

}  // namespace

std::string FormatAxisNumber(double value, std::string_view code) {
  if (!std::isfinite(value)) return {};
  const std::string_view section = FirstSection(code);
  if (section.empty() || EqualsNoCase(section, "General") || section == "@") return FormatGeneral(value);
  // A date code on a number outside the spreadsheet's dates (before
  // 1 January 1900 or after 9999) shows the plain number.
  if (IsDateCode(section))
    return value >= 0 && value < kFirstDayAfter9999 ? FormatDate(value, section) : FormatGeneral(value);
  return FormatFixed(value, section);
}

}  // namespace vx::sheet
