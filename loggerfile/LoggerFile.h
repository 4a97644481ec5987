#pragma once
// Logger read-out files: the line kinds, the device test, the one-pass summary
// reader used by loading, the label-block reader used by the grid, the reader
// of what a file states about itself that the report's facts take, and the
// reading-line helpers the report uses for its own pass over a file.
//
// Files come in Windows-1251 (the read-out package) or UTF-8 (newer tools),
// with CR LF or LF alone. Key words are recognised in either encoding; texts
// handed back (label, label block, device line, reading texts) are UTF-8.
// Nothing here depends on the machine's locale: date-times are read day first.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Convert.h"
#include "common/DateTime.h"
#include "common/TextFile.h"

namespace vx {

// Line kinds, recognised by these exact texts at the line's first character.
inline constexpr std::string_view kDeviceLineKey = "Устройство -";
inline constexpr std::string_view kAcceptedDeviceKey = "Устройство - 21";
inline constexpr std::string_view kLabelLineKey = "Ярлык";
inline constexpr std::string_view kLabelBlockEndKey = "Данные считаны:";
inline constexpr std::string_view kCoefficientLineKey = "Коэффициенты:";
inline constexpr std::string_view kTableStartKey = "Значения температуры";

// Markers inside the coefficient line.
inline constexpr std::string_view kMultiplierKey = "Мультипликативный:";
inline constexpr std::string_view kAddendKey = "; Аддитивный:";

// True when a line of the file begins with kAcceptedDeviceKey (further digits
// after the 21 pass too). Throws FileError when the file cannot be read.
bool PassesDeviceTest(const std::string& path);

// The earliest and the latest reading of a file, whatever their order in it:
// what decides whether a file lies in a range.
struct ReadingExtent {
  TDateTime earliest = 0, latest = 0;
  bool operator==(const ReadingExtent&) const = default;
};

struct FileSummary {
  std::string label;      // the line after the last label line; empty if none
  std::string firstText;  // positions 2.. up to two before the first "-" of the first reading line
  std::string lastText;   // the same of the last non-empty reading line
  // None for a file without readings. Every time counts, 30.12.1899 00:00
  // (the day count 0) as any other.
  std::optional<ReadingExtent> extent;
  TDateTime lastTime = 0;  // time of the last reading line read
};

// The lines of a file's bytes as they come, in pieces of any size, by
// ForEachLine's rules: a line, its CR LF and the byte-order mark may each
// cross a piece's end. A line wholly inside a piece is handed over where it
// stands; only the line going on at a piece's end is held, as much of it as
// its reader wants. It also keeps whether every byte is valid UTF-8, which
// decides how the texts cut from the file decode. Its template members are
// defined beside the readers below, the only ones that use it.
class PieceLines {
 public:
  // The first `keyBytes` of a line going on are always held: enough of its
  // beginning to tell its kind.
  explicit PieceLines(std::size_t keyBytes) : keyBytes_(keyBytes) {}
  // Calls line(text, whole) for every line the piece ends; `whole` is false
  // for the beginning of a line longer than was held. Of a line going on at
  // the piece's end, wanted(beginning) bytes are held once its first
  // keyBytes are.
  template <class Line, class Wanted>
  void Add(std::string_view piece, Line&& line, Wanted&& wanted);
  // Once, after the last piece: the last line, when nothing ends it.
  template <class Line>
  void Finish(Line&& line);
  // Every byte so far is valid UTF-8; after Finish, every byte of the file.
  bool Utf8() const { return utf8_; }
  // True for a line handed over from what was held: its bytes go once the
  // call ends, where a line inside a piece stays until the piece goes.
  bool Holds(std::string_view line) const { return line.data() == line_.data(); }
  // The line handed over is longer than kMaxLineBytes: no line of a logger
  // file is, and only its first kMaxLineBytes were held.
  bool TooLong() const { return tooLong_; }

 private:
  template <class Line, class Wanted>
  void AddText(std::string_view piece, Line& line, Wanted& wanted);
  template <class Line, class Wanted>
  void Take(std::string_view bytes, Line& line, Wanted& wanted);
  template <class Wanted>
  void Hold(std::string_view bytes, Wanted& wanted);
  template <class Line>
  void HandOver(Line& line);
  std::string_view Start(std::string_view piece);
  void CheckUtf8(std::string_view piece);

  std::size_t keyBytes_;
  std::string start_;         // the file's first bytes, until a byte-order mark can be told
  bool started_ = false;
  TextDecoder decoder_;
  std::string line_;          // the line going on at the last piece's end, as much as is wanted
  bool lineCut_ = false;      // more of it went by than was held
  std::size_t lineBytes_ = 0; // all of it that went by, held or not
  bool lastCr_ = false;       // the last byte of it that went by is a CR
  bool tooLong_ = false;
  bool utf8_ = true;          // every byte so far is valid UTF-8
  std::string utf8Tail_;      // a character begun at the last piece's end
};

// Reading times of one file share their date for many lines in a row; the
// last date's day count is kept so that most lines need no calendar work.
struct ReadingDateCache {
  char text[10] = {};
  double days = 0;
  bool valid = false;
};

// Reads one file in one pass: its label, reading texts and extent, which the
// loader folds into the loaded range. Throws FileError when the file cannot
// be read, ConversionError when a reading line's time cannot be read (the
// conversion error, then a line naming the path and the line number). The
// file is read in pieces of 1 MB; it takes the memory of a piece and of the
// texts the summary hands back, whatever its size.
FileSummary ReadSummary(const std::string& path);

// ReadSummary from a file's bytes as they come, in pieces of any size. It
// holds only what the summary needs, never the file: the label line, the
// reading texts, and of the line going on at a piece's end its beginning
// (of a reading line, as far as its first "-").
class SummaryReader {
 public:
  // `path` only names the file in an error.
  explicit SummaryReader(std::string path);
  void Add(std::string_view piece);
  // Once, after the last piece.
  FileSummary Finish();

 private:
  void Line(std::string_view line);
  std::size_t LineWanted(std::string_view beginning) const;
  void KeepLast();

  PieceLines lines_;
  std::string path_;
  FileSummary summary_;
  // The texts as the file writes them; the last one where it stands, in the
  // piece being read or in lastKept_.
  std::string label_, first_, lastKept_;
  std::string_view last_;
  bool labelPending_ = false, inTable_ = false;
  std::size_t lineNumber_ = 0;
  ReadingDateCache cache_;
};

struct LabelBlock {
  // Lines after each label line up to and including the next "Данные считаны:" line.
  std::vector<std::string> lines;
  // The file's last line that begins with "Устройство -", if any.
  std::optional<std::string> deviceLine;
  // Lines past the reader's limits were left out.
  bool cut = false;
};
// Read in pieces, as ReadSummary is. Throws FileError when the file cannot be read.
LabelBlock ReadLabelBlock(const std::string& path);
// The same from a file's bytes already read.
LabelBlock LabelBlockOf(std::string_view bytes);

// File name without directory, with the first occurrence of its extension
// text (from the last "." of the name on) removed: "/d/report.txt.txt" -> "report.txt".
std::string SeriesNameFromPath(const std::string& path);

// The logger a file was read out from, which the explanations of its
// excursions are tied to: the serial number its device line states
// ("Устройство - 21, серийный номер 10002" gives "10002"), so that a later
// read-out of the same logger is known; else the file's name ("Камера 1.txt").
std::string LoggerIdentity(const std::optional<std::string>& deviceLine, const std::string& path);

// The grid's interval text: firstText + " - " + lastText,
// e.g. "05/03/2014 09:00 - 12/03/2014 17:30".
std::string MakeIntervalText(const FileSummary& summary);

// The one way a day count and a clock time make a date-time in this program:
// days + hour / 24 + (minute / 24) / 60 (the time counts backwards from a
// negative day count, as the date system does before 1899-12-30). Reading
// times and the visualized range's bounds are both composed with it, so that
// a reading at a bound compares equal to it.
TDateTime ComposeDateTime(double days, int hour, int minute);

// Reads a "dd/mm/yyyy hh:mm" text day first (one or two digits for day, month,
// hour and minute, two or four for the year, blanks around allowed), with
// `dateSeparator` between the date's parts. False when it is no valid date-time.
bool TryParseReadingTime(std::string_view text, TDateTime& t, char dateSeparator = '/');

// The reading time of a reading line: positions 2 to 17 (as much of them as
// the line has). False when they are no valid date and time (a date alone is not).
bool TryReadingTime(std::string_view line, TDateTime& t);
// Positions 2 to 17 of a reading line (clipped to the line), as a view into it.
std::string_view ReadingTimeField(std::string_view line);
// Positions 2 to 18 of a reading line (the data sheet's date-time text before
// its "/" are turned into "."), clipped to the line.
std::string_view ReadingDateTimeText(std::string_view line);
// The temperature field, positions 20 to 27 (never past 27; shorter or empty
// when the line is shorter), as a view into the line.
std::string_view TemperatureField(std::string_view line);

// The two coefficient texts of a coefficient line, cut as the report does:
// the multiplier starts one character after "Мультипликативный:" and ends
// before "; Аддитивный:"; the addend starts after "Аддитивный:" and ends before
// the line's last character. Blanks are removed and "." becomes ",".
// A malformed line (either marker missing, or the addend marker before the
// multiplier) gives two empty texts: they do not convert, so the report's
// row fails when it converts them, while a later well-formed coefficient
// line in the same file still replaces them. `line` is UTF-8.
struct CoefficientTexts {
  std::string multiplier, addend;
};
CoefficientTexts ParseCoefficientLine(std::string_view line);
// The two texts cut the same way but as the line writes them: blanks around
// a value trimmed, nothing else changed ("1.5", "-0.5").
CoefficientTexts CutCoefficientLine(std::string_view line);

// The coefficient line a report applies to a file's readings, cut as the
// file writes it: the last one before the readings table (every earlier one
// is replaced by it). nullopt when the file has none. UTF-8.
std::optional<CoefficientTexts> StatedCoefficients(std::string_view bytes);

// How much of a label block is kept: its first lines, at most `lines` of
// them and at most `text` bytes of their UTF-8 text in all.
struct LabelBlockLimits {
  std::size_t lines = SIZE_MAX;
  std::size_t text = SIZE_MAX;
};

// What a file states about itself: its label block and device line
// (LabelBlockOf) and the coefficients a report applies (StatedCoefficients).
struct StatedFacts {
  LabelBlock block;
  std::optional<CoefficientTexts> coefficients;
};

// StatedFacts from a file's bytes as they come, in pieces of any size (a
// line or a character may cross a piece's end), decoded as the whole file
// decodes. It holds only what the facts need, never the file: a file of any
// size is read in the memory of its pieces.
class StatedFactsReader {
 public:
  explicit StatedFactsReader(LabelBlockLimits limits = {});
  void Add(std::string_view piece);
  // Once, after the last piece.
  StatedFacts Finish();

 private:
  std::size_t LineWanted(std::string_view beginning) const;
  void Line(std::string_view line, bool whole);

  LabelBlockLimits limits_;
  PieceLines lines_;
  bool collecting_ = false, inTable_ = false;
  // Raw label-block lines kept while they may fit the limits (their UTF-8
  // text is never shorter), and whether a line was left out after them.
  std::vector<std::string> blockLines_;
  std::size_t blockBytes_ = 0;
  bool blockLeftOut_ = false;
  std::optional<std::string> deviceLine_, coefficientLine_;
};
StatedFacts StatedFactsOf(std::string_view bytes, LabelBlockLimits limits = {});

// True when `line` (raw bytes of a file line, in either encoding) begins with
// `key` (one of the key texts above, UTF-8).
bool LineBeginsWith(std::string_view line, std::string_view key);

}  // namespace vx
