/*
 * Turns the computed statistics of several series into what a reader sees: captions and typed
 * cells of a table, lines of context and summary, and a CSV text. One LimitColumns value, gathered
 * over all series, decides the optional columns. The headings and every row must be built from the
 * same value, since cells match captions by position alone. Cells carry a number with its kind and
 * become text in StatisticsCellText. The CSV goes its own way from the same figures, with a fixed
 * field order, decimal points, ISO times and durations in plain minutes. No function keeps state
 * between calls.
 */
#include "stats/StatisticsTable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "common/Convert.h"

namespace vx {
namespace {

using Kind = StatisticsCell::Kind;

StatisticsCell Text(std::string text) { return {Kind::Text, 0, std::move(text)}; }
StatisticsCell Number(Kind kind, double value) { return {kind, value, {}}; }
// Counts, minutes and times all travel as a double beside their kind. An absent value becomes a
// default cell rather than a 0, so that "not known" is not read as "none".
template <class T>
StatisticsCell Maybe(Kind kind, const std::optional<T>& value) {
  return value ? Number(kind, static_cast<double>(*value)) : StatisticsCell{};
}

// Cells of a series before the limits' (name, count, times, interval, gaps,
// extremes, mean, spread, kinetic temperature), and per limit: the limit
// itself, then what the readings did beyond it.
constexpr size_t kSeriesColumns = 15;
// Five columns are there for every limit: count, total time, longest, first start and alarm. The
// limit's own value and the alarm's reason add one each, so the result is 5 to 7. AddLimitColumns
// and AddLimitCells must both keep to this number.
size_t LimitColumnCount(const LimitColumns& columns) { return 5 + columns.values + columns.reasons; }
// CSV fields up to lower_alarm: their places are fixed since the first
// version of the file.
constexpr size_t kFirstCsvFields = 22;

// A column under no group heading: the group stays empty, and the full caption serves as the short
// one too.
StatisticsColumn Alone(std::string caption) { return {caption, {}, caption}; }

// How a limit's or zone's columns name it.
struct LimitWords {
  std::string group;   // "Верхний предел", "Действие"
  std::string values;  // caption of the limit's own column
  std::string beyond;  // "выше верхнего предела", "(зона «Действие»)"
  std::string side;    // "верхний", "зона «Действие»"
};

LimitWords UpperWords() {
  return {"Верхний предел", "Верхний предел, °С", "выше верхнего предела", "верхний"};
}
LimitWords LowerWords() { return {"Нижний предел", "Нижний предел, °С", "ниже нижнего предела", "нижний"}; }
// A zone "Действие" gives captions such as "Порог, зона «Действие», °С" and "Выходов (зона
// «Действие»)". The zone's name is also the group heading over its columns.
LimitWords ZoneWords(const std::string& name) {
  const std::string zone = "зона «" + name + "»";
  return {name, "Порог, " + zone + ", °С", "(" + zone + ")", zone};
}

// The order of the columns here is the order in which AddLimitCells pushes its cells; a column
// added or moved in one must be added or moved in the other.
void AddLimitColumns(std::vector<StatisticsColumn>& columns, const LimitColumns& which, const LimitWords& words) {
  const auto add = [&](std::string caption, const char* part) { columns.push_back({caption, words.group, part}); };
  if (which.values) add(words.values, "°С");
  add("Выходов " + words.beyond, "выходов");
  add("Время " + words.beyond + ", ч:мм", "всего");
  add("Самый долгий выход " + words.beyond + ", ч:мм", "макс.");
  add("Начало первого выхода " + words.beyond, "первый");
  add("Тревога (" + words.side + ")", "тревога");
  if (which.reasons) add("Причина тревоги (" + words.side + ")", "причина");
}

// Both rules together are asked first, since either single test would be true then as well.
// Without an alarm the text is empty, and the caller leaves the cell empty.
std::string RuleText(const Excursions& e) {
  if (e.singleAlarm && e.totalAlarm) return kBothRulesText;
  if (e.singleAlarm) return kSingleRuleText;
  if (e.totalAlarm) return kTotalRuleText;
  return {};
}

// The limit and, for a series with readings, its excursions beyond it. A
// series judged without this limit leaves the columns empty, so that they
// keep their places.
void AddLimitCells(std::vector<StatisticsCell>& cells, const LimitColumns& which, const std::optional<double>& limit,
                   const Excursions* e) {
  // The end is fixed before anything is pushed, so the block takes the same width whether the
  // limit is missing, the limit is there without excursions, or both are there.
  const size_t end = cells.size() + LimitColumnCount(which);
  if (limit && which.values) cells.push_back(Number(Kind::Temperature, *limit));
  if (limit && e) {
    cells.push_back(Number(Kind::Count, e->count));
    cells.push_back(Maybe(Kind::Duration, e->totalMinutes));
    cells.push_back(Maybe(Kind::Duration, e->longestMinutes));
    cells.push_back(Maybe(Kind::DateTime, e->firstStart));
    cells.push_back(Text(e->Alarm() ? kAlarmText : kNoAlarmText));
    const std::string rule = RuleText(*e);
    if (which.reasons) cells.push_back(rule.empty() ? StatisticsCell{} : Text(rule));
  }
  // Fills up what was not pushed. With values and reasons shown, a limit without excursions pushes
  // one cell and gets six empty ones, so the next limit's block starts under its own captions.
  cells.resize(end);
}

// Two decimals with `mark` as the decimal separator, rounded as a
// spreadsheet rounds what it shows: on the shortest decimal text that reads
// back as the number (6.045 is "6.045", though the double lies a little
// below), half away from zero. A value that rounds to zero loses its sign.
std::string TwoDecimals(double value, char mark) {
  constexpr int kDecimals = 2;
  // Infinity and NaN come out of to_chars as words, not digits, and the digit arithmetic below
  // would spoil them.
  if (!std::isfinite(value)) return {};
  // The shortest fixed-point text of a double is at most 309 integer or 324
  // fraction digits long.
  char buffer[400];
  // Without a precision to_chars writes the shortest digits that read back as the same double. The
  // sign is left off here and put back once the rounded digits are known.
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed).ptr;
  std::string digits(buffer, end);
  const size_t dot = digits.find('.');
  std::string whole = dot == std::string::npos ? digits : digits.substr(0, dot);
  std::string fraction = dot == std::string::npos ? std::string() : digits.substr(dot + 1);
  // The third decimal alone decides, as the text is already exact in decimal: "6.045" has the
  // fraction "045", whose third digit 5 rounds up. This must be read before the resize cuts that
  // digit off.
  const bool up = fraction.size() > kDecimals && fraction[kDecimals] >= '5';
  // Cuts a longer fraction and pads a shorter one: "5" without a fraction becomes "500", shown as
  // 5.00.
  fraction.resize(kDecimals, '0');
  std::string number = whole + fraction;
  if (up) {
    // Adds one to the last digit by hand. The separator is not in the string, so the carry passes
    // from the decimals into the whole part: 6.045 goes from "604" to "605".
    size_t i = number.size();
    while (i > 0 && number[i - 1] == '9') number[--i] = '0';
    // Every digit was a nine, so the number grows by one place: 9.996 is "999", becomes "000" and
    // then "1000", shown as 10.00.
    if (i == 0) number.insert(number.begin(), '1');
    else ++number[i - 1];
  }
  // Asked after rounding, so that -0.004, which has become "000", is shown as 0.00 and not as
  // -0.00.
  const bool zero = number.find_first_not_of('0') == std::string::npos;
  std::string text = value < 0 && !zero ? "-" : "";
  text += number.substr(0, number.size() - kDecimals);
  text += mark;
  text += number.substr(number.size() - kDecimals);
  return text;
}

}  // namespace

std::string IsoDateTimeText(TDateTime value) {
  const DateParts p = DecodeDateTime(value);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d", p.year, p.month, p.day, p.hour,
                p.minute);
  return buffer;
}

namespace {

std::string IsoDateTime(TDateTime value) { return IsoDateTimeText(value); }

// An absent value gives an empty field, which a reader of the CSV can tell from a real 0.
template <class T, class F>
std::string Field(const std::optional<T>& value, F format) {
  return value ? format(*value) : std::string();
}

std::string Integer(std::int64_t v) { return std::to_string(v); }

// Adds five fields in either case, in the header's order from excursions to alarm, so that the
// fields after them keep their places. Durations are whole minutes here, not hours and minutes as
// in the table.
void AddCsvLimit(std::vector<std::string>& fields, const Excursions* e) {
  if (!e) {
    fields.insert(fields.end(), 5, std::string());
    return;
  }
  fields.push_back(std::to_string(e->count));
  fields.push_back(Field(e->totalMinutes, Integer));
  fields.push_back(Field(e->longestMinutes, Integer));
  fields.push_back(Field(e->firstStart, IsoDateTime));
  fields.push_back(e->Alarm() ? "yes" : "no");
}

std::string CsvRule(const Excursions* e) {
  if (!e) return {};
  if (e->singleAlarm && e->totalAlarm) return "single+total";
  if (e->singleAlarm) return "single";
  if (e->totalAlarm) return "total";
  return {};
}

// The further zone `name` of a series and its excursions; none where the
// series has no such zone.
struct ZoneOfSeries {
  const AlarmZone* zone = nullptr;
  const Excursions* excursions = nullptr;
};
// The place of a zone among the limits is also the place of its excursions in the statistics,
// which list the further zones in the limits' order. A series without readings has no excursions
// at all, hence the check of the index. The pointers lead into `series` and are good only while it
// lives. Of zones with one name the first is taken.
ZoneOfSeries FindZone(const NamedStatistics& series, const std::string& name) {
  const std::vector<AlarmZone>& zones = series.limits.zones;
  for (size_t i = 0; i < zones.size(); ++i)
    if (zones[i].name == name)
      return {&zones[i], i < series.stats.zones.size() ? &series.stats.zones[i] : nullptr};
  return {};
}

// Goes through ZonesOf, so that the upper and the lower limit are asked along with the further
// zones.
bool HasTotalRule(const AlarmLimits& limits) {
  const std::vector<AlarmZone> zones = ZonesOf(limits);
  return std::any_of(zones.begin(), zones.end(), [](const AlarmZone& z) { return z.totalMinutes.has_value(); });
}

std::string MinutesPhrase(const char* what, int minutes) {
  return std::string(what) + " " + std::to_string(minutes) + " мин";
}

// A zone's rules in words: "задержка тревоги 60 мин, суммарная задержка 600 мин".
std::string RulesText(const std::optional<int>& delay, const std::optional<int>& total) {
  std::string text;
  if (delay) text = MinutesPhrase("задержка тревоги", *delay);
  if (total) text += (text.empty() ? "" : ", ") + MinutesPhrase("суммарная задержка", *total);
  return text;
}

// "из 1 ряда", "из 21 ряда", "из 2 рядов", "из 11 рядов".
std::string OfSeriesText(size_t count) {
  // The Russian genitive is singular after numbers ending in 1 but not in 11: 1, 21 and 101 take
  // "ряда", while 11 and 111 take "рядов".
  const bool one = count % 10 == 1 && count % 100 != 11;
  return "из " + std::to_string(count) + (one ? " ряда" : " рядов");
}

}  // namespace

// The union over all series: a limit that one series has gets its columns for the whole table, and
// the others leave them empty. A zone name is taken once, in the order of first appearance, so
// series sharing a zone name share its columns.
LimitColumns LimitColumnsFor(const std::vector<NamedStatistics>& series) {
  LimitColumns columns;
  for (const NamedStatistics& s : series) {
    columns.upper = columns.upper || s.limits.upper.has_value();
    columns.lower = columns.lower || s.limits.lower.has_value();
    for (const AlarmZone& zone : s.limits.zones)
      if (std::find(columns.zones.begin(), columns.zones.end(), zone.name) == columns.zones.end())
        columns.zones.push_back(zone.name);
    columns.mktWindows = columns.mktWindows || s.stats.mkt24h || s.stats.mkt30d;
  }
  // One report, one energy: the figures say which.
  if (!series.empty()) columns.mktActivationEnergy = series.front().stats.mktActivationEnergy;
  return columns;
}

LimitColumns CompactLimitColumnsFor(const std::vector<NamedStatistics>& series) {
  LimitColumns columns = LimitColumnsFor(series);
  // The highest day's and month's figures need four columns more than a
  // window has: they stand on the sheet, the page and in the CSV.
  columns.mktWindows = false;
  // The limit's value gets a column only when some series has limits of its own; limits common to
  // the series are told by CommonLimitsLine. The reason gets one only when some zone has a total
  // delay.
  columns.values = std::any_of(series.begin(), series.end(), [](const NamedStatistics& s) { return s.ownLimits; });
  columns.reasons = std::any_of(series.begin(), series.end(), [](const NamedStatistics& s) {
    return HasTotalRule(s.limits);
  });
  return columns;
}

std::string MktCaption(double activationEnergy) {
  return "СКТ (ΔH = " + FloatToStr(activationEnergy) + " кДж/моль)";
}

// The first fifteen entries must stay as many as kSeriesColumns and in the order in which
// StatisticsRow fills its cells. After them come the kinetic temperature windows, the upper limit,
// the lower limit and the zones, again in the row's order.
std::vector<StatisticsColumn> StatisticsColumns(LimitColumns limits) {
  const std::string mkt = MktCaption(limits.mktActivationEnergy);
  std::vector<StatisticsColumn> columns = {
      Alone("Ряд"),
      {"Показаний", "Показания", "число"},
      {"Первое показание", "Показания", "первое"},
      {"Последнее показание", "Показания", "последнее"},
      Alone("Интервал, мин"),
      {"Пропусков", "Пропуски", "число"},
      {"Пропущено, ч:мм", "Пропуски", "всего"},
      {"Самый долгий пропуск, ч:мм", "Пропуски", "макс."},
      {"Минимум, °С", "Минимум", "°С"},
      {"Время минимума", "Минимум", "время"},
      {"Максимум, °С", "Максимум", "°С"},
      {"Время максимума", "Максимум", "время"},
      Alone("Среднее, °С"),
      // The abbreviations keep together when the caption breaks.
      {"Ст. отклонение, °С", "", "Ст.\u00A0откл., °С"},
      // The energy stands beside the figure wherever it is shown.
      {mkt + ", °С", limits.mktWindows ? mkt : "", limits.mktWindows ? "°С" : mkt + ", °С"},
  };
  // These follow the kinetic temperature's own column directly and share its group text, so that
  // the five stand together under one heading.
  if (limits.mktWindows) {
    columns.push_back({"Наибольшая СКТ за 24 ч, °С", mkt, "макс. за 24\u00A0ч"});
    columns.push_back({"Начало 24 ч с наибольшей СКТ", mkt, "начало"});
    columns.push_back({"Наибольшая СКТ за 30 сут, °С", mkt, "макс. за 30\u00A0сут"});
    columns.push_back({"Начало 30 сут с наибольшей СКТ", mkt, "начало"});
  }
  if (limits.upper) AddLimitColumns(columns, limits, UpperWords());
  if (limits.lower) AddLimitColumns(columns, limits, LowerWords());
  for (const std::string& zone : limits.zones) AddLimitColumns(columns, limits, ZoneWords(zone));
  return columns;
}

std::vector<std::string> StatisticsCaptions(LimitColumns limits) {
  std::vector<std::string> captions;
  // The captions are moved out of the temporary vector, which lives until the loop ends.
  for (StatisticsColumn& column : StatisticsColumns(limits)) captions.push_back(std::move(column.caption));
  return captions;
}

std::vector<StatisticsCell> StatisticsRow(const NamedStatistics& series, const LimitColumns& columns) {
  const SeriesStatistics& s = series.stats;
  std::vector<StatisticsCell> cells = {Text(series.name), Number(Kind::Count, static_cast<double>(s.readings))};
  // Without readings the extremes, times and mean still hold their initial zeros, which would look
  // like measured values; only the name and the count 0 are shown.
  if (s.readings > 0) {
    cells.insert(cells.end(), {
        Number(Kind::DateTime, s.first),
        Number(Kind::DateTime, s.last),
        Maybe(Kind::Count, s.intervalMinutes),
        Maybe(Kind::Count, s.gaps),
        Maybe(Kind::Duration, s.gapMinutes),
        Maybe(Kind::Duration, s.longestGapMinutes),
        Number(Kind::Temperature, s.min),
        Number(Kind::DateTime, s.minTime),
        Number(Kind::Temperature, s.max),
        Number(Kind::DateTime, s.maxTime),
        Number(Kind::Temperature, s.mean),
        Maybe(Kind::Temperature, s.stdev),
        Maybe(Kind::Temperature, s.mkt),
    });
  }
  // Pads a series without readings from 2 cells to 15, so that the limits' cells start under their
  // captions.
  cells.resize(kSeriesColumns);
  if (columns.mktWindows) {
    for (const std::optional<MktWindow>& window : {s.mkt24h, s.mkt30d}) {
      cells.push_back(window ? Number(Kind::Temperature, window->mkt) : StatisticsCell{});
      cells.push_back(window ? Number(Kind::DateTime, window->start) : StatisticsCell{});
    }
  }
  // A series without readings still shows its limits where their column is asked for, but no count
  // of excursions and no "no alarm", as nothing was judged.
  const bool any = s.readings > 0;
  if (columns.upper) AddLimitCells(cells, columns, series.limits.upper, any && s.upper ? &*s.upper : nullptr);
  if (columns.lower) AddLimitCells(cells, columns, series.limits.lower, any && s.lower ? &*s.lower : nullptr);
  for (const std::string& name : columns.zones) {
    // Columns go by zone name, not by place, so two series may list the same zones in different
    // orders. A series without this zone passes no threshold and gets empty cells.
    const ZoneOfSeries zone = FindZone(series, name);
    const std::optional<double> threshold = zone.zone ? std::optional<double>(zone.zone->threshold) : std::nullopt;
    AddLimitCells(cells, columns, threshold, any ? zone.excursions : nullptr);
  }
  return cells;
}

std::string TemperatureText(double celsius) { return TwoDecimals(celsius, ','); }
std::string TemperatureTextWithPoint(double celsius) { return TwoDecimals(celsius, '.'); }

std::string DateTimeText(TDateTime value) {
  const DateParts p = DecodeDateTime(value);
  return FormatDate(value) + " " + TwoDigits(p.hour) + ":" + TwoDigits(p.minute);
}

std::string DurationText(std::int64_t minutes) {
  // The sign is kept apart because -5 / 60 is 0 and would lose it: -5 gives "-0:05". Hours are not
  // folded into days, so 1500 minutes are "25:00".
  const bool negative = minutes < 0;
  const std::int64_t m = negative ? -minutes : minutes;
  return (negative ? "-" : "") + std::to_string(m / 60) + ":" + TwoDigits(static_cast<int>(m % 60));
}

std::string StatisticsCellText(const StatisticsCell& cell) {
  switch (cell.kind) {
    case Kind::Empty: return {};
    case Kind::Text: return cell.text;
    case Kind::Count: return std::to_string(std::llround(cell.number));
    case Kind::Temperature: return TemperatureText(cell.number);
    case Kind::DateTime: return DateTimeText(cell.number);
    case Kind::Duration: return DurationText(std::llround(cell.number));
  }
  return {};
}

// Writes one of two forms. Where any limit has delays of its own, each limit is followed by the
// rules it is judged by, with semicolons between them. Otherwise the limits come first and the
// common delays once after them, as in "верхний предел 8,00 °С, нижний предел 2,00 °С, задержка
// тревоги 60 мин". Further zones follow in either form.
std::string LimitsText(const AlarmLimits& limits) {
  std::string text;
  const auto add = [&](const std::string& part, const char* separator = ", ") {
    // The separator belongs to the part being added and is dropped for the first one, so a text of
    // zones alone does not start with "; ".
    text += (text.empty() ? "" : separator) + part;
  };
  const bool ownDelays = limits.upperDelayMinutes || limits.lowerDelayMinutes || limits.upperTotalMinutes ||
                         limits.lowerTotalMinutes;
  const std::optional<AlarmZone> upper = UpperZone(limits), lower = LowerZone(limits);
  if (ownDelays) {
    // Each limit with the delays it is judged by.
    for (const auto& [zone, what] : {std::pair{&upper, "верхний предел "}, std::pair{&lower, "нижний предел "}})
      if (*zone)
        add(what + TemperatureText((*zone)->threshold) + " °С: " + RulesText((*zone)->delayMinutes, (*zone)->totalMinutes),
            "; ");
  } else if (upper || lower) {
    if (upper) add("верхний предел " + TemperatureText(upper->threshold) + " °С");
    if (lower) add("нижний предел " + TemperatureText(lower->threshold) + " °С");
    add(RulesText(limits.delayMinutes, limits.totalDelayMinutes));
  }
  for (const AlarmZone& zone : limits.zones)
    add("зона «" + zone.name + "»: " + (zone.above ? "выше " : "ниже ") + TemperatureText(zone.threshold) + " °С, " +
            RulesText(zone.delayMinutes, zone.totalMinutes),
        "; ");
  return text;
}

// Takes the limits of the first series that has some and does not have its own. This rests on all
// series without their own limits sharing one set.
std::string CommonLimitsLine(const std::vector<NamedStatistics>& series) {
  for (const NamedStatistics& s : series)
    if (!s.ownLimits && s.limits.Any()) return "Пределы тревоги: " + LimitsText(s.limits);
  return {};
}

std::vector<std::string> StatisticsContext(const std::string& range, const std::vector<NamedStatistics>& series) {
  std::vector<std::string> lines = {"Визуализируемый диапазон: " + range};
  if (std::string common = CommonLimitsLine(series); !common.empty()) lines.push_back(std::move(common));
  for (const NamedStatistics& s : series) {
    if (!s.ownLimits) continue;
    const std::string limits = LimitsText(s.limits);
    // A series may have its own limits with none of them set; "нет" says so, where the line would
    // otherwise end at the colon.
    lines.push_back("Пределы ряда \"" + s.name + "\": " + (limits.empty() ? "нет" : limits));
  }
  return lines;
}

std::vector<std::vector<StatisticsCell>> StatisticsSummary(const std::vector<NamedStatistics>& series) {
  std::vector<std::vector<StatisticsCell>> lines;
  if (series.empty()) return lines;
  // These point into `series`. The first series with readings sets all four at once, so the one
  // check of `highest` further down covers the others too.
  const NamedStatistics *highest = nullptr, *lowest = nullptr, *warmest = nullptr, *coldest = nullptr;
  size_t judged = 0, alarms = 0;
  for (const NamedStatistics& s : series) {
    // A series without readings holds zeros as its extremes and mean, which could win as lowest or
    // coldest; it is left out of the number judged as well.
    if (s.stats.readings == 0) continue;
    ++judged;
    alarms += s.stats.Alarm();
    // Strictly beyond: on a tie the series higher in the table stays.
    if (!highest || s.stats.max > highest->stats.max) highest = &s;
    if (!lowest || s.stats.min < lowest->stats.min) lowest = &s;
    if (!warmest || s.stats.mean > warmest->stats.mean) warmest = &s;
    if (!coldest || s.stats.mean < coldest->stats.mean) coldest = &s;
  }
  if (highest) {
    lines.push_back({Text("Самое высокое показание"), Number(Kind::Temperature, highest->stats.max),
                     Text(highest->name), Number(Kind::DateTime, highest->stats.maxTime)});
    lines.push_back({Text("Самое низкое показание"), Number(Kind::Temperature, lowest->stats.min),
                     Text(lowest->name), Number(Kind::DateTime, lowest->stats.minTime)});
    lines.push_back({Text("Самое высокое среднее"), Number(Kind::Temperature, warmest->stats.mean),
                     Text(warmest->name)});
    lines.push_back({Text("Самое низкое среднее"), Number(Kind::Temperature, coldest->stats.mean),
                     Text(coldest->name)});
  }
  // Stands even when no series had readings, then as "тревога: 0 из 0 рядов". Only an empty list
  // of series gives no lines at all.
  lines.push_back({Text("тревога: " + std::to_string(alarms) + " " + OfSeriesText(judged))});
  return lines;
}

// The first cell is a label and gets a colon, the rest are joined by commas: label, value with its
// unit, series name, time. A line of one cell stays as it is.
std::string SummaryLineText(const std::vector<StatisticsCell>& line) {
  std::string text;
  for (size_t i = 0; i < line.size(); ++i) {
    if (i == 1) text += ": ";
    if (i > 1) text += ", ";
    text += StatisticsCellText(line[i]);
    if (line[i].kind == Kind::Temperature) text += " °С";
  }
  return text;
}

// The first 22 fields keep their places, and later additions follow them: nine fields on limits,
// gaps, reasons and the range, nine for each further zone, and five on kinetic temperature. Header
// and rows are built separately, so a new field has to go into both at the same place.
std::string StatisticsCsv(const std::vector<NamedStatistics>& series, TDateTime rangeFrom, TDateTime rangeTo) {
  size_t zones = 0;
  // The greatest number of zones in any series sets the width for all, so that every row has as
  // many fields as the header.
  for (const NamedStatistics& n : series) zones = std::max(zones, n.limits.zones.size());
  std::string csv =
      "series,readings,first,last,interval_min,min,min_time,max,max_time,mean,stdev,mkt,"
      "upper_excursions,upper_minutes,upper_longest_min,upper_first,upper_alarm,"
      "lower_excursions,lower_minutes,lower_longest_min,lower_first,lower_alarm,"
      "upper_limit,lower_limit,gaps,gap_minutes,longest_gap_min,upper_alarm_reason,lower_alarm_reason,"
      "range_from,range_to";
  // The further zones are numbered after the upper and the lower limit.
  for (size_t z = 0; z < zones; ++z) {
    // The first further zone is therefore "zone3_name", "zone3_direction" and so on.
    const std::string key = ",zone" + std::to_string(z + 3) + "_";
    for (const char* field : {"name", "direction", "limit", "excursions", "minutes", "longest_min", "first", "alarm",
                              "alarm_reason"})
      csv += key + field;
  }
  csv += ",mkt_24h_max,mkt_24h_start,mkt_30d_max,mkt_30d_start,mkt_dh\n";
  for (const NamedStatistics& n : series) {
    const SeriesStatistics& s = n.stats;
    std::vector<std::string> fields = {CsvField(n.name), std::to_string(s.readings)};
    if (s.readings > 0) {
      fields.insert(fields.end(), {
          IsoDateTime(s.first),
          IsoDateTime(s.last),
          Field(s.intervalMinutes, [](int v) { return std::to_string(v); }),
          TemperatureTextWithPoint(s.min),
          IsoDateTime(s.minTime),
          TemperatureTextWithPoint(s.max),
          IsoDateTime(s.maxTime),
          TemperatureTextWithPoint(s.mean),
          Field(s.stdev, TemperatureTextWithPoint),
          Field(s.mkt, TemperatureTextWithPoint),
      });
      AddCsvLimit(fields, s.upper ? &*s.upper : nullptr);
      AddCsvLimit(fields, s.lower ? &*s.lower : nullptr);
    }
    // A series without readings has pushed only its name and count; the other 20 fields are filled
    // up empty here, before the fields whose places come after them.
    fields.resize(kFirstCsvFields);
    fields.push_back(Field(n.limits.upper, TemperatureTextWithPoint));
    fields.push_back(Field(n.limits.lower, TemperatureTextWithPoint));
    fields.push_back(Field(s.gaps, Integer));
    fields.push_back(Field(s.gapMinutes, Integer));
    fields.push_back(Field(s.longestGapMinutes, Integer));
    fields.push_back(CsvRule(s.upper ? &*s.upper : nullptr));
    fields.push_back(CsvRule(s.lower ? &*s.lower : nullptr));
    fields.push_back(IsoDateTime(rangeFrom));
    fields.push_back(IsoDateTime(rangeTo));
    for (size_t z = 0; z < zones; ++z) {
      // Nine fields for each zone number, as in the header. Unlike the table, the CSV places zones
      // by their position in the series, so zone3 may be a different zone in another row and the
      // name field tells which.
      const size_t end = fields.size() + 9;
      if (z < n.limits.zones.size()) {
        const AlarmZone& zone = n.limits.zones[z];
        fields.push_back(CsvField(zone.name));
        fields.push_back(zone.above ? "above" : "below");
        fields.push_back(TemperatureTextWithPoint(zone.threshold));
        // Without readings a zone still gives its name, direction and limit; the resize below
        // leaves the other six fields empty.
        if (s.readings > 0 && z < s.zones.size()) {
          AddCsvLimit(fields, &s.zones[z]);
          fields.push_back(CsvRule(&s.zones[z]));
        }
      }
      fields.resize(end);
    }
    for (const std::optional<MktWindow>& window : {s.mkt24h, s.mkt30d}) {
      fields.push_back(window ? TemperatureTextWithPoint(window->mkt) : std::string());
      fields.push_back(window ? IsoDateTime(window->start) : std::string());
    }
    // A decimal comma here would split the number into two fields.
    fields.push_back(ReplaceAll(FloatToStr(s.mktActivationEnergy), ",", "."));
    // Fields are joined as they are, without quoting, so free text such as a series or zone name
    // must have gone through CsvField before.
    for (size_t i = 0; i < fields.size(); ++i) csv += (i ? "," : "") + fields[i];
    csv += "\n";
  }
  return csv;
}

// Quotes a field only when it holds a comma, a quote or a line break, and doubles the quotes
// inside: 5" rack becomes "5"" rack". Other text is returned unchanged.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace vx
