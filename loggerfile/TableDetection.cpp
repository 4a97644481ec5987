// What a table's first lines tell of its layout. The delimiter is the one
// that cuts the last lines of the sample into the same number of fields;
// the readings begin where every line after reads a date in one column;
// the header is the line before them, the title lines the lines before it.
#include <algorithm>
#include <array>
#include <cstring>
#include <map>

#include "common/TextFile.h"
#include "loggerfile/DeviceTest.h"
#include "loggerfile/LineKinds.h"
#include "loggerfile/TableReader.h"

namespace vx {
namespace {

constexpr std::size_t kSampleLines = 200;

std::string Lower(std::string_view text) {
  // Only ASCII letters and the Cyrillic ones the header words use need it:
  // the names are matched by their beginnings, not compared whole.
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  const std::pair<const char*, const char*> cyrillic[] = {{"Т", "т"}, {"В", "в"}, {"Д", "д"}};
  for (const auto& [upper, lower] : cyrillic)
    for (size_t at; (at = out.find(upper)) != std::string::npos;) out.replace(at, std::strlen(upper), lower);
  return out;
}

bool Contains(const std::string& text, std::string_view word) { return text.find(word) != std::string::npos; }

bool NamesTemperature(const std::string& name) {
  const std::string n = Lower(name);
  for (const char* word : {"температур", "temperature", "temp", "°c", "°f", "℃", "℉", "t1", "t,", "t ("})
    if (Contains(n, word)) return true;
  return n == "t" || n == "t1";
}
bool NamesHumidity(const std::string& name) {
  const std::string n = Lower(name);
  for (const char* word : {"влажн", "humidity", "rh", "%"})
    if (Contains(n, word)) return true;
  return false;
}
bool NamesFahrenheit(const std::string& name) {
  const std::string n = Lower(name);
  return Contains(n, "°f") || Contains(n, "℉") || Contains(n, "fahrenheit") || Contains(n, "(f)") || n == "f";
}

// The date layouts a date field may be in, by its separator; slashes leave
// the order of day and month to the column.
std::vector<DateLayout> LayoutsOf(const DateNumbers& d) {
  if (d.separator == '.') return {DateLayout::DayMonthYearDots};
  if (d.separator == '-' && d.first >= 1000) return {DateLayout::YearMonthDay};
  if (d.separator == '/') return {DateLayout::DayMonthYearSlashes, DateLayout::MonthDayYearSlashes};
  return {};
}

bool IsNumber(std::string_view field) {
  double v = 0;
  return ReadTableNumber(field, DecimalMark::Comma, v) || ReadTableNumber(field, DecimalMark::Point, v);
}

// The most common field count of the last lines, and how many of them have it.
std::pair<std::size_t, std::size_t> ModalCount(const std::vector<std::string>& lines, char delimiter) {
  std::map<std::size_t, std::size_t> counts;
  std::vector<std::string_view> fields;
  std::size_t looked = 0;
  for (auto it = lines.rbegin(); it != lines.rend() && looked < 20; ++it) {
    if (it->find_first_not_of(" \t") == std::string::npos) continue;
    SplitTableLine(*it, delimiter, fields);
    ++counts[fields.size()];
    ++looked;
  }
  std::pair<std::size_t, std::size_t> best{0, 0};
  for (const auto& [count, n] : counts)
    if (n > best.second || (n == best.second && count > best.first)) best = {count, n};
  if (looked == 0 || best.second * 2 < looked) return {0, 0};
  return best;
}

// The order of day and month a date column of slashes is in.
void Vote(std::string_view field, DayMonthVote& vote) {
  DateNumbers d;
  if (!ReadDateNumbers(field, d) || d.separator != '/') return;
  if (d.first > 12) vote.dayFirst = true;
  if (d.second > 12) vote.monthFirst = true;
}

}  // namespace

TableDetection DetectTableLines(const std::vector<std::string>& lines) {
  TableDetection found;
  found.refusal = "нет столбца дат";
  // A logger file of another device has a table of dates and numbers too:
  // it stays the logger files' reader's to refuse, in its words.
  for (const std::string& line : lines)
    for (const std::string_view key : {kDeviceLineKey, kTableStartKey, kCoefficientLineKey})
      if (StartsWith(line, key)) {
        found.refusal = kOtherDeviceReason;
        return found;
      }
  TableLayout& layout = found.layout;
  // The delimiter: the first of ; tab , blanks that cuts the last lines alike.
  std::size_t columns = 0;
  for (const char delimiter : {';', '\t', ',', kBlanksDelimiter}) {
    columns = ModalCount(lines, delimiter).first;
    if (columns >= 2) {
      layout.delimiter = delimiter;
      break;
    }
  }
  if (columns < 2) return found;

  // The readings: from the earliest line on that every later non-empty line
  // has a date in the same column.
  std::vector<std::vector<std::string_view>> fields(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) SplitTableLine(lines[i], layout.delimiter, fields[i]);
  std::optional<std::size_t> dateColumn;
  std::optional<DateLayout> dates;
  for (std::size_t c = 0; c < columns && !dateColumn; ++c) {
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
      const auto& f = fields[static_cast<size_t>(lines.rend() - it - 1)];
      if (f.size() != columns) continue;
      DateNumbers d;
      if (ReadDateNumbers(f[c], d) && !LayoutsOf(d).empty()) {
        dateColumn = c;
        dates = LayoutsOf(d).front();
      }
      break;
    }
  }
  if (!dateColumn) return found;
  layout.timeColumn = *dateColumn;

  // The lines of readings, and the order of day and month their dates tell.
  const auto isReading = [&](const std::vector<std::string_view>& f) {
    DateNumbers d;
    return f.size() == columns && ReadDateNumbers(f[*dateColumn], d) && !LayoutsOf(d).empty();
  };
  // The first reading is the first line with a date whose next line has
  // one too: a title line that names a day is not taken for it, and a line
  // that does not read among the readings is a bad line, not their end.
  const auto empty = [&](std::size_t i) { return fields[i].empty() || (fields[i].size() == 1 && fields[i][0].empty()); };
  std::size_t first = lines.size();
  for (std::size_t i = 0; i < lines.size() && first == lines.size(); ++i) {
    if (!isReading(fields[i])) continue;
    std::size_t next = i + 1;
    while (next < lines.size() && empty(next)) ++next;
    if (next == lines.size() || isReading(fields[next])) first = i;
  }
  if (first == lines.size()) return found;
  DayMonthVote vote;
  for (std::size_t i = first; i < lines.size(); ++i)
    if (isReading(fields[i])) Vote(fields[i][*dateColumn], vote);
  if (*dates == DateLayout::DayMonthYearSlashes) {
    if (vote.monthFirst && !vote.dayFirst) dates = DateLayout::MonthDayYearSlashes;
    else if (!vote.dayFirst) found.doubts.push_back(LayoutDoubt::DayMonthOrder);
  }
  layout.dates = *dates;

  // The time of day: in the date field, or in the column after it.
  const std::vector<std::string_view>& sample = fields[first];
  DateNumbers d;
  ReadDateNumbers(sample[*dateColumn], d);
  ClockTime clock;
  if (d.length == sample[*dateColumn].size() && *dateColumn + 1 < columns &&
      ReadClockTime(sample[*dateColumn + 1], clock))
    layout.clockColumn = *dateColumn + 1;

  // The header and the title lines before it.
  layout.header = first > 0 && fields[first - 1].size() == columns;
  layout.skip = layout.header ? first - 1 : first;
  if (layout.header)
    for (std::string_view name : fields[first - 1]) found.columnNames.emplace_back(name);
  found.signature = HeaderSignature(found.columnNames);
  for (std::size_t i = 0; i < layout.skip; ++i) {
    std::string text;
    for (std::string_view f : fields[i])
      if (!f.empty()) text += (text.empty() ? "" : " ") + std::string(f);
    if (!text.empty()) found.titleText += (found.titleText.empty() ? "" : " ") + text;
  }

  // The columns of numbers; the temperature by its name, else the only one.
  std::vector<std::size_t> numeric;
  for (std::size_t c = 0; c < columns; ++c) {
    if (c == *dateColumn || (layout.clockColumn && c == *layout.clockColumn)) continue;
    // Most of its fields, not all: a bad line is no reason to refuse the file.
    std::size_t readings = 0, numbers = 0;
    for (std::size_t i = first; i < lines.size(); ++i) {
      if (!isReading(fields[i])) continue;
      ++readings;
      if (IsNumber(fields[i][c])) ++numbers;
    }
    if (numbers * 2 > readings) numeric.push_back(c);
  }
  if (numeric.empty()) {
    found.refusal = "нет столбца чисел";
    return found;
  }
  std::optional<std::size_t> temperature, humidity;
  for (std::size_t c : numeric) {
    const std::string name = c < found.columnNames.size() ? found.columnNames[c] : std::string();
    if (!temperature && NamesTemperature(name) && !NamesHumidity(name)) temperature = c;
    else if (!humidity && NamesHumidity(name)) humidity = c;
  }
  if (!temperature) {
    std::vector<std::size_t> left;
    for (std::size_t c : numeric)
      if (c != humidity) left.push_back(c);
    if (left.empty()) left = numeric;
    temperature = left.front();
    if (left.size() > 1) found.doubts.push_back(LayoutDoubt::TemperatureColumn);
  }
  layout.temperatureColumn = *temperature;
  layout.humidityColumn = humidity;
  if (*temperature < found.columnNames.size() && NamesFahrenheit(found.columnNames[*temperature]))
    layout.unit = TemperatureUnit::Fahrenheit;

  // The decimal mark the temperatures are written with.
  layout.decimal = layout.delimiter == ',' ? DecimalMark::Point : DecimalMark::Comma;
  for (std::size_t i = first; i < lines.size(); ++i) {
    if (fields[i].size() != columns) continue;
    const std::string_view v = fields[i][*temperature];
    if (v.find(',') != std::string_view::npos) { layout.decimal = DecimalMark::Comma; break; }
    if (v.find('.') != std::string_view::npos) { layout.decimal = DecimalMark::Point; break; }
  }
  found.table = true;
  found.refusal.clear();
  return found;
}

TableHead ReadTableHead(const std::string& path, std::size_t count) {
  TableHead head;
  PieceLines pieceLines(kMaxLineBytes);
  bool started = false;
  const auto take = [&](std::string_view line, bool) {
    if (head.lines.size() < count) head.lines.emplace_back(line);
  };
  const auto all = [](std::string_view) { return kMaxLineBytes; };
  FilePieces pieces(path, 64 << 10);
  std::string_view piece;
  while (head.lines.size() < count && pieces.Next(piece)) {
    if (!started && piece.size() >= 2) {
      head.utf16 = (piece[0] == '\xFF' && piece[1] == '\xFE') || (piece[0] == '\xFE' && piece[1] == '\xFF');
      started = true;
    }
    pieceLines.Add(piece, take, all);
  }
  if (head.lines.size() < count) pieceLines.Finish(take);
  head.utf8 = pieceLines.Utf8();
  return head;
}

TableDetection DetectTable(const std::string& path) {
  // The first lines, as text.
  TableHead head = ReadTableHead(path, kSampleLines);
  std::vector<std::string>& lines = head.lines;
  const bool utf16 = head.utf16, utf8 = head.utf8;
  if (!utf8)
    for (std::string& line : lines) line = Cp1251ToUtf8(line);
  TableDetection found = DetectTableLines(lines);
  if (utf16) found.layout.encoding = TableEncoding::Utf16;
  else if (!utf8) found.layout.encoding = TableEncoding::Windows1251;
  if (!found.table) return found;

  // Day and month apart by slashes: the whole column decides.
  const auto doubt = std::find(found.doubts.begin(), found.doubts.end(), LayoutDoubt::DayMonthOrder);
  if (doubt != found.doubts.end()) {
    DayMonthVote vote;
    PieceLines whole(64);
    std::vector<std::string_view> fields;
    std::size_t number = 0;
    const std::size_t firstReading = found.layout.skip + (found.layout.header ? 1 : 0);
    const auto line = [&](std::string_view text, bool) {
      if (number++ < firstReading) return;
      SplitTableLine(text, found.layout.delimiter, fields);
      if (fields.size() > found.layout.timeColumn) Vote(fields[found.layout.timeColumn], vote);
    };
    const auto wanted = [](std::string_view) { return std::size_t{1024}; };
    ForEachPiece(path, [&](std::string_view piece) { whole.Add(piece, line, wanted); });
    whole.Finish(line);
    if (vote.dayFirst != vote.monthFirst) {
      found.doubts.erase(doubt);
      if (vote.monthFirst) found.layout.dates = DateLayout::MonthDayYearSlashes;
    }
  }
  return found;
}

}  // namespace vx
