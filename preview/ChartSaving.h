#pragma once
// "Сохранить как..." of the chart window: the chart as a picture or as the
// report's PDF page. No widgets.
#include <QImage>
#include <string>

#include "preview/PreviewChart.h"
#include "state/ProgramState.h"

namespace vx {

// Writes `chart` to `path`: a name ending in ".pdf" (in any case) gets the
// report's page (A4 landscape with its margins, the chart on it, the
// document properties the report's PDF has), any other the picture `shown`
// as PNG, written as any path a user names: whole or not at all, through a
// link to its target, into a pipe. Empty on success, else why it failed.
std::string SaveChartFile(const std::string& path, const PreviewChart& chart, const ProgramState& state,
                          const QImage& shown);

}  // namespace vx
