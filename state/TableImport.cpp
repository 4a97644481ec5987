/*
 * Keeps a preview of a table and a trial reading of its file in step with the chosen layout. The
 * work runs in three stages: Decode turns the raw first lines into text, Cut splits them into
 * columns, and Recheck reads the file by its path with the layout. Decode ends by calling Cut, and
 * a setter starts at the earliest stage its choice touches, so a new date order or unit goes
 * straight to Recheck. A failed trial is kept as text and makes Refusal hold the dialog open.
 */
#include "state/TableImport.h"

#include <algorithm>

#include "common/TextFile.h"
#include "loggerfile/TableReader.h"
#include "stats/StatisticsTable.h"

namespace vx {
namespace {

// Lines enough to see the title, the header and a screenful of readings.
constexpr std::size_t kShownLines = 40;

std::string ReadingText(TDateTime time, std::optional<double> value) {
  return DateTimeText(time) + (value ? ", " + TemperatureText(*value) + " °С" : std::string());
}

}  // namespace

// Detection must come before Decode, which needs the layout's encoding and skip as well as
// rawUtf8_. Errors from these first reads reach the caller; those of the trial reading in Recheck
// do not.
TableImport::TableImport(std::string path) : path_(std::move(path)) {
  TableHead head = ReadTableHead(path_, kShownLines);
  raw_ = std::move(head.lines);
  rawUtf8_ = head.utf8;
  const TableDetection found = DetectTable(path_);
  layout_ = found.layout;
  signature_ = found.signature;
  doubts_ = found.doubts;
  // The date order counts as chosen unless detection lists it among its doubts.
  datesChosen_ = std::find(doubts_.begin(), doubts_.end(), LayoutDoubt::DayMonthOrder) == doubts_.end();
  Decode();
  Recheck();
}

// Of the doubts, DayMonthOrder alone goes away once settled; the others stay listed whatever the
// user sets.
std::string TableImport::DoubtsText() const {
  std::vector<LayoutDoubt> open;
  for (const LayoutDoubt doubt : doubts_)
    if (doubt != LayoutDoubt::DayMonthOrder || !datesChosen_) open.push_back(doubt);
  return LayoutDoubtsText(open);
}

// Works from raw_, which stays as read, so switching the encoding back and forth loses nothing.
void TableImport::Decode() {
  // A file's own encoding is the one detection found; a user's choice
  // shows the bytes as that encoding would have them.
  const bool asCp1251 = layout_.encoding == TableEncoding::Windows1251 ||
                        (layout_.encoding == TableEncoding::Automatic && !rawUtf8_);
  lines_.clear();
  for (const std::string& line : raw_) lines_.push_back(asCp1251 ? Cp1251ToUtf8(line) : line);
  Cut();
}

void TableImport::Cut() {
  rows_.clear();
  columnNames_.clear();
  std::vector<std::string_view> fields;
  std::size_t columns = 0;
  // The header, when there is one, is the line at index `skip`, and it is kept even if blank. A
  // skip past the last line leaves no rows, yet the columns are still named below.
  for (std::size_t i = layout_.skip; i < lines_.size(); ++i) {
    // An empty line is no reading, as the reader has it.
    if (lines_[i].find_first_not_of(" \t\r") == std::string::npos && !(layout_.header && i == layout_.skip)) continue;
    // The fields are views and the vector is used again for the next line, so they are copied into
    // strings.
    SplitTableLine(lines_[i], layout_.delimiter, fields);
    std::vector<std::string> row(fields.begin(), fields.end());
    columns = std::max(columns, row.size());
    if (layout_.header && i == layout_.skip) columnNames_ = std::move(row);
    else rows_.push_back(std::move(row));
  }
  // The columns the layout names are there even when the lines shown are
  // too few to hold them, so that a choice never points past the list.
  columns = std::max({columns, layout_.timeColumn + 1, layout_.temperatureColumn + 1,
                      layout_.clockColumn.value_or(0) + 1, layout_.humidityColumn.value_or(0) + 1});
  // Column indexes count from 0: with lines three fields wide and temperatureColumn 4, the list
  // grows to 5 names.
  columnNames_.resize(std::max(columns, columnNames_.size()));
  for (std::size_t c = 0; c < columnNames_.size(); ++c)
    if (columnNames_[c].empty()) columnNames_[c] = "Столбец " + std::to_string(c + 1);
}

// Both results are cleared first, so a failed reading leaves no counts from the previous layout.
// The error is held here so that a setter does not throw on a poor choice.
void TableImport::Recheck() {
  checkError_.clear();
  check_ = {};
  try {
    check_ = CheckTable(path_, layout_);
  } catch (const std::exception& e) {
    checkError_ = e.what();
  }
}

void TableImport::SetEncoding(TableEncoding encoding) {
  layout_.encoding = encoding;
  Decode();
  Recheck();
}

void TableImport::SetDelimiter(char delimiter) {
  layout_.delimiter = delimiter;
  Cut();
  Recheck();
}

void TableImport::SetSkip(std::size_t lines) {
  layout_.skip = lines;
  Cut();
  Recheck();
}

void TableImport::SetHeader(bool header) {
  layout_.header = header;
  Cut();
  Recheck();
}

void TableImport::SetTimeColumn(std::size_t column) {
  layout_.timeColumn = column;
  // One column cannot be both time and clock: the column just picked for time wins, and
  // SetClockColumn likewise turns down the time column.
  if (layout_.clockColumn == column) layout_.clockColumn.reset();
  Recheck();
}

void TableImport::SetClockColumn(std::optional<std::size_t> column) {
  layout_.clockColumn = column == layout_.timeColumn ? std::nullopt : column;
  Recheck();
}

void TableImport::SetDates(DateLayout dates) {
  layout_.dates = dates;
  // Any call settles the order, even one that repeats the detected layout.
  datesChosen_ = true;
  Recheck();
}

void TableImport::SetDecimal(DecimalMark decimal) {
  layout_.decimal = decimal;
  Recheck();
}

void TableImport::SetTemperatureColumn(std::size_t column) {
  layout_.temperatureColumn = column;
  Recheck();
}

void TableImport::SetUnit(TemperatureUnit unit) {
  layout_.unit = unit;
  Recheck();
}

std::string TableImport::ReadingsText() const {
  if (!checkError_.empty()) return checkError_;
  std::string text = "Показаний: " + std::to_string(check_.readings) + ".";
  if (check_.firstTime) text += " Первое: " + ReadingText(*check_.firstTime, check_.firstValue) + ".";
  // With a single reading the last would only repeat the first.
  if (check_.lastTime && check_.readings > 1)
    text += " Последнее: " + ReadingText(*check_.lastTime, check_.lastValue) + ".";
  return text;
}

std::string TableImport::BadLinesText() const {
  if (check_.badLines == 0) return {};
  return "Не прочитано строк: " + std::to_string(check_.badLines) + ". Первая - строка " +
         std::to_string(check_.firstBadLine) + " (" + check_.firstBadReason + "): " + check_.firstBadText;
}

// The order matters: a file that could not be read is reported before an open date order, and that
// before a lack of readings. Lines that do not read are no ground for refusal while at least one
// reading does.
std::string TableImport::Refusal() const {
  if (!checkError_.empty()) return checkError_;
  if (!datesChosen_) return "Выберите порядок дня и месяца в дате.";
  if (check_.readings == 0) return "С этими настройками не читается ни одно показание.";
  return {};
}

}  // namespace vx
