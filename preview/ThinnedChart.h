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
#include "chartdraw/ChartRenderer.h"
#include "preview/ReadingsCache.h"

namespace vx {

struct PreviewChart;

// The chart with its series thinned for drawing `columns` columns across
// its time axis.
sheet::ChartPicture ThinnedChart(const PreviewChart& chart, int columns);

// ThinnedChart that remembers its last points and those before them: a
// change of colour, marker, name or title brings the same points again, and
// a step back from a zoom ("Весь диапазон", a double click, Backspace) the
// points before it; they are not thinned anew. The pictures it gives carry
// the renderer's cache of those points, so that the lines and markers made
// ready for them and the grid of their size are kept too.
class ThinnedChartMemo {
 public:
  sheet::ChartPicture Thinned(const PreviewChart& chart, int columns);

 private:
  struct Points {
    std::vector<double> x, y;
    std::vector<std::size_t> breaks;
  };
  struct Kept {
    std::size_t sourceHash = 0;  // of the points thinned
    // The files whose runs were thinned, held so that their addresses in
    // the digest stay theirs.
    std::vector<std::shared_ptr<const FileReadings>> files;
    std::vector<Points> thinned;
    std::optional<double> minimum, maximum;
    int columns = 0;
    std::shared_ptr<sheet::ChartDrawingCache> drawing = std::make_shared<sheet::ChartDrawingCache>();
  };
  static constexpr std::size_t kKept = 2;
  std::vector<Kept> kept_;  // the last used first
};

}  // namespace vx
