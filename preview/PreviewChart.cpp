#include "preview/PreviewChart.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <stdexcept>
#include <string_view>

#include "common/Convert.h"
#include "report/ReportChart.h"
#include "report/ReportStatistics.h"
#include "spreadsheet/PdfCurve.h"
#include "spreadsheet/Spreadsheet.h"

namespace vx {
namespace {

using namespace sheet;

constexpr int kFirstDataRow = 3;

struct RowReadings {
  int row = 0;
  PreviewChart::Run run;       // the readings when they are a run of the file's
  PreviewChart::Points points;  // else a copy of them
  std::size_t Count() const { return run.file ? run.end - run.begin : points.x.size(); }
  double FirstX() const { return run.file ? run.file->time[run.begin] : points.x.front(); }
  double FirstY() const { return run.file ? run.file->value[run.begin] : points.y.front(); }
};

bool AnyIncluded(const ProgramState& state, int rows) {
  for (int r = 1; r <= rows && r <= kMaxFileRows; ++r)
    if (state.SeriesInclude[r] == 1) return true;
  return false;
}

// The readings of `file` inside the range, both ends inclusive, in file order.
RowReadings InRange(int row, const std::shared_ptr<const FileReadings>& file, const RangeBounds& bounds) {
  RowReadings kept;
  kept.row = row;
  const std::vector<double>& time = file->time;
  if (file->inTimeOrder) {
    const auto from = std::lower_bound(time.begin(), time.end(), bounds.from);
    const auto to = std::upper_bound(from, time.end(), bounds.to);
    kept.run = {file, static_cast<std::size_t>(from - time.begin()), static_cast<std::size_t>(to - time.begin())};
    if (kept.run.begin >= kept.run.end) kept.run = {};
    return kept;
  }
  for (size_t i = 0; i < time.size(); ++i) {
    const double t = time[i];
    if (bounds.from <= t && t <= bounds.to) {
      kept.points.x.push_back(t);
      kept.points.y.push_back(file->value[i]);
    }
  }
  return kept;
}

// The data sheet as the report leaves it for the chart step: the series
// name over the row's column pair and, since the chart reads only the format
// of the first date cell and the ranges' places, one reading per row. The
// readings themselves go into the picture afterwards.
void WriteRowHead(Worksheet& data, const RowReadings& readings, const std::string& name) {
  const int dateColumn = 2 * readings.row - 1;
  Range title = data.Cells(1, dateColumn);
  title.SetNumberFormat("@");
  title.SetValue2(name);
  Range date = data.Cells(kFirstDataRow, dateColumn);
  date.SetValue2(readings.FirstX());
  date.SetNumberFormatLocal(kDataSheetDateFormatLocal);
  data.Cells(kFirstDataRow, dateColumn + 1).SetValue2(readings.FirstY());
}

std::string SeriesName(const PreviewInputs& inputs, int row) {
  if (static_cast<size_t>(row) <= inputs.seriesNames.size()) return inputs.seriesNames[row - 1];
  return {};
}

}  // namespace

PreviewChart BuildPreviewChart(const PreviewInputs& inputs, ReadingsCache& cache) {
  PreviewChart result;
  const ProgramState& state = *inputs.state;
  const int rows = std::min(static_cast<int>(state.SourceFiles.size()), kMaxFileRows);
  if (!AnyIncluded(state, rows)) {
    result.emptyText = kPreviewNothingIncluded;
    return result;
  }
  RangeBounds bounds;
  try {
    bounds = ReadBounds(inputs.range);
  } catch (const std::exception& e) {
    result.emptyText = e.what();  // the report would fail every row on it
    return result;
  }

  std::vector<RowReadings> charted;
  std::vector<std::shared_ptr<const FileReadings>> sources;  // of each charted row
  for (int r = 1; r <= rows; ++r) {
    if (state.SeriesInclude[r] != 1) continue;
    const std::string& path = state.SourceFiles[r - 1];
    const std::shared_ptr<const FileReadings> file = cache.Get(path);
    if (!file) {
      result.problems.push_back(kPreviewFileGone + path);
      continue;
    }
    if (!file->error.empty()) {
      result.problems.push_back("Ошибка файла - " + path + ": " + file->error);
      continue;
    }
    RowReadings readings = InRange(r, file, bounds);
    if (readings.Count() == 0) continue;
    charted.push_back(std::move(readings));
    sources.push_back(file);
  }
  if (charted.empty()) {
    result.emptyText = kPreviewNoReadings;
    return result;
  }

  // The report's own chart step on a workbook that is never saved, with the
  // report's sheet for the limit lines' points.
  Application app;
  app.SetSheetsInNewWorkbook(AnyLimitIncluded(state, rows) ? 4 : 3);
  Workbook& workbook = app.Workbooks().Add();
  Worksheet& data = app.Sheets(2);
  ReportChartStep step(app, workbook, state, inputs.range, inputs.title);
  std::vector<ChartedSeries> onChart;
  for (const RowReadings& readings : charted) {
    try {
      WriteRowHead(data, readings, SeriesName(inputs, readings.row));
      step.AddRow(readings.row, kFirstDataRow);
      onChart.push_back({readings.row, SeriesName(inputs, readings.row)});
    } catch (const std::exception&) {
      // The report names such a row "Ошибка файла"; what the chart step did
      // before failing stays on the chart, as in the report.
    }
  }
  if (!step.ReportChart()) {
    result.emptyText = kPreviewNoReadings;
    return result;
  }
  const std::vector<LimitLine> lines = LimitLinesOf(state, onChart);
  if (!lines.empty() && workbook.WorksheetCount() >= 4) AddLimitLines(app.Sheets(4), *step.ReportChart(), lines, bounds);
  const Chart& chart = *step.ReportChart();
  ChartPicture picture = ToChartPicture(chart);
  // The points go apart from the picture, the rows' series first, then the
  // limit lines that the report appends after them.
  std::vector<SeriesPicture> rowSeries, limitLines;
  std::vector<PreviewChart::Points> limitPoints;
  for (int i = 1; i <= chart.SeriesCount() && i <= static_cast<int>(picture.series.size()); ++i) {
    SeriesPicture& series = picture.series[i - 1];
    const SeriesSource& x = chart.GetSeries(i).XValues();
    if (!x.ref || x.ref->sheet != &data) {
      limitPoints.push_back({std::move(series.x), std::move(series.y)});
      limitLines.push_back(std::move(series));
      continue;
    }
    const int row = (x.ref->col1 + 1) / 2;
    const auto readings = std::find_if(charted.begin(), charted.end(),
                                       [&](const RowReadings& c) { return c.row == row; });
    if (readings == charted.end()) continue;
    rowSeries.push_back(std::move(series));
    result.points.push_back(std::move(readings->points));
    result.runs.push_back(readings->run);
    result.seriesRows.push_back(row);
    result.sources.push_back(sources[readings - charted.begin()]);
  }
  for (size_t i = 0; i < limitLines.size(); ++i) {
    rowSeries.push_back(std::move(limitLines[i]));
    result.points.push_back(std::move(limitPoints[i]));
    result.runs.emplace_back();
  }
  picture.series = std::move(rowSeries);
  for (SeriesPicture& series : picture.series) {
    series.x.clear();
    series.y.clear();
  }
  result.bounds = bounds;
  result.chart = std::move(picture);
  return result;
}

PreviewChart::View PreviewChart::PointsOf(std::size_t s) const {
  if (s < runs.size() && runs[s].file)
    return {runs[s].file->time.data() + runs[s].begin, runs[s].file->value.data() + runs[s].begin,
            runs[s].end - runs[s].begin};
  if (s < points.size())
    return {points[s].x.data(), points[s].y.data(), std::min(points[s].x.size(), points[s].y.size())};
  return {};
}

ChartPicture PreviewChart::FullChart() const {
  ChartPicture full = chart.value_or(ChartPicture{});
  for (size_t s = 0; s < full.series.size() && s < points.size(); ++s) {
    const View view = PointsOf(s);
    full.series[s].x.assign(view.x, view.x + view.count);
    full.series[s].y.assign(view.y, view.y + view.count);
  }
  return full;
}

namespace {

// ThinToColumns on points counted from the axis' start, for readings whose
// times never decrease: a column's readings are then a run whose end is
// found by halving instead of by looking at each reading, and only the
// temperatures inside a run are looked at. Keeps the same points.
void ThinTimeOrdered(const PreviewChart::View& source, double minimum, double width, SeriesPicture& out) {
  const auto column = [&](size_t i) { return std::floor((source.x[i] - minimum) / width); };
  const auto keep = [&](size_t i) {
    out.x.push_back((source.x[i] - minimum) + minimum);
    out.y.push_back(source.y[i]);
  };
  out.x.clear();
  out.y.clear();
  const size_t count = source.count;
  out.x.reserve(std::min<size_t>(count, 4096));
  out.y.reserve(std::min<size_t>(count, 4096));
  for (size_t start = 0; start < count;) {
    const double here = column(start);
    // First reading of a later column: gallop, then halve.
    size_t step = 1, below = start, above = start + 1;
    while (above < count && column(above) == here) {
      below = above;
      step *= 2;
      above = std::min(count, start + step);
    }
    while (above - below > 1) {
      const size_t middle = below + (above - below) / 2;
      (column(middle) == here ? below : above) = middle;
    }
    const size_t end = above;
    if (end - start <= 4) {
      for (size_t i = start; i < end; ++i) keep(i);
    } else {
      size_t low = start, high = start;
      double lowest = source.y[start], highest = lowest;
      for (size_t i = start + 1; i < end; ++i) {
        const double y = source.y[i];
        if (y < lowest) lowest = y, low = i;
        if (y > highest) highest = y, high = i;
      }
      const size_t picks[4] = {start, std::min(low, high), std::max(low, high), end - 1};
      size_t previous = end;  // none yet
      for (size_t pick : picks) {
        if (pick != previous) keep(pick);
        previous = pick;
      }
    }
    start = end;
  }
}

}  // namespace

ChartPicture ThinnedChart(const PreviewChart& preview, int columns) {
  ChartPicture thinned = preview.chart.value_or(ChartPicture{});  // without points
  const double minimum = thinned.xAxis.minimum.value_or(0), maximum = thinned.xAxis.maximum.value_or(0);
  const double width = columns > 0 ? (maximum - minimum) / columns : 0;
  const size_t seriesCount = std::min(thinned.series.size(), std::max(preview.points.size(), preview.runs.size()));
  const auto thin = [&](size_t s) {
    const PreviewChart::View source = preview.PointsOf(s);
    SeriesPicture& out = thinned.series[s];
    if (!(width > 0) || source.count <= static_cast<size_t>(4 * columns)) {
      out.x.assign(source.x, source.x + source.count);
      out.y.assign(source.y, source.y + source.count);
      return;
    }
    const bool timeOrdered = s < preview.runs.size() && preview.runs[s].file
                                 ? preview.runs[s].file->inTimeOrder
                                 : std::is_sorted(source.x, source.x + source.count);
    if (timeOrdered) {
      ThinTimeOrdered(source, minimum, width, out);
      return;
    }
    // Counted from the axis' start, so that the columns are those of the plot.
    std::vector<CurvePoint> points(source.count);
    for (size_t i = 0; i < source.count; ++i) points[i] = {source.x[i] - minimum, source.y[i]};
    const std::vector<CurvePoint> kept = ThinToColumns(points, width);
    out.x.resize(kept.size());
    out.y.resize(kept.size());
    for (size_t i = 0; i < kept.size(); ++i) {
      out.x[i] = kept[i].x + minimum;
      out.y[i] = kept[i].y;
    }
  };
  // Many readings are shared with a second thread, each series thinned by one.
  size_t readings = 0;
  for (size_t s = 0; s < seriesCount; ++s) readings += preview.PointsOf(s).count;
  constexpr size_t kReadingsForTwoThreads = 200000;
  if (readings >= kReadingsForTwoThreads && seriesCount > 1) {
    std::future<void> odd = std::async(std::launch::async, [&] {
      for (size_t s = 1; s < seriesCount; s += 2) thin(s);
    });
    for (size_t s = 0; s < seriesCount; s += 2) thin(s);
    odd.get();
  } else {
    for (size_t s = 0; s < seriesCount; ++s) thin(s);
  }
  return thinned;
}

ChartPicture ThinnedChartMemo::Thinned(const PreviewChart& chart, int columns) {
  const std::optional<double> minimum = chart.chart ? chart.chart->xAxis.minimum : std::nullopt;
  const std::optional<double> maximum = chart.chart ? chart.chart->xAxis.maximum : std::nullopt;
  // A digest of the points rather than a copy: the points in the range may
  // be most of the kept readings.
  // A run of a kept file by its place alone: kept readings never change
  // (a file read again gets new ones), and the files are held below.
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
  const bool same = columns == columns_ && minimum == minimum_ && maximum == maximum_ && hash == sourceHash_ &&
                    thinned_.size() == seriesCount;
  if (!same) {
    const ChartPicture thinned = ThinnedChart(chart, columns);
    sourceHash_ = hash;
    files_ = std::move(files);
    thinned_.clear();
    for (const SeriesPicture& series : thinned.series) thinned_.push_back({series.x, series.y});
    columns_ = columns;
    minimum_ = minimum;
    maximum_ = maximum;
    return thinned;
  }
  ChartPicture thinned = chart.chart.value_or(ChartPicture{});
  for (size_t s = 0; s < thinned.series.size() && s < thinned_.size(); ++s) {
    thinned.series[s].x = thinned_[s].x;
    thinned.series[s].y = thinned_[s].y;
  }
  return thinned;
}

}  // namespace vx
