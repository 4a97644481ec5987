#pragma once
// The command line of vexplot-report: what the user asked for, checked in full
// before any file is read, so that a mistyped option never leaves a half-made
// report behind.
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "range/RangeChoice.h"
#include "range/VisibleRange.h"
#include "state/ProgramState.h"

namespace vx::cli {

// A command line that cannot be carried out; the message is shown to the user
// with a pointer to --help, and the program ends with status 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A bound of the visualized range as typed: "dd.mm.yyyy hh:mm".
struct RangeBound {
  int day = 0, month = 0, year = 0, hour = 0, minute = 0;
  TDateTime Value() const;
};

// The style a --series option (or the row of a setup) gives one file; unset
// parts keep the row's defaults (palette colour, no marker, black outline,
// white fill, size 5, included).
struct SeriesStyle {
  std::optional<bool> include;  // the row's tick, from a setup
  std::optional<std::string> name;
  std::optional<TColor> color;
  std::optional<int> marker;  // 0..9, as the marker dialog stores it
  std::optional<TColor> markerColor;
  std::optional<TColor> markerFill;
  std::optional<int> markerSize;  // 2..72
  // The row's own alarm limits as typed (upper=, lower=, delay=,
  // total-delay=); a key not given keeps the common value. `limits` is what
  // they come to, checked, once the whole command line is read.
  std::optional<std::string> upper, lower, delay, totalDelay;
  // upper-delay=, lower-delay=, upper-total=, lower-total=: each limit's own.
  std::optional<std::string> upperDelay, lowerDelay, upperTotal, lowerTotal;
  // zone=NAME:above|below:T[:delay=MIN][:total=MIN], each key one zone; once
  // given, the row's zones are these (an empty value: none).
  std::optional<std::vector<std::string>> zones;
  std::optional<AlarmLimits> limits;
  // The layout a setup keeps for a table of another logger (its text form);
  // it reads that file before --import does.
  std::optional<std::string> layout;
};

struct CliOptions {
  bool help = false;
  bool version = false;
  bool quiet = false;
  bool pdf = false;
  bool grid = false;
  std::string outputDir;  // empty: the current directory
  std::optional<RangeBound> from, to;
  // --range: a rule taken on the day the run starts (never Fixed).
  std::optional<RangeChoice> range;
  // --setup: the report setup the other options are laid over.
  std::optional<std::string> setupFile;
  // --save-setup: write the setup the options describe instead of a report.
  std::optional<std::string> saveSetupFile;
  std::string title;
  // --import: how tables of other loggers are read ("auto" or a layout's text).
  std::string importLayout;
  std::optional<double> tempMin, tempMax;
  std::optional<int> tempStep;
  int timeAxisMode = 0;   // 0 automatic, 1 hours, 2 days
  int timeStepCount = 0;  // hours (1..23) or days (1..31)
  // Alarm limits and the statistics.
  std::optional<double> upper, lower;
  int alarmDelay = 0;            // whole minutes
  std::optional<int> alarmTotal;  // whole minutes; none: off
  // Each limit's own delays (none: the two above), and the further zones
  // (--zone, each option one zone; the first given replaces a setup's).
  std::optional<int> upperDelay, lowerDelay, upperTotal, lowerTotal;
  std::vector<AlarmZone> zones;
  bool zonesGiven = false;
  double mktActivationEnergy = kDefaultMktActivationEnergy;  // --mkt-dh, kJ/mol
  // --excursions-csv: the excursion log as CSV, "-" for standard output.
  std::optional<std::string> excursionsCsv;
  // What was done about the excursions, from a setup.
  std::vector<ExcursionExplanation> explanations;
  bool stats = false;            // the sheet "Статистика" and the PDF's page
  std::optional<std::string> statsCsv;  // "-" for standard output
  bool failOnAlarm = false;
  // The sheet "Сведения" and the PDF's last pages; the organisation they name.
  bool info = false;
  std::string organisation;
  // The sheet "Журнал" and the PDF's journal pages, at these set times.
  bool journal = false;
  std::vector<JournalTime> journalTimes = kDefaultJournalTimes;
  // Check the sources of a filed report instead of making one: the
  // positional arguments are then the report and, if given, the folder to
  // look for moved files in.
  bool verify = false;
  // --sign: the signer's PKCS#12 file; the PDF is then signed, and made
  // with its facts (--pdf and --info are implied).
  std::optional<std::string> signCertificate;
  // --sign-as: the signature's meaning as typed ("составил", "проверил").
  std::optional<std::string> signAs;
  // --sign-password-file: the certificate's password in a file only its
  // owner may read; without it the terminal is asked.
  std::optional<std::string> signPasswordFile;
  // --countersign: add a signature to this signed report instead of making one.
  std::optional<std::string> countersign;
  // --register and --register-check: list or check the register of
  // reports instead of making one; --csv lists it as CSV.
  bool registerList = false;
  bool registerCheck = false;
  bool csv = false;
  // Keyed by the file's position among the FILE arguments, from 1.
  std::map<int, SeriesStyle> series;
  // The positional arguments: the FILEs of a report.
  std::vector<std::string> files;
  // The options the command line gave, by their long names ("--upper"), so
  // that what was typed can win over values taken from elsewhere.
  std::set<std::string> given;
  bool Given(const std::string& name) const { return given.count(name) != 0; }
};

// Throws UsageError. --help and --version end the parsing of options at once
// and need no FILE. The options are those of the table in cli/OptionTable.cpp.
// With --setup the setup file is read (a wrong one is a UsageError naming
// it) and its values are the options' starting point: every option given
// beside it wins, FILEs given beside it replace its files and take the looks
// of its rows by file name.
CliOptions ParseArguments(const std::vector<std::string>& args);

std::string UsageText();
std::string VersionText();

// Pieces of the parsing, also used on their own.
RangeBound ParseRangeBound(const std::string& text, bool isEnd);
// "last-days=N", "last-month", "this-month", "loaded".
RangeChoice ParseRangeRule(const std::string& text);
TColor ParseColor(const std::string& text);          // "#RRGGBB" -> 0x00BBGGRR
int ParseMarkerName(const std::string& text);         // "circle" -> 4
// "R:KEY=VALUE,..." merged into `series`.
void ParseSeriesOption(const std::string& text, std::map<int, SeriesStyle>& series);
// "NAME:above|below:T[:delay=MIN][:total=MIN]" ("Действие:above:30:delay=60");
// `option` names where it was typed in the message of a wrong one. The
// name may hold ":"; a zone without a rule has a delay of 0.
AlarmZone ParseZone(const std::string& option, const std::string& text);
// The common limits, delays and zones the options give.
AlarmLimits CommonLimitsOf(const CliOptions& options);

// The chart settings and alarm limits as the settings dialog would store them.
void ApplyChartSettings(const CliOptions& options, ProgramState& state);
// Colour, marker and own limits of grid row `row`; the name, if any, is
// returned through `seriesName`.
void ApplySeriesStyle(const SeriesStyle& style, int row, ProgramState& state,
                      std::string& seriesName);
// The six selector texts of a bound pair.
void SetRangeTexts(const RangeBound& bound, bool isEnd, RangeTexts& texts);

}  // namespace vx::cli
