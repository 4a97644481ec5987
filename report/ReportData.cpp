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

// Where in the file a text could not be read, after the reason.
ConversionError AtLine(const ConversionError& error, std::size_t lineNumber) {
  return ConversionError(std::string(error.what()) + " (строка " + std::to_string(lineNumber) + ")");
}

ConversionError ReadingTimeError(std::string_view line) {
  return ConversionError("\"" + ToUtf8(ReadingTimeField(line)) + "\" не является допустимой датой и временем");
}

FileReadings KeepReadingsInRange(std::string_view bytes, const RangeBounds& bounds) {
  FileReadings readings;
  bool inTable = false;
  ForEachLine(bytes, [&](std::string_view line) {
    if (line.size() > kMaxLineBytes) throw ConversionError(LineTooLongText());
    if (inTable) {
      // Every non-empty line of the table is a reading. A key line there has
      // no reading time and fails the file all the same, so keys need no
      // test once the table has begun.
      if (line.empty()) return;
      TDateTime t = 0;
      if (!TryReadingTime(line, t)) throw ReadingTimeError(line);
      if (bounds.from <= t && t <= bounds.to) readings.kept.push_back(line);
      return;
    }
    if (LineBeginsWith(line, kCoefficientLineKey))
      readings.coefficients = ParseCoefficientLine(ToUtf8(line));
    if (LineBeginsWith(line, kTableStartKey)) inTable = true;
  });
  return readings;
}

// The temperature field (positions 20 to 27) with "." read as the decimal
// comma and blanks left out. A plain decimal ("-3.5", "20", " ,25") is read
// as its digits over a power of ten: both exact, their quotient is the
// double nearest the decimal, which is what reading its text gives. Any
// other text goes the text's way.
double ReadTemperature(std::string_view line) {
  static constexpr double kPowers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
  const std::string_view field = TemperatureField(line);
  std::int64_t digits = 0;
  int count = 0, decimals = -1;
  bool negative = false, plain = true;
  for (const char c : field) {
    if (c >= '0' && c <= '9') {
      digits = digits * 10 + (c - '0');
      ++count;
      decimals += decimals >= 0;
    } else if ((c == '.' || c == ',') && decimals < 0) {
      decimals = 0;
    } else if (c == '-' && count == 0 && decimals < 0 && !negative) {
      negative = true;
    } else if (c != ' ') {
      plain = false;
      break;
    }
  }
  if (plain && count > 0) {
    const double magnitude = static_cast<double>(digits) / kPowers[std::max(decimals, 0)];
    return negative ? -magnitude : magnitude;
  }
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

// How the data sheet's date cell takes the reading line's date text, and
// its number. A line in the loggers' own shape "dd/mm/yyyy hh:mm" is read
// here digit by digit, `lastDate` keeping the day of the line before; any
// other goes the text's way through the sheet's reading of typed input
// (`text` then receives the text when the cell keeps it as text).
DateCell SheetDateCell(std::string_view line, ReadingDateMemo& lastDate, double& number, std::string* text) {
  const std::string_view field = ReadingDateTimeText(line);
  const auto digit = [&](size_t i) { return field[i] >= '0' && field[i] <= '9'; };
  const auto value = [&](size_t i, size_t n) {
    int v = 0;
    for (size_t k = i; k < i + n; ++k) v = v * 10 + (field[k] - '0');
    return v;
  };
  const bool usual = field.size() >= 16 && (field.size() == 16 || field[16] == ' ') && digit(0) && digit(1) &&
                     field[2] == '/' && digit(3) && digit(4) && field[5] == '/' && digit(6) && digit(7) &&
                     digit(8) && digit(9) && field[10] == ' ' && digit(11) && digit(12) && field[13] == ':' &&
                     digit(14) && digit(15);
  if (usual) {
    const int day = value(0, 2), month = value(3, 2), year = value(6, 4);
    const int hour = value(11, 2), minute = value(14, 2);
    bool valid = true;
    if (day != lastDate.day || month != lastDate.month || year != lastDate.year) {
      lastDate = {};
      valid = TryEncodeDate(year, month, day, lastDate.days);
      if (valid) {
        lastDate.year = year;
        lastDate.month = month;
        lastDate.day = day;
      }
    }
    if (valid && hour <= 23 && minute <= 59) {
      number = sheet::DateTimeValue(lastDate.days, hour, minute);
      return DateCell::DateTime;
    }
  }
  sheet::TypedInput input = sheet::ReadTypedInput(DataSheetDateText(line));
  switch (input.value.kind) {
    case sheet::CellValue::Kind::Number:
      number = input.value.number;
      return input.isDate ? (input.hasTime ? DateCell::DateTime : DateCell::Date) : DateCell::Number;
    case sheet::CellValue::Kind::Text:
      if (text) *text = std::move(input.value.text);
      return DateCell::Text;
    case sheet::CellValue::Kind::Empty:
      break;
  }
  return DateCell::Empty;
}

// The number of the data sheet's date cell; nullopt where the sheet would
// not read the text as a number.
std::optional<double> SheetTime(std::string_view line, ReadingDateMemo& lastDate) {
  double number = 0;
  const DateCell cell = SheetDateCell(line, lastDate, number, nullptr);
  if (cell == DateCell::Text || cell == DateCell::Empty) return std::nullopt;
  return number;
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
  const std::string bytes = TextDecoder::Decode(ReadFileBytes(path));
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
  ReadingDateMemo lastDate;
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

std::size_t ReadingBatch::Bytes() const {
  std::size_t bytes = readings.capacity() * sizeof(SheetReading) + dateTexts.capacity() * sizeof(dateTexts[0]);
  for (const auto& [at, text] : dateTexts) bytes += text.capacity();
  return bytes;
}

// The report reads its files on every core at once, each in pieces that
// keep a thread's share of memory small and still few reads.
constexpr std::size_t kReportFilePiece = 256 << 10;

SheetReadingReader::SheetReadingReader(const std::string& path, const RangeBounds& bounds, std::size_t maxReadings)
    : lines_(path, kReportFilePiece), bounds_(bounds), maxReadings_(maxReadings) {}

bool SheetReadingReader::Read(ReadingBatch& batch, std::size_t count) {
  // Only the first 27 characters of a reading line are read.
  constexpr std::size_t kReadingLineBytes = 32;
  const std::size_t target = batch.readings.size() + count;
  std::string_view line;
  while (!done_ && batch.readings.size() < target) {
    if (!lines_.Next(line, inTable_ ? kReadingLineBytes : SIZE_MAX)) {
      done_ = true;
      // A coefficient that does not convert fails the file also when it
      // has no table.
      Correction();
      break;
    }
    ++lineNumber_;
    if (lines_.LineTooLong()) throw AtLine(ConversionError(LineTooLongText()), lineNumber_);
    if (inTable_) {
      // Every non-empty line of the table is a reading; a key line there
      // has no reading time and fails the file all the same.
      if (line.empty()) continue;
      try {
        Keep(line, batch);
      } catch (const ConversionError& e) {
        throw AtLine(e, lineNumber_);
      }
      continue;
    }
    if (LineBeginsWith(line, kCoefficientLineKey)) {
      coefficients_ = ParseCoefficientLine(ToUtf8(line));
      coefficientLine_ = lineNumber_;
    }
    if (LineBeginsWith(line, kDeviceLineKey)) deviceLine_ = ToUtf8(line);
    if (LineBeginsWith(line, kTableStartKey)) {
      inTable_ = true;
      Correction();
    }
  }
  return !done_;
}

// The coefficient lines all come before the table: they are final once it
// begins. One that does not convert fails the file, also when no reading
// needed it.
void SheetReadingReader::Correction() {
  if (haveCorrection_) return;
  try {
    multiplier_ = StrToFloat(coefficients_.multiplier);
    addend_ = StrToFloat(coefficients_.addend);
  } catch (const ConversionError& e) {
    if (coefficientLine_ == 0) throw;
    throw AtLine(e, coefficientLine_);
  }
  haveCorrection_ = true;
}

// The loggers' own layout " dd/mm/yyyy hh:mm" (positions 2 to 17), read
// once for the range's test and the date cell; false for any other.
bool SheetReadingReader::ReadFixedLayout(std::string_view line, TDateTime& t, double& days, int& minuteOfDay) {
  if (line.size() < 17) return false;
  const char* p = line.data() + 1;
  const auto digit = [&](int i) { return p[i] >= '0' && p[i] <= '9'; };
  if (p[2] != '/' || p[5] != '/' || p[10] != ' ' || p[13] != ':') return false;
  for (int i : {0, 1, 3, 4, 6, 7, 8, 9, 11, 12, 14, 15})
    if (!digit(i)) return false;
  const auto two = [&](int i) { return (p[i] - '0') * 10 + (p[i + 1] - '0'); };
  const int day = two(0), month = two(3), year = two(6) * 100 + two(8), hour = two(11), minute = two(14);
  if (day != lastDate_.day || month != lastDate_.month || year != lastDate_.year) {
    lastDate_ = {};
    if (!TryEncodeDate(year, month, day, lastDate_.days)) throw ReadingTimeError(line);
    lastDate_.year = year;
    lastDate_.month = month;
    lastDate_.day = day;
  }
  if (hour > 23 || minute > 59) throw ReadingTimeError(line);
  days = lastDate_.days;
  minuteOfDay = hour * 60 + minute;
  t = ComposeDateTime(days, hour, minute);
  return true;
}

void SheetReadingReader::Keep(std::string_view line, ReadingBatch& batch) {
  TDateTime t = 0;
  double days = 0;
  int minuteOfDay = -1;
  if (!ReadFixedLayout(line, t, days, minuteOfDay) && !TryReadingTime(line, t)) throw ReadingTimeError(line);
  if (!(bounds_.from <= t && t <= bounds_.to)) {
    NoteNeighbour(line, t);
    return;
  }
  if (++kept_ > maxReadings_)
    throw std::length_error("Показаний внутри визуализируемого диапазона больше, чем вмещает лист: больше " +
                            std::to_string(maxReadings_));
  const double value = CorrectReading(ReadTemperature(line), multiplier_, addend_);
  // An overflowing correction would reach the sheet as text; refuse it like
  // any other value that cannot be written as a number.
  if (!std::isfinite(value)) throw ConversionError("Исправленное показание вне допустимого диапазона");
  SheetReading& reading = batch.readings.emplace_back();
  reading.value = CorrectedValueAsSheetNumber(value);
  // The sheet reads the date text as it reads the time unless a character
  // follows the time (then the text's own way).
  if (minuteOfDay >= 0 && (line.size() == 17 || line[17] == ' ')) {
    reading.date = sheet::DateTimeValue(days, minuteOfDay / 60, minuteOfDay % 60);
    reading.dateCell = DateCell::DateTime;
    return;
  }
  std::string text;
  reading.dateCell = SheetDateCell(line, lastDate_, reading.date, &text);
  if (reading.dateCell == DateCell::Text) batch.dateTexts.emplace_back(batch.readings.size() - 1, std::move(text));
}

// Of readings of one time the one in the file's order next to the range.
void SheetReadingReader::NoteNeighbour(std::string_view line, TDateTime t) {
  if (t < bounds_.from && (!beforeTime_ || t >= *beforeTime_)) {
    beforeTime_ = t;
    beforeLine_.assign(line);
  } else if (t > bounds_.to && (!afterTime_ || t < *afterTime_)) {
    afterTime_ = t;
    afterLine_.assign(line);
  }
}

std::optional<Reading> SheetReadingReader::Neighbour(const std::optional<TDateTime>& time,
                                                     const std::string& line) const {
  if (!time || !haveCorrection_) return std::nullopt;
  try {
    const double value = CorrectReading(ReadTemperature(line), multiplier_, addend_);
    if (!std::isfinite(value)) return std::nullopt;
    return Reading{*time, CorrectedValueAsSheetNumber(value)};
  } catch (const ConversionError&) {
    return std::nullopt;
  }
}

ReadingSurroundings SheetReadingReader::Surroundings() const {
  return {deviceLine_, {Neighbour(beforeTime_, beforeLine_), Neighbour(afterTime_, afterLine_)}};
}

ReadingSurroundings ReadSurroundings(const std::string& path, const RangeBounds& bounds) {
  SheetReadingReader reader(path, bounds);
  ReadingBatch batch;
  for (bool more = true; more;) {
    batch.Clear();
    more = reader.Read(batch, 1 << 16);
  }
  return reader.Surroundings();
}

std::vector<Reading> ReadSheetReadings(const std::string& path, const RangeBounds& bounds) {
  SheetReadingReader reader(path, bounds);
  std::vector<Reading> sheetReadings;
  ReadingBatch batch;
  constexpr std::size_t kBatch = 1 << 16;
  for (bool more = true; more;) {
    batch.Clear();
    more = reader.Read(batch, kBatch);
    for (const SheetReading& r : batch.readings)
      if (r.Timed()) sheetReadings.push_back({r.date, r.value});
  }
  return sheetReadings;
}

}  // namespace vx
