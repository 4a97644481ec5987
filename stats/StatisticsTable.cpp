#include "stats/StatisticsTable.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace vx {
namespace {

using Kind = StatisticsCell::Kind;

StatisticsCell Text(std::string text) { return {Kind::Text, 0, std::move(text)}; }
StatisticsCell Number(Kind kind, double value) { return {kind, value, {}}; }
template <class T>
StatisticsCell Maybe(Kind kind, const std::optional<T>& value) {
  return value ? Number(kind, static_cast<double>(*value)) : StatisticsCell{};
}

StatisticsColumn Alone(std::string caption) { return {caption, {}, caption}; }

void AddLimitColumns(std::vector<StatisticsColumn>& columns, const char* group, const char* beyond,
                     const char* side) {
  const auto add = [&](std::string caption, const char* part) { columns.push_back({caption, group, part}); };
  add(std::string("Выходов ") + beyond, "выходов");
  add(std::string("Время ") + beyond + ", ч:мм", "всего");
  add(std::string("Самый долгий выход ") + beyond + ", ч:мм", "самый долгий");
  add(std::string("Начало первого выхода ") + beyond, "первый");
  add(std::string("Тревога (") + side + ")", "тревога");
}

void AddLimitCells(std::vector<StatisticsCell>& cells, const std::optional<Excursions>& e) {
  if (!e) return;
  cells.push_back(Number(Kind::Count, e->count));
  cells.push_back(Maybe(Kind::Duration, e->totalMinutes));
  cells.push_back(Maybe(Kind::Duration, e->longestMinutes));
  cells.push_back(Maybe(Kind::DateTime, e->firstStart));
  cells.push_back(Text(e->alarm ? kAlarmText : kNoAlarmText));
}

// Two decimals with `mark` as the decimal separator; a value that rounds to
// zero loses its minus sign.
std::string TwoDecimals(double value, char mark) {
  // Room for every digit of the largest double: a reading of 1E+300 is
  // written out in full, as a spreadsheet shows it with "0.00".
  char buffer[std::numeric_limits<double>::max_exponent10 + 8];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2).ptr;
  std::string text(buffer, end);
  if (text == "-0.00") text = "0.00";
  for (char& c : text)
    if (c == '.') c = mark;
  return text;
}

std::string IsoDateTime(TDateTime value) {
  const DateParts p = DecodeDateTime(value);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d", p.year, p.month, p.day, p.hour,
                p.minute);
  return buffer;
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

template <class T, class F>
std::string Field(const std::optional<T>& value, F format) {
  return value ? format(*value) : std::string();
}

void AddCsvLimit(std::vector<std::string>& fields, const std::optional<Excursions>& e) {
  if (!e) {
    fields.insert(fields.end(), 5, std::string());
    return;
  }
  const auto integer = [](std::int64_t v) { return std::to_string(v); };
  fields.push_back(std::to_string(e->count));
  fields.push_back(Field(e->totalMinutes, integer));
  fields.push_back(Field(e->longestMinutes, integer));
  fields.push_back(Field(e->firstStart, IsoDateTime));
  fields.push_back(e->alarm ? "yes" : "no");
}

}  // namespace

std::vector<StatisticsColumn> StatisticsColumns(const AlarmLimits& limits) {
  std::vector<StatisticsColumn> columns = {
      Alone("Ряд"),
      {"Показаний", "Показания", "число"},
      {"Первое показание", "Показания", "первое"},
      {"Последнее показание", "Показания", "последнее"},
      Alone("Интервал, мин"),
      {"Минимум, °С", "Минимум", "°С"},
      {"Время минимума", "Минимум", "время"},
      {"Максимум, °С", "Максимум", "°С"},
      {"Время максимума", "Максимум", "время"},
      Alone("Среднее, °С"),
      // The abbreviations keep together when the caption breaks.
      {"Ст. отклонение, °С", "", "Ст.\u00A0откл., °С"},
      {"Ср. кинетическая, °С", "", "Ср.\u00A0кинет., °С"},
  };
  if (limits.upper) AddLimitColumns(columns, "Верхний предел", "выше верхнего предела", "верхний");
  if (limits.lower) AddLimitColumns(columns, "Нижний предел", "ниже нижнего предела", "нижний");
  return columns;
}

std::vector<std::string> StatisticsCaptions(const AlarmLimits& limits) {
  std::vector<std::string> captions;
  for (StatisticsColumn& column : StatisticsColumns(limits)) captions.push_back(std::move(column.caption));
  return captions;
}

std::vector<StatisticsCell> StatisticsRow(const NamedStatistics& series, const AlarmLimits& limits) {
  const SeriesStatistics& s = series.stats;
  std::vector<StatisticsCell> cells = {
      Text(series.name),
      Number(Kind::Count, static_cast<double>(s.readings)),
      Number(Kind::DateTime, s.first),
      Number(Kind::DateTime, s.last),
      Maybe(Kind::Count, s.intervalMinutes),
      Number(Kind::Temperature, s.min),
      Number(Kind::DateTime, s.minTime),
      Number(Kind::Temperature, s.max),
      Number(Kind::DateTime, s.maxTime),
      Number(Kind::Temperature, s.mean),
      Maybe(Kind::Temperature, s.stdev),
      Maybe(Kind::Temperature, s.mkt),
  };
  // A series computed without a limit that is set has no figures for it;
  // its cells stay empty so the columns keep their places.
  if (limits.upper) {
    if (s.upper) AddLimitCells(cells, s.upper);
    else cells.insert(cells.end(), 5, StatisticsCell{});
  }
  if (limits.lower) {
    if (s.lower) AddLimitCells(cells, s.lower);
    else cells.insert(cells.end(), 5, StatisticsCell{});
  }
  return cells;
}

std::string TemperatureText(double celsius) { return TwoDecimals(celsius, ','); }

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
  if (limits.Any()) add("задержка тревоги " + std::to_string(limits.delayMinutes) + " мин");
  return text;
}

std::string StatisticsCsv(const std::vector<NamedStatistics>& series) {
  std::string csv =
      "series,readings,first,last,interval_min,min,min_time,max,max_time,mean,stdev,mkt,"
      "upper_excursions,upper_minutes,upper_longest_min,upper_first,upper_alarm,"
      "lower_excursions,lower_minutes,lower_longest_min,lower_first,lower_alarm\n";
  const auto temperature = [](double v) { return TwoDecimals(v, '.'); };
  for (const NamedStatistics& n : series) {
    const SeriesStatistics& s = n.stats;
    std::vector<std::string> fields = {
        CsvField(n.name),
        std::to_string(s.readings),
        IsoDateTime(s.first),
        IsoDateTime(s.last),
        Field(s.intervalMinutes, [](int v) { return std::to_string(v); }),
        temperature(s.min),
        IsoDateTime(s.minTime),
        temperature(s.max),
        IsoDateTime(s.maxTime),
        temperature(s.mean),
        Field(s.stdev, temperature),
        Field(s.mkt, temperature),
    };
    AddCsvLimit(fields, s.upper);
    AddCsvLimit(fields, s.lower);
    for (size_t i = 0; i < fields.size(); ++i) csv += (i ? "," : "") + fields[i];
    csv += "\n";
  }
  return csv;
}

}  // namespace vx
