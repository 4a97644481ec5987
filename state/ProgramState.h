#pragma once
// The one program-wide state, shared by reference with every window. Row r of
// the file grid (r >= 1) is entry r - 1 of SourceFiles and index r of every
// per-row table.
#include <algorithm>
#include <array>
#include <map>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/DateTime.h"
#include "loggerfile/FileSummary.h"
#include "stats/AlarmLimits.h"
#include "stats/ExcursionLog.h"
#include "stats/Journal.h"
#include "stats/Statistics.h"

namespace vx {

using TColor = std::uint32_t;  // 0x00BBGGRR, red in the low byte

constexpr int kMaxFileRows = 100;
constexpr int kStyleTableSize = 256;
constexpr double AxisAuto = 999999.0;

// Default series colours of rows 1..20.
extern const std::array<TColor, 20> kDefaultPalette;

struct ProgramState {
  // Per-row tables. SeriesInclude has rows 0..100, the style tables rows
  // 1..256 (index 0 unused).
  std::array<std::uint8_t, kMaxFileRows + 1> SeriesInclude{};
  std::array<TColor, kStyleTableSize + 1> SeriesColor{};
  std::array<std::int32_t, kStyleTableSize + 1> SeriesMarkerStyle{};
  std::array<TColor, kStyleTableSize + 1> SeriesMarkerForeColor{};
  std::array<TColor, kStyleTableSize + 1> SeriesMarkerBackColor{};
  std::array<std::int32_t, kStyleTableSize + 1> SeriesMarkerSize{};
  // A row's own alarm limits and delays, in place of the common ones for its
  // series; none: the common ones. Reset with the colours.
  std::array<std::optional<AlarmLimits>, kStyleTableSize + 1> SeriesLimits{};
  // The earliest and the latest reading of a row's file, as its load found
  // them; none for a file without readings. The loaded range is made of
  // them again when a row is removed.
  using ReadingExtent = vx::ReadingExtent;
  std::array<std::optional<ReadingExtent>, kMaxFileRows + 1> SeriesExtent{};
  // The layout a row's file is read with, in its reader's text form: empty
  // for a logger file, a table's layout (TableLayoutText) for a table.
  std::array<std::string, kMaxFileRows + 1> SeriesLayout{};
  // Layouts of tables confirmed for one file, by their header's signature:
  // the next file of the same header loads without asking.
  std::map<std::string, std::string> TableLayouts;
  // The layouts of the remembered files that are tables, by their paths, as
  // the settings file gives them: the start-up reload reads each such file
  // with its layout.
  std::map<std::string, std::string> RememberedLayouts;
  // How the load reads a table no layout is remembered for: empty, it is
  // not loaded (the window asks); "auto", with the layout found when nothing
  // is in doubt; else that layout's text, for every table.
  std::string ImportLayout;
  // Rows whose tick the range rule took on a range picked in the chart
  // window: a later range that covers the file again, wherever it is set,
  // gives the tick back. A row unticked by hand is never one of them.
  std::array<bool, kMaxFileRows + 1> SeriesUntickedByZoom{};
  // Set for a row whose file was not found when its setup was opened: the
  // row stays in the list greyed and unticked with "файл не найден", out of
  // the report, the chart window and the statistics, until the file is
  // pointed to ("Указать файл..."). The value is the tick the setup gave the
  // row, which a save of the setup keeps and the file found gives back.
  std::array<std::optional<bool>, kMaxFileRows + 1> SeriesMissingTick{};

  std::vector<std::string> SourceFiles;
  // Remembered files the start-up reload could not load (a drive not mounted
  // today, a file moved away): they get no row, but the settings file keeps
  // them in their place so they come back on a later start. `before` is the
  // number of SourceFiles entries written ahead of the path.
  struct RememberedFile {
    std::size_t before = 0;
    std::string path;
    std::string layout;  // a table's layout (SeriesLayout); empty for a logger file
  };
  std::vector<RememberedFile> UnloadedRememberedFiles;

  // One row as a setup describes it: the file and the row's look.
  struct RowSetup {
    std::string path;
    bool include = true;
    std::string name;
    // None: the palette's colour of the row the file gets, as a load gives it.
    std::optional<TColor> color;
    std::int32_t marker = 0;
    TColor markerColor = 0;
    TColor markerFill = 0xFFFFFF;
    std::int32_t markerSize = 5;
    // The row's own alarm limits; none: the common ones.
    std::optional<AlarmLimits> limits;
    // The layout its file is read with (SeriesLayout): empty for a logger file.
    std::string layout;
    bool operator==(const RowSetup&) const = default;
  };
  // Rows of the setup opened last whose files could not be loaded: they get
  // no grid row, but saving the setup again writes them back in their places
  // (`before` as for the remembered files), so a file that is away today is
  // not lost from the setup. Reset forgets them with the rows.
  struct KeptSetupRow {
    std::size_t before = 0;
    RowSetup row;
  };
  std::vector<KeptSetupRow> UnloadedSetupRows;
  std::string StartupDir;
  std::int32_t MarkerRow = 0;

  // Chart settings.
  std::string VerticalGridlines = "false";
  std::int32_t TimeAxisMode = 0;
  std::string TimeStepIndex;
  double TimeAxisStep = AxisAuto;
  std::int32_t TempAxisStep = 0;
  double TempAxisMin = AxisAuto;
  double TempAxisMax = AxisAuto;

  // Alarm limits in °С (none when not set), the alarm delay and the total
  // delay (none: off) in whole minutes, and the main window's statistics
  // sheet box. Unlike the chart settings they are remembered in the settings
  // file, and Reset keeps them: they belong to the store being watched, not
  // to the files loaded.
  std::optional<double> UpperLimit;
  std::optional<double> LowerLimit;
  std::int32_t AlarmDelay = 0;
  std::optional<std::int32_t> AlarmTotalDelay;
  // Each limit's own delays where a procedure gives it one (none: the two
  // above), the further alarm zones, and the energy of activation of the
  // kinetic temperature (kJ/mol); remembered and kept by Reset as the
  // limits are.
  std::optional<std::int32_t> UpperAlarmDelay, LowerAlarmDelay;
  std::optional<std::int32_t> UpperTotalDelay, LowerTotalDelay;
  std::vector<AlarmZone> AlarmZones;
  double MktActivationEnergy = kDefaultMktActivationEnergy;
  bool StatisticsSheet = false;
  // What was done about the excursions, each tied to its logger, zone and
  // start; kept in setups, shown in the log of every report that holds its
  // excursion. Reset keeps them: they belong to the loggers, not to the
  // files loaded today.
  std::vector<ExcursionExplanation> Explanations;

  // The main window's box "Сведения об отчете" (the sheet "Сведения" and the
  // PDF's last pages) and the organisation the report names as its maker,
  // set in the chart settings dialog. Remembered and kept by Reset, as the
  // limits are.
  bool ReportInfo = false;
  std::string Organisation;
  // The signer's certificate file (PKCS#12) the box "Подписать PDF" signs
  // with, chosen once; remembered and kept by Reset. Its password never is.
  std::string SigningCertificate;

  // The main window's box "Журнал температуры" (the sheet "Журнал" and the
  // PDF's journal pages) and the set times of the journal, which a setup or
  // the command line may give. Remembered and kept by Reset, as the boxes are.
  bool Journal = false;
  std::vector<JournalTime> JournalTimes = kDefaultJournalTimes;

  // Texts exchanged between the grid and the label dialogs.
  std::string EditedSeriesName;
  std::string EditedDeviceLine;
  std::vector<std::string> LabelBlockLines;

  // The main window's fields: the loaded range, the last reading time the
  // loader parsed, the day cursor of the range rebuild and the row the next
  // loaded file fills.
  TDateTime min = 0;
  TDateTime m = 0;
  TDateTime a = 0;
  TDateTime tm = 0;
  std::int32_t StrokaSt = 1;
  // min and m hold a loaded reading. Kept apart from their values: 0 is the
  // time of a reading at 30.12.1899 00:00 as well, and taken for "nothing
  // loaded" it would let the next reading replace the earliest one.
  bool AnyReadingLoaded = false;

  // Place and size of the chart window, remembered between runs: as Qt
  // saves a window's geometry (`geometry`, base64: the place, the normal
  // size of a maximised window, the screen), or as x, y, width and height
  // from a settings file of an earlier version; width 0 and no geometry
  // while none is known. Reset leaves it.
  struct WindowPlace {
    int x = 0, y = 0, width = 0, height = 0;
    std::string geometry;
    bool operator==(const WindowPlace&) const = default;
    bool Known() const { return width > 0 || !geometry.empty(); }
  };
  WindowPlace PreviewWindowPlace;

  ProgramState();

  // Chart settings, colour palette and marker defaults (the part of Reset that
  // also runs at start).
  void InitDefaults();
  // The state part of Reset: loaded range, file list (with the remembered
  // files and the setup's rows that were not loaded) and row counter, then
  // InitDefaults.
  // TimeAxisMode, TimeStepIndex, SeriesInclude and StartupDir stay.
  void Reset();

  int FileRowCount() const { return StrokaSt - 1; }
  // min and m widened to take in a file's readings.
  void WidenLoadedRange(const ReadingExtent& extent);

  // True for a row kept in the list whose file was not found.
  bool FileMissing(int row) const {
    return row >= 1 && row <= kMaxFileRows && SeriesMissingTick[static_cast<size_t>(row)].has_value();
  }

  // True when the file of some row was loaded (not only rows kept for files
  // not found).
  bool HasLoadedFile() const;

  // Takes file row `row` out of the list as if its file had never been
  // loaded: the rows after it move up with their looks, ticks and own
  // limits, the tables' entry freed by the last row gets its defaults again,
  // the loaded range is made of the rows that stay, and the remembered files
  // and setup rows not loaded keep their places among the others.
  void RemoveRow(int row);

  // The limits of the settings dialog, and those a row's series is judged
  // by: its own where it has them.
  AlarmLimits CommonLimits() const;
  AlarmLimits LimitsOfRow(int row) const;
  // The settings dialog's limits stored, every field of them.
  void SetCommonLimits(const AlarmLimits& limits);
};

// An organisation's name as it is kept, however it was typed: one line
// (control characters become blanks), no blanks around it.
std::string OrganisationName(const std::string& typed);

// `loaded` with the entries of `kept` put back in their places: an entry kept
// with `before` = n follows the first n entries of `loaded`; `itemOf` gives
// the entry's item.
template <class T, class Kept, class ItemOf>
std::vector<T> WithKeptInPlace(const std::vector<T>& loaded, std::vector<Kept> kept, ItemOf itemOf) {
  std::stable_sort(kept.begin(), kept.end(),
                   [](const Kept& x, const Kept& y) { return x.before < y.before; });
  std::vector<T> all;
  all.reserve(loaded.size() + kept.size());
  auto next = kept.begin();
  for (std::size_t i = 0; i <= loaded.size(); ++i) {
    for (; next != kept.end() && (next->before <= i || i == loaded.size()); ++next)
      all.push_back(itemOf(*next));
    if (i < loaded.size()) all.push_back(loaded[i]);
  }
  return all;
}

}  // namespace vx
