#include "preview/ThinnedChart.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "chartdraw/ChartRenderer.h"
#include "chartdraw/ColumnThinning.h"
#include "common/OnAllCores.h"
#include "preview/PreviewChart.h"
#include "stats/Statistics.h"

namespace vx {
namespace {

using sheet::SeriesPicture;

// A run of a kept file's readings in time order: a column's readings are
// then a run whose end is found by halving, and its lowest and highest from
// the file's pyramid. Keeps the points of the column thinning.
void ThinRun(const PreviewChart::Run& run, double minimum, double width, SeriesPicture& out) {
  const FileReadings& file = *run.file;
  const double* x = file.time.data();
  const double* y = file.value.data();
  const auto column = [&](std::size_t i) { return std::floor((x[i] - minimum) / width); };
  const auto keep = [&](std::size_t i) {
    out.x.push_back(x[i]);
    out.y.push_back(y[i]);
  };
  const std::size_t end = run.end;
  std::size_t length = 1;  // of the column before: a logger's columns are alike
  for (std::size_t start = run.begin; start < end;) {
    const double here = column(start);
    // First reading of a later column: where the column before ended is
    // tried first; else gallop from there, then halve.
    std::size_t below = start, above = std::min(end, start + length);
    if (above < end && column(above - 1) == here) {
      below = above - 1;
      for (std::size_t step = std::max<std::size_t>(1, length / 4); above < end && column(above) == here;
           step *= 2) {
        below = above;
        above = std::min(end, above + step);
      }
    } else if (above - 1 > start) {
      above = above - 1;
      if (column(above) != here) {
        while (above - below > 1) {
          const std::size_t middle = below + (above - below) / 2;
          (column(middle) == here ? below : above) = middle;
        }
      } else {
        below = above;
        above = above + 1;
      }
    }
    while (above - below > 1) {
      const std::size_t middle = below + (above - below) / 2;
      (column(middle) == here ? below : above) = middle;
    }
    const std::size_t stop = above;
    length = stop - start;
    if (stop - start <= 4) {
      for (std::size_t i = start; i < stop; ++i) keep(i);
    } else {
      const auto [low, high] = file.extremes.Extremes(y, start, stop);
      const std::size_t picks[4] = {start, std::min(low, high), std::max(low, high), stop - 1};
      std::size_t previous = stop;  // none yet
      for (std::size_t pick : picks) {
        if (pick != previous) keep(pick);
        previous = pick;
      }
    }
    start = stop;
  }
}

}  // namespace

sheet::ChartPicture ThinnedChart(const PreviewChart& preview, int columns) {
  sheet::ChartPicture thinned = preview.chart.value_or(sheet::ChartPicture{});  // without points
  const double minimum = thinned.xAxis.minimum.value_or(0), maximum = thinned.xAxis.maximum.value_or(0);
  const double width = columns > 0 ? (maximum - minimum) / columns : 0;
  const std::size_t seriesCount =
      std::min(thinned.series.size(), std::max(preview.points.size(), preview.runs.size()));
  const auto thin = [&](std::size_t s) {
    const PreviewChart::View source = preview.PointsOf(s);
    SeriesPicture& out = thinned.series[s];
    out.x.clear();
    out.y.clear();
    out.breaks.clear();
    const bool kept = s < preview.runs.size() && preview.runs[s].file;
    // The line breaks at the gaps of its record (the series of the rows; the
    // limit lines after them have none): each piece is thinned on its own.
    std::vector<std::size_t> gaps;  // places in `source` whose step on is a gap
    if (s < preview.seriesRows.size()) {
      if (kept) {
        const PreviewChart::Run& run = preview.runs[s];
        const std::vector<std::size_t>& all = run.file->gaps;
        for (auto g = std::lower_bound(all.begin(), all.end(), run.begin); g != all.end() && *g + 1 < run.end; ++g)
          gaps.push_back(*g - run.begin);
      } else {
        gaps = GapsInRecord(source.x, source.count);
      }
    }
    const bool whole = !(width > 0) || source.count <= static_cast<std::size_t>(4 * columns);
    if (!whole) {
      out.x.reserve(std::min<std::size_t>(source.count, 4 * (static_cast<std::size_t>(columns) + gaps.size()) + 4));
      out.y.reserve(out.x.capacity());
    }
    const auto piece = [&](std::size_t from, std::size_t to) {
      if (whole) {
        out.x.insert(out.x.end(), source.x + from, source.x + to);
        out.y.insert(out.y.end(), source.y + from, source.y + to);
      } else if (kept && preview.runs[s].file->inTimeOrder) {
        const PreviewChart::Run& run = preview.runs[s];
        ThinRun({run.file, run.begin + from, run.begin + to}, minimum, width, out);
      } else {
        sheet::ColumnThinner thinner(minimum, width, [&](double x, double y) {
          out.x.push_back(x);
          out.y.push_back(y);
        });
        for (std::size_t i = from; i < to; ++i) thinner.Add(source.x[i], source.y[i]);
        thinner.Finish();
      }
    };
    std::size_t from = 0;
    for (std::size_t k = 0; k <= gaps.size(); ++k) {
      const std::size_t to = k < gaps.size() ? gaps[k] + 1 : source.count;
      if (k > 0) out.breaks.push_back(out.x.size());
      piece(from, to);
      from = to;
    }
  };
  // Many readings or columns are shared among the cores, each series
  // thinned by one.
  std::size_t work = 0;
  for (std::size_t s = 0; s < seriesCount; ++s)
    work += s < preview.runs.size() && preview.runs[s].file ? 4 * static_cast<std::size_t>(columns)
                                                            : preview.PointsOf(s).count;
  constexpr std::size_t kWorkForMoreThreads = 100000;
  if (work >= kWorkForMoreThreads && seriesCount > 1) {
    OnAllCores(seriesCount, thin);
  } else {
    for (std::size_t s = 0; s < seriesCount; ++s) thin(s);
  }
  return thinned;
}

sheet::ChartPicture ThinnedChartMemo::Thinned(const PreviewChart& chart, int columns) {
  const std::optional<double> minimum = chart.chart ? chart.chart->xAxis.minimum : std::nullopt;
  const std::optional<double> maximum = chart.chart ? chart.chart->xAxis.maximum : std::nullopt;
  // A digest of the points rather than a copy: the points in the range may
  // be most of the kept readings. A run of a kept file by its place alone:
  // kept readings never change (a file read again gets new ones), and the
  // files are held below.
  const std::size_t seriesCount = std::max(chart.points.size(), chart.runs.size());
  std::size_t hash = seriesCount;
  std::vector<std::shared_ptr<const FileReadings>> files;
  for (std::size_t s = 0; s < seriesCount; ++s) {
    if (s < chart.runs.size() && chart.runs[s].file) {
      const PreviewChart::Run& run = chart.runs[s];
      files.push_back(run.file);
      for (std::size_t part : {reinterpret_cast<std::size_t>(run.file.get()), run.begin, run.end})
        hash = hash * 1000003u ^ std::hash<std::size_t>()(part);
      continue;
    }
    const PreviewChart::View view = chart.PointsOf(s);
    for (const double* values : {view.x, view.y})
      hash = hash * 1000003u ^ std::hash<std::string_view>()(std::string_view(
                                   reinterpret_cast<const char*>(values), view.count * sizeof(double)));
  }
  const auto same = std::find_if(kept_.begin(), kept_.end(), [&](const Kept& k) {
    return k.columns == columns && k.minimum == minimum && k.maximum == maximum && k.sourceHash == hash &&
           k.thinned.size() == seriesCount;
  });
  sheet::ChartPicture thinned;
  if (same == kept_.end()) {
    thinned = ThinnedChart(chart, columns);
    // In place of the points used longest ago.
    if (kept_.size() == kKept) kept_.pop_back();
    Kept k;
    k.sourceHash = hash;
    k.files = std::move(files);
    for (const sheet::SeriesPicture& series : thinned.series) k.thinned.push_back({series.x, series.y, series.breaks});
    k.columns = columns;
    k.minimum = minimum;
    k.maximum = maximum;
    kept_.insert(kept_.begin(), std::move(k));
  } else {
    std::rotate(kept_.begin(), same, same + 1);
    thinned = chart.chart.value_or(sheet::ChartPicture{});
    for (std::size_t s = 0; s < thinned.series.size() && s < kept_.front().thinned.size(); ++s) {
      thinned.series[s].x = kept_.front().thinned[s].x;
      thinned.series[s].y = kept_.front().thinned[s].y;
      thinned.series[s].breaks = kept_.front().thinned[s].breaks;
    }
  }
  thinned.drawingCache = kept_.front().drawing;
  return thinned;
}

}  // namespace vx
