#include "preview/PreviewChart.h"

#include <algorithm>
#include <cmath>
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
  std::vector<double> x, y;
};

bool AnyIncluded(const ProgramState& state, int rows) {
  for (int r = 1; r <= rows && r <= kMaxFileRows; ++r)
    if (state.SeriesInclude[r] == 1) return true;
  return false;
}

// The readings of `file` inside the range, both ends inclusive, in file order.
RowReadings InRange(int row, const FileReadings& file, const RangeBounds& bounds) {
  RowReadings kept{row, {}, {}};
  for (size_t i = 0; i < file.time.size(); ++i) {
    const double t = file.time[i];
    if (bounds.from <= t && t <= bounds.to) {
      kept.x.push_back(t);
      kept.y.push_back(file.value[i]);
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
  date.SetValue2(readings.x.front());
  date.SetNumberFormatLocal(kDataSheetDateFormatLocal);
  data.Cells(kFirstDataRow, dateColumn + 1).SetValue2(readings.y.front());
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
    RowReadings readings = InRange(r, *file, bounds);
    if (readings.x.empty()) continue;
    charted.push_back(std::move(readings));
    sources.push_back(file);
  }
  if (charted.empty()) {
    result.emptyText = kPreviewNoReadings;
    return result;
  }

  // The report's own chart step on a workbook that is never saved, with the
  // report's sheet for the limit lines' points.
  const AlarmLimits limits = LimitsOf(state);
  Application app;
  app.SetSheetsInNewWorkbook(limits.Any() ? 4 : 3);
  Workbook& workbook = app.Workbooks().Add();
  Worksheet& data = app.Sheets(2);
  ReportChartStep step(app, workbook, state, inputs.range, inputs.title);
  for (const RowReadings& readings : charted) {
    try {
      WriteRowHead(data, readings, SeriesName(inputs, readings.row));
      step.AddRow(readings.row, kFirstDataRow);
    } catch (const std::exception&) {
      // The report names such a row "Ошибка файла"; what the chart step did
      // before failing stays on the chart, as in the report.
    }
  }
  if (!step.ReportChart()) {
    result.emptyText = kPreviewNoReadings;
    return result;
  }
  if (limits.Any()) AddLimitLines(app.Sheets(4), *step.ReportChart(), limits, bounds);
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
    result.points.push_back({std::move(readings->x), std::move(readings->y)});
    result.seriesRows.push_back(row);
    result.sources.push_back(sources[readings - charted.begin()]);
  }
  for (size_t i = 0; i < limitLines.size(); ++i) {
    rowSeries.push_back(std::move(limitLines[i]));
    result.points.push_back(std::move(limitPoints[i]));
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

ChartPicture PreviewChart::FullChart() const {
  ChartPicture full = chart.value_or(ChartPicture{});
  for (size_t s = 0; s < full.series.size() && s < points.size(); ++s) {
    full.series[s].x = points[s].x;
    full.series[s].y = points[s].y;
  }
  return full;
}

ChartPicture ThinnedChart(const PreviewChart& preview, int columns) {
  ChartPicture thinned = preview.chart.value_or(ChartPicture{});  // without points
  const double minimum = thinned.xAxis.minimum.value_or(0), maximum = thinned.xAxis.maximum.value_or(0);
  const double width = columns > 0 ? (maximum - minimum) / columns : 0;
  std::vector<CurvePoint> points;
  for (size_t s = 0; s < thinned.series.size() && s < preview.points.size(); ++s) {
    const PreviewChart::Points& source = preview.points[s];
    SeriesPicture& out = thinned.series[s];
    if (!(width > 0) || source.x.size() <= static_cast<size_t>(4 * columns)) {
      out.x = source.x;
      out.y = source.y;
      continue;
    }
    const size_t count = std::min(source.x.size(), source.y.size());
    points.resize(count);
    // Counted from the axis' start, so that the columns are those of the plot.
    for (size_t i = 0; i < count; ++i) points[i] = {source.x[i] - minimum, source.y[i]};
    const std::vector<CurvePoint> kept = ThinToColumns(points, width);
    out.x.resize(kept.size());
    out.y.resize(kept.size());
    for (size_t i = 0; i < kept.size(); ++i) {
      out.x[i] = kept[i].x + minimum;
      out.y[i] = kept[i].y;
    }
  }
  return thinned;
}

ChartPicture ThinnedChartMemo::Thinned(const PreviewChart& chart, int columns) {
  const std::optional<double> minimum = chart.chart ? chart.chart->xAxis.minimum : std::nullopt;
  const std::optional<double> maximum = chart.chart ? chart.chart->xAxis.maximum : std::nullopt;
  // A digest of the points rather than a copy: the points in the range may
  // be most of the kept readings.
  std::size_t hash = chart.points.size();
  for (const PreviewChart::Points& points : chart.points)
    for (const std::vector<double>* values : {&points.x, &points.y})
      hash = hash * 1000003u ^ std::hash<std::string_view>()(std::string_view(
                                   reinterpret_cast<const char*>(values->data()), values->size() * sizeof(double)));
  const bool same = columns == columns_ && minimum == minimum_ && maximum == maximum_ && hash == sourceHash_ &&
                    thinned_.size() == chart.points.size();
  if (!same) {
    const ChartPicture thinned = ThinnedChart(chart, columns);
    sourceHash_ = hash;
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
