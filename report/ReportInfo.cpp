/*
 * Collects what documents a report, namely who made it, when, over which range and limits and from
 * which source files, and sets it out on a sheet. CountSourceReading tallies the readings of a
 * file, and ReadSourceFacts joins that tally with the hash, size and header it reads from the file
 * itself. GeneralFacts and SourceRow then turn the facts into InfoCell values that carry their
 * kind, which WriteInfoCell puts into a sheet and InfoCellText gives as plain text. The columns of
 * a source row are matched to their captions by position alone, so SourceCaptions and SourceRow
 * have to change together.
 */
#include "report/ReportInfo.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QString>
#include <QSysInfo>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/Convert.h"
#include "common/Sha256.h"
#include "common/TextFile.h"
#include "common/Version.h"
#include "loggerfile/StatedFacts.h"
#include "report/ReportStatistics.h"
#include "report/SheetFit.h"
#include "stats/StatisticsTable.h"

namespace vx {
namespace {

using namespace sheet;

// A label block runs to the end of a file that lacks its closing line; the
// report shows its beginning.
constexpr std::size_t kMaxLabelLines = 40;
// Also the limit in bytes at which ReadSourceFacts cuts the device line.
constexpr std::size_t kMaxLabelText = 8000;
constexpr const char* kCut = "…";

// A Moment is shown with seconds, a DateTime only to the minute. InfoCellText draws the same
// distinction in code of its own, so a change to these formats needs one there too.
constexpr const char* kMomentFormat = "DD.MM.YYYY hh:mm:ss";
constexpr const char* kDateTimeFormat = "DD.MM.YYYY hh:mm";
constexpr const char* kTemperatureFormat = "0.00";
constexpr const char* kCountFormat = "0";


// Normalised as text only: "a/../b.txt" becomes "b.txt" under the current directory, and symbolic
// links are not resolved. Where the current directory can't be had, the path is returned as given.
std::string AbsolutePath(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  return ec ? path : absolute.lexically_normal().string();
}

std::string FileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}


// A text cut at a character boundary, with the mark that it goes on.
std::string CutText(const std::string& text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  // A byte of the form 10xxxxxx continues a UTF-8 character, so the cut moves back to a byte that
  // starts one. "аб" takes four bytes; with a limit of 3 the cut falls inside "б", moves back to 2
  // and gives "а…". The mark comes on top of the limit.
  size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end) + kCut;
}

InfoCell Text(std::string text) { return {InfoCell::Kind::Text, 0, std::move(text)}; }
InfoCell Number(InfoCell::Kind kind, double value) { return {kind, value, {}}; }

// A missing limit is written in words, since a 0 would read as a limit of zero degrees.
InfoCell LimitCell(const std::optional<double>& limit) {
  return limit ? Number(InfoCell::Kind::Temperature, *limit) : Text("не задан");
}

// A reading's date-time as the data sheet's cell holds it; the text itself
// where the sheet would not read it as one.
InfoCell ReadingCell(const std::string& text, const std::optional<double>& date) {
  // A date already worked out wins over the text. Otherwise the text has to read as a number that
  // is also a date; any other number stays text.
  if (date) return Number(InfoCell::Kind::DateTime, *date);
  const TypedInput input = ReadTypedInput(text);
  if (input.value.kind == CellValue::Kind::Number && input.isDate) return Number(InfoCell::Kind::DateTime, input.value.number);
  return Text(text);
}

// The line break goes in only once there is some text, so empty lines at the start of the block
// leave no blank lines in the cell. The mark of a cut block stands on a line of its own.
std::string LabelBlockText(const SourceFacts& source) {
  std::string text;
  for (const std::string& line : source.labelBlock) text += (text.empty() ? "" : "\n") + line;
  if (source.labelBlockCut) text += "\n" + std::string(kCut);
  return text;
}

void WriteInfoCell(Range cell, const InfoCell& value) {
  switch (value.kind) {
    case InfoCell::Kind::Text:
      // The text format goes in before the value, so that a coefficient or a name made of digits
      // arrives in a cell that is already a text cell.
      cell.SetNumberFormat("@");
      cell.SetValue2(value.text);
      break;
    case InfoCell::Kind::Count:
      cell.SetValue2(value.number);
      cell.SetNumberFormat(kCountFormat);
      break;
    case InfoCell::Kind::Temperature:
      cell.SetValue2(value.number);
      cell.SetNumberFormat(kTemperatureFormat);
      break;
    case InfoCell::Kind::DateTime:
      cell.SetValue2(value.number);
      cell.SetNumberFormat(kDateTimeFormat);
      break;
    case InfoCell::Kind::Moment:
      cell.SetValue2(value.number);
      cell.SetNumberFormat(kMomentFormat);
      break;
  }
}

void SetCaptionStyle(Range range) {
  range.Borders().SetLineStyle(xlContinuous);
  range.SetHorizontalAlignment(xlCenter);
  range.SetVerticalAlignment(xlCenter);
  range.SetWrapText(true);
  range.Font().SetBold(true);
}

}  // namespace

// The one wording of a range, shared by the facts, the sheets and the PDF pages, so that they can
// be compared as text.
std::string RangeText(const RangeBounds& bounds) {
  return DateTimeText(bounds.from) + " - " + DateTimeText(bounds.to);
}

TDateTime LocalDateTime(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  // std::tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
  DateParts parts;
  parts.year = local.tm_year + 1900;
  parts.month = local.tm_mon + 1;
  parts.day = local.tm_mday;
  parts.hour = local.tm_hour;
  parts.minute = local.tm_min;
  parts.second = std::min(local.tm_sec, 59);  // a leap second is shown as the one before
  return EncodeDateTime(parts);
}

// Asks the user database for the account the process runs as. The environment comes second,
// because a shell can set it to anything; with neither, the name is empty.
std::string LoginName() {
  // sysconf gives -1 where the system states no limit, and 16384 bytes are taken then. The name
  // found points into this buffer, so it has to be decoded while the buffer lives.
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(static_cast<size_t>(size > 0 ? size : 16384));
  passwd entry{};
  passwd* found = nullptr;
  // getpwuid_r returns 0 even when the account has no entry and reports that by a null `found`, so
  // both are checked.
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
    return DecodeText(found->pw_name);
  for (const char* variable : {"LOGNAME", "USER"})
    if (const char* name = std::getenv(variable); name && *name) return DecodeText(name);
  return {};
}

std::string ComputerName() { return QSysInfo::machineHostName().toStdString(); }

// Fills the general part only; the lists of sources and of files left out are still empty on
// return. The moment comes from the caller and not from the clock, so that other records of the
// run can carry the same one.
ReportFacts StartReportFacts(const ProgramState& state, const std::string& title, const RangeTexts& range,
                             std::time_t madeAt) {
  ReportFacts facts;
  facts.organisation = state.Organisation;
  facts.title = title;
  facts.range = RangeText(ReadBounds(range));
  facts.madeAt = madeAt;
  facts.program = ProgramNameAndVersion();
  facts.user = LoginName();
  facts.computer = ComputerName();
  facts.limits = state.CommonLimits();
  facts.mktActivationEnergy = state.MktActivationEnergy;
  return facts;
}

std::string FileSha256(const std::string& path) { return FileSha256Hex(path); }

SourceFacts ReadSourceFacts(const std::string& path, const std::string& seriesName, const SourceReadings& readings,
                            const std::string& layout) {
  // One read serves the hash, the size and the header, so that they all
  // describe the same bytes; it goes in pieces, so that a file of any size
  // takes no more memory than one of them.
  Sha256 hash;
  StatedFactsReader header({kMaxLabelLines, kMaxLabelText});
  SourceFacts source;
  // The hash depends on the order of the bytes but not on where the pieces are divided, so the
  // pieces must come in file order and may be of any length.
  ForEachPiece(path, [&](std::string_view piece) {
    hash.Add(piece);
    header.Add(piece);
    source.size += piece.size();
  });
  source.seriesName = seriesName;
  // The workbook holds UTF-8 only: a name in the Cyrillic code page is
  // written as the text it reads as.
  source.path = DecodeText(AbsolutePath(path));
  source.fileName = FileNameOf(source.path);
  source.readings = readings;
  source.sha256 = hash.Hex();
  source.layout = layout;
  struct stat st {};
  // Asks with the path as it was given: the decoded one in source.path may have other bytes and
  // then would not name the file. If stat fails, `modified` keeps its initial value. The time is
  // taken after the read, apart from the hash and the size.
  if (::stat(path.c_str(), &st) == 0) source.modified = LocalDateTime(st.st_mtim.tv_sec);

  // Closes the header, so it has to come after the last piece.
  StatedFacts stated = header.Finish();
  source.deviceLine = std::move(stated.block.deviceLine);
  // A file without a device line keeps the value absent, which SourceRow shows as "нет в файле".
  if (source.deviceLine) source.deviceLine = CutText(*source.deviceLine, kMaxLabelText);
  source.labelBlock = std::move(stated.block.lines);
  source.labelBlockCut = stated.block.cut;
  source.coefficients = std::move(stated.coefficients);
  return source;
}

// Called once for each reading of a file, with `readings` carrying the tally from call to call.
// Dated readings are compared by date and may come in any order: 5, 3, 8 give 3 as the first and 8
// as the last. Undated ones are taken in the order of the calls.
void CountSourceReading(SourceReadings& readings, const std::optional<double>& date, std::string text) {
  ++readings.count;
  if (date) {
    if (!readings.firstDate || *date < *readings.firstDate) readings.firstDate = date;
    if (!readings.lastDate || *date >= *readings.lastDate) readings.lastDate = date;
    return;
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  // The count is already raised, so 1 means the very first reading. If dated readings came before
  // this one, `first` stays empty, and ReadingCell shows firstDate instead.
  if (readings.count == 1) readings.first = text;
  readings.last = std::move(text);
}

// Does not open the file, so it serves for one that can't be found. The path is made as in
// ReadSourceFacts, so both tables write it alike.
LeftOutSource MakeLeftOutSource(const std::string& path, const std::string& seriesName, const std::string& reason) {
  LeftOutSource source;
  source.seriesName = seriesName;
  source.path = DecodeText(AbsolutePath(path));
  source.fileName = FileNameOf(source.path);
  source.reason = reason;
  return source;
}

std::vector<InfoFact> GeneralFacts(const ReportFacts& facts) {
  using Kind = InfoCell::Kind;
  // These rows appear in each report, even with an empty text, so a reader sees that a value was
  // not given.
  std::vector<InfoFact> general = {
      {"Организация", Text(facts.organisation)},
      {"Заголовок графика", Text(facts.title)},
      {"Визуализируемый диапазон", Text(facts.range)},
      {"Дата и время отчета", Number(Kind::Moment, LocalDateTime(facts.madeAt))},
      {"Программа", Text(facts.program)},
      {"Пользователь", Text(facts.user)},
      {"Компьютер", Text(facts.computer)},
      {"Верхний предел, °С", LimitCell(facts.limits.upper)},
      {"Нижний предел, °С", LimitCell(facts.limits.lower)},
      {"Задержка тревоги, мин", Number(Kind::Count, facts.limits.delayMinutes)},
      {"Суммарная задержка, мин", facts.limits.totalDelayMinutes
                                      ? Number(Kind::Count, *facts.limits.totalDelayMinutes)
                                      : Text("не задана")},
  };
  // What the settings add beyond the one band, only where it is used: the
  // facts of a report that uses none of it stay as they were.
  const AlarmLimits& l = facts.limits;
  // Adds a row only for a delay that was set. A delay set to 0 counts as set and is shown.
  const auto minutes = [&](const char* caption, const std::optional<int>& value) {
    if (value) general.push_back({caption, Number(Kind::Count, *value)});
  };
  minutes("Задержка верхнего предела, мин", l.upperDelayMinutes);
  minutes("Задержка нижнего предела, мин", l.lowerDelayMinutes);
  minutes("Суммарная задержка верхнего предела, мин", l.upperTotalMinutes);
  minutes("Суммарная задержка нижнего предела, мин", l.lowerTotalMinutes);
  for (const AlarmZone& zone : l.zones) {
    // LimitsText describes a whole set of limits, so each zone is put alone into an otherwise
    // default set to get a row of its own.
    AlarmLimits alone;
    alone.zones = {zone};
    general.push_back({"Зона тревоги", Text(LimitsText(alone))});
  }
  // An exact comparison is enough to tell the untouched default from another value, however near.
  if (facts.mktActivationEnergy != kDefaultMktActivationEnergy)
    general.push_back({"Энергия активации СКТ, кДж/моль", Text(FloatToStr(facts.mktActivationEnergy))});
  return general;
}

// One source with a layout adds the column for all of them; SourceRow writes "нет" for those
// without.
bool TableSources(const ReportFacts& facts) {
  for (const SourceFacts& source : facts.sources)
    if (!source.layout.empty()) return true;
  return false;
}

// Thirteen captions, and a fourteenth for the layout if `tables` is set. SourceRow gives its cells
// in this very order and must get the same flag, or the values would stand under the wrong
// captions.
std::vector<std::string> SourceCaptions(bool tables) {
  std::vector<std::string> captions = {kSourceNameCaption,
          kSourceFileCaption,
          kSourcePathCaption,
          "Устройство",
          "Ярлык",
          "Мультипликативный коэффициент",
          "Аддитивный коэффициент",
          "Показаний в диапазоне",
          "Первое показание",
          "Последнее показание",
          kSourceSizeCaption,
          "Время изменения файла",
          kSourceHashCaption};
  if (tables) captions.push_back(kSourceLayoutCaption);
  return captions;
}

std::vector<InfoCell> SourceRow(const SourceFacts& source, bool tables) {
  using Kind = InfoCell::Kind;
  // A file without a coefficient line is taken as it stands.
  const InfoCell multiplier = source.coefficients ? Text(source.coefficients->multiplier) : Text("нет в файле, принят 1");
  // The assumed 1 and 0 leave a reading as it is: 23.5 × 1 + 0 is 23.5. Coefficients that the file
  // states are shown as its own text, not as numbers.
  const InfoCell addend = source.coefficients ? Text(source.coefficients->addend) : Text("нет в файле, принят 0");
  std::vector<InfoCell> cells = {Text(source.seriesName),
          Text(source.fileName),
          Text(source.path),
          Text(source.deviceLine.value_or("нет в файле")),
          Text(LabelBlockText(source)),
          multiplier,
          addend,
          Number(Kind::Count, static_cast<double>(source.readings.count)),
          ReadingCell(source.readings.first, source.readings.firstDate),
          ReadingCell(source.readings.last, source.readings.lastDate),
          Number(Kind::Count, static_cast<double>(source.size)),
          Number(Kind::Moment, source.modified),
          Text(source.sha256)};
  if (tables) cells.push_back(Text(source.layout.empty() ? "нет" : source.layout));
  return cells;
}

std::string InfoCellText(const InfoCell& cell) {
  switch (cell.kind) {
    case InfoCell::Kind::Text: return cell.text;
    case InfoCell::Kind::Count: return FloatToStr(cell.number);
    case InfoCell::Kind::Temperature: return TemperatureText(cell.number);
    case InfoCell::Kind::DateTime: return DateTimeText(cell.number);
    case InfoCell::Kind::Moment: {
      const DateParts p = DecodeDateTime(cell.number);
      return DateTimeText(cell.number) + ":" + TwoDigits(p.second);
    }
  }
  // Reached only by a kind outside the enumeration, as each case above returns.
  return {};
}

// Texts wrap in their cells, numbers and dates are shown whole.
void Fit(ColumnFit& fit, int column, const InfoCell& cell) {
  if (cell.kind == InfoCell::Kind::Text) fit.Wrapping(column, cell.text);
  else fit.OneLine(column, InfoCellText(cell));
}

// Writes from top to bottom with one running row number: the heading, the general facts, the table
// of sources and, if there are any, the files left out. Column widths are only gathered on the way
// and set at the end, because the tables share their columns.
void WriteInfoSheet(Worksheet& ws, const ReportFacts& facts) {
  ws.SetName(kInfoSheetName);
  ws.Cells(1, 1).SetValue2(kInfoHeading);
  ws.Cells(1, 1).Font().SetBold(true);
  // The columns as wide as their texts, a path or a label block up to a
  // limit of its own; the headings stand alone in their rows.
  ColumnFit fit;
  fit.SetMost(2, 60);  // a fact: the organisation, the range; a file's name
  fit.SetMost(3, 60);  // the full path
  fit.SetMost(5, 50);  // the label block
  // With the eleven fixed facts alone, these take rows 3 to 13, the heading of the sources goes to
  // row 15, the captions to 16 and the first source to 17.
  int row = 3;
  for (const InfoFact& fact : GeneralFacts(facts)) {
    Range caption = ws.Cells(row, 1);
    caption.SetValue2(fact.caption);
    caption.Font().SetBold(true);
    caption.Borders().SetLineStyle(xlContinuous);
    caption.SetVerticalAlignment(xlTop);
    fit.OneLine(1, fact.caption, true);
    Range value = ws.Cells(row, 2);
    WriteInfoCell(value, fact.value);
    value.Borders().SetLineStyle(xlContinuous);
    // Numbers and dates are set to the left as well, so that they line up with the texts in the
    // same column.
    value.SetHorizontalAlignment(xlLeft);
    value.SetVerticalAlignment(xlTop);
    value.SetWrapText(true);
    Fit(fit, 2, fact.value);
    ++row;
  }
  const int lastFactRow = row - 1;
  ++row;
  ws.Cells(row, 1).SetValue2(kSourcesHeading);
  ws.Cells(row, 1).Font().SetBold(true);
  ++row;
  const int captionRow = row;
  const bool tables = TableSources(facts);
  const std::vector<std::string> captions = SourceCaptions(tables);
  for (size_t i = 0; i < captions.size(); ++i) {
    Range caption = ws.Cells(row, static_cast<int>(i) + 1);
    caption.SetValue2(captions[i]);
    SetCaptionStyle(caption);
    fit.Caption(static_cast<int>(i) + 1, captions[i]);
  }
  ++row;
  // Writes one row of either table and moves on to the next. It looks up the captions of the
  // sources by column, so a row may not have more cells than there are captions; the four cells of
  // a file left out end well before the hash column.
  const auto writeRow = [&](const std::vector<InfoCell>& cells) {
    for (size_t i = 0; i < cells.size(); ++i) {
      Range cell = ws.Cells(row, static_cast<int>(i) + 1);
      WriteInfoCell(cell, cells[i]);
      cell.Borders().SetLineStyle(xlContinuous);
      cell.SetVerticalAlignment(xlTop);
      cell.SetWrapText(true);
      // A hash is read and compared whole.
      if (captions[i] == kSourceHashCaption) fit.OneLine(static_cast<int>(i) + 1, InfoCellText(cells[i]));
      else Fit(fit, static_cast<int>(i) + 1, cells[i]);
    }
    ++row;
  };
  for (const SourceFacts& source : facts.sources) writeRow(SourceRow(source, tables));
  if (!facts.leftOut.empty()) {
    // `row` is already the next free row, so this leaves one empty between the tables.
    ++row;
    ws.Cells(row, 1).SetValue2(kLeftOutHeading);
    ws.Cells(row, 1).Font().SetBold(true);
    ++row;
    const char* leftOutCaptions[] = {kSourceNameCaption, kSourceFileCaption, kSourcePathCaption, kLeftOutReasonCaption};
    for (int i = 0; i < 4; ++i) {
      Range caption = ws.Cells(row, i + 1);
      caption.SetValue2(leftOutCaptions[i]);
      SetCaptionStyle(caption);
      fit.Caption(i + 1, leftOutCaptions[i]);
    }
    ++row;
    for (const LeftOutSource& source : facts.leftOut)
      writeRow({Text(source.seriesName), Text(source.fileName), Text(source.path), Text(source.reason)});
  }
  // The widths go first, since the height of a wrapped text depends on the width of its column.
  fit.Apply(ws);
  ws.Range(ws.Cells(3, 1), ws.Cells(lastFactRow, 1)).AutoFitRows();
  // `row` stands one past the last row written, hence row - 1. With no sources and no files left
  // out, the range is the caption row alone.
  ws.Range(ws.Cells(captionRow, 1), ws.Cells(row - 1, 1)).AutoFitRows();
}

// The organisation stands as the author, and the program as the creator. A report without a title
// gets the program's name, so the title property is not left blank.
sheet::DocumentProperties ReportDocumentProperties(const std::string& organisation, const std::string& title,
                                                   const std::string& range, std::time_t madeAt) {
  sheet::DocumentProperties properties;
  properties.title = title.empty() ? kProgramName : title;
  properties.author = organisation;
  properties.subject = range;
  properties.creator = ProgramNameAndVersion();
  properties.created = madeAt;
  return properties;
}

}  // namespace vx
