/*
 * Turns the excursion records in the series' statistics into one list in time order, ties the
 * stored explanations to them, and lays the result out as table cells or CSV. BuildExcursionLog
 * copies the explanations into the log; entries and unmatched items then refer to that copy by
 * index, so its order must stay as it is while the log is in use. The row and CSV functions only
 * read a finished log. ExplanationOf and SetExplanation work on the caller's own list instead, so
 * an edit shows only in a log built afterwards.
 */
#include "stats/ExcursionLog.h"

#include <algorithm>
#include <cmath>

namespace vx {
namespace {

using Kind = StatisticsCell::Kind;

StatisticsCell Text(std::string text) { return {Kind::Text, 0, std::move(text)}; }
StatisticsCell Number(Kind kind, double value) { return {kind, value, {}}; }
// An empty text gives a default cell, not a text cell holding nothing.
StatisticsCell TextOrEmpty(const std::string& text) { return text.empty() ? StatisticsCell{} : Text(text); }

// Times are compared to the minute: an explanation's start is kept as its
// text, the readings' times as the sheet's numbers.
long long Minute(TDateTime t) { return std::llround(t * 1440.0); }

// The tolerance lets a threshold match after tiny floating differences, while 8.0 and 8.1 stay
// apart.
bool SameThreshold(double a, double b) { return std::fabs(a - b) < 1e-9; }

// Compares the same five things as SameExcursion, so a change of the key belongs in both. An entry
// without a logger matches nothing, since an empty identity would tie together unrelated files.
bool Explains(const ExcursionExplanation& e, const ExcursionLogEntry& entry) {
  // Starts are compared as rounded minutes: 08:00:20 is minute 480.33 of its day, rounds to 480
  // and so equals 08:00:00.
  return !entry.logger.empty() && e.logger == entry.logger && e.zone == entry.zone.name &&
         e.above == entry.zone.above && SameThreshold(e.threshold, entry.zone.threshold) &&
         Minute(e.start) == Minute(entry.excursion.start);
}

// The results of a series' zones in the order of ZonesOf.
std::vector<const Excursions*> ResultsOf(const SeriesStatistics& s) {
  // The pointers lead into `s`, which must outlive the list. A limit without a result takes no
  // place in it.
  std::vector<const Excursions*> results;
  if (s.upper) results.push_back(&*s.upper);
  if (s.lower) results.push_back(&*s.lower);
  for (const Excursions& e : s.zones) results.push_back(&e);
  return results;
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// At most kMaxExplanationText characters, never a character cut in two.
std::string Kept(const std::string& text) {
  // Trimmed before counting, so that blanks around the text use up none of the limit.
  std::string kept = Trimmed(text);
  size_t characters = 0;
  for (size_t i = 0; i < kept.size(); ++i) {
    // In UTF-8 a byte of the form 10xxxxxx continues a character, so only the first byte of each
    // one is counted.
    if ((static_cast<unsigned char>(kept[i]) & 0xC0) == 0x80) continue;
    // `i` is here the first byte of character 2001, so the first `i` bytes are exactly the 2000
    // whole characters before it.
    if (++characters > kMaxExplanationText) return kept.substr(0, i);
  }
  return kept;
}

// Reads only the direction and the threshold of the zone; UnmatchedRow relies on this.
std::string ConditionText(const AlarmZone& zone) {
  return std::string(zone.above ? "выше " : "ниже ") + TemperatureText(zone.threshold) + " °С";
}

std::string CutText(const ExcursionRecord& e) {
  if (e.startCut && e.endCut) return std::string(kStartCutText) + ", " + kEndCutText;
  if (e.startCut) return kStartCutText;
  if (e.endCut) return kEndCutText;
  return {};
}

std::string CsvCut(const ExcursionRecord& e) {
  if (e.startCut && e.endCut) return "start+end";
  if (e.startCut) return "start";
  if (e.endCut) return "end";
  return {};
}

// Null stands for no explanation, and also for an index outside the log's list. The pointer is
// good only while the log's explanations stay unchanged.
const ExcursionExplanation* ExplanationIn(const ExcursionLog& log, const std::optional<std::size_t>& index) {
  return index && *index < log.explanations.size() ? &log.explanations[*index] : nullptr;
}

// Adds three cells even without an explanation, so that a row keeps as many cells as there are
// captions.
void AddExplanationCells(std::vector<StatisticsCell>& cells, const ExcursionExplanation* e) {
  cells.push_back(e ? TextOrEmpty(e->cause) : StatisticsCell{});
  cells.push_back(e ? TextOrEmpty(e->action) : StatisticsCell{});
  cells.push_back(e ? TextOrEmpty(e->who) : StatisticsCell{});
}

void AddCsvExplanation(std::vector<std::string>& fields, const ExcursionExplanation* e) {
  fields.push_back(e ? CsvField(e->cause) : std::string());
  fields.push_back(e ? CsvField(e->action) : std::string());
  fields.push_back(e ? CsvField(e->who) : std::string());
}

// Joins the fields as they are: free text must have passed through CsvField before.
std::string CsvLine(const std::vector<std::string>& fields) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) line += (i ? "," : "") + fields[i];
  return line + "\n";
}

}  // namespace

bool ExcursionExplanation::SameExcursion(const ExcursionExplanation& other) const {
  return logger == other.logger && zone == other.zone && above == other.above &&
         SameThreshold(threshold, other.threshold) && Minute(start) == Minute(other.start);
}

ExcursionLog BuildExcursionLog(const std::vector<NamedStatistics>& series,
                               const std::vector<ExcursionExplanation>& explanations, TDateTime from, TDateTime to) {
  ExcursionLog log;
  log.explanations = explanations;
  for (const NamedStatistics& s : series) {
    // A series without readings gives neither entries nor a note, though it can still name an
    // unmatched explanation below.
    if (s.stats.readings == 0) continue;
    const std::vector<AlarmZone> zones = ZonesOf(s.limits);
    const std::vector<const Excursions*> results = ResultsOf(s.stats);
    // Zones and results are paired by position, which is why ResultsOf must follow the order of
    // ZonesOf. Stopping at the shorter list keeps both indexes valid.
    for (size_t z = 0; z < zones.size() && z < results.size(); ++z)
      for (const ExcursionRecord& e : results[z]->log) log.entries.push_back({s.row, s.name, s.logger, zones[z], e, {}});
    if (s.stats.logFullFrom)
      log.notes.push_back(s.name + ": показаны отклонения, начавшиеся до " + DateTimeText(*s.stats.logFullFrom));
  }
  // In time order; excursions that start together keep the order of their
  // series and zones.
  std::stable_sort(log.entries.begin(), log.entries.end(), [](const ExcursionLogEntry& a, const ExcursionLogEntry& b) {
    // Seconds are left out, so starts within the same rounded minute count as equal and the stable
    // sort keeps their order.
    return Minute(a.excursion.start) < Minute(b.excursion.start);
  });
  std::vector<bool> used(explanations.size(), false);
  for (ExcursionLogEntry& entry : log.entries)
    for (size_t i = 0; i < explanations.size(); ++i)
      if (Explains(explanations[i], entry)) {
        // The first match in the list wins. `used` is not asked here, so one explanation can serve
        // several entries, as when two series share a logger.
        entry.explanation = i;
        used[i] = true;
        break;
      }
  for (size_t i = 0; i < explanations.size(); ++i) {
    const ExcursionExplanation& e = explanations[i];
    // Both ends of the range count as inside, to the minute. An explanation from outside it is no
    // mismatch, as this log does not cover its time.
    if (used[i] || Minute(e.start) < Minute(from) || Minute(e.start) > Minute(to)) continue;
    const auto of = std::find_if(series.begin(), series.end(), [&](const NamedStatistics& s) {
      return !s.logger.empty() && s.logger == e.logger;
    });
    // An explanation whose logger belongs to none of the series is not listed, but stays in
    // `log.explanations`.
    if (of != series.end()) log.unmatched.push_back({of->name, i});
  }
  return log;
}

ExcursionExplanation ExplanationOf(const ExcursionLogEntry& entry,
                                   const std::vector<ExcursionExplanation>& explanations) {
  for (const ExcursionExplanation& e : explanations)
    if (Explains(e, entry)) return e;
  // The five key fields are copied from the entry, so that SetExplanation can later find the same
  // excursion by them.
  ExcursionExplanation blank;
  blank.logger = entry.logger;
  blank.zone = entry.zone.name;
  blank.above = entry.zone.above;
  blank.threshold = entry.zone.threshold;
  blank.start = entry.excursion.start;
  return blank;
}

void SetExplanation(std::vector<ExcursionExplanation>& explanations, ExcursionExplanation explanation) {
  // Trimming comes before the Blank test: a form holding only spaces thus counts as blank and
  // removes the stored explanation.
  explanation.cause = Kept(explanation.cause);
  explanation.action = Kept(explanation.action);
  explanation.who = Kept(explanation.who);
  const auto stored = std::find_if(explanations.begin(), explanations.end(), [&](const ExcursionExplanation& e) {
    return e.SameExcursion(explanation);
  });
  if (explanation.Blank()) {
    // A blank explanation with nothing stored changes nothing.
    if (stored != explanations.end()) explanations.erase(stored);
  } else if (stored != explanations.end()) {
    *stored = std::move(explanation);
  } else {
    explanations.push_back(std::move(explanation));
  }
}

// The order must match the cells of ExcursionRow: ten for the excursion, then three for its
// explanation.
std::vector<StatisticsColumn> ExcursionColumns() {
  const auto alone = [](const char* caption) { return StatisticsColumn{caption, {}, caption}; };
  return {
      alone("Ряд"),
      alone("Зона"),
      alone("Условие"),
      {"Начало", "Отклонение", "начало"},
      {"Конец", "Отклонение", "конец"},
      {"Длительность, ч:мм", "Отклонение", "ч:мм"},
      {"Крайнее показание, °С", "Отклонение", "крайнее, °С"},
      {"Время крайнего показания", "Отклонение", "время"},
      alone("Тревога"),
      alone("Отметка"),
      {"Причина", "Пояснение", "причина"},
      {"Принятые меры", "Пояснение", "меры"},
      {"Кто пояснил", "Пояснение", "кто"},
  };
}

// `entry` must come from `log`, because its explanation is an index into that log's list.
std::vector<StatisticsCell> ExcursionRow(const ExcursionLog& log, const ExcursionLogEntry& entry) {
  const ExcursionRecord& e = entry.excursion;
  // Without a known length the duration cell stays empty, where a zero would read as a measured
  // duration.
  std::vector<StatisticsCell> cells = {
      Text(entry.series),
      Text(entry.zone.name),
      Text(ConditionText(entry.zone)),
      Number(Kind::DateTime, e.start),
      Number(Kind::DateTime, e.end),
      e.minutes ? Number(Kind::Duration, static_cast<double>(*e.minutes)) : StatisticsCell{},
      Number(Kind::Temperature, e.extreme),
      Number(Kind::DateTime, e.extremeTime),
      Text(e.alarm ? kAlarmText : kNoAlarmText),
      TextOrEmpty(CutText(e)),
  };
  AddExplanationCells(cells, ExplanationIn(log, entry.explanation));
  return cells;
}

std::vector<StatisticsColumn> UnmatchedColumns() {
  const auto alone = [](const char* caption) { return StatisticsColumn{caption, {}, caption}; };
  return {alone("Ряд"),    alone("Логгер"),        alone("Зона"),       alone("Условие"),
          alone("Начало"), alone("Причина"), alone("Принятые меры"), alone("Кто пояснил")};
}

std::vector<StatisticsCell> UnmatchedRow(const ExcursionLog& log, const UnmatchedExplanation& unmatched) {
  // An index that does not belong to this log throws std::out_of_range.
  const ExcursionExplanation& e = log.explanations.at(unmatched.explanation);
  // A stored explanation has no full AlarmZone, so one is filled with just what ConditionText
  // reads.
  AlarmZone zone;
  zone.above = e.above;
  zone.threshold = e.threshold;
  std::vector<StatisticsCell> cells = {Text(unmatched.series), Text(e.logger), Text(e.zone), Text(ConditionText(zone)),
                                       Number(Kind::DateTime, e.start)};
  AddExplanationCells(cells, &e);
  return cells;
}

// Looks at the entries alone: unmatched explanations may still be there to list.
std::string EmptyLogText(const ExcursionLog& log) { return log.entries.empty() ? "Отклонений нет." : ""; }

// Both kinds of line fill the same 16 columns: twelve for the excursion, three for the explanation
// and the kind last.
std::string ExcursionsCsv(const ExcursionLog& log) {
  std::string csv =
      "series,logger,zone,direction,limit,start,end,minutes,extreme,extreme_time,alarm,range_cut,cause,action,who,"
      "kind\n";
  for (const ExcursionLogEntry& entry : log.entries) {
    const ExcursionRecord& e = entry.excursion;
    std::vector<std::string> fields = {CsvField(entry.series),
                                       CsvField(entry.logger),
                                       CsvField(entry.zone.name),
                                       entry.zone.above ? "above" : "below",
                                       TemperatureTextWithPoint(entry.zone.threshold),
                                       IsoDateTimeText(e.start),
                                       IsoDateTimeText(e.end),
                                       e.minutes ? std::to_string(*e.minutes) : std::string(),
                                       TemperatureTextWithPoint(e.extreme),
                                       IsoDateTimeText(e.extremeTime),
                                       e.alarm ? "yes" : "no",
                                       CsvCut(e)};
    AddCsvExplanation(fields, ExplanationIn(log, entry.explanation));
    fields.push_back("excursion");
    csv += CsvLine(fields);
  }
  for (const UnmatchedExplanation& u : log.unmatched) {
    const ExcursionExplanation& e = log.explanations.at(u.explanation);
    std::vector<std::string> fields = {CsvField(u.series),
                                       CsvField(e.logger),
                                       CsvField(e.zone),
                                       e.above ? "above" : "below",
                                       TemperatureTextWithPoint(e.threshold),
                                       IsoDateTimeText(e.start)};
    // Six fields are known here; the empty seventh to twelfth stand for `end` to `range_cut`, so
    // that the cause falls under its own heading, the thirteenth.
    fields.resize(12);
    AddCsvExplanation(fields, &e);
    fields.push_back("explanation_not_in_record");
    csv += CsvLine(fields);
  }
  return csv;
}

}  // namespace vx
