/*
 * Keeps the per-row tables, the file list, the row counter and the loaded range in step while
 * files come and go. Loads widen the range one extent at a time, and removing a row closes up the
 * tables and then builds the range again from the extents that stay. The alarm limits pass in and
 * out as one value, with a row's own set taking precedence over the common one.
 */
#include "state/ProgramState.h"

namespace vx {

// Entry i colours row i + 1; with red in the low byte, 0x0000FF is red and 0xFF0000 blue.
const std::array<TColor, 20> kDefaultPalette = {
    0x800000,  // navy
    0xFF00FF,  // fuchsia
    0x00FFFF,  // yellow
    0x0000FF,  // red
    0xFFFF00,  // aqua
    0x000000,  // black
    0x00FF00,  // lime
    0x000080,  // maroon
    0x008000,  // green
    0x008080,  // olive
    0x800080,  // purple
    0x808000,  // teal
    0x808080,  // grey
    0xC0C0C0,  // silver
    0xFF0000,  // blue
    0xFFFFFF,  // white
    0xC0DCC0,  // money green
    0xF0CAA6,  // sky blue
    0xF0FBFF,  // cream
    0xA4A0A0,  // medium grey
};

ProgramState::ProgramState() { InitDefaults(); }

void ProgramState::InitDefaults() {
  VerticalGridlines = "false";
  TempAxisStep = 0;
  TempAxisMin = AxisAuto;
  TempAxisMax = AxisAuto;
  TimeAxisStep = AxisAuto;

  SeriesColor.fill(0);
  // Rows 21 and later keep the 0 filled in above, black.
  for (size_t i = 0; i < kDefaultPalette.size(); ++i) SeriesColor[i + 1] = kDefaultPalette[i];
  SeriesMarkerStyle.fill(0);
  SeriesMarkerForeColor.fill(0);
  SeriesMarkerBackColor.fill(0xFFFFFF);
  SeriesMarkerSize.fill(5);
  SeriesLimits.fill(std::nullopt);
  SeriesExtent.fill(std::nullopt);
  SeriesLayout.fill(std::string());
  SeriesUntickedByZoom.fill(false);
  SeriesMissingTick.fill(std::nullopt);
}

std::string OrganisationName(const std::string& typed) {
  std::string name = typed;
  // Done before trimming, so a tab or line break at either end goes too: "\tAB\n" gives "AB". The
  // unsigned cast keeps bytes from 0x80 up, as in UTF-8 letters, from counting as control
  // characters.
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  const size_t first = name.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

void ProgramState::Reset() {
  min = 0;
  m = 0;
  AnyReadingLoaded = false;
  SourceFiles.clear();
  UnloadedRememberedFiles.clear();
  UnloadedSetupRows.clear();
  StrokaSt = 1;
  InitDefaults();
}

void ProgramState::WidenLoadedRange(const ReadingExtent& extent) {
  // The first extent replaces both ends whatever they hold; compared with the initial 0, a later
  // date would never become min. The flag is set last because both tests need its old value.
  if (!AnyReadingLoaded || extent.earliest < min) min = extent.earliest;
  if (!AnyReadingLoaded || extent.latest > m) m = extent.latest;
  AnyReadingLoaded = true;
}

namespace {

// Moves the entries after `row` of a per-row table one up; the last row's
// entry becomes `freed`.
template <class Table, class Value>
void CloseUp(Table& table, int row, int lastRow, const Value& freed) {
  // With row 2 and lastRow 4, entries 3 and 4 move to 2 and 3, and entry 4 becomes `freed`. For
  // the last row nothing moves.
  const auto first = table.begin() + row, last = table.begin() + lastRow + 1;
  std::move(first + 1, last, first);
  table[static_cast<size_t>(lastRow)] = freed;
}

}  // namespace

void ProgramState::RemoveRow(int row) {
  const int rows = FileRowCount();
  if (row < 1 || row > rows || row > static_cast<int>(SourceFiles.size())) return;
  const int last = std::min(rows, kMaxFileRows);
  const auto freed = static_cast<size_t>(last);
  CloseUp(SeriesInclude, row, last, std::uint8_t{0});
  // Colours travel with their rows, so only the freed entry takes a palette colour: row 20 gets
  // entry 19, row 21 gets 0.
  CloseUp(SeriesColor, row, last, freed <= kDefaultPalette.size() ? kDefaultPalette[freed - 1] : TColor{0});
  CloseUp(SeriesMarkerStyle, row, last, std::int32_t{0});
  CloseUp(SeriesMarkerForeColor, row, last, TColor{0});
  CloseUp(SeriesMarkerBackColor, row, last, TColor{0xFFFFFF});
  CloseUp(SeriesMarkerSize, row, last, std::int32_t{5});
  CloseUp(SeriesLimits, row, last, std::optional<AlarmLimits>{});
  CloseUp(SeriesExtent, row, last, std::optional<ReadingExtent>{});
  CloseUp(SeriesLayout, row, last, std::string());
  CloseUp(SeriesUntickedByZoom, row, last, false);
  CloseUp(SeriesMissingTick, row, last, std::optional<bool>{});
  SourceFiles.erase(SourceFiles.begin() + row - 1);
  --StrokaSt;
  // Kept entries standing after the removed one stand one entry earlier.
  const auto index = static_cast<size_t>(row - 1);
  // Removing row 3 (index 2) turns a `before` of 3 into 2, while 2 stays, as the removed entry was
  // not ahead of it.
  for (RememberedFile& kept : UnloadedRememberedFiles)
    if (kept.before > index) --kept.before;
  for (KeptSetupRow& kept : UnloadedSetupRows)
    if (kept.before > index) --kept.before;
  if (MarkerRow == row) MarkerRow = 0;
  else if (MarkerRow > row) --MarkerRow;

  // The loaded range widened by the rows that stay, as their loads widened it.
  min = m = 0;
  AnyReadingLoaded = false;
  // Relies on StrokaSt and SeriesExtent being already closed up, so the removed row's extent no
  // longer counts.
  for (int r = 1; r <= FileRowCount() && r <= kMaxFileRows; ++r)
    if (const std::optional<ReadingExtent>& extent = SeriesExtent[static_cast<size_t>(r)]) WidenLoadedRange(*extent);
}

bool ProgramState::HasLoadedFile() const {
  // SourceFiles may be longer than the rows: before the start-up reload it holds remembered paths
  // without a row.
  const int rows = std::min(FileRowCount(), static_cast<int>(SourceFiles.size()));
  for (int r = 1; r <= rows; ++r)
    if (!FileMissing(r)) return true;
  return false;
}

AlarmLimits ProgramState::CommonLimits() const {
  // SetCommonLimits mirrors this field by field; a field copied in only one of them is lost on a
  // round trip.
  AlarmLimits limits{UpperLimit, LowerLimit, AlarmDelay, AlarmTotalDelay};
  limits.upperDelayMinutes = UpperAlarmDelay;
  limits.lowerDelayMinutes = LowerAlarmDelay;
  limits.upperTotalMinutes = UpperTotalDelay;
  limits.lowerTotalMinutes = LowerTotalDelay;
  limits.zones = AlarmZones;
  return limits;
}

void ProgramState::SetCommonLimits(const AlarmLimits& limits) {
  UpperLimit = limits.upper;
  LowerLimit = limits.lower;
  AlarmDelay = limits.delayMinutes;
  AlarmTotalDelay = limits.totalDelayMinutes;
  UpperAlarmDelay = limits.upperDelayMinutes;
  LowerAlarmDelay = limits.lowerDelayMinutes;
  UpperTotalDelay = limits.upperTotalMinutes;
  LowerTotalDelay = limits.lowerTotalMinutes;
  AlarmZones = limits.zones;
}

AlarmLimits ProgramState::LimitsOfRow(int row) const {
  // A row's own limits replace the common set whole, without merging single fields. The range test
  // comes first to guard the index.
  if (row >= 1 && row <= kStyleTableSize && SeriesLimits[row]) return *SeriesLimits[row];
  return CommonLimits();
}

}  // namespace vx
