/*
 * Assembles the chart window's messages from parts that may be empty, where an empty failure text
 * means success.
 */
#include "preview/PreviewTexts.h"

namespace vx {
namespace {

std::string Joined(const std::vector<std::string>& parts, const char* between) {
  std::string text;
  // The separator depends on the text so far, not on the part: with "; " the parts {"", "a"} give
  // "a", but {"a", "", "b"} give "a; ; b".
  for (const std::string& part : parts) text += (text.empty() ? "" : between) + part;
  return text;
}

}  // namespace

std::string BusyProgressFormat(bool reading) {
  return reading ? "Чтение файлов: %v из %m" : "Расчет статистики: %v из %m";
}

std::string ProblemsText(const std::vector<std::string>& chartProblems, const std::string& figuresFailure) {
  std::vector<std::string> all = chartProblems;
  if (!figuresFailure.empty()) all.push_back("Ошибка расчета статистики: " + figuresFailure);
  return Joined(all, "; ");
}

std::string SaveOutcomeText(const std::string& path, const std::string& failure) {
  return failure.empty() ? "Сохранено: " + path : "Ошибка сохранения - " + path + ": " + failure;
}

std::string StatisticsSummaryText(const PreviewStatisticsTable& table) {
  const std::string summary = Joined(table.summary, "; ");
  return table.limits.empty() ? summary : table.limits + "\n" + summary;
}

std::string StatusLineText(const std::string& reading, const std::string& problems) {
  // The space is added only when both texts are present, so either one alone comes back unchanged.
  if (problems.empty()) return reading;
  return reading.empty() ? problems : reading + " " + problems;
}

}  // namespace vx
