#pragma once
// Writes logger read-out files of any size for tests and benchmarks: the
// header lines the read-out package writes, then one reading line per step
// (" dd/mm/yyyy hh:mm - " and a right-aligned 8-character temperature field).
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "common/DateTime.h"
#include "common/TextFile.h"

namespace vx::bench {

struct LoggerFileRecipe {
  std::string deviceLine = "Устройство - 21, серийный номер 10001";
  // The line after "Ярлык"; no label line at all when nullopt.
  std::optional<std::string> label = std::string("Холодильная камера 2, склад А");
  // Texts after "Мультипликативный: " and "; Аддитивный:"; no coefficient line
  // when both are empty.
  std::string multiplier = "1.000";
  std::string addend = "0.000";
  TDateTime firstReading = 41703.375;  // 05/03/2014 09:00
  int stepMinutes = 15;
  long long count = 100;
  // Temperature of reading i; when empty: base + amplitude * sin(2 pi i / 48).
  std::function<double(long long)> temperature;
  double base = 4.0;
  double amplitude = 3.0;
  bool decimalComma = false;  // "-17,73" instead of "-17.73"
  bool utf8 = false;          // UTF-8 instead of Windows-1251
  bool crlf = true;           // CR LF instead of LF alone
};

namespace detail {

inline std::string Encode(const std::string& utf8, bool keepUtf8) {
  if (keepUtf8) return utf8;
  return Utf8ToCp1251(utf8).value_or(utf8);
}

// "dd/mm/yyyy" of a whole day count.
inline std::string DayText(long long day) {
  const DateParts p = DecodeDateTime(static_cast<double>(day));
  char text[16];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", p.day, p.month, p.year);
  return text;
}

inline void AppendTwoDigits(std::string& text, int value) {
  text += static_cast<char>('0' + value / 10);
  text += static_cast<char>('0' + value % 10);
}

// The value with two decimals, right-aligned in 8 characters ("  -17.73").
inline void AppendTemperatureField(std::string& text, double value, char decimalMark) {
  const long long hundredths = std::llabs(std::llround(value * 100));
  char field[32];
  int n = std::snprintf(field, sizeof field, "%s%lld%c%02lld", value < 0 && hundredths ? "-" : "",
                        hundredths / 100, decimalMark, hundredths % 100);
  for (; n < 8; ++n) text += ' ';
  text += field;
}

// Calls reading(dayText "dd/mm/yyyy", minuteOfDay, value) for each reading
// of the recipe, in order.
template <class Reading>
void ForEachReading(const LoggerFileRecipe& recipe, Reading&& reading) {
  const long long firstMinute = std::llround(recipe.firstReading * 1440.0);
  long long cachedDay = -1;
  std::string dayText;
  for (long long i = 0; i < recipe.count; ++i) {
    const long long minute = firstMinute + i * recipe.stepMinutes;
    const long long day = minute / 1440;
    if (day != cachedDay) {
      dayText = DayText(day);
      cachedDay = day;
    }
    const double value = recipe.temperature
                             ? recipe.temperature(i)
                             : recipe.base + recipe.amplitude * std::sin(i / 48.0 * 2 * M_PI);
    reading(dayText, static_cast<int>(minute % 1440), value);
  }
}

}  // namespace detail

inline std::string MakeLoggerFileText(const LoggerFileRecipe& recipe) {
  const std::string eol = recipe.crlf ? "\r\n" : "\n";

  std::string header;
  auto line = [&](const std::string& text) { header += text + eol; };
  line("Отчёт о считывании данных");
  line(recipe.deviceLine);
  line("Версия встроенного ПО: 3.1");
  if (recipe.label) {
    line("Ярлык");
    line(*recipe.label);
  }
  line("Ответственный: кладовщик смены");
  line("Интервал регистрации: " + std::to_string(recipe.stepMinutes) + " мин");
  line("Данные считаны: 13.03.2014 11:00");
  if (!recipe.multiplier.empty() || !recipe.addend.empty())
    line("Коэффициенты: Мультипликативный: " + recipe.multiplier + "; Аддитивный: " + recipe.addend +
         ";");
  line("");
  line("Значения температуры");

  std::string text = detail::Encode(header, recipe.utf8);
  text.reserve(text.size() + static_cast<size_t>(recipe.count) * (27 + eol.size()));
  detail::ForEachReading(recipe, [&](const std::string& dayText, int minuteOfDay, double value) {
    text += ' ';
    text += dayText;
    text += ' ';
    detail::AppendTwoDigits(text, minuteOfDay / 60);
    text += ':';
    detail::AppendTwoDigits(text, minuteOfDay % 60);
    text += " -";
    detail::AppendTemperatureField(text, value, recipe.decimalComma ? ',' : '.');
    text += eol;
  });
  return text;
}

// The same readings as a table another logger exports: three title lines
// (the device line, the label, the step), a header, then
// "dd.mm.yyyy hh:mm:ss;t,tt;45,5" a line, apart by semicolons, with the
// decimal comma; the coefficients play no part.
inline std::string MakeSemicolonTableText(const LoggerFileRecipe& recipe) {
  const std::string eol = recipe.crlf ? "\r\n" : "\n";
  std::string header = recipe.deviceLine + eol + recipe.label.value_or("") + eol + "Интервал, мин;" +
                       std::to_string(recipe.stepMinutes) + eol + "Дата и время;Температура, °C;Влажность, %" + eol;
  std::string text = detail::Encode(header, recipe.utf8);
  text.reserve(text.size() + static_cast<size_t>(recipe.count) * (32 + eol.size()));
  detail::ForEachReading(recipe, [&](const std::string& dayText, int minuteOfDay, double value) {
    for (char c : dayText) text += c == '/' ? '.' : c;
    text += ' ';
    detail::AppendTwoDigits(text, minuteOfDay / 60);
    text += ':';
    detail::AppendTwoDigits(text, minuteOfDay % 60);
    text += ":00;";
    std::string field;
    detail::AppendTemperatureField(field, value, ',');
    text += field.substr(field.find_first_not_of(' '));
    text += ";45,5";
    text += eol;
  });
  return text;
}

// The layout MakeSemicolonTableText writes, in its text form.
inline constexpr const char* kSemicolonTableLayout =
    "delimiter=;,skip=3,time=1,dates=dd.mm.yyyy,decimal=comma,temp=2,unit=C,humidity=3";

inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

inline void WriteLoggerFile(const std::string& path, const LoggerFileRecipe& recipe) {
  const std::string text = MakeLoggerFileText(recipe);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace vx::bench
