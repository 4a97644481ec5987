#pragma once
// What a report says about itself, for whoever files or checks it: who made
// it, when, with which program and under which limits, and each source file
// as it stood when its readings were taken (the device line, the label block
// and the coefficients as the file states them, the readings used, size,
// modification time and SHA-256). The sheet "Сведения" and the PDF's last
// pages show the same facts, and the document properties of both files
// name the report.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "loggerfile/CoefficientLine.h"
#include "range/VisibleRange.h"
#include "spreadsheet/Spreadsheet.h"
#include "state/ProgramState.h"
#include "stats/Statistics.h"

namespace vx {

inline constexpr const char* kInfoSheetName = "Сведения";
inline constexpr const char* kInfoHeading = "Сведения об отчете";
inline constexpr const char* kSourcesHeading = "Источники";
// Captions of the sources table that a check of the sources finds its columns by.
inline constexpr const char* kSourceNameCaption = "Ряд";
inline constexpr const char* kSourceFileCaption = "Файл";
inline constexpr const char* kSourcePathCaption = "Полный путь";
inline constexpr const char* kSourceSizeCaption = "Размер файла, байт";
inline constexpr const char* kSourceHashCaption = "SHA-256";
inline constexpr const char* kSignatureLines[] = {
    "Составил: ______________ (Ф.И.О., подпись, дата)",
    "Проверил: ______________ (Ф.И.О., подпись, дата)",
};

// The readings of a source that went into the report: their number and the
// earliest and latest reading, as the statistics take them: by the date
// cells the sheet holds as dates, whatever the order of the file's lines.
struct SourceReadings {
  std::size_t count = 0;
  // Without a date cell, the first and the last date text as the sheet keeps
  // it ("05.03.2014 9:00x"), in file order.
  std::string first, last;
  // The earliest and the latest date cell's number; the texts above then
  // stay unused.
  std::optional<double> firstDate, lastDate;
};
// Takes one reading's date cell into `readings`: its number where the sheet
// holds a date, else its text.
void CountSourceReading(SourceReadings& readings, const std::optional<double>& date, std::string text);

struct SourceFacts {
  std::string seriesName;
  std::string fileName;
  std::string path;  // absolute
  std::optional<std::string> deviceLine;
  std::vector<std::string> labelBlock;
  bool labelBlockCut = false;  // longer than a report shows
  std::optional<CoefficientTexts> coefficients;  // as the file writes them
  SourceReadings readings;
  std::uint64_t size = 0;
  TDateTime modified = 0;  // local time, to the second
  std::string sha256;      // 64 lowercase hexadecimal digits
  // The layout a table of another logger was read with (its text form, as
  // --import and a setup take it); empty for a logger file.
  std::string layout;
};

// A ticked row that failed in the run and so is not in the report.
struct LeftOutSource {
  std::string seriesName;
  std::string fileName;
  std::string path;  // absolute
  std::string reason;
};

struct ReportFacts {
  std::string organisation;
  std::string title;
  std::string range;       // "05.03.2014 09:00 - 12.03.2014 17:30"
  std::time_t madeAt = 0;
  std::string program;     // "Vexplot 1.0"
  std::string user, computer;
  AlarmLimits limits;
  double mktActivationEnergy = kDefaultMktActivationEnergy;  // kJ/mol
  std::vector<SourceFacts> sources;  // charted series in grid order
  std::vector<LeftOutSource> leftOut;  // in grid order
};

// A fact as a cell holds it and as a page prints it.
struct InfoCell {
  enum class Kind { Text, Count, Temperature, DateTime, Moment };  // Moment: to the second
  Kind kind = Kind::Text;
  double number = 0;
  std::string text;
};
struct InfoFact {
  std::string caption;
  InfoCell value;
};

// The range as the report names it everywhere: "05.03.2014 09:00 - 12.03.2014 17:30".
std::string RangeText(const RangeBounds& bounds);
// A moment as the local date and time, to the second.
TDateTime LocalDateTime(std::time_t t);
// The facts of a run, without its sources yet.
ReportFacts StartReportFacts(const ProgramState& state, const std::string& title, const RangeTexts& range,
                             std::time_t madeAt);
// A source file read once more as it stands: its bytes hashed, its header
// taken as the file states it. Throws FileError when it cannot be read.
// `layout`: a table's layout, kept with the facts.
SourceFacts ReadSourceFacts(const std::string& path, const std::string& seriesName, const SourceReadings& readings,
                            const std::string& layout = {});
// SHA-256 of a file's bytes, read in pieces, as lowercase hexadecimal.
// Throws FileError when it cannot be read.
std::string FileSha256(const std::string& path);

// The user's login name and the computer's name; empty when unknown.
std::string LoginName();
std::string ComputerName();

inline constexpr const char* kLeftOutHeading = "Не вошли в отчет";
inline constexpr const char* kLeftOutReasonCaption = "Причина";
// The row's series name and its file, named as a source is.
LeftOutSource MakeLeftOutSource(const std::string& path, const std::string& seriesName, const std::string& reason);

// The facts before the sources table, the table's captions and a source's row.
std::vector<InfoFact> GeneralFacts(const ReportFacts& facts);
// With `tables` (some source is a table, TableSources), one more column
// after the hash: the layout each table was read with ("нет" for a logger
// file); a report of logger files only has the columns it always had.
inline constexpr const char* kSourceLayoutCaption = "Разметка таблицы";
bool TableSources(const ReportFacts& facts);
std::vector<std::string> SourceCaptions(bool tables = false);
std::vector<InfoCell> SourceRow(const SourceFacts& source, bool tables = false);
// A cell as a page prints it: numbers with the decimal comma, date-times
// "dd.mm.yyyy hh:mm" (a moment with its seconds).
std::string InfoCellText(const InfoCell& cell);

// Names the sheet "Сведения" and writes the facts, then the sources table,
// then the rows left out under their heading, apart from the sources by an
// empty row (a check of the sources reads the table to its first empty row).
void WriteInfoSheet(sheet::Worksheet& ws, const ReportFacts& facts);

// The document properties of a report's workbook and PDF: the chart's title
// (or the program's name), the organisation as author, the range as subject,
// the program and its version as creator, the time of the report.
sheet::DocumentProperties ReportDocumentProperties(const std::string& organisation, const std::string& title,
                                                   const std::string& range, std::time_t madeAt);

}  // namespace vx
