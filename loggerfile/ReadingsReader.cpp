#include "loggerfile/ReadingsReader.h"

#include <string>

#include "common/TextFile.h"
#include "loggerfile/LineKinds.h"

namespace vx {
namespace {

ConversionError ReadingTimeError(std::string_view line) {
  return ConversionError("\"" + LineText(ReadingTimeField(line)) + "\" не является допустимой датой и временем");
}

}  // namespace

ConversionError AtLine(const ConversionError& error, std::size_t lineNumber) {
  return ConversionError(std::string(error.what()) + " (строка " + std::to_string(lineNumber) + ")");
}

// Each text it cuts from a line is decoded by itself: the file's whole
// encoding is never needed.
LoggerReadingsReader::LoggerReadingsReader() : lines_(KeyBytes({kCoefficientLineKey, kTableStartKey}), false) {}

void LoggerReadingsReader::Add(std::string_view piece, Sink& sink) {
  lines_.Add(piece, [&](std::string_view line, bool) { Line(line, sink); }, [this](std::string_view) { return LineWanted(); });
}

void LoggerReadingsReader::Finish(Sink& sink) {
  lines_.Finish([&](std::string_view line, bool) { Line(line, sink); });
  // A coefficient that does not convert fails the file also when it has no table.
  Correct();
}

// Of a reading line only its first 27 characters are read; a line before
// the table matters whole (the coefficient line).
std::size_t LoggerReadingsReader::LineWanted() const {
  constexpr std::size_t kReadingLineBytes = 32;
  return inTable_ ? kReadingLineBytes : SIZE_MAX;
}

void LoggerReadingsReader::Line(std::string_view line, Sink& sink) {
  ++lineNumber_;
  if (lines_.TooLong()) throw AtLine(ConversionError(LineTooLongText()), lineNumber_);
  if (inTable_) {
    // Every non-empty line of the table is a reading; a key line there has
    // no reading time and fails the file all the same.
    if (line.empty()) return;
    ReadingTimeParts parts;
    if (!ReadTimeField(ReadingTimeField(line), parts, cache_)) throw AtLine(ReadingTimeError(line), lineNumber_);
    FileReading reading;
    reading.line = lineNumber_;
    reading.time = parts.time;
    reading.days = parts.days;
    // The sheet reads the date text as the time was read unless a character
    // follows the time (then the text's own way).
    if (parts.minuteOfDay >= 0 && (line.size() == 17 || line[17] == ' ')) reading.minuteOfDay = parts.minuteOfDay;
    reading.dateText = ReadingDateTimeText(line);
    reading.valueText = TemperatureField(line);
    sink.Take(reading);
    return;
  }
  if (LineBeginsWith(line, kCoefficientLineKey)) {
    coefficients_ = ParseCoefficientLine(LineText(line));
    coefficientLine_ = lineNumber_;
  }
  if (LineBeginsWith(line, kTableStartKey)) {
    inTable_ = true;
    Correct();
  }
}

// Inside the table every line stands alone: a part of it needs only the
// correction and where it begins.
std::unique_ptr<ReadingsReader> LoggerReadingsReader::Continuation(std::size_t linesBefore) const {
  if (!inTable_ || !corrected_ || !lines_.AtLineStart()) return nullptr;
  auto next = std::make_unique<LoggerReadingsReader>(*this);
  next->lines_ = lines_.Continued();
  next->lineNumber_ = lineNumber_ + linesBefore;
  return next;
}

// The coefficient lines all come before the table: they are final once it
// begins. One that does not convert fails the file, also when no reading
// needed it.
void LoggerReadingsReader::Correct() {
  if (corrected_) return;
  try {
    correction_.multiplier = StrToFloat(coefficients_.multiplier);
    correction_.addend = StrToFloat(coefficients_.addend);
  } catch (const ConversionError& e) {
    if (coefficientLine_ == 0) throw;
    throw AtLine(e, coefficientLine_);
  }
  corrected_ = true;
}

}  // namespace vx
