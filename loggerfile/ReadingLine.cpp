#include "loggerfile/ReadingLine.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/Convert.h"

namespace vx {

bool TryParseReadingTime(std::string_view text, TDateTime& t, char dateSeparator) {
  TDateTime value = 0;
  if (!TryStrToDateTime(text, value, dateSeparator)) return false;
  const DateParts parts = DecodeDateTime(value);
  double days = 0;
  if (!TryEncodeDate(parts.year, parts.month, parts.day, days)) return false;
  t = ComposeDateTime(days, parts.hour, parts.minute);
  if (parts.second != 0) {
    const double seconds = ((parts.second / 24.0) / 60.0) / 60.0;
    t += days >= 0 ? seconds : -seconds;
  }
  return true;
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
int Digits2(const char* p) { return (p[0] - '0') * 10 + (p[1] - '0'); }

enum class FixedLayoutTime { Read, Invalid, NotFixedLayout };

[[gnu::always_inline]] inline FixedLayoutTime ReadFixedLayoutTime(std::string_view f, ReadingTimeParts& parts,
                                                                 ReadingDateCache& cache) {
  if (f.size() != 16) return FixedLayoutTime::NotFixedLayout;
  const char* p = f.data();
  if (p[2] != '/' || p[5] != '/' || p[10] != ' ' || p[13] != ':') return FixedLayoutTime::NotFixedLayout;
  for (int i : {0, 1, 3, 4, 6, 7, 8, 9, 11, 12, 14, 15})
    if (!IsDigit(p[i])) return FixedLayoutTime::NotFixedLayout;
  double days = 0;
  if (cache.valid && std::memcmp(cache.text, p, 10) == 0) {
    days = cache.days;
  } else {
    const int year = Digits2(p + 6) * 100 + Digits2(p + 8);
    if (!TryEncodeDate(year, Digits2(p + 3), Digits2(p), days)) return FixedLayoutTime::Invalid;
    std::memcpy(cache.text, p, 10);
    cache.days = days;
    cache.valid = true;
  }
  const int hour = Digits2(p + 11);
  const int minute = Digits2(p + 14);
  if (hour > 23 || minute > 59) return FixedLayoutTime::Invalid;
  parts.days = days;
  parts.minuteOfDay = hour * 60 + minute;
  parts.time = ComposeDateTime(days, hour, minute);
  return FixedLayoutTime::Read;
}

// The fixed layout read digit by digit; any other spelling goes to the
// general reading, which accepts the same values. Both ReadTimeField are
// made of it, so that the one that needs only the time pays nothing for the
// day count and the minute.
[[gnu::always_inline]] inline bool ReadTime(std::string_view field, ReadingTimeParts& parts, ReadingDateCache& cache) {
  switch (ReadFixedLayoutTime(field, parts, cache)) {
    case FixedLayoutTime::Read: return true;
    case FixedLayoutTime::Invalid: return false;
    case FixedLayoutTime::NotFixedLayout: break;
  }
  parts.minuteOfDay = -1;
  // A line cut short after its date must not pass as a reading at midnight.
  TDateTime t = 0;
  if (field.find(':') == std::string_view::npos || !TryParseReadingTime(field, t, '/')) return false;
  parts.time = t;
  return true;
}

}  // namespace

bool ReadTimeField(std::string_view field, ReadingTimeParts& parts, ReadingDateCache& cache) {
  return ReadTime(field, parts, cache);
}

bool ReadTimeField(std::string_view field, TDateTime& t, ReadingDateCache& cache) {
  ReadingTimeParts parts;
  if (!ReadTime(field, parts, cache)) return false;
  t = parts.time;
  return true;
}

bool TryReadingTime(std::string_view line, TDateTime& t) {
  thread_local ReadingDateCache cache;
  return ReadTimeField(ReadingTimeField(line), t, cache);
}

// A plain decimal ("-3.5", "20", " ,25") is read as its digits over a power
// of ten: both exact, their quotient is the double nearest the decimal, which
// is what reading its text gives. Any other text goes the text's way.
double ReadTemperature(std::string_view field) {
  static constexpr double kPowers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
  field = field.substr(0, 8);  // a field is never longer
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
  std::size_t n = 0;
  for (char c : field) {
    if (c == ' ') continue;
    text[n++] = c == '.' ? ',' : c;
  }
  return StrToFloat(std::string_view(text, n));
}

}  // namespace vx
