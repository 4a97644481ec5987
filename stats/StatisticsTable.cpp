#include "stats/StatisticsTable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace vx {
namespace {

using Kind = StatisticsCell::Kind;

StatisticsCell Text(std::string text) { return {Kind::Text, 0, std::move(text)}; }
StatisticsCell Number(Kind kind, double value) { return {kind, value, {}}; }
template <class T>
StatisticsCell Maybe(Kind kind, const std::optional<T>& value) {
  return value ? Number(kind, static_cast<double>(*value)) : StatisticsCell{};
}

// Cells of a series before the limits' (name, count, times, interval, gaps,
// extremes, mean, spread, kinetic temperature), and per limit: the limit
// itself, then what the readings did beyond it.
constexpr size_t kSeriesColumns = 15;
size_t LimitColumnCount(LimitColumns columns) { return 5 + columns.values + columns.reasons; }
// CSV fields up to lower_alarm: their places are fixed since the first
// version of the file.
constexpr size_t kFirstCsvFields = 22;

StatisticsColumn Alone(std::string caption) { return {caption, {}, caption}; }

void AddLimitColumns(std::vector<StatisticsColumn>& columns, LimitColumns which, const char* group,
                     const char* beyond, const char* side) {
  const auto add = [&](std::string caption, const char* part) { columns.push_back({caption, group, part}); };
  if (which.values) add(std::string(group) + ", °С", "°С");
  add(std::string("Выходов ") + beyond, "выходов");
  add(std::string("Время ") + beyond + ", ч:мм", "всего");
  add(std::string("Самый долгий выход ") + beyond + ", ч:мм", "макс.");
  add(std::string("Начало первого выхода ") + beyond, "первый");
  add(std::string("Тревога (") + side + ")", "тревога");
  if (which.reasons) add(std::string("Причина тревоги (") + side + ")", "причина");
}

std::string RuleText(const Excursions& e) {
  if (e.singleAlarm && e.totalAlarm) return kBothRulesText;
  if (e.singleAlarm) return kSingleRuleText;
  if (e.totalAlarm) return kTotalRuleText;
  return {};
}

// The limit and, for a series with readings, its excursions beyond it. A
// series judged without this limit leaves the columns empty, so that they
// keep their places.
void AddLimitCells(std::vector<StatisticsCell>& cells, LimitColumns which, const std::optional<double>& limit,
                   const std::optional<Excursions>& e) {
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
  cells.resize(end);
}

// Two decimals with `mark` as the decimal separator, rounded as a
// spreadsheet rounds what it shows: on the shortest decimal text that reads
// back as the number (6.045 is "6.045", though the double lies a little
// below), half away from zero. A value that rounds to zero loses its sign.
std::string TwoDecimals(double value, char mark) {
  constexpr int kDecimals = 2;
  if (!std::isfinite(value)) return {};
  // The shortest fixed-point text of a double is at most 309 integer or 324
  // fraction digits long.
  char buffer[400];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed).ptr;
  std::string digits(buffer, end);
  const size_t dot = digits.find('.');
  std::string whole = dot == std::string::npos ? digits : digits.substr(0, dot);
  std::string fraction = dot == std::string::npos ? std::string() : digits.substr(dot + 1);
  const bool up = fraction.size() > kDecimals && fraction[kDecimals] >= '5';
  fraction.resize(kDecimals, '0');
  std::string number = whole + fraction;
  if (up) {
    size_t i = number.size();
    while (i > 0 && number[i - 1] == '9') number[--i] = '0';
    if (i == 0) number.insert(number.begin(), '1');
    else ++number[i - 1];
  }
  const bool zero = number.find_first_not_of('0') == std::string::npos;
  std::string text = value < 0 && !zero ? "-" : "";
  text += number.substr(0, number.size() - kDecimals);
  text += mark;
  text += number.substr(number.size() - kDecimals);
  return text;
}

std::string IsoDateTime(TDateTime value) {
  const DateParts p = DecodeDateTime(value);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d", p.year, p.month, p.day, p.hour,
                p.minute);
  return buffer;
}

template <class T, class F>
std::string Field(const std::optional<T>& value, F format) {
  return value ? format(*value) : std::string();
}

std::string Integer(std::int64_t v) { return std::to_string(v); }

void AddCsvLimit(std::vector<std::string>& fields, const std::optional<Excursions>& e) {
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

std::string CsvRule(const std::optional<Excursions>& e) {
  if (!e) return {};
  if (e->singleAlarm && e->totalAlarm) return "single+total";
  if (e->singleAlarm) return "single";
  if (e->totalAlarm) return "total";
  return {};
}

// "из 1 ряда", "из 21 ряда", "из 2 рядов", "из 11 рядов".
std::string OfSeriesText(size_t count) {
  const bool one = count % 10 == 1 && count % 100 != 11;
  return "из " + std::to_string(count) + (one ? " ряда" : " рядов");
}

}  // namespace

LimitColumns LimitColumnsFor(const std::vector<NamedStatistics>& series) {
  LimitColumns columns;
  for (const NamedStatistics& s : series) {
    columns.upper = columns.upper || s.limits.upper.has_value();
    columns.lower = columns.lower || s.limits.lower.has_value();
  }
  return columns;
}

LimitColumns CompactLimitColumnsFor(const std::vector<NamedStatistics>& series) {
  LimitColumns columns = LimitColumnsFor(series);
  columns.values = std::any_of(series.begin(), series.end(), [](const NamedStatistics& s) { return s.ownLimits; });
  columns.reasons = std::any_of(series.begin(), series.end(), [](const NamedStatistics& s) {
    return s.limits.Any() && s.limits.totalDelayMinutes.has_value();
  });
  return columns;
}

std::vector<StatisticsColumn> StatisticsColumns(LimitColumns limits) {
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
      {"Ср. кинетическая, °С", "", "Ср.\u00A0кинет., °С"},
  };
  if (limits.upper) AddLimitColumns(columns, limits, "Верхний предел", "выше верхнего предела", "верхний");
  if (limits.lower) AddLimitColumns(columns, limits, "Нижний предел", "ниже нижнего предела", "нижний");
  return columns;
}

std::vector<std::string> StatisticsCaptions(LimitColumns limits) {
  std::vector<std::string> captions;
  for (StatisticsColumn& column : StatisticsColumns(limits)) captions.push_back(std::move(column.caption));
  return captions;
}

std::vector<StatisticsCell> StatisticsRow(const NamedStatistics& series, LimitColumns columns) {
  const SeriesStatistics& s = series.stats;
  std::vector<StatisticsCell> cells = {Text(series.name), Number(Kind::Count, static_cast<double>(s.readings))};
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
  cells.resize(kSeriesColumns);
  if (columns.upper) AddLimitCells(cells, columns, series.limits.upper, s.readings > 0 ? s.upper : std::nullopt);
  if (columns.lower) AddLimitCells(cells, columns, series.limits.lower, s.readings > 0 ? s.lower : std::nullopt);
  return cells;
}

std::string TemperatureText(double celsius) { return TwoDecimals(celsius, ','); }
std::string TemperatureTextWithPoint(double celsius) { return TwoDecimals(celsius, '.'); }

std::string DateTimeText(TDateTime value) {
  const DateParts p = DecodeDateTime(value);
  return FormatDate(value) + " " + TwoDigits(p.hour) + ":" + TwoDigits(p.minute);
}

std::string DurationText(std::int64_t minutes) {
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

std::string LimitsText(const AlarmLimits& limits) {
  std::string text;
  const auto add = [&](const std::string& part) { text += (text.empty() ? "" : ", ") + part; };
  if (limits.upper) add("верхний предел " + TemperatureText(*limits.upper) + " °С");
  if (limits.lower) add("нижний предел " + TemperatureText(*limits.lower) + " °С");
  if (!limits.Any()) return text;
  add("задержка тревоги " + std::to_string(limits.delayMinutes) + " мин");
  if (limits.totalDelayMinutes) add("суммарная задержка " + std::to_string(*limits.totalDelayMinutes) + " мин");
  return text;
}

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
    lines.push_back("Пределы ряда \"" + s.name + "\": " + (limits.empty() ? "нет" : limits));
  }
  return lines;
}

std::vector<std::vector<StatisticsCell>> StatisticsSummary(const std::vector<NamedStatistics>& series) {
  std::vector<std::vector<StatisticsCell>> lines;
  if (series.empty()) return lines;
  const NamedStatistics *highest = nullptr, *lowest = nullptr, *warmest = nullptr, *coldest = nullptr;
  size_t judged = 0, alarms = 0;
  for (const NamedStatistics& s : series) {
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
  lines.push_back({Text("тревога: " + std::to_string(alarms) + " " + OfSeriesText(judged))});
  return lines;
}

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

std::string StatisticsCsv(const std::vector<NamedStatistics>& series, TDateTime rangeFrom, TDateTime rangeTo) {
  std::string csv =
      "series,readings,first,last,interval_min,min,min_time,max,max_time,mean,stdev,mkt,"
      "upper_excursions,upper_minutes,upper_longest_min,upper_first,upper_alarm,"
      "lower_excursions,lower_minutes,lower_longest_min,lower_first,lower_alarm,"
      "upper_limit,lower_limit,gaps,gap_minutes,longest_gap_min,upper_alarm_reason,lower_alarm_reason,"
      "range_from,range_to\n";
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
      AddCsvLimit(fields, s.upper);
      AddCsvLimit(fields, s.lower);
    }
    fields.resize(kFirstCsvFields);
    fields.push_back(Field(n.limits.upper, TemperatureTextWithPoint));
    fields.push_back(Field(n.limits.lower, TemperatureTextWithPoint));
    fields.push_back(Field(s.gaps, Integer));
    fields.push_back(Field(s.gapMinutes, Integer));
    fields.push_back(Field(s.longestGapMinutes, Integer));
    fields.push_back(CsvRule(s.upper));
    fields.push_back(CsvRule(s.lower));
    fields.push_back(IsoDateTime(rangeFrom));
    fields.push_back(IsoDateTime(rangeTo));
    for (size_t i = 0; i < fields.size(); ++i) csv += (i ? "," : "") + fields[i];
    csv += "\n";
  }
  return csv;
}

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
