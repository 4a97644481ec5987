#include "cli/OptionTable.h"

#include <iterator>

#include "cli/OptionRows.h"
#include "cli/OptionValues.h"

namespace vx::cli {

// The manual page is in English, --help in Russian: each entry carries both.
const std::vector<OptionEntry>& OptionTable() {
  static const std::vector<OptionEntry> table = [] {
    std::vector<OptionEntry> rows;
    for (std::vector<OptionEntry> (*group)() :
         {ChartOptionRows, LimitOptionRows, PartOptionRows, SigningOptionRows, ModeOptionRows}) {
      std::vector<OptionEntry> entries = group();
      rows.insert(rows.end(), std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
    }
    return rows;
  }();
  return table;
}

const OptionEntry* FindOption(const std::vector<OptionEntry>& table, const std::string& spelling) {
  for (const OptionEntry& entry : table)
    for (const std::string& name : entry.names)
      if (name == spelling) return &entry;
  return nullptr;
}

const std::vector<SeriesKey>& SeriesKeys() {
  static const std::vector<SeriesKey> keys = {
      {.name = "name",
       .value = "TEXT",
       .manual = ".BI name= TEXT\n(a comma followed by no key belongs to the name)",
       .valueTakesCommas = true,
       .read = [](const std::string& value, SeriesStyle& s) { s.name = AsUtf8(value); }},
      {.name = "color",
       .value = "#RRGGBB",
       .manual = ".BI color= #RRGGBB",
       .read = [](const std::string& value, SeriesStyle& s) { s.color = ParseColor(value); }},
      {.name = "marker",
       .value = Joined(MarkerNames(), "|"),
       .manual = ".B marker=" + RoffText(Joined(MarkerNames(), "|")),
       .read = [](const std::string& value, SeriesStyle& s) { s.marker = ParseMarkerName(value); }},
      {.name = "marker-color",
       .value = "#RRGGBB",
       .manual = ".BI marker\\-color= #RRGGBB\n(outline)",
       .read = [](const std::string& value,
                  SeriesStyle& s) { s.markerColor = ParseColor(value); }},
      {.name = "marker-fill",
       .value = "#RRGGBB",
       .manual = ".BI marker\\-fill= #RRGGBB",
       .read = [](const std::string& value,
                  SeriesStyle& s) { s.markerFill = ParseColor(value); }},
      {.name = "marker-size",
       .value = "2..72",
       .manual = ".B marker\\-size=2..72",
       .read = [](const std::string& value,
                  SeriesStyle& s) { s.markerSize = ParseMarkerSize(value); }},
      // The series' own alarm limits, checked once the common ones are known.
      {.name = "upper",
       .value = "T",
       .manual = ".BI upper= T",
       .read = [](const std::string& value, SeriesStyle& s) { s.upper = value; }},
      {.name = "lower",
       .value = "T",
       .manual = ".BI lower= T",
       .read = [](const std::string& value, SeriesStyle& s) { s.lower = value; }},
      {.name = "delay",
       .value = "MIN",
       .manual = ".BI delay= MIN",
       .read = [](const std::string& value, SeriesStyle& s) { s.delay = value; }},
      {.name = "total-delay",
       .value = "MIN",
       .manual = ".BI total\\-delay= MIN",
       .read = [](const std::string& value, SeriesStyle& s) { s.totalDelay = value; }},
      {.name = "upper-delay",
       .value = "MIN",
       .manual = ".BI upper\\-delay= MIN",
       .read = [](const std::string& value, SeriesStyle& s) { s.upperDelay = value; }},
      {.name = "lower-delay",
       .value = "MIN",
       .manual = ".BI lower\\-delay= MIN",
       .read = [](const std::string& value, SeriesStyle& s) { s.lowerDelay = value; }},
      {.name = "upper-total",
       .value = "MIN",
       .manual = ".BI upper\\-total= MIN",
       .read = [](const std::string& value, SeriesStyle& s) { s.upperTotal = value; }},
      {.name = "lower-total",
       .value = "MIN",
       .manual = ".BI lower\\-total= MIN",
       .read = [](const std::string& value, SeriesStyle& s) { s.lowerTotal = value; }},
      // Each key one zone of the row; the first replaces the zones it had.
      {.name = "zone",
       .value = "ИМЯ:above|below:T[:delay=МИН][:total=МИН]",
       .manual = ".BI zone= NAME:above|below:T\\fR[\\fB:delay=\\fIMIN\\fR][\\fB:total=\\fIMIN\\fR]",
       .valueTakesCommas = true,
       .read = [](const std::string& value, SeriesStyle& s) {
         if (!s.zones) s.zones.emplace();
         s.zones->push_back(value);
       }},
  };
  return keys;
}

const SeriesKey* FindSeriesKey(const std::string& name) {
  for (const SeriesKey& key : SeriesKeys())
    if (key.name == name) return &key;
  return nullptr;
}

}  // namespace vx::cli
