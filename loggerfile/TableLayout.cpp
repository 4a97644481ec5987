/*
 * Turns a table's layout into one line of text and back. Parsing starts from the default layout,
 * cuts the text at commas and hands one key and value at a time to a setter, which changes the
 * layout or throws with the offending part quoted. Writing goes the other way, and one list of
 * date names serves both directions, so the two must change together. The rest words detection's
 * doubts and joins column names into a signature.
 */
#include "loggerfile/TableLayout.h"

#include <charconv>
#include <set>

namespace vx {
namespace {

// Blanks alone go by default, not tabs, so a raw tab given as the delimiter survives to be
// compared. The result is a view into the caller's text, empty when nothing else is left.
std::string_view Trimmed(std::string_view text, std::string_view around = " ") {
  const size_t begin = text.find_first_not_of(around);
  if (begin == std::string_view::npos) return {};
  const size_t end = text.find_last_not_of(around);
  return text.substr(begin, end - begin + 1);
}

[[noreturn]] void Wrong(std::string_view part, const std::string& why) {
  throw TableLayoutError("Неверный формат таблицы: \"" + std::string(part) + "\" - " + why);
}

// The whole value must be digits: from_chars takes no sign or leading blank here, the end check
// refuses "3x", and a number too large comes back as an error.
std::size_t Count(std::string_view part, std::string_view value) {
  std::size_t n = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
  if (value.empty() || error != std::errc() || end != value.data() + value.size()) Wrong(part, "не число");
  return n;
}

// A column as the text counts it, from 1.
std::size_t Column(std::string_view part, std::string_view value) {
  // Zero is refused before the subtraction, which would otherwise wrap to the largest size_t.
  const std::size_t n = Count(part, value);
  if (n == 0) Wrong(part, "столбцы считаются от 1");
  return n - 1;
}

struct DateLayoutName {
  DateLayout dates;
  std::string_view text;
};
// A new DateLayout needs its row here: without one DateLayoutText gives an empty text, and
// ParseTableLayout refuses the "dates=" written from it.
constexpr DateLayoutName kDateLayoutNames[] = {
    {DateLayout::DayMonthYearDots, "dd.mm.yyyy"},
    {DateLayout::DayMonthYearSlashes, "dd/mm/yyyy"},
    {DateLayout::MonthDayYearSlashes, "mm/dd/yyyy"},
    {DateLayout::YearMonthDay, "yyyy-mm-dd"},
};

void SetValue(TableLayout& layout, std::string_view part, std::string_view key, std::string_view value) {
  if (key == "encoding") {
    if (value == "auto") layout.encoding = TableEncoding::Automatic;
    else if (value == "utf-8" || value == "utf8") layout.encoding = TableEncoding::Utf8;
    else if (value == "cp1251" || value == "windows-1251") layout.encoding = TableEncoding::Windows1251;
    else if (value == "utf-16" || value == "utf16") layout.encoding = TableEncoding::Utf16;
    else Wrong(part, "кодировка auto, utf-8, cp1251 или utf-16");
  } else if (key == "delimiter") {
    if (value == ";" || value == "semicolon") layout.delimiter = ';';
    else if (value == "," || value == "comma") layout.delimiter = ',';
    else if (value == "tab" || value == "\t") layout.delimiter = '\t';
    else if (value == "blanks" || value == "space") layout.delimiter = kBlanksDelimiter;
    else Wrong(part, "разделитель \";\", comma, tab или blanks");
  } else if (key == "skip") {
    layout.skip = Count(part, value);
  } else if (key == "header") {
    if (value == "yes") layout.header = true;
    else if (value == "no") layout.header = false;
    else Wrong(part, "yes или no");
  } else if (key == "time") {
    // "1+2" gives timeColumn 0 and clockColumn 1. Without a plus, substr takes the whole value.
    // Blanks around the plus are refused by Count.
    const size_t plus = value.find('+');
    layout.timeColumn = Column(part, value.substr(0, plus));
    layout.clockColumn.reset();
    if (plus != std::string_view::npos) layout.clockColumn = Column(part, value.substr(plus + 1));
  } else if (key == "dates") {
    // A second spelling on input; TableLayoutText writes the same layout as yyyy-mm-dd.
    if (value == "iso") {
      layout.dates = DateLayout::YearMonthDay;
      return;
    }
    for (const DateLayoutName& name : kDateLayoutNames)
      if (value == name.text) {
        layout.dates = name.dates;
        return;
      }
    Wrong(part, "даты dd.mm.yyyy, dd/mm/yyyy, mm/dd/yyyy, yyyy-mm-dd или iso");
  } else if (key == "decimal") {
    if (value == "comma") layout.decimal = DecimalMark::Comma;
    else if (value == "point") layout.decimal = DecimalMark::Point;
    else Wrong(part, "comma или point");
  } else if (key == "temp") {
    layout.temperatureColumn = Column(part, value);
  } else if (key == "unit") {
    if (value == "C" || value == "c") layout.unit = TemperatureUnit::Celsius;
    else if (value == "F" || value == "f") layout.unit = TemperatureUnit::Fahrenheit;
    else Wrong(part, "C или F");
  } else if (key == "humidity") {
    layout.humidityColumn = Column(part, value);
  } else {
    Wrong(part, "неизвестное поле");
  }
}

}  // namespace

TableLayout ParseTableLayout(std::string_view text) {
  TableLayout layout;
  // Keys already met. A repeat is refused before its value is looked at, so the order of the parts
  // does not matter.
  std::set<std::string, std::less<>> seen;
  while (!text.empty()) {
    // In "delimiter=,,skip=3" the first comma is the value and the second ends the part, leaving
    // "skip=3". In "delimiter=,skip=3" the part runs on to the end, and SetValue refuses ",skip=3"
    // as a delimiter.
    size_t comma = text.find(',');
    // "delimiter=," ends at the comma after the one it names.
    if (Trimmed(text.substr(0, comma)) == "delimiter=" && comma != std::string_view::npos) comma = text.find(',', comma + 1);
    const std::string_view part = Trimmed(text.substr(0, comma));
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    // Doubled and trailing commas are passed over, and an empty text gives the default layout.
    if (part.empty()) continue;
    const size_t equals = part.find('=');
    if (equals == std::string_view::npos) Wrong(part, "нужно поле=значение");
    const std::string_view key = Trimmed(part.substr(0, equals));
    std::string_view value = part.substr(equals + 1);
    if (key != "delimiter" || Trimmed(value).size() > 0) value = Trimmed(value);
    if (!seen.insert(std::string(key)).second) Wrong(part, "поле задано дважды");
    SetValue(layout, part, key, value);
  }
  return layout;
}

std::string DateLayoutText(DateLayout dates) {
  for (const DateLayoutName& name : kDateLayoutNames)
    if (name.dates == dates) return std::string(name.text);
  return {};
}

std::string TableLayoutText(const TableLayout& layout) {
  std::string text;
  const auto put = [&](std::string_view key, const std::string& value) {
    if (!text.empty()) text += ',';
    text.append(key).append("=").append(value);
  };
  // The reverse of Column: 0 is written as "1".
  const auto column = [](std::size_t c) { return std::to_string(c + 1); };
  switch (layout.encoding) {
    case TableEncoding::Automatic: break;
    case TableEncoding::Utf8: put("encoding", "utf-8"); break;
    case TableEncoding::Windows1251: put("encoding", "cp1251"); break;
    case TableEncoding::Utf16: put("encoding", "utf-16"); break;
  }
  // A comma goes out as a word, so commas in the text only separate parts. A blank needs one too,
  // since trimming would leave its value empty.
  switch (layout.delimiter) {
    case ',': put("delimiter", "comma"); break;
    case '\t': put("delimiter", "tab"); break;
    case kBlanksDelimiter: put("delimiter", "blanks"); break;
    default: put("delimiter", std::string(1, layout.delimiter)); break;
  }
  put("skip", std::to_string(layout.skip));
  // Left out when true because the parser then keeps the default of TableLayout, which is true as
  // well. Changing that default would alter what texts already kept mean; the same holds for
  // encoding and humidity.
  if (!layout.header) put("header", "no");
  put("time", column(layout.timeColumn) + (layout.clockColumn ? "+" + column(*layout.clockColumn) : ""));
  put("dates", DateLayoutText(layout.dates));
  put("decimal", layout.decimal == DecimalMark::Comma ? "comma" : "point");
  put("temp", column(layout.temperatureColumn));
  put("unit", layout.unit == TemperatureUnit::Celsius ? "C" : "F");
  if (layout.humidityColumn) put("humidity", column(*layout.humidityColumn));
  return text;
}

std::string LayoutDoubtText(LayoutDoubt doubt) {
  switch (doubt) {
    case LayoutDoubt::DayMonthOrder: return "не определен порядок дня и месяца";
    case LayoutDoubt::TemperatureColumn: return "не определен столбец температуры";
  }
  return {};
}

std::string LayoutDoubtsText(const std::vector<LayoutDoubt>& doubts) {
  std::string text;
  for (const LayoutDoubt doubt : doubts) {
    if (!text.empty()) text += "; ";
    text += LayoutDoubtText(doubt);
  }
  return text;
}

std::string HeaderSignature(const std::vector<std::string>& columnNames) {
  std::string signature;
  for (size_t i = 0; i < columnNames.size(); ++i) {
    // Tested by index, not by an empty signature, so that an empty first name still keeps its
    // place: "" and "T" give " | T".
    if (i > 0) signature += " | ";
    signature += Trimmed(columnNames[i], " \t\"'");
  }
  return signature;
}

}  // namespace vx
