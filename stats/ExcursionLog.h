#pragma once
// The excursion log an auditor asks for: every excursion of every series
// and zone in time order, with what was done about it. An explanation
// (cause, action taken, who) is kept apart from the readings, tied to the
// logger, the zone and the excursion's start, so that every later report
// holding that excursion shows it, from a later read-out of the same logger
// too; one whose excursion the record no longer has is listed apart, never
// dropped.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "stats/StatisticsTable.h"

namespace vx {

// Texts of an explanation are kept to this many characters each.
inline constexpr std::size_t kMaxExplanationText = 2000;

struct ExcursionExplanation {
  std::string logger;  // LoggerIdentity of the logger's file
  std::string zone;    // the zone's name
  bool above = true;
  double threshold = 0;
  TDateTime start = 0;  // of the excursion, to the minute
  std::string cause, action, who;
  bool operator==(const ExcursionExplanation&) const = default;
  // Of the same excursion: logger, zone, direction, threshold and start.
  bool SameExcursion(const ExcursionExplanation& other) const;
  bool Blank() const { return cause.empty() && action.empty() && who.empty(); }
};

// One excursion of the log.
struct ExcursionLogEntry {
  int row = 0;          // grid row of the series
  std::string series;   // its name
  std::string logger;
  AlarmZone zone;
  ExcursionRecord excursion;
  // Its explanation among the log's, if any.
  std::optional<std::size_t> explanation;
};

// An explanation whose logger is in the log and whose start lies inside
// the range, but whose excursion the record does not hold (any more): the
// file was changed, or the zone or its threshold.
struct UnmatchedExplanation {
  std::string series;  // the first series of its logger
  std::size_t explanation = 0;
};

struct ExcursionLog {
  std::vector<ExcursionLogEntry> entries;
  std::vector<ExcursionExplanation> explanations;  // as given
  std::vector<UnmatchedExplanation> unmatched;
  // Series whose log is cut: "Камера 1: показаны отклонения, начавшиеся до
  // 05.03.2014 09:00".
  std::vector<std::string> notes;
};

// The log of the series' excursions from `from` to `to`, each with its
// explanation from `explanations`.
ExcursionLog BuildExcursionLog(const std::vector<NamedStatistics>& series,
                               const std::vector<ExcursionExplanation>& explanations, TDateTime from, TDateTime to);

// The explanation of an entry as stored, or a blank one tied to its
// excursion, for a dialog to fill in.
ExcursionExplanation ExplanationOf(const ExcursionLogEntry& entry,
                                   const std::vector<ExcursionExplanation>& explanations);
// Puts `explanation` in place of the one of its excursion, or adds it; its
// texts lose the blanks around them and are cut to kMaxExplanationText. A
// blank one takes the stored one away.
void SetExplanation(std::vector<ExcursionExplanation>& explanations, ExcursionExplanation explanation);

// The log as the sheet "Отклонения", its PDF pages and the chart window
// show it: captions, and per entry the cells; the explanation's three texts
// last.
inline constexpr const char* kExcursionSheetName = "Отклонения";
inline constexpr const char* kStartCutText = "начало вне диапазона";
inline constexpr const char* kEndCutText = "конец вне диапазона";
std::vector<StatisticsColumn> ExcursionColumns();
std::vector<StatisticsCell> ExcursionRow(const ExcursionLog& log, const ExcursionLogEntry& entry);
// The explanations listed apart, under their own captions.
inline constexpr const char* kUnmatchedHeading = "Пояснения к отклонениям, которых нет в записи";
std::vector<StatisticsColumn> UnmatchedColumns();
std::vector<StatisticsCell> UnmatchedRow(const ExcursionLog& log, const UnmatchedExplanation& unmatched);
// "Отклонений нет." for a log of none; empty otherwise.
std::string EmptyLogText(const ExcursionLog& log);

// The CSV: UTF-8, one line an excursion in the log's order, then one line
// each explanation listed apart (its kind `explanation_not_in_record`,
// without the excursion's figures).
std::string ExcursionsCsv(const ExcursionLog& log);

}  // namespace vx
