#include "preview/PreviewChart.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <stdexcept>
#include <string_view>

#include "chartdraw/SmoothCurve.h"
#include "common/Convert.h"
#include "pdfexport/SheetExport.h"
#include "report/ReportChart.h"
#include "report/ReportStatistics.h"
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

}  // namespace vx
