#pragma once
// What the chart window says in its status line and under its table, made
// from what it shows. No widgets.
#include <string>
#include <vector>

#include "preview/PreviewStatistics.h"

namespace vx {

// The progress bar's text of the work under way ("%v" done of "%m"): the
// files read, or the series figured for the table.
std::string BusyProgressFormat(bool reading);

// The chart's problems and the figures' failure, in one line.
std::string ProblemsText(const std::vector<std::string>& chartProblems, const std::string& figuresFailure);

// Said after "Сохранить как...": where it went, or why it did not.
std::string SaveOutcomeText(const std::string& path, const std::string& failure);

// The lines under the table: the common limits the figures were judged by,
// then the summary across series.
std::string StatisticsSummaryText(const PreviewStatisticsTable& table);

// The status line as read back: the reading or range spoken of, then the
// problems.
std::string StatusLineText(const std::string& reading, const std::string& problems);

}  // namespace vx
