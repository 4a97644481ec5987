#pragma once
// The chart the report would make now, built without writing anything: the
// included rows in grid order with their readings inside the visualized
// range, made into a chart by the report's own chart and axes steps, for the
// chart window to draw with the PDF export's renderer.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chartdraw/ChartPicture.h"
#include "preview/ReadingsCache.h"
#include "preview/ThinnedChart.h"
#include "range/VisibleRange.h"
#include "state/ProgramState.h"

namespace vx {

// What the report reads from the main window.
struct PreviewInputs {
  const ProgramState* state = nullptr;
  std::vector<std::string> seriesNames;  // name cells of grid rows 1..n
  RangeTexts range;                      // the six selector texts
  std::string title;                     // the title field
};

struct PreviewChart {
  // The chart as the report's PDF draws it (on its page at left, top), its
  // series without their points, which are kept apart in `points` so that a
  // redraw copies only what it draws; nullopt when there is nothing to draw.
  std::optional<sheet::ChartPicture> chart;
  struct Points {
    std::vector<double> x, y;
  };
  // The points of each series: every reading in the range for the series of
  // the rows, which come first, then the two points of each limit line.
  std::vector<Points> points;
  // A series whose readings are a run of a kept file's (times in order) is
  // given as that run, without a copy, and its `points` stay empty.
  struct Run {
    std::shared_ptr<const FileReadings> file;
    std::size_t begin = 0, end = 0;
  };
  std::vector<Run> runs;  // per series when given; a run without file: see `points`
  struct View {
    const double* x = nullptr;
    const double* y = nullptr;
    std::size_t count = 0;
  };
  // The readings of series `s` (0-based), wherever they are kept.
  View PointsOf(std::size_t s) const;
  // The chart with all its points (for the PDF page).
  sheet::ChartPicture FullChart() const;
  std::vector<int> seriesRows;  // grid row of each series of the rows
  // The kept readings each series of the rows was taken from, and the range:
  // the same file object and range give the same points.
  std::vector<std::shared_ptr<const FileReadings>> sources;
  RangeBounds bounds;
  // Said in the window instead of a chart without lines.
  std::string emptyText;
  // Rows that the report could not draw: their file went away or cannot be
  // read. One text each, for the window's status line.
  std::vector<std::string> problems;
};

inline constexpr const char* kPreviewNothingIncluded = "Не выбран ни один файл";
inline constexpr const char* kPreviewNoReadings = "Нет показаний внутри визуализируемого диапазона";
inline constexpr const char* kPreviewFileGone = "Файл не найден - ";

// Builds the chart from the cache; reads only files not yet kept or changed.
PreviewChart BuildPreviewChart(const PreviewInputs& inputs, ReadingsCache& cache);

}  // namespace vx
