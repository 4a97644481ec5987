#include "report/ReportData.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "common/Convert.h"
#include "common/TextFile.h"
#include "loggerfile/LoggerFile.h"
#include "report/ReportFormat.h"
#include "spreadsheet/Spreadsheet.h"

namespace vx {
namespace {

std::string ToUtf8(std::string_view raw) {
  return IsAscii(raw) ? std::string(raw) : DecodeText(raw);
}

struct FileReadings {
  CoefficientTexts coefficients{"1", "0"};  // no coefficient line: the reading as it stands
  std::vector<std::string_view> kept;       // views into the file's bytes
};

FileReadings KeepReadingsInRange(std::string_view bytes, const RangeBounds& bounds) {
  FileReadings readings;
  bool inTable = false;
  ForEachLine(bytes, [&](std::string_view line) {
    if (inTable) {
      // Every non-empty line of the table is a reading. A key line there has
      // no reading time and fails the file all the same, so keys need no
      // test once the table has begun.
      if (line.empty()) return;
      TDateTime t = 0;
      if (!TryReadingTime(line, t))
        throw ConversionError("\"" + ToUtf8(ReadingTimeField(line)) +
                              "\" не является допустимой датой и временем");
      if (bounds.from <= t && t <= bounds.to) readings.kept.push_back(line);
      return;
    }
    if (LineBeginsWith(line, kCoefficientLineKey))
      readings.coefficients = ParseCoefficientLine(ToUtf8(line));
    if (LineBeginsWith(line, kTableStartKey)) inTable = true;
  });
  return readings;
}

// The temperature field with "." read as the decimal comma and blanks left out.
double ReadTemperature(std::string_view line) {
  const std::string_view field = TemperatureField(line);
  char text[8];
  size_t n = 0;
  for (char c : field) {
    if (c == ' ') continue;
    text[n++] = c == '.' ? ',' : c;
  }
  return StrToFloat(std::string_view(text, n));
}

std::string DataSheetDateText(std::string_view line) {
  std::string text = ToUtf8(ReadingDateTimeText(line));
  for (char& c : text)
    if (c == '/') c = '.';
  return text;
}

// The number the sheet reads from a corrected value's text.
double SheetNumber(std::string_view text) {
  char plain[64];
  const size_t n = std::min(text.size(), sizeof plain);
  for (size_t i = 0; i < n; ++i) plain[i] = text[i] == ',' ? '.' : text[i];
  double value = 0;
  std::from_chars(plain, plain + n, value);
  return value;
}

// The number the data sheet's date cell holds for the reading line's date
// text; nullopt where the sheet would not read that text as a date. A line in
// the loggers' own shape "dd/mm/yyyy hh:mm" is read here digit by digit,
// `lastDate` keeping the day of the line before; any other goes the text's
// way through the sheet's reading of typed input.
struct SheetDate {
  int year = -1, month = -1, day = -1;
  double days = 0;
};

std::optional<double> SheetTime(std::string_view line, SheetDate& lastDate) {
  const std::string_view text = ReadingDateTimeText(line);
  const auto digit = [&](size_t i) { return text[i] >= '0' && text[i] <= '9'; };
  const auto number = [&](size_t i, size_t n) {
    int value = 0;
    for (size_t k = i; k < i + n; ++k) value = value * 10 + (text[k] - '0');
    return value;
  };
  const bool usual = text.size() >= 16 && (text.size() == 16 || text[16] == ' ') && digit(0) && digit(1) &&
                     text[2] == '/' && digit(3) && digit(4) && text[5] == '/' && digit(6) && digit(7) &&
                     digit(8) && digit(9) && text[10] == ' ' && digit(11) && digit(12) && text[13] == ':' &&
                     digit(14) && digit(15);
  if (usual) {
    const int day = number(0, 2), month = number(3, 2), year = number(6, 4);
    const int hour = number(11, 2), minute = number(14, 2);
    if (day != lastDate.day || month != lastDate.month || year != lastDate.year) {
      lastDate = {};
      if (!TryEncodeDate(year, month, day, lastDate.days)) return std::nullopt;
      lastDate.year = year;
      lastDate.month = month;
      lastDate.day = day;
    }
    if (hour > 23 || minute > 59) return std::nullopt;
    return sheet::DateTimeValue(lastDate.days, hour, minute);
  }
  const sheet::TypedInput input = sheet::ReadTypedInput(DataSheetDateText(line));
  if (input.value.kind != sheet::CellValue::Kind::Number) return std::nullopt;
  return input.value.number;
}

}  // namespace

ValueTable ReadValueTable(const std::string& path, const RangeBounds& bounds) {
  return ReadValueTable(path, bounds, std::numeric_limits<size_t>::max());
}

ValueTable ReadValueTable(const std::string& path, const RangeBounds& bounds, size_t maxReadings) {
  return ReadValueTable(path, bounds, maxReadings, nullptr);
}

ValueTable ReadValueTable(const std::string& path, const RangeBounds& bounds, size_t maxReadings,
                          std::vector<Reading>* sheetReadings) {
  const std::string bytes = ReadFileBytes(path);
  const FileReadings readings = KeepReadingsInRange(bytes, bounds);
  if (readings.kept.empty())
    throw std::runtime_error("В файле нет показаний внутри визуализируемого диапазона");
  if (readings.kept.size() > maxReadings)
    throw std::length_error("Показаний внутри визуализируемого диапазона больше, чем вмещает лист: " +
                            std::to_string(readings.kept.size()));

  const double multiplier = StrToFloat(readings.coefficients.multiplier);
  const double addend = StrToFloat(readings.coefficients.addend);
  ValueTable table;
  table.reserve(readings.kept.size());
  if (sheetReadings) {
    sheetReadings->clear();
    sheetReadings->reserve(readings.kept.size());
  }
  SheetDate lastDate;
  for (size_t i = 0; i < readings.kept.size(); ++i) {
    const std::string_view line = readings.kept[i];
    const double value = CorrectReading(ReadTemperature(line), multiplier, addend);
    // An overflowing correction would reach the sheet as text; refuse it like
    // any other value that cannot be written as a number.
    if (!std::isfinite(value))
      throw ConversionError("Исправленное показание вне допустимого диапазона");
    // Built in place: a braced list would copy both texts once more.
    std::vector<std::string>& row = table.emplace_back();
    row.reserve(2);
    row.push_back(DataSheetDateText(line));
    row.push_back(FormatCorrectedValue(value));
    if (!sheetReadings) continue;
    if (const std::optional<double> time = SheetTime(line, lastDate))
      sheetReadings->push_back({*time, SheetNumber(row.back())});
  }
  return table;
}

std::vector<Reading> ReadSheetReadings(const std::string& path, const RangeBounds& bounds) {
  const std::string bytes = ReadFileBytes(path);
  const FileReadings readings = KeepReadingsInRange(bytes, bounds);
  const double multiplier = StrToFloat(readings.coefficients.multiplier);
  const double addend = StrToFloat(readings.coefficients.addend);
  std::vector<Reading> sheetReadings;
  sheetReadings.reserve(readings.kept.size());
  SheetDate lastDate;
  for (size_t i = 0; i < readings.kept.size(); ++i) {
    const double value = CorrectReading(ReadTemperature(readings.kept[i]), multiplier, addend);
    if (!std::isfinite(value))
      throw ConversionError("Исправленное показание вне допустимого диапазона");
    const std::optional<double> time = SheetTime(readings.kept[i], lastDate);
    if (time) sheetReadings.push_back({*time, CorrectedValueAsSheetNumber(value)});
  }
  return sheetReadings;
}

}  // namespace vx
