#include "report/ReportFormat.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

namespace vx {

double CorrectReading(double reading, double multiplier, double addend) {
  const long double product = static_cast<long double>(reading) * multiplier;
  return static_cast<double>(product + addend);
}

namespace {

constexpr int kSignificantDigits = 8;
constexpr int kDecimals = 5;

// Decimal exponent of `value` after rounding it to eight significant digits
// (1234.5 -> 3, 0.0123 -> -2, 99999999.7 -> 8).
int RoundedExponent(double value, std::array<char, 64>& buf, std::string_view& digits) {
  auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value,
                           std::chars_format::scientific, kSignificantDigits - 1);
  digits = std::string_view(buf.data(), static_cast<size_t>(res.ptr - buf.data()));
  const auto e = digits.find('e');
  int exponent = 0;
  std::string_view exp = digits.substr(e + 1);
  if (!exp.empty() && exp.front() == '+') exp.remove_prefix(1);
  std::from_chars(exp.data(), exp.data() + exp.size(), exponent);
  digits = digits.substr(0, e);
  return exponent;
}

// The same exponent for the usual readings (0.1 to 10^7) by comparisons
// alone, without formatting the value: every reading of a report passes
// here. nullopt where the value lies too close to a rounding boundary for
// the comparisons to decide, or outside that span.
std::optional<int> QuickRoundedExponent(double value) {
  const double a = std::fabs(value);
  if (!(a >= 0.1 && a < 1e7)) return std::nullopt;
  int exponent = -1;
  double next = 1;  // 10^(exponent + 1), exact
  while (a >= next) {
    ++exponent;
    next *= 10;
  }
  // Eight significant digits round up to the next power from here on.
  const double roundsUp = next * (1 - 5e-9);
  if (a < roundsUp * (1 - 1e-12)) return exponent;
  if (a > roundsUp * (1 + 1e-12)) return exponent + 1;
  return std::nullopt;
}

std::string WithComma(std::string text) {
  for (char& c : text)
    if (c == '.') c = ',';
  return text;
}

// Mantissa without trailing zeros, "E", exponent without sign or leading zeros
// when positive: the general number format's exponent form.
std::string ExponentForm(std::string_view mantissa, int exponent) {
  std::string m(mantissa);
  if (m.find('.') != std::string::npos) {
    while (!m.empty() && m.back() == '0') m.pop_back();
    if (!m.empty() && m.back() == '.') m.pop_back();
  }
  return WithComma(m) + "E" + std::to_string(exponent);
}

}  // namespace

std::string FormatCorrectedValue(double value) {
  if (!std::isfinite(value)) return WithComma(std::to_string(value));
  if (value == 0) return "0,00000";
  std::array<char, 64> buf{};
  std::string_view mantissa;
  const std::optional<int> quick = QuickRoundedExponent(value);
  const int exponent = quick ? *quick : RoundedExponent(value, buf, mantissa);
  const int integerDigits = exponent + 1;
  if (integerDigits > kSignificantDigits) return ExponentForm(mantissa, exponent);

  // One rounding, at whichever comes first: the eighth significant digit or
  // the fifth decimal.
  const int decimals = std::min(kDecimals, kSignificantDigits - integerDigits);
  std::array<char, 64> fixed{};
  auto res = std::to_chars(fixed.data(), fixed.data() + fixed.size(), value,
                           std::chars_format::fixed, decimals);
  std::string text(fixed.data(), res.ptr);
  if (decimals == 0) text += '.';
  text.append(static_cast<size_t>(kDecimals - decimals), '0');
  if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return WithComma(std::move(text));
}

double CorrectedValueAsSheetNumber(double value) {
  static constexpr double kPowers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5};
  const std::optional<int> exponent = std::isfinite(value) ? QuickRoundedExponent(value) : std::nullopt;
  if (exponent) {
    const int decimals = std::min(kDecimals, kSignificantDigits - (*exponent + 1));
    const double scale = kPowers[decimals];
    // value x scale exactly, as the sum of the rounded product and its
    // error, then rounded to a whole number as the fixed-point text rounds
    // the exact value; a value too near half a unit for that sum to decide
    // goes the text's way.
    const double product = value * scale;
    const double error = std::fma(value, scale, -product);
    double whole = std::nearbyint(product);
    const double off = (product - whole) + error;
    if (std::fabs(std::fabs(off) - 0.5) > 1e-6) {
      if (off > 0.5) whole += 1;
      if (off < -0.5) whole -= 1;
      // Both exact, so the quotient is the double nearest the text's
      // decimal, as reading the text gives; "-0,00000" is written "0,00000".
      return whole == 0 ? 0.0 : whole / scale;
    }
  }
  const std::string text = FormatCorrectedValue(value);
  std::array<char, 64> plain{};
  const size_t n = std::min(text.size(), plain.size());
  for (size_t i = 0; i < n; ++i) plain[i] = text[i] == ',' ? '.' : text[i];
  double number = 0;
  std::from_chars(plain.data(), plain.data() + n, number);
  return number;
}

std::string ReportTimeStamp(const std::tm& local) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d%02d%02d_%02d%02d%02d", local.tm_mday, local.tm_mon + 1,
                local.tm_year % 100, local.tm_hour, local.tm_min, local.tm_sec);
  return buf;
}

std::string ReportTimeStampNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return ReportTimeStamp(local);
}

std::string MakeReportBaseName(const std::string& saveDir, const std::string& stamp) {
  std::string base = saveDir;
  if (!base.empty() && base.back() != '/' && base.back() != '\\') base += '/';
  return base + "Vexplot-" + stamp;
}

std::string UniqueReportBaseName(const std::string& base) {
  int n = 1;
  return UniqueReportBaseName(base, n);
}

std::string UniqueReportBaseName(const std::string& base, int& n) {
  auto taken = [](const std::string& candidate) {
    std::error_code ec;
    return std::filesystem::exists(candidate + ".xlsx", ec) ||
           std::filesystem::exists(candidate + ".pdf", ec);
  };
  for (n = std::max(n, 1);; ++n) {
    std::string candidate = n == 1 ? base : base + "_" + std::to_string(n);
    if (!taken(candidate)) return candidate;
  }
}

}  // namespace vx
