/*
 * Translates between a saved report setup and the command line's options, in both directions.
 * OptionsFromSetup yields options over which the command line is read again, so it looks at
 * `given` only for the setup file, the files and --range. SetupFromOptions goes the other way and
 * makes the paths absolute. The two must be changed together: a field copied in one and not in the
 * other is lost when a setup is read and saved again.
 */
#include "cli/SetupOptions.h"

#include <filesystem>

#include "common/DateTime.h"
#include "common/TextFile.h"
#include "loggerfile/SeriesName.h"

namespace vx::cli {
namespace {

namespace fs = std::filesystem;

SeriesStyle StyleOf(const ProgramState::RowSetup& row) {
  SeriesStyle style;
  style.include = row.include;
  style.name = row.name;
  style.color = row.color;
  style.marker = row.marker;
  style.markerColor = row.markerColor;
  style.markerFill = row.markerFill;
  style.markerSize = row.markerSize;
  style.limits = row.limits;
  // An empty layout stays unset, like that of a series given none; SetupFromOptions turns unset
  // back into empty.
  if (!row.layout.empty()) style.layout = row.layout;
  return style;
}

// Nothing finer than the minute is kept, as in a bound typed on the command line.
RangeBound BoundOf(TDateTime value) {
  const DateParts p = DecodeDateTime(value);
  return {p.day, p.month, p.year, p.hour, p.minute};
}

std::string FileName(const std::string& path) { return fs::path(path).filename().string(); }

std::string Absolute(const std::string& path, const std::string& currentDir) {
  const fs::path p(path);
  // Tidied as text alone: "../in/a.csv" from /data/out becomes /data/in/a.csv, without following
  // symbolic links.
  return (p.is_absolute() ? p : fs::path(currentDir) / p).lexically_normal().string();
}

}  // namespace

CliOptions OptionsFromSetup(const ReportSetup& setup, const CliOptions& given) {
  CliOptions options;
  options.setupFile = given.setupFile;
  if (given.files.empty()) {
    for (size_t i = 0; i < setup.rows.size(); ++i) {
      options.files.push_back(setup.rows[i].path);
      options.series[static_cast<int>(i) + 1] = StyleOf(setup.rows[i]);
    }
  } else {
    // The files themselves come from the command line when it is read again.
    std::vector<bool> taken(setup.rows.size(), false);
    for (size_t f = 0; f < given.files.size(); ++f) {
      const std::string name = FileName(given.files[f]);
      for (size_t i = 0; i < setup.rows.size(); ++i) {
        // Matched by file name alone, so a file in another folder still finds its style. A row
        // serves one file: with a/x and b/x given and two rows named x, the first file takes the
        // first row and the second file the other. A file without a match gets no style.
        if (taken[i] || FileName(setup.rows[i].path) != name) continue;
        taken[i] = true;
        options.series[static_cast<int>(f) + 1] = StyleOf(setup.rows[i]);
        break;
      }
    }
  }
  // --from or --to read over these replaces that bound alone; --range is a
  // whole range of its own.
  if (!given.Given("--range")) {
    // A fixed range becomes two bounds, a rule such as the last days stays a rule, and the whole
    // of the loaded data needs no option.
    if (setup.range.kind == RangeKind::Fixed) {
      options.from = BoundOf(setup.range.from);
      options.to = BoundOf(setup.range.to);
    } else if (setup.range.kind != RangeKind::WholeLoaded) {
      options.range = setup.range;
    }
  }
  options.title = setup.title;
  options.pdf = setup.pdf;
  options.grid = setup.verticalGridlines;
  if (setup.tempAxisMin != AxisAuto) {
    options.tempMin = setup.tempAxisMin;
    options.tempMax = setup.tempAxisMax;
  }
  // A 0 in the setup means that no step was chosen; SetupFromOptions writes it for an unset one.
  if (setup.tempAxisStep != 0) options.tempStep = setup.tempAxisStep;
  options.timeAxisMode = setup.timeAxisMode;
  // Mode 0 makes no use of the count: the options then hold 0 and the setup 1, whatever the other
  // side had.
  options.timeStepCount = setup.timeAxisMode == 0 ? 0 : setup.timeStepCount;
  options.upper = setup.limits.upper;
  options.lower = setup.limits.lower;
  options.alarmDelay = setup.limits.delayMinutes;
  options.alarmTotal = setup.limits.totalDelayMinutes;
  options.upperDelay = setup.limits.upperDelayMinutes;
  options.lowerDelay = setup.limits.lowerDelayMinutes;
  options.upperTotal = setup.limits.upperTotalMinutes;
  options.lowerTotal = setup.limits.lowerTotalMinutes;
  options.zones = setup.limits.zones;
  options.mktActivationEnergy = setup.mktActivationEnergy;
  options.explanations = setup.explanations;
  options.stats = setup.statisticsSheet;
  options.info = setup.reportInfo;
  options.organisation = setup.organisation;
  options.journal = setup.journal;
  options.journalTimes = setup.journalTimes;
  if (setup.saveDir) options.outputDir = *setup.saveDir;
  return options;
}

ReportSetup SetupFromOptions(const CliOptions& options, const std::string& currentDir) {
  ReportSetup setup;
  for (size_t i = 0; i < options.files.size(); ++i) {
    ProgramState::RowSetup row;
    row.path = Absolute(options.files[i], currentDir);
    // As a run names the row: a name in another code page read as the Cyrillic one.
    row.name = DecodeText(SeriesNameFromPath(options.files[i]));
    const auto style = options.series.find(static_cast<int>(i) + 1);
    if (style != options.series.end()) {
      const SeriesStyle& s = style->second;
      // A series may be styled in part, so unset fields get their defaults here: one given only a
      // colour is included, with marker 0 of size 5. A file with no entry at all keeps the
      // defaults of RowSetup.
      row.include = s.include.value_or(true);
      if (s.name) row.name = *s.name;
      row.color = s.color;
      row.marker = s.marker.value_or(0);
      row.markerColor = s.markerColor.value_or(0);
      row.markerFill = s.markerFill.value_or(0xFFFFFF);
      row.markerSize = s.markerSize.value_or(5);
      row.limits = s.limits;
      row.layout = s.layout.value_or("");
    }
    setup.rows.push_back(std::move(row));
  }
  if (options.range) {
    setup.range = *options.range;
  } else if (options.from && options.to) {
    setup.range.kind = RangeKind::Fixed;
    setup.range.from = options.from->Value();
    setup.range.to = options.to->Value();
  }
  setup.title = options.title;
  setup.verticalGridlines = options.grid;
  setup.timeAxisMode = options.timeAxisMode;
  setup.timeStepCount = options.timeAxisMode == 0 ? 1 : options.timeStepCount;
  setup.tempAxisStep = options.tempStep.value_or(0);
  setup.tempAxisMin = options.tempMin.value_or(AxisAuto);
  setup.tempAxisMax = options.tempMax.value_or(AxisAuto);
  setup.limits = CommonLimitsOf(options);
  setup.mktActivationEnergy = options.mktActivationEnergy;
  // Saving a setup again keeps what was done about its excursions.
  setup.explanations = options.explanations;
  setup.statisticsSheet = options.stats;
  setup.reportInfo = options.info;
  setup.organisation = options.organisation;
  setup.journal = options.journal;
  setup.journalTimes = options.journalTimes;
  setup.pdf = options.pdf;
  // Left unset when no folder was given, as Absolute would turn an empty path into the current
  // folder.
  if (!options.outputDir.empty()) setup.saveDir = Absolute(options.outputDir, currentDir);
  return setup;
}

}  // namespace vx::cli
