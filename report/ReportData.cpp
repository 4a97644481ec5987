#include "report/ReportData.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "common/Convert.h"
#include "common/OnAllCores.h"
#include "common/TextDecoding.h"
#include "common/TextFile.h"
#include "loggerfile/CoefficientLine.h"
#include "loggerfile/LineKinds.h"
#include "loggerfile/ReadingLine.h"
#include "loggerfile/TableReader.h"
#include "report/ReadingParts.h"
#include "report/ReportFormat.h"
#include "spreadsheet/Spreadsheet.h"

namespace vx {
namespace {

struct FileReadings {
  CoefficientTexts coefficients{"1", "0"};  // no coefficient line: the reading as it stands
  std::vector<std::string_view> kept;       // views into the file's bytes
};

ConversionError ReadingTimeError(std::string_view line) {
  return ConversionError("\"" + LineText(ReadingTimeField(line)) + "\" не является допустимой датой и временем");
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
      readings.coefficients = ParseCoefficientLine(LineText(line));
    if (LineBeginsWith(line, kTableStartKey)) inTable = true;
  });
  return readings;
}

// The date text of a reading (ReadingDateTimeText) as the data sheet takes
// it: in UTF-8, with "." for its "/".
std::string DataSheetDateText(std::string_view field) {
  std::string text = LineText(field);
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

// How the data sheet's date cell takes a reading's date text (positions 2
// to 18 of its line), and its number. A text in the loggers' own shape
// "dd/mm/yyyy hh:mm" is read here digit by digit, `lastDate` keeping the day
// of the reading before; any other goes the text's way through the sheet's
// reading of typed input (`text` then receives the text when the cell keeps
// it as text).
DateCell SheetDateCell(std::string_view field, ReadingDateMemo& lastDate, double& number, std::string* text) {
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
  sheet::TypedInput input = sheet::ReadTypedInput(DataSheetDateText(field));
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
  const DateCell cell = SheetDateCell(ReadingDateTimeText(line), lastDate, number, nullptr);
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
    const double value = CorrectReading(ReadTemperature(TemperatureField(line)), multiplier, addend);
    // An overflowing correction would reach the sheet as text; refuse it like
    // any other value that cannot be written as a number.
    if (!std::isfinite(value))
      throw ConversionError("Исправленное показание вне допустимого диапазона");
    // Built in place: a braced list would copy both texts once more.
    std::vector<std::string>& row = table.emplace_back();
    row.reserve(2);
    row.push_back(DataSheetDateText(ReadingDateTimeText(line)));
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
// keep a thread's share of memory small and still few reads (a smaller file
// in one piece of its own size). A piece goes to the file's reader a slice
// at a time: a batch of readings goes out as soon as it is full, the
// readings of the slice after it waiting for the next batch.
constexpr std::size_t kReportFilePiece = 256 << 10;
constexpr std::size_t kReportFileSlice = 16 << 10;

// A file this large is read in parts beside its row's thread, on the cores
// that no other file's reading takes.
constexpr std::uintmax_t kPartedFileBytes = 4 << 20;
static std::atomic<std::size_t> readersActive{0}, partHelpersActive{0};

SheetReadingReader::SheetReadingReader(const std::string& path, const RangeBounds& bounds, std::size_t maxReadings,
                                       const std::string& layout)
    : pieces_(path, kReportFilePiece), readings_(ReaderOfLayout(layout).Readings(layout)), bounds_(bounds),
      maxReadings_(maxReadings) {
  std::error_code error;
  const std::uintmax_t bytes = std::filesystem::file_size(path, error);
  partsWanted_ = !error && bytes >= kPartedFileBytes;
  ++readersActive;
}

SheetReadingReader::~SheetReadingReader() {
  parts_.reset();
  partHelpersActive -= partHelpers_;
  --readersActive;
}

// Once the reader stands at a line of the table: the rest in parts, with
// helpers as many as cores are spare (none: this thread reads every part).
bool SheetReadingReader::StartParts() {
  const std::size_t nl = piece_.find('\n');
  if (nl == std::string_view::npos) return false;
  ScanHeader(piece_.substr(0, nl + 1), false);
  readings_->Add(piece_.substr(0, nl + 1), *this);
  piece_.remove_prefix(nl + 1);
  if (!readings_->Continuation(0)) return false;
  const std::size_t cores = CoreCount(), busy = readersActive + partHelpersActive;
  const std::size_t helpers = std::min(ReadingParts::kMostHelpers, cores > busy ? cores - busy : 0);
  partHelpersActive += helpers;
  try {
    parts_ = std::make_unique<ReadingParts>(*readings_, std::string(piece_), pieces_, bounds_, helpers);
  } catch (...) {
    partHelpersActive -= helpers;
    throw;
  }
  partHelpers_ = helpers;
  piece_ = {};
  return true;
}

// The next part's readings after those left over, counted as the whole
// file's reading counts them; its failure after them.
void SheetReadingReader::TakePart() {
  ReadPart part;
  if (!parts_->Next(part)) {
    ended_ = true;
    return;
  }
  if (kept_ + part.kept + (part.failureKept ? 1 : 0) > maxReadings_) {
    // The reading past the most comes before the part's failure.
    const std::size_t keep = maxReadings_ - std::min(maxReadings_, kept_);
    part.batch.readings.resize(keep);
    auto text = std::find_if(part.batch.dateTexts.begin(), part.batch.dateTexts.end(),
                             [&](const auto& t) { return t.first >= keep; });
    part.batch.dateTexts.erase(text, part.batch.dateTexts.end());
    part.kept = keep;
    part.failure = std::make_exception_ptr(
        std::length_error("Показаний внутри визуализируемого диапазона больше, чем вмещает лист: больше " +
                          std::to_string(maxReadings_)));
  }
  kept_ += part.kept;
  neighbours_.Join(part.neighbours);
  const std::size_t start = leftOver_.readings.size();
  leftOver_.readings.insert(leftOver_.readings.end(), part.batch.readings.begin(), part.batch.readings.end());
  for (auto& [at, text] : part.batch.dateTexts) leftOver_.dateTexts.emplace_back(start + at, std::move(text));
  if (part.failure) {
    failure_ = part.failure;
    ended_ = true;
  }
}

bool SheetReadingReader::Read(ReadingBatch& batch, std::size_t count) {
  const std::size_t target = batch.readings.size() + count;
  TakeLeftOver(batch, target);
  if (batch.readings.size() < target && failure_) std::rethrow_exception(failure_);
  batch_ = &batch;
  target_ = target;
  while (batch.readings.size() < target && !ended_) {
    if (parts_) {
      try {
        TakePart();
      } catch (...) {
        failure_ = std::current_exception();
        ended_ = true;
      }
      TakeLeftOver(batch, target);
      if (batch.readings.size() < target && failure_) std::rethrow_exception(failure_);
      continue;
    }
    try {
      if (partsWanted_ && !piece_.empty() && StartParts()) continue;
      if (piece_.empty() && !pieces_.Next(piece_)) {
        ended_ = true;
        ScanHeader({}, true);
        readings_->Finish(*this);
        break;
      }
      const std::string_view slice = piece_.substr(0, kReportFileSlice);
      piece_.remove_prefix(slice.size());
      ScanHeader(slice, false);
      readings_->Add(slice, *this);
    } catch (...) {
      if (batch.readings.size() < target) throw;
      failure_ = std::current_exception();
      break;
    }
  }
  batch_ = nullptr;
  return !ended_ || !leftOver_.readings.empty() || failure_;
}

// The readings of the slice before that did not fit the batch before.
void SheetReadingReader::TakeLeftOver(ReadingBatch& batch, std::size_t target) {
  if (leftOver_.readings.empty()) return;
  const std::size_t start = batch.readings.size();
  const std::size_t n = std::min(leftOver_.readings.size(), target - std::min(target, start));
  batch.readings.insert(batch.readings.end(), leftOver_.readings.begin(), leftOver_.readings.begin() + n);
  leftOver_.readings.erase(leftOver_.readings.begin(), leftOver_.readings.begin() + n);
  auto text = leftOver_.dateTexts.begin();
  for (; text != leftOver_.dateTexts.end() && text->first < n; ++text)
    batch.dateTexts.emplace_back(start + text->first, std::move(text->second));
  leftOver_.dateTexts.erase(leftOver_.dateTexts.begin(), text);
  for (auto& [at, dateText] : leftOver_.dateTexts) at -= n;
}

void SheetReadingReader::Take(const FileReading& r) {
  tableReached_ = true;
  if (!(bounds_.from <= r.time && r.time <= bounds_.to)) {
    neighbours_.Note(r, bounds_);
    return;
  }
  if (++kept_ > maxReadings_)
    throw std::length_error("Показаний внутри визуализируемого диапазона больше, чем вмещает лист: больше " +
                            std::to_string(maxReadings_));
  AddSheetReading(*readings_, r, batch_ && batch_->readings.size() < target_ ? *batch_ : leftOver_, lastDate_);
}

void AddSheetReading(const ReadingsReader& reader, const FileReading& r, ReadingBatch& batch,
                     ReadingDateMemo& lastDate) {
  try {
    const Correction correction = reader.FileCorrection();
    const double value = CorrectReading(reader.ValueOf(r), correction.multiplier, correction.addend);
    // An overflowing correction would reach the sheet as text; refuse it like
    // any other value that cannot be written as a number.
    if (!std::isfinite(value)) throw ConversionError("Исправленное показание вне допустимого диапазона");
    SheetReading& reading = batch.readings.emplace_back();
    reading.value = CorrectedValueAsSheetNumber(value);
    if (r.minuteOfDay >= 0) {
      reading.date = sheet::DateTimeValue(r.days, r.minuteOfDay / 60, r.minuteOfDay % 60);
      reading.dateCell = DateCell::DateTime;
      return;
    }
    std::string text;
    reading.dateCell = SheetDateCell(r.dateText, lastDate, reading.date, &text);
    if (reading.dateCell == DateCell::Text) batch.dateTexts.emplace_back(batch.readings.size() - 1, std::move(text));
  } catch (const ConversionError& e) {
    throw AtLine(e, r.line);
  }
}

void NeighbourTexts::Note(const FileReading& r, const RangeBounds& bounds) {
  if (r.time < bounds.from && (!beforeTime || r.time >= *beforeTime)) {
    beforeTime = r.time;
    beforeValue.assign(r.valueText);
  } else if (r.time > bounds.to && (!afterTime || r.time < *afterTime)) {
    afterTime = r.time;
    afterValue.assign(r.valueText);
  }
}

void NeighbourTexts::Join(const NeighbourTexts& later) {
  if (later.beforeTime && (!beforeTime || *later.beforeTime >= *beforeTime)) {
    beforeTime = later.beforeTime;
    beforeValue = later.beforeValue;
  }
  if (later.afterTime && (!afterTime || *later.afterTime < *afterTime)) {
    afterTime = later.afterTime;
    afterValue = later.afterValue;
  }
}

std::optional<Reading> SheetReadingReader::Neighbour(const std::optional<TDateTime>& time,
                                                     const std::string& valueText) const {
  if (!time) return std::nullopt;
  try {
    FileReading r;
    r.time = *time;
    r.valueText = valueText;
    const Correction correction = readings_->FileCorrection();
    const double value = CorrectReading(readings_->ValueOf(r), correction.multiplier, correction.addend);
    if (!std::isfinite(value)) return std::nullopt;
    return Reading{*time, CorrectedValueAsSheetNumber(value)};
  } catch (const ConversionError&) {
    return std::nullopt;
  }
}

// The lines before the table, for the device line: the readings' reader
// keeps none of them, and this one stops at the first reading.
void SheetReadingReader::ScanHeader(std::string_view slice, bool last) {
  if (tableReached_) return;
  const auto line = [this](std::string_view text, bool) {
    if (LineBeginsWith(text, kDeviceLineKey)) deviceLine_ = LineText(text);
  };
  if (last) {
    header_.Finish(line);
    return;
  }
  header_.Add(slice, line, [](std::string_view beginning) {
    return LineBeginsWith(beginning, kDeviceLineKey) ? SIZE_MAX : beginning.size();
  });
}

ReadingSurroundings SheetReadingReader::Surroundings() const {
  return {deviceLine_, {Neighbour(neighbours_.beforeTime, neighbours_.beforeValue),
                       Neighbour(neighbours_.afterTime, neighbours_.afterValue)}};
}

ReadingSurroundings ReadSurroundings(const std::string& path, const RangeBounds& bounds, const std::string& layout) {
  SheetReadingReader reader(path, bounds, SIZE_MAX, layout);
  ReadingBatch batch;
  for (bool more = true; more;) {
    batch.Clear();
    more = reader.Read(batch, 1 << 16);
  }
  return reader.Surroundings();
}

std::vector<Reading> ReadSheetReadings(const std::string& path, const RangeBounds& bounds, const std::string& layout) {
  SheetReadingReader reader(path, bounds, SIZE_MAX, layout);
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
