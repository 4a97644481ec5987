/*
 * Converts between numbers and text with a decimal comma. Each Try function does the parsing and
 * reports failure by its result, leaving the caller's value untouched; its throwing partner calls
 * it and puts the refused text into a ConversionError. Parsing goes through std::from_chars, which
 * ignores the locale, takes no leading plus and may stop early, so the plus is stripped beforehand
 * and the end position is checked afterwards.
 */
#include "common/Convert.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace vx {
namespace {

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Each NUL becomes the three UTF-8 bytes of U+FFFD; a message without one is returned unchanged.
std::string WithVisibleNuls(const std::string& message) {
  if (message.find('\0') == std::string::npos) return message;
  std::string visible;
  visible.reserve(message.size() + 8);
  for (char c : message) {
    if (c == '\0') visible += "\xEF\xBF\xBD";
    else visible += c;
  }
  return visible;
}

}  // namespace

ConversionError::ConversionError(const std::string& message)
    : std::runtime_error(WithVisibleNuls(message)) {}

bool TryStrToInt(std::string_view text, int& value) {
  std::string_view s = TrimBlanks(text);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty() || s.front() == '+') return false;
  int v = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // Both conditions matter: "2147483648" fails by overflow of a 32-bit int, while "12a" parses as
  // 12 but stops before the end.
  if (ec != std::errc() || ptr != s.data() + s.size()) return false;
  value = v;
  return true;
}

int StrToInt(std::string_view text) {
  int v = 0;
  if (!TryStrToInt(text, v))
    throw ConversionError("\"" + std::string(text) + "\" не является допустимым целым числом");
  return v;
}

bool TryStrToFloat(std::string_view text, double& value) {
  std::string_view s = TrimBlanks(text);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  // The limit of 64 characters keeps the copy below within buf.
  if (s.empty() || s.size() > 64) return false;
  char buf[65];
  size_t n = 0;
  for (char c : s) {
    if (c == '.') return false;  // the regional decimal separator is the comma
    if (c == 'x' || c == 'X' || c == 'p' || c == 'P') return false;
    // The comma becomes the point from_chars expects: "-5,5" is parsed as "-5.5". In "1,2,3"
    // parsing stops at the second point, and the end check refuses the text.
    buf[n++] = c == ',' ? '.' : c;
  }
  if (buf[0] == '+' || (buf[0] == '.' && n == 1)) return false;
  double v = 0;
  auto [ptr, ec] = std::from_chars(buf, buf + n, v, std::chars_format::general);
  // from_chars also reads "inf" and "nan", which the isfinite test turns away.
  if (ec != std::errc() || ptr != buf + n || !std::isfinite(v)) return false;
  value = v;
  return true;
}

double StrToFloat(std::string_view text) {
  double v = 0;
  if (!TryStrToFloat(text, v))
    throw ConversionError("\"" + std::string(text) +
                          "\" не является допустимым числом с плавающей точкой");
  return v;
}

std::string FloatToStr(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15G", value);
  std::string s = buf;
  // %G already drops trailing zeros; the exponent is written without a plus
  // sign and leading zeros, as the general format shows it.
  if (const auto e = s.find('E'); e != std::string::npos) {
    // For 1e20 the text "1E+20" becomes "1E20", and for 1e-7 "1E-07" becomes "1E-7". One digit of
    // the exponent is always kept.
    std::string mant = s.substr(0, e);
    std::string exp = s.substr(e + 1);
    bool neg = !exp.empty() && exp[0] == '-';
    if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) exp.erase(0, 1);
    while (exp.size() > 1 && exp[0] == '0') exp.erase(0, 1);
    s = mant + "E" + (neg ? "-" : "") + exp;
  }
  for (char& c : s)
    if (c == '.') c = ',';
  return s;
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  // An empty pattern is found at every position, so the loop below would not end.
  if (from.empty()) return text;
  size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::string::npos) {
    text.replace(pos, from.size(), to);
    // Going past the inserted text keeps it from being searched again; otherwise replacing "a"
    // with "aa" would never finish.
    pos += to.size();
  }
  return text;
}

}  // namespace vx
