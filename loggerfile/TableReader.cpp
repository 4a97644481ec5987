#include "loggerfile/TableReader.h"

#include <algorithm>

#include "common/TextFile.h"
#include "loggerfile/DeviceTest.h"
#include "loggerfile/SeriesName.h"

namespace vx {
namespace {

// As much of a bad line as a message names.
constexpr std::size_t kBadTextBytes = 200;

// At most `most` bytes of the text, not cutting a UTF-8 character.
std::string_view Clip(std::string_view bytes, std::size_t most) {
  if (bytes.size() <= most) return bytes;
  std::size_t end = most;  // a character is at most 4 bytes: at most 3 go back
  while (end + 3 > most && end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) --end;
  return bytes.substr(0, end);
}

// "dd/mm/yyyy hh:mm", as the grid shows a logger file's reading.
std::string GridTimeText(TDateTime t) {
  const DateParts p = DecodeDateTime(t + 1.0 / (24 * 60 * 60 * 2));  // the second rounded down, not lost to the float
  return FormatDate(t, '/') + " " + TwoDigits(p.hour) + ":" + TwoDigits(p.minute);
}

// What a table's readings come to, as its summary and its check take it.
class ReadingTally final : public ReadingsReader::Sink {
 public:
  // `values`: the first and last reading's values too (the check's; the
  // summary needs only the times, and spares reading a value a line).
  ReadingTally(const TableReadingsReader& reader, bool values) : reader_(reader), values_(values) {}
  void Take(const FileReading& r) override {
    if (!extent) extent = ReadingExtent{r.time, r.time};
    extent->earliest = std::min(extent->earliest, r.time);
    extent->latest = std::max(extent->latest, r.time);
    if (!first) {
      first = r.time;
      if (values_) firstValue = reader_.ValueOf(r);
    }
    last = r.time;
    if (values_) lastValue = reader_.ValueOf(r);
  }
  std::optional<ReadingExtent> extent;
  std::optional<TDateTime> first, last;
  std::optional<double> firstValue, lastValue;

 private:
  const TableReadingsReader& reader_;
  bool values_;
};

// The file read whole with `layout`, in pieces.
void ReadTable(const std::string& path, TableReadingsReader& reader, ReadingTally& tally) {
  ForEachPiece(path, [&](std::string_view piece) { reader.Add(piece, tally); });
  reader.Finish(tally);
}

TableLayout LayoutOf(const std::string& text) {
  try {
    return ParseTableLayout(text);
  } catch (const TableLayoutError& e) {
    throw ConversionError(e.what());
  }
}

}  // namespace

// A file in UTF-16 is decoded to UTF-8 on the way in; with the encoding not
// given, a text is UTF-8 when all its bytes are, as detection tells a file
// by its first lines (the reader spares the check of every byte).
std::string TableReadingsReader::TextOf(std::string_view bytes) const {
  switch (layout_.encoding) {
    case TableEncoding::Utf8:
    case TableEncoding::Utf16: return std::string(bytes);
    case TableEncoding::Windows1251: return Cp1251ToUtf8(bytes);
    case TableEncoding::Automatic: break;
  }
  return IsValidUtf8(bytes) ? std::string(bytes) : Cp1251ToUtf8(bytes);
}

TableReadingsReader::TableReadingsReader(TableLayout layout) : layout_(layout), lines_(kMaxLineBytes, false) {}

void TableReadingsReader::Add(std::string_view piece, Sink& sink) {
  lines_.Add(piece, [&](std::string_view line, bool whole) { Line(line, whole, sink); },
             [](std::string_view) { return kMaxLineBytes; });
}

void TableReadingsReader::Finish(Sink& sink) {
  lines_.Finish([&](std::string_view line, bool whole) { Line(line, whole, sink); });
}

void TableReadingsReader::Bad(std::string_view line, const char* why) {
  if (check_.badLines++ > 0) return;
  check_.firstBadLine = lineNumber_;
  check_.firstBadText = TextOf(Clip(line, kBadTextBytes));
  check_.firstBadReason = why;
}

void TableReadingsReader::Line(std::string_view line, bool, Sink& sink) {
  ++lineNumber_;
  if (lineNumber_ <= layout_.skip) {
    title_.append(title_.empty() ? "" : "\n").append(Clip(line, kBadTextBytes));
    return;
  }
  if (layout_.header && lineNumber_ == layout_.skip + 1) return;
  if (lines_.TooLong()) return Bad(line, "строка длиннее 65536 байт");
  if (line.find_first_not_of(" \t\r") == std::string_view::npos) return;  // an empty line is no reading
  const std::size_t need = std::max({layout_.timeColumn, layout_.temperatureColumn, layout_.clockColumn.value_or(0)});
  SplitTableLine(line, layout_.delimiter, fields_, need + 1);
  if (fields_.size() <= need) return Bad(line, "не хватает столбцов");
  TableTime t;
  const std::string_view clock = layout_.clockColumn ? fields_[*layout_.clockColumn] : std::string_view();
  if (!ReadTableTime(fields_[layout_.timeColumn], clock, layout_.clockColumn.has_value(), layout_.dates, t, dates_))
    return Bad(line, "дата и время не читаются");
  // The value is worked out when it is wanted (ValueOf): the summary wants none.
  if (!IsTableNumber(fields_[layout_.temperatureColumn], layout_.decimal))
    return Bad(line, "температура не читается");
  FileReading reading;
  reading.line = lineNumber_;
  reading.time = t.time;
  reading.days = t.days;
  reading.minuteOfDay = t.minuteOfDay;
  reading.dateText = fields_[layout_.timeColumn];
  reading.valueText = fields_[layout_.temperatureColumn];
  ++check_.readings;
  sink.Take(reading);
}

double TableReadingsReader::ValueOf(const FileReading& reading) const {
  double value = 0;
  if (!ReadTableNumber(reading.valueText, layout_.decimal, value))
    throw ConversionError("\"" + std::string(reading.valueText) + "\" не является допустимым числом");
  return ToCelsius(value, layout_.unit);
}

TableReadCheck CheckTable(const std::string& path, const TableLayout& layout) {
  TableReadingsReader reader(layout);
  ReadingTally tally(reader, true);
  ReadTable(path, reader, tally);
  TableReadCheck check = reader.Check();
  check.firstTime = tally.first;
  check.lastTime = tally.last;
  check.firstValue = tally.firstValue;
  check.lastValue = tally.lastValue;
  return check;
}

std::string BadLinesText(const TableReadCheck& check) {
  if (check.badLines == 0) return {};
  return "строк не прочитано: " + std::to_string(check.badLines) + ", первая - строка " +
         std::to_string(check.firstBadLine) + " (" + check.firstBadReason + "): " + check.firstBadText;
}

Admission TableFileReader::Admit(const std::string& path, const std::string& layout) const {
  if (!layout.empty()) {
    LayoutOf(layout);
    return {Admission::Answer::Takes, {}, layout, {}};
  }
  const TableDetection found = DetectTable(path);
  // A file that is no table is refused in the words of the logger files' reader.
  if (!found.table) return {Admission::Answer::Refuses, kOtherDeviceReason, {}, {}};
  return {Admission::Answer::AsksLayout, LayoutDoubtsText(found.doubts), TableLayoutText(found.layout), found.signature};
}

FileSummary TableFileReader::Summary(const std::string& path, const std::string& layout) const {
  TableReadingsReader reader(LayoutOf(layout));
  ReadingTally tally(reader, false);
  ReadTable(path, reader, tally);
  FileSummary summary;
  std::string title;
  for (char c : reader.TitleBytes()) title += c == '\n' || c == ';' || c == '\t' || c == '"' ? ' ' : c;
  title = reader.TextOf(title);
  while (title.find("  ") != std::string::npos) title.erase(title.find("  "), 1);
  if (!title.empty() && title.front() == ' ') title.erase(0, 1);
  if (!title.empty() && title.back() == ' ') title.pop_back();
  const size_t slash = path.find_last_of('/');
  summary.label = title.empty() ? path.substr(slash == std::string::npos ? 0 : slash + 1) : title;
  summary.extent = tally.extent;
  if (tally.first) summary.firstText = GridTimeText(*tally.first);
  if (tally.last) {
    summary.lastText = GridTimeText(*tally.last);
    summary.lastTime = *tally.last;
  }
  summary.notice = BadLinesText(reader.Check());
  return summary;
}

std::unique_ptr<ReadingsReader> TableFileReader::Readings(const std::string& layout) const {
  return std::make_unique<TableReadingsReader>(LayoutOf(layout));
}

const FileReader& TableFiles() {
  static const TableFileReader reader;
  return reader;
}

const FileReader& ReaderOfLayout(const std::string& layout) { return layout.empty() ? LoggerFiles() : TableFiles(); }

}  // namespace vx
