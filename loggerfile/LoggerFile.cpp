#include "loggerfile/LoggerFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>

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

// A text cut from a file, in UTF-8: the file is UTF-8 when all of it is
// valid UTF-8, Windows-1251 otherwise.
std::string FileText(std::string_view raw, bool utf8File) {
  return utf8File ? std::string(raw) : Cp1251ToUtf8(raw);
}

// Characters 2 up to two before the first "-": the date and time of a
// well-formed reading line. Empty when the line has no "-" early enough.
std::string_view ReadingText(std::string_view line) {
  const size_t dash = line.find('-');
  if (dash == std::string_view::npos || dash < 3) return {};
  return line.substr(1, dash - 2);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
int Digits2(const char* p) { return (p[0] - '0') * 10 + (p[1] - '0'); }

enum class FastResult { Read, Invalid, NotFixedLayout };

// The fixed layout "dd/mm/yyyy hh:mm" every read-out package line has. Any
// other spelling goes to the general reading, which accepts the same values.
FastResult ReadFixedLayoutTime(std::string_view f, TDateTime& t, ReadingDateCache& cache) {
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

bool ReadTimeField(std::string_view field, TDateTime& t, ReadingDateCache& cache) {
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

// Bytes of a line's beginning that tell whether it begins with any of `keys`.
std::size_t KeyBytes(std::initializer_list<std::string_view> keys) {
  std::size_t bytes = 0;
  for (std::string_view key : keys) {
    const KeyForms& forms = FormsOf(key);
    bytes = std::max({bytes, forms.utf8.size(), forms.cp1251.size()});
  }
  return bytes;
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
// in memory only to be refused. Only the first bytes of each line matter, and
// the reading stops at the first line that passes.
bool PassesDeviceTest(const std::string& path) {
  std::ifstream in = OpenFileBytes(path);
  const KeyForms& key = FormsOf(kAcceptedDeviceKey);
  PieceLines lines(std::max(key.utf8.size(), key.cp1251.size()));
  bool passes = false;
  const auto line = [&](std::string_view text, bool) { passes = passes || BeginsWith(text, key); };
  const auto beginning = [](std::string_view held) { return held.size(); };
  constexpr size_t kPiece = 64 * 1024;
  const auto piece = std::make_unique_for_overwrite<char[]>(kPiece);
  while (!passes && in) {
    in.read(piece.get(), static_cast<std::streamsize>(kPiece));
    if (in.bad()) throw MakeFileError("Ошибка чтения файла", path, errno ? errno : EIO);
    lines.Add(std::string_view(piece.get(), static_cast<size_t>(in.gcount())), line, beginning);
  }
  if (!passes) lines.Finish(line);
  return passes;
}

template <class Line, class Wanted>
void PieceLines::Add(std::string_view piece, Line&& line, Wanted&& wanted) {
  decoder_.Add(piece, [&](std::string_view text) { AddText(text, line, wanted); });
}

template <class Line, class Wanted>
void PieceLines::AddText(std::string_view piece, Line& line, Wanted& wanted) {
  CheckUtf8(piece);
  if (!started_) {
    piece = Start(piece);
    if (!started_) return;
    if (start_ != "\xEF\xBB\xBF") Take(start_, line, wanted);
  }
  Take(piece, line, wanted);
}

template <class Line>
void PieceLines::Finish(Line&& line) {
  // A file shorter than a byte-order mark: all of it is held.
  auto all = [](std::string_view) { return SIZE_MAX; };
  decoder_.Finish([&](std::string_view text) { AddText(text, line, all); });
  if (!started_) {
    started_ = true;
    Take(start_, line, all);
  }
  if (!line_.empty() || lineBytes_ > 0) HandOver(line);
  if (!utf8Tail_.empty()) utf8_ = false;  // the file ends inside a character
}

// Lines wholly inside the bytes are looked at where they stand; only a line
// going on past their end is held, as much of it as is wanted.
template <class Line, class Wanted>
void PieceLines::Take(std::string_view bytes, Line& line, Wanted& wanted) {
  while (!bytes.empty()) {
    const size_t nl = bytes.find('\n');
    if (nl == std::string_view::npos) {
      Hold(bytes, wanted);
      return;
    }
    if (line_.empty() && lineBytes_ == 0) {
      std::string_view text = bytes.substr(0, nl);
      if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
      tooLong_ = text.size() > kMaxLineBytes;
      if (tooLong_) text = text.substr(0, kMaxLineBytes);
      line(text, !tooLong_);
    } else {
      Hold(bytes.substr(0, nl), wanted);
      HandOver(line);
    }
    bytes.remove_prefix(nl + 1);
  }
}

// The line held, once it has ended.
template <class Line>
void PieceLines::HandOver(Line& line) {
  // A CR LF cut by a piece's end leaves the CR held.
  if (!lineCut_ && !line_.empty() && line_.back() == '\r') line_.pop_back();
  tooLong_ = lineBytes_ - (lastCr_ ? 1 : 0) > kMaxLineBytes;
  line(std::string_view(line_), !lineCut_);
  line_.clear();
  lineCut_ = false;
  lineBytes_ = 0;
  lastCr_ = false;
}

// Of a line longer than any line of a logger file no more than that is held,
// whatever its reader wants: its length is counted as it goes by.
template <class Wanted>
void PieceLines::Hold(std::string_view bytes, Wanted& wanted) {
  if (bytes.empty()) return;
  lineBytes_ += bytes.size();
  lastCr_ = bytes.back() == '\r';
  const auto hold = [&](size_t upTo) {
    const size_t n = std::min(bytes.size(), upTo - std::min(upTo, line_.size()));
    line_.append(bytes.substr(0, n));
    bytes.remove_prefix(n);
  };
  hold(keyBytes_);
  if (!bytes.empty()) hold(std::min(wanted(std::string_view(line_)), kMaxLineBytes));
  if (!bytes.empty()) lineCut_ = true;
}

// The byte-order mark, which is no part of the first line, may itself be cut
// by a piece's end. Gives the piece's bytes after the file's first three.
std::string_view PieceLines::Start(std::string_view piece) {
  const size_t take = std::min(piece.size(), 3 - start_.size());
  start_.append(piece.substr(0, take));
  piece.remove_prefix(take);
  started_ = start_.size() == 3;
  return piece;
}

// The file is valid UTF-8 when each piece is, once a character cut by a
// piece's end is checked whole.
void PieceLines::CheckUtf8(std::string_view piece) {
  if (!utf8_) return;
  if (!utf8Tail_.empty()) {
    const size_t length = Utf8Length(static_cast<unsigned char>(utf8Tail_[0]));
    const size_t take = std::min(piece.size(), length - utf8Tail_.size());
    utf8Tail_.append(piece.substr(0, take));
    piece.remove_prefix(take);
    if (utf8Tail_.size() < length) return;
    utf8_ = IsValidUtf8(utf8Tail_);
    utf8Tail_.clear();
    if (!utf8_) return;
  }
  size_t lead = piece.size();
  while (lead > 0 && piece.size() - lead < 3 && (static_cast<unsigned char>(piece[lead - 1]) & 0xC0) == 0x80) --lead;
  if (lead > 0) {
    const auto b = static_cast<unsigned char>(piece[lead - 1]);
    if (b >= 0xC0 && Utf8Length(b) > piece.size() - (lead - 1)) {
      utf8Tail_ = piece.substr(lead - 1);
      piece = piece.substr(0, lead - 1);
    }
  }
  utf8_ = IsValidUtf8File(piece);
}

FileSummary ReadSummary(const std::string& path) {
  SummaryReader reader(path);
  ForEachPiece(path, [&](std::string_view piece) { reader.Add(piece); });
  return reader.Finish();
}

SummaryReader::SummaryReader(std::string path)
    : lines_(KeyBytes({kLabelLineKey, kTableStartKey})), path_(std::move(path)) {}

void SummaryReader::Add(std::string_view piece) {
  lines_.Add(piece, [this](std::string_view line, bool) { Line(line); },
             [this](std::string_view beginning) { return LineWanted(beginning); });
  KeepLast();
}

// The last reading's text is looked at where it stands, and copied only
// before its bytes go: at a piece's end, or when the line was held. Copying
// it for every reading would slow the loading of a large file down.
void SummaryReader::KeepLast() {
  if (last_.data() == lastKept_.data()) return;
  lastKept_.assign(last_);
  last_ = lastKept_;
}

FileSummary SummaryReader::Finish() {
  lines_.Finish([this](std::string_view line, bool) { Line(line); });
  summary_.label = FileText(label_, lines_.Utf8());
  summary_.firstText = FileText(first_, lines_.Utf8());
  summary_.lastText = FileText(last_, lines_.Utf8());
  return summary_;
}

// The label is a whole line; a reading's text ends before its first "-" and
// its time is in its beginning; any other line matters by its key word only.
std::size_t SummaryReader::LineWanted(std::string_view beginning) const {
  if (labelPending_) return SIZE_MAX;
  if (inTable_ && beginning.find('-') == std::string_view::npos) return SIZE_MAX;
  return beginning.size();
}

void SummaryReader::Line(std::string_view line) {
  static const KeyForms& labelKey = FormsOf(kLabelLineKey);
  static const KeyForms& tableKey = FormsOf(kTableStartKey);
  ++lineNumber_;
  if (lines_.TooLong()) throw ConversionError(LineTooLongText() + "\n" + WhereInFile(path_, lineNumber_));
  if (inTable_ && !line.empty()) {
    const std::string_view text = ReadingText(line);
    if (!summary_.extent) first_ = text;
    last_ = text;
    if (lines_.Holds(line)) KeepLast();
    const std::string_view field = ReadingTimeField(line);
    TDateTime t = 0;
    if (!ReadTimeField(field, t, cache_))
      throw ConversionError(TimeError(field) + "\n" + WhereInFile(path_, lineNumber_));
    if (!summary_.extent) summary_.extent = ReadingExtent{t, t};
    summary_.extent->earliest = std::min(summary_.extent->earliest, t);
    summary_.extent->latest = std::max(summary_.extent->latest, t);
    summary_.lastTime = t;
  }
  if (labelPending_) {
    label_ = line;
    labelPending_ = false;
  }
  // Every key word begins with a Cyrillic letter, so reading lines (which
  // begin with a blank) need no comparison.
  if (line.empty() || static_cast<unsigned char>(line[0]) < 0x80) return;
  if (BeginsWith(line, labelKey)) labelPending_ = true;
  if (BeginsWith(line, tableKey)) inTable_ = true;
}

LabelBlock ReadLabelBlock(const std::string& path) {
  StatedFactsReader reader;
  ForEachPiece(path, [&](std::string_view piece) { reader.Add(piece); });
  return reader.Finish().block;
}

LabelBlock LabelBlockOf(std::string_view bytes) { return StatedFactsOf(bytes).block; }

std::string SeriesNameFromPath(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return name;
  const std::string extension = name.substr(dot);
  name.erase(name.find(extension), extension.size());
  return name;
}

std::string LoggerIdentity(const std::optional<std::string>& deviceLine, const std::string& path) {
  if (deviceLine) {
    for (const std::string_view key : {std::string_view("серийный номер"), std::string_view("Серийный номер")}) {
      const size_t at = deviceLine->find(key);
      if (at == std::string::npos) continue;
      size_t start = at + key.size();
      while (start < deviceLine->size() && ((*deviceLine)[start] == ' ' || (*deviceLine)[start] == ':')) ++start;
      size_t end = start;
      while (end < deviceLine->size() && (*deviceLine)[end] != ',' && (*deviceLine)[end] != ';' &&
             (*deviceLine)[end] != ' ' && (*deviceLine)[end] != '\r')
        ++end;
      if (end > start) return deviceLine->substr(start, end - start);
    }
  }
  const size_t slash = path.find_last_of('/');
  return DecodeText(slash == std::string::npos ? path : path.substr(slash + 1));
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
  thread_local ReadingDateCache cache;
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
  return StatedFactsOf(bytes).coefficients;
}

StatedFactsReader::StatedFactsReader(LabelBlockLimits limits)
    : limits_(limits),
      lines_(KeyBytes({kLabelLineKey, kLabelBlockEndKey, kDeviceLineKey, kCoefficientLineKey, kTableStartKey})) {}

void StatedFactsReader::Add(std::string_view piece) {
  lines_.Add(piece, [this](std::string_view line, bool whole) { Line(line, whole); },
             [this](std::string_view beginning) { return LineWanted(beginning); });
}

StatedFacts StatedFactsReader::Finish() {
  lines_.Finish([this](std::string_view line, bool whole) { Line(line, whole); });
  const bool utf8 = lines_.Utf8();

  StatedFacts facts;
  std::size_t text = 0;
  for (const std::string& raw : blockLines_) {
    std::string line = FileText(raw, utf8);
    if (facts.block.lines.size() == limits_.lines || line.size() > limits_.text - text) {
      facts.block.cut = true;
      break;
    }
    text += line.size();
    facts.block.lines.push_back(std::move(line));
  }
  if (blockLeftOut_) facts.block.cut = true;
  if (deviceLine_) facts.block.deviceLine = FileText(*deviceLine_, utf8);
  if (coefficientLine_) facts.coefficients = CutCoefficientLine(FileText(*coefficientLine_, utf8));
  return facts;
}

// How much of the line going on is wanted, once its beginning is known: a
// device line and a coefficient line whole, a label-block line as far as
// tells whether it fits the limits, any other line its beginning.
std::size_t StatedFactsReader::LineWanted(std::string_view beginning) const {
  if (LineBeginsWith(beginning, kDeviceLineKey) || (!inTable_ && LineBeginsWith(beginning, kCoefficientLineKey)))
    return SIZE_MAX;
  if (collecting_ && !blockLeftOut_) return std::min(limits_.text - blockBytes_, SIZE_MAX - 1) + 1;
  return beginning.size();
}

// A line by the rules of LabelBlockOf and StatedCoefficients; `whole` is
// false for the beginning of a line longer than was wanted.
void StatedFactsReader::Line(std::string_view line, bool whole) {
  static const KeyForms& labelKey = FormsOf(kLabelLineKey);
  static const KeyForms& endKey = FormsOf(kLabelBlockEndKey);
  static const KeyForms& deviceKey = FormsOf(kDeviceLineKey);
  static const KeyForms& coefficientKey = FormsOf(kCoefficientLineKey);
  static const KeyForms& tableKey = FormsOf(kTableStartKey);
  if (collecting_ && !blockLeftOut_) {
    // A block past the limits is cut there: once a line is left out, so is
    // every line after it.
    if (whole && blockLines_.size() < limits_.lines && line.size() <= limits_.text - blockBytes_) {
      blockBytes_ += line.size();
      blockLines_.emplace_back(line);
    } else {
      blockLeftOut_ = true;
    }
  }
  // Every key word begins with a Cyrillic letter, so reading lines (which
  // begin with a blank) need no comparison.
  if (line.empty() || static_cast<unsigned char>(line[0]) < 0x80) return;
  if (BeginsWith(line, labelKey)) collecting_ = true;
  if (BeginsWith(line, endKey)) collecting_ = false;
  if (BeginsWith(line, deviceKey)) deviceLine_ = std::string(line);
  // The last coefficient line before the table is the one a report applies.
  if (inTable_) return;
  if (BeginsWith(line, coefficientKey)) coefficientLine_ = std::string(line);
  if (BeginsWith(line, tableKey)) inTable_ = true;
}

StatedFacts StatedFactsOf(std::string_view bytes, LabelBlockLimits limits) {
  StatedFactsReader reader(limits);
  reader.Add(bytes);
  return reader.Finish();
}

}  // namespace vx
