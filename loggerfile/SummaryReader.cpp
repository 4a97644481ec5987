#include "loggerfile/SummaryReader.h"

#include <algorithm>

#include "common/Convert.h"
#include "common/TextFile.h"
#include "loggerfile/LineKinds.h"

namespace vx {
namespace {

// Characters 2 up to two before the first "-": the date and time of a
// well-formed reading line. Empty when the line has no "-" early enough.
std::string_view ReadingText(std::string_view line) {
  const size_t dash = line.find('-');
  if (dash == std::string_view::npos || dash < 3) return {};
  return line.substr(1, dash - 2);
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

}  // namespace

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

}  // namespace vx
