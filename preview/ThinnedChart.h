#pragma once
// The chart window's picture of a chart thinned to its pixel columns: of the
// readings falling into one column the first, the lowest, the highest and
// the last are kept (ColumnThinning.h), found for readings in time order from
// their file's extremes pyramid without looking at each reading. Unlike the
// report's chart, the window's lines break where the record has a gap (a
// step longer than one and a half intervals, as the statistics count gaps).
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "chartdraw/ChartPicture.h"
#include "preview/ReadingsCache.h"

namespace vx::sheet {
class ChartDrawingCache;
}

namespace vx {

struct PreviewChart;

// The chart with its series thinned for drawing `columns` columns across
// its time axis.
sheet::ChartPicture ThinnedChart(const PreviewChart& chart, int columns);

// ThinnedChart that remembers its last points: a change of colour, marker,
// name or title brings the same points again, and they are not thinned
// anew. The pictures it gives carry the renderer's cache, so that the lines
// made ready for them and the grid of their size are kept too.
class ThinnedChartMemo {
 public:
  ThinnedChartMemo();
  ~ThinnedChartMemo();
  sheet::ChartPicture Thinned(const PreviewChart& chart, int columns);

 private:
  struct Points {
    std::vector<double> x, y;
    std::vector<std::size_t> breaks;
  };
  std::size_t sourceHash_ = 0;  // of the points last thinned
  // The files whose runs were thinned, held so that their addresses in the
  // digest stay theirs.
  std::vector<std::shared_ptr<const FileReadings>> files_;
  std::vector<Points> thinned_;
  std::optional<double> minimum_, maximum_;
  int columns_ = 0;
  std::shared_ptr<sheet::ChartDrawingCache> drawing_;
};

}  // namespace vx
