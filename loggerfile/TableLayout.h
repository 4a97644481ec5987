#pragma once
// How a delimited table of readings is read: a file other loggers write,
// with a few title lines, a header line of column names and a line a
// reading. The layout is what the user confirms (the import dialog, the
// command line's --import) and what the program remembers for a file and
// for every file of the same header. Its text form,
//   delimiter=;,skip=3,time=1,temp=3,dates=dd.mm.yyyy,decimal=comma,unit=C
// is the one the command line takes, a setup keeps and the settings file
// remembers. No Qt, no program state.
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/DateTime.h"

namespace vx {

// How the file's bytes are text. UTF-16 is told by its byte-order mark;
// Automatic: UTF-8 when every byte is, else Windows-1251.
enum class TableEncoding { Automatic, Utf8, Windows1251, Utf16 };

// How a date is written. A time of day may follow it (h:mm or h:mm:ss, with
// AM or PM after it on a 12-hour clock), after a blank, or after a "T" in
// the ISO form.
enum class DateLayout {
  DayMonthYearDots,     // dd.mm.yyyy
  DayMonthYearSlashes,  // dd/mm/yyyy
  MonthDayYearSlashes,  // mm/dd/yyyy
  YearMonthDay,         // yyyy-mm-dd, also yyyy-mm-ddThh:mm:ss
};

enum class DecimalMark { Comma, Point };
enum class TemperatureUnit { Celsius, Fahrenheit };

// A delimiter of runs of blanks (or tabs): fields apart by any white space.
inline constexpr char kBlanksDelimiter = ' ';

struct TableLayout {
  TableEncoding encoding = TableEncoding::Automatic;
  char delimiter = ';';  // ';', ',', '\t' or kBlanksDelimiter
  // Lines before the header line (title lines); with no header line, the
  // lines before the first reading.
  std::size_t skip = 0;
  bool header = true;  // a line of column names comes after the skipped lines
  // Columns counted from 0 (the text counts them from 1): the date, or the
  // date and time; the time of day when it stands in a column of its own.
  std::size_t timeColumn = 0;
  std::optional<std::size_t> clockColumn;
  DateLayout dates = DateLayout::DayMonthYearDots;
  DecimalMark decimal = DecimalMark::Comma;
  std::size_t temperatureColumn = 1;
  TemperatureUnit unit = TemperatureUnit::Celsius;
  // A column of relative humidity, recognised and named but not read.
  std::optional<std::size_t> humidityColumn;

  bool operator==(const TableLayout&) const = default;
};

// A layout text that does not read; the message names the first wrong part.
class TableLayoutError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The text form: "key=value" parts apart by ",". Keys: encoding (auto,
// utf-8, cp1251, utf-16), delimiter (";", "comma" or ",", "tab", "blanks"),
// skip (lines), header (yes, no), time (column, or "1+2" for a date and a
// time apart), dates (dd.mm.yyyy, dd/mm/yyyy, mm/dd/yyyy, yyyy-mm-dd or
// iso), decimal (comma, point), temp (column), unit (C, F), humidity
// (column). A key left out keeps the value of TableLayout{}; a key given
// twice or unknown, a column 0 or a value that does not read is refused.
// Throws TableLayoutError.
TableLayout ParseTableLayout(std::string_view text);
// Every key whose value differs from automatic encoding, a header line and
// no humidity column, in the order above; ParseTableLayout reads it back
// to the same layout.
std::string TableLayoutText(const TableLayout& layout);

// The text of a date layout as the text form writes it ("dd.mm.yyyy").
std::string DateLayoutText(DateLayout dates);

// What detection could not decide for a file, each in the words of the
// message that refuses the file on the command line and that the dialog
// shows beside its choice.
enum class LayoutDoubt {
  DayMonthOrder,      // no date of the column has a day above 12: "не определен порядок дня и месяца"
  TemperatureColumn,  // no header names it and more than one column holds numbers
};
std::string LayoutDoubtText(LayoutDoubt doubt);
// The doubts in one line: "не определен порядок дня и месяца; ...".
std::string LayoutDoubtsText(const std::vector<LayoutDoubt>& doubts);

// The header's signature: the column names trimmed of blanks and quotes,
// apart by " | ". A layout is remembered under it, so that the next file
// with the same header is read without asking; empty with no header line.
std::string HeaderSignature(const std::vector<std::string>& columnNames);

// What detection finds in a file.
struct TableDetection {
  // The file looks like a table of readings; when not, `refusal` says why
  // ("нет столбца дат", "нет столбца чисел").
  bool table = false;
  std::string refusal;
  // The layout proposed; where a doubt stands, the more likely choice.
  TableLayout layout;
  std::vector<LayoutDoubt> doubts;
  std::vector<std::string> columnNames;  // the header's names, UTF-8; empty with no header
  std::string signature;                 // HeaderSignature(columnNames)
  std::string titleText;                 // the title lines' text, UTF-8, apart by blanks

  bool Decided() const { return table && doubts.empty(); }
};

// A file read with a layout, as the dialog shows it before the user
// confirms: what reads and what does not.
struct TableReadCheck {
  std::size_t readings = 0;
  std::optional<TDateTime> firstTime, lastTime;  // of the first and the last reading, in file order
  std::optional<double> firstValue, lastValue;   // °C
  // Lines that do not read, counted; the first of them with its number
  // (from 1, in the file), its text (UTF-8) and why.
  std::size_t badLines = 0;
  std::size_t firstBadLine = 0;
  std::string firstBadText, firstBadReason;
};

}  // namespace vx
