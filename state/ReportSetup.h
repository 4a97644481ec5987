#pragma once
// A report setup (".vxsetup"): everything a report depends on, to make it
// again next month or from the command line. UTF-8 JSON written and read with
// Qt's JSON classes. A setup comes from outside: every value is checked while
// it is read, and a setup with one wrong value is refused whole.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "range/RangeChoice.h"
#include "state/ProgramState.h"
#include "stats/AlarmLimits.h"
#include "stats/ExcursionLog.h"

namespace vx {

inline constexpr int kSetupFormat = 1;
inline constexpr const char* kSetupExtension = ".vxsetup";
// Larger files are no setup a person or the program wrote.
inline constexpr long long kMaxSetupFileSize = 16 * 1024 * 1024;

struct ReportSetup {
  // The files in grid order, paths absolute.
  std::vector<ProgramState::RowSetup> rows;
  RangeChoice range;
  std::string title;

  // The chart settings as the settings dialog stores them.
  bool verticalGridlines = false;
  int timeAxisMode = 0;   // 0 automatic, 1 hours, 2 days
  int timeStepCount = 1;  // hours 1..23 or days 1..31 (modes 1 and 2)
  int tempAxisStep = 0;   // 0 automatic
  double tempAxisMin = AxisAuto, tempAxisMax = AxisAuto;
  // The common alarm limits, delays and zones; a row may have its own.
  AlarmLimits limits;
  double mktActivationEnergy = kDefaultMktActivationEnergy;  // kJ/mol
  // What was done about the excursions of the setup's loggers.
  std::vector<ExcursionExplanation> explanations;

  // The organisation the report names as its maker, as the settings dialog
  // keeps it (one line).
  std::string organisation;

  bool statisticsSheet = false;
  bool reportInfo = false;  // "Сведения об отчете"
  bool pdf = false;
  // "Журнал температуры" and its set times.
  bool journal = false;
  std::vector<JournalTime> journalTimes = kDefaultJournalTimes;
  // The save directory; a setup without one leaves the present one.
  std::optional<std::string> saveDir;

  bool operator==(const ReportSetup&) const = default;
};

// A setup file that cannot be read or is refused; the text names the file
// and, for a wrong value, the first wrong field.
class SetupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads and checks the setup at `path`; relative paths in it are taken from
// its folder. Throws SetupError.
ReportSetup ReadSetupFile(const std::string& path);

// The checks of ReadSetupFile on the file's bytes. Throws SetupError whose
// text is the fault alone ("поле files[2].color: ..."), without the file.
ReportSetup ParseSetup(const std::string& bytes, const std::string& setupDir);

// The file's text: paths below `setupDir` relative to it, others absolute.
std::string SetupJson(const ReportSetup& setup, const std::string& setupDir);

// Writes the setup to `path`, replacing a previous file only by a complete
// new one. Throws SetupError naming the file.
void WriteSetupFile(const std::string& path, const ReportSetup& setup);

// True for a file name that ends in ".vxsetup" (any case).
bool IsSetupFileName(const std::string& path);

// The colour as "#RRGGBB" and back; the names of the marker kinds 0..9
// ("none", "square", ..., "plus", in the order of the marker dialog's list)
// and back, any case. The command line's options use the same texts.
inline constexpr int kMarkerKinds = 10;
std::string ColorHex(TColor color);
std::optional<TColor> ColorFromHex(const std::string& text);
std::string MarkerName(int marker);
std::optional<int> MarkerFromName(const std::string& name);

}  // namespace vx
