#include "loggerfile/LoggerFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace vx {
namespace {

// A key word in both encodings a logger file may use.
struct KeyForms {
  std::string_view utf8;
  std::string cp1251;
};

KeyForms MakeKeyForms(std::string_view key) {
  return {key, Utf8ToCp1251(key).value_or(std::string(key))};
}

const KeyForms& FormsOf(std::string_view key) {
  static const std::array<KeyForms, 6> kKnown = {
      MakeKeyForms(kDeviceLineKey),     MakeKeyForms(kAcceptedDeviceKey),
      MakeKeyForms(kLabelLineKey),      MakeKeyForms(kLabelBlockEndKey),
      MakeKeyForms(kCoefficientLineKey), MakeKeyForms(kTableStartKey)};
  for (const KeyForms& forms : kKnown)
    if (forms.utf8 == key) return forms;
  thread_local KeyForms other;
  other = MakeKeyForms(key);
  return other;
}

bool BeginsWith(std::string_view line, const KeyForms& key) {
  return StartsWith(line, key.utf8) || StartsWith(line, key.cp1251);
}

// Whole-file UTF-8 check that steps over ASCII eight bytes at a time: a
// read-out is mostly ASCII reading lines. A multi-byte character consists of
// bytes >= 0x80 only, so each run of such bytes is checked on its own.
bool IsValidUtf8File(std::string_view bytes) {
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  while (p < end) {
    while (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      if (word & 0x8080808080808080ull) break;
      p += 8;
    }
    while (p < end && static_cast<unsigned char>(*p) < 0x80) ++p;
    const char* run = p;
    while (p < end && static_cast<unsigned char>(*p) >= 0x80) ++p;
    if (p > run && !IsValidUtf8(std::string_view(run, static_cast<size_t>(p - run)))) return false;
  }
  return true;
}

// Turns texts cut from a file into UTF-8 the way the whole file decodes: the
// file is UTF-8 when all of it is valid UTF-8, Windows-1251 otherwise. The
// whole-file check runs only once a non-ASCII text needs it.
class FileDecoder {
 public:
  explicit FileDecoder(std::string_view bytes) : bytes_(bytes) {}

  std::string operator()(std::string_view raw) {
    if (IsAscii(raw)) return std::string(raw);
    if (utf8_ < 0) utf8_ = IsValidUtf8File(bytes_) ? 1 : 0;
    return utf8_ ? std::string(raw) : Cp1251ToUtf8(raw);
  }

 private:
  std::string_view bytes_;
  int utf8_ = -1;
};

// Characters 2 up to two before the first "-": the date and time of a
// well-formed reading line. Empty when the line has no "-" early enough.
std::string_view ReadingText(std::string_view line) {
  const size_t dash = line.find('-');
  if (dash == std::string_view::npos || dash < 3) return {};
  return line.substr(1, dash - 2);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
int Digits2(const char* p) { return (p[0] - '0') * 10 + (p[1] - '0'); }

// Reading times of one file share their date for many lines in a row; the
// last date's day count is kept so that most lines need no calendar work.
struct DateCache {
  char text[10] = {};
  double days = 0;
  bool valid = false;
};

enum class FastResult { Read, Invalid, NotFixedLayout };

// The fixed layout "dd/mm/yyyy hh:mm" every read-out package line has. Any
// other spelling goes to the general reading, which accepts the same values.
FastResult ReadFixedLayoutTime(std::string_view f, TDateTime& t, DateCache& cache) {
  if (f.size() != 16) return FastResult::NotFixedLayout;
  const char* p = f.data();
  if (p[2] != '/' || p[5] != '/' || p[10] != ' ' || p[13] != ':')
    return FastResult::NotFixedLayout;
  for (int i : {0, 1, 3, 4, 6, 7, 8, 9, 11, 12, 14, 15})
    if (!IsDigit(p[i])) return FastResult::NotFixedLayout;
  double days = 0;
  if (cache.valid && std::memcmp(cache.text, p, 10) == 0) {
    days = cache.days;
  } else {
    const int year = Digits2(p + 6) * 100 + Digits2(p + 8);
    if (!TryEncodeDate(year, Digits2(p + 3), Digits2(p), days)) return FastResult::Invalid;
    std::memcpy(cache.text, p, 10);
    cache.days = days;
    cache.valid = true;
  }
  const int hour = Digits2(p + 11);
  const int minute = Digits2(p + 14);
  if (hour > 23 || minute > 59) return FastResult::Invalid;
  t = ComposeDateTime(days, hour, minute);
  return FastResult::Read;
}

bool ReadTimeField(std::string_view field, TDateTime& t, DateCache& cache) {
  switch (ReadFixedLayoutTime(field, t, cache)) {
    case FastResult::Read: return true;
    case FastResult::Invalid: return false;
    case FastResult::NotFixedLayout: break;
  }
  // A line cut short after its date must not pass as a reading at midnight.
  if (field.find(':') == std::string_view::npos) return false;
  return TryParseReadingTime(field, t, '/');
}

std::string TimeError(std::string_view field) {
  const std::string text = IsValidUtf8(field) ? std::string(field) : Cp1251ToUtf8(field);
  return "\"" + text + "\" не является допустимой датой и временем";
}

// The second line of a reading's error: the conversion error alone does not
// say which of the chosen files holds the text, nor where in it.
std::string WhereInFile(const std::string& path, size_t lineNumber) {
  return "Файл " + path + ", строка " + std::to_string(lineNumber);
}

// Byte length of the UTF-8 character that starts with `lead` (1 for stray bytes).
size_t Utf8Length(unsigned char lead) {
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::string CoefficientText(std::string_view raw) {
  std::string text;
  text.reserve(raw.size());
  for (char c : raw) {
    if (c == ' ') continue;
    text += c == '.' ? ',' : c;
  }
  return text;
}

}  // namespace

bool LineBeginsWith(std::string_view line, std::string_view key) {
  return BeginsWith(line, FormsOf(key));
}

// The file is read piece by piece, never whole: a large file of another kind
// chosen by mistake (the open dialog lists every file) must not take its size
// in memory only to be refused. Only the first bytes of each line matter, so
// a line start near a piece's end carries that line's beginning over.
bool PassesDeviceTest(const std::string& path) {
  std::ifstream in = OpenFileBytes(path);
  const KeyForms& key = FormsOf(kAcceptedDeviceKey);
  const size_t keyBytes = std::max(key.utf8.size(), key.cp1251.size());
  constexpr size_t kPiece = 64 * 1024;
  std::string buffer(kPiece + keyBytes, '\0');
  size_t carried = 0;        // bytes of a line's beginning kept at the buffer's front
  bool atLineStart = true;   // the buffer's front begins a line
  bool fileStart = true;
  for (;;) {
    in.read(buffer.data() + carried, static_cast<std::streamsize>(kPiece));
    if (in.bad()) throw MakeFileError("Ошибка чтения файла", path, errno ? errno : EIO);
    const size_t size = carried + static_cast<size_t>(in.gcount());
    const bool end = in.eof() || size == carried;
    std::string_view data(buffer.data(), size);
    if (fileStart && StartsWith(data, "\xEF\xBB\xBF")) data.remove_prefix(3);
    fileStart = false;

    size_t start = 0;
    if (!atLineStart) {
      const size_t nl = data.find('\n');
      start = nl == std::string_view::npos ? data.size() : nl + 1;
      if (nl == std::string_view::npos) {
        if (end) return false;
        carried = 0;
        continue;  // still inside the same long line
      }
    }
    carried = 0;
    atLineStart = true;
    while (start < data.size()) {
      const size_t nl = data.find('\n', start);
      if (nl == std::string_view::npos && !end && data.size() - start < keyBytes) {
        // Too little of this line to test: it goes to the front for the next piece.
        carried = data.size() - start;
        std::memmove(buffer.data(), data.data() + start, carried);
        break;
      }
      const size_t stop = nl == std::string_view::npos ? data.size() : nl;
      if (BeginsWith(data.substr(start, stop - start), key)) return true;
      if (nl == std::string_view::npos) {
        atLineStart = false;
        break;
      }
      start = nl + 1;
    }
    if (end) return false;
  }
}

FileSummary ReadSummary(const std::string& path, TDateTime& min, TDateTime& m, TDateTime& a) {
  const std::string bytes = ReadFileBytes(path);
  const KeyForms& labelKey = FormsOf(kLabelLineKey);
  const KeyForms& tableKey = FormsOf(kTableStartKey);

  FileSummary summary;
  std::string_view label, first, last;
  bool labelPending = false, inTable = false;
  DateCache cache;
  size_t lineNumber = 0;
  ForEachLine(bytes, [&](std::string_view line) {
    ++lineNumber;
    if (inTable && !line.empty()) {
      if (!summary.hasReadings) first = ReadingText(line);
      last = ReadingText(line);
      const std::string_view field = ReadingTimeField(line);
      TDateTime t = 0;
      if (!ReadTimeField(field, t, cache))
        throw ConversionError(TimeError(field) + "\n" + WhereInFile(path, lineNumber));
      a = t;
      if (min == 0) min = t;
      if (t > m) m = t;
      if (t < min) min = t;
      if (!summary.hasReadings || t < summary.earliest) summary.earliest = t;
      if (!summary.hasReadings || t > summary.latest) summary.latest = t;
      summary.lastTime = t;
      summary.hasReadings = true;
    }
    if (labelPending) {
      label = line;
      labelPending = false;
    }
    // Every key word begins with a Cyrillic letter, so reading lines (which
    // begin with a blank) need no comparison.
    if (line.empty() || static_cast<unsigned char>(line[0]) < 0x80) return;
    if (BeginsWith(line, labelKey)) labelPending = true;
    if (BeginsWith(line, tableKey)) inTable = true;
  });

  FileDecoder decode(bytes);
  summary.label = decode(label);
  summary.firstText = decode(first);
  summary.lastText = decode(last);
  return summary;
}

LabelBlock ReadLabelBlock(const std::string& path) { return LabelBlockOf(ReadFileBytes(path)); }

LabelBlock LabelBlockOf(std::string_view bytes) {
  const KeyForms& labelKey = FormsOf(kLabelLineKey);
  const KeyForms& endKey = FormsOf(kLabelBlockEndKey);
  const KeyForms& deviceKey = FormsOf(kDeviceLineKey);
  FileDecoder decode(bytes);
  LabelBlock block;
  bool collecting = false;
  ForEachLine(bytes, [&](std::string_view line) {
    if (collecting) block.lines.push_back(decode(line));
    if (BeginsWith(line, labelKey)) collecting = true;
    if (BeginsWith(line, endKey)) collecting = false;
    if (BeginsWith(line, deviceKey)) block.deviceLine = decode(line);
  });
  return block;
}

std::string SeriesNameFromPath(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return name;
  const std::string extension = name.substr(dot);
  name.erase(name.find(extension), extension.size());
  return name;
}

std::string MakeIntervalText(const FileSummary& summary) {
  return summary.firstText + " - " + summary.lastText;
}

TDateTime ComposeDateTime(double days, int hour, int minute) {
  if (days >= 0) return days + hour / 24.0 + (minute / 24.0) / 60.0;
  return days - hour / 24.0 - (minute / 24.0) / 60.0;
}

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

std::string_view ReadingTimeField(std::string_view line) {
  return line.size() <= 1 ? std::string_view() : line.substr(1, 16);
}

std::string_view ReadingDateTimeText(std::string_view line) {
  return line.size() <= 1 ? std::string_view() : line.substr(1, 17);
}

std::string_view TemperatureField(std::string_view line) {
  return line.size() <= 19 ? std::string_view() : line.substr(19, 8);
}

bool TryReadingTime(std::string_view line, TDateTime& t) {
  thread_local DateCache cache;
  return ReadTimeField(ReadingTimeField(line), t, cache);
}

CoefficientTexts CutCoefficientLine(std::string_view line) {
  const size_t multiplier = line.find(kMultiplierKey);
  const size_t addendMark = line.find(kAddendKey);
  if (multiplier == std::string_view::npos || addendMark == std::string_view::npos ||
      addendMark < multiplier)
    return {};
  size_t start = multiplier + kMultiplierKey.size();
  if (start < line.size()) start += Utf8Length(static_cast<unsigned char>(line[start]));
  const size_t addendStart = addendMark + kAddendKey.size();
  size_t end = line.size();
  if (end > 0) {
    --end;
    while (end > 0 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) --end;
  }
  CoefficientTexts texts;
  if (addendMark > start) texts.multiplier = TrimBlanks(line.substr(start, addendMark - start));
  if (end > addendStart) texts.addend = TrimBlanks(line.substr(addendStart, end - addendStart));
  return texts;
}

CoefficientTexts ParseCoefficientLine(std::string_view line) {
  const CoefficientTexts cut = CutCoefficientLine(line);
  return {CoefficientText(cut.multiplier), CoefficientText(cut.addend)};
}

std::optional<CoefficientTexts> StatedCoefficients(std::string_view bytes) {
  const KeyForms& coefficientKey = FormsOf(kCoefficientLineKey);
  const KeyForms& tableKey = FormsOf(kTableStartKey);
  std::string_view stated;
  bool found = false, inTable = false;
  ForEachLine(bytes, [&](std::string_view line) {
    if (inTable || line.empty() || static_cast<unsigned char>(line[0]) < 0x80) return;
    if (BeginsWith(line, coefficientKey)) {
      stated = line;
      found = true;
    }
    if (BeginsWith(line, tableKey)) inTable = true;
  });
  if (!found) return std::nullopt;
  FileDecoder decode(bytes);
  return CutCoefficientLine(decode(stated));
}

}  // namespace vx
