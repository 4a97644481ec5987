// Saving a report-sized workbook through the engine against a bare program
// that writes the same cells and chart with libxlsxwriter, side by side in
// one run.
// 20 column pairs x 50,000 rows: 1,000,000 date-time + value pairs.
#include <sys/resource.h>
#include <unistd.h>

#include <xlsxwriter.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/DateTime.h"
#include "spreadsheet/Spreadsheet.h"

namespace {

// Both writers loop over these two, so engine and bare file hold the same 2,000,000 cells.
constexpr int kPairs = 20;
constexpr int kRows = 50000;
constexpr double kStart = 41703.375;  // 05.03.2014 09:00
// A day is 1.0 in serial dates, so reading i lies at kStart + i / 1440.
constexpr double kStep = 1.0 / 1440;   // one minute

// A repeatable spread from -20.000 to 39.999 in thousandths: pair 0, i = 1 gives 104729 % 60000 =
// 44729, so 24.729. The LL matters: i * 104729 passes the 32-bit range long before the last row.
double Value(int pair, int i) { return ((pair * 7919LL + i * 104729LL) % 60000) / 1000.0 - 20.0; }

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The texts the report puts into one file's block.
std::vector<std::vector<std::string>> PairTexts(int pair) {
  std::vector<std::vector<std::string>> table(kRows);
  for (int i = 0; i < kRows; ++i) {
    // Minutes since midnight of day 41703, starting at 09:00. At i = 900 they reach 1440, so the
    // whole-number division below moves to day 41704 and the clock shows 00:00.
    const int minutes = 9 * 60 + i;
    const vx::DateParts day = vx::DecodeDateTime(41703 + minutes / 1440);
    char date[40], value[40];
    std::snprintf(date, sizeof date, "%02d.%02d.%04d %02d:%02d", day.day, day.month, day.year, minutes % 1440 / 60,
                  minutes % 60);
    // Value has three decimals, so five lose nothing; the loop below then turns "24.72900" into
    // "24,72900", the decimal comma of the local input form.
    std::snprintf(value, sizeof value, "%.5f", Value(pair, i));
    for (char* c = value; *c; ++c)
      if (*c == '.') *c = ',';
    // Date first, value second: the order of columns c and d in FillEngine.
    table[i].emplace_back(date);
    table[i].emplace_back(value);
  }
  return table;
}

// Fills the engine as the report does; returns it ready to save.
void FillEngine(vx::sheet::Workbook& wb) {
  using namespace vx::sheet;
  Worksheet& ws = wb.Sheets(2);
  for (int p = 1; p <= kPairs; ++p) {
    // Columns count from 1 here: pair 1 takes 1 and 2, pair 20 takes 39 and 40.
    const int c = 2 * p - 1, d = 2 * p;
    Range head = ws.Range(ws.Cells(1, c), ws.Cells(1, d));
    head.Merge(false);
    head.SetNumberFormat("@");
    head.SetValue2("Файл " + std::to_string(p));
    head.Borders().SetLineStyle(xlContinuous);
    head.SetHorizontalAlignment(xlCenter);
    head.Font().SetBold(true);
    // Rows 3 to 50002; row 2 stays empty between heading and data, as in WriteBare.
    Range block = ws.Range(ws.Cells(3, c), ws.Cells(2 + kRows, d));
    // PairTexts counts pairs from 0, hence p - 1; without it the values would differ from those
    // WriteBare writes.
    block.SetFormulaR1C1Local(PairTexts(p - 1));
    block.Borders().SetLineStyle(xlContinuous);
    block.SetHorizontalAlignment(xlCenter);
    ws.Range(ws.Cells(3, c), ws.Cells(2 + kRows, c)).SetNumberFormatLocal("ДД/ММ/ГГ Ч:ММ;@");
  }
  // The report's chart: one smoothed series per file, short-bar markers on
  // all of them (the marker fix-up runs on the saved file).
  Chart& chart = wb.Charts().Add().Location(xlLocationAsObject, "Лист1");
  for (int p = 1; p <= kPairs; ++p) {
    Series& s = chart.SeriesCollection().NewSeries();
    const std::string last = std::to_string(2 + kRows);
    // For p = 1 this is "=Лист2!R3C1:R50002C1"; the values take the column to its right, the name
    // the first cell of the merged heading.
    s.SetXValues("=Лист2!R3C" + std::to_string(2 * p - 1) + ":R" + last + "C" + std::to_string(2 * p - 1));
    s.SetValues("=Лист2!R3C" + std::to_string(2 * p) + ":R" + last + "C" + std::to_string(2 * p));
    s.SetName("=Лист2!R1C" + std::to_string(2 * p - 1) + ":R1C" + std::to_string(2 * p - 1));
    s.SetMarkerStyle(xlMarkerStyleDot);
  }
}

void WriteBare(const std::string& path) {
  lxw_workbook_options options{};
  // In this mode libxlsxwriter keeps only the current row in memory, so cells must arrive in row
  // order; the loops below depend on that.
  options.constant_memory = LXW_TRUE;
  lxw_workbook* wb = workbook_new_opt(path.c_str(), &options);
  workbook_add_worksheet(wb, "Лист1");
  lxw_worksheet* ws = workbook_add_worksheet(wb, "Лист2");
  workbook_add_worksheet(wb, "Лист3");
  lxw_format* head = workbook_add_format(wb);
  format_set_num_format_index(head, 49);
  format_set_border(head, LXW_BORDER_THIN);
  format_set_align(head, LXW_ALIGN_CENTER);
  format_set_bold(head);
  lxw_format* date = workbook_add_format(wb);
  format_set_num_format(date, "DD/MM/YY h:mm;@");
  format_set_border(date, LXW_BORDER_THIN);
  format_set_align(date, LXW_ALIGN_CENTER);
  lxw_chart* chart = workbook_add_chart(wb, LXW_CHART_SCATTER_SMOOTH);
  for (int p = 0; p < kPairs; ++p) {
    lxw_chart_series* s = chart_add_series(chart, nullptr, nullptr);
    // libxlsxwriter counts rows and columns from 0: rows 2 to 50001 are the engine's rows 3 to
    // 50002.
    chart_series_set_categories(s, "Лист2", 2, static_cast<lxw_col_t>(2 * p), 1 + kRows, static_cast<lxw_col_t>(2 * p));
    chart_series_set_values(s, "Лист2", 2, static_cast<lxw_col_t>(2 * p + 1), 1 + kRows, static_cast<lxw_col_t>(2 * p + 1));
    chart_series_set_name_range(s, "Лист2", 0, static_cast<lxw_col_t>(2 * p));
    chart_series_set_marker_type(s, LXW_CHART_MARKER_SHORT_DASH);
  }
  worksheet_insert_chart(workbook_get_worksheet_by_name(wb, "Лист1"), 0, 0, chart);
  lxw_format* value = workbook_add_format(wb);
  format_set_border(value, LXW_BORDER_THIN);
  format_set_align(value, LXW_ALIGN_CENTER);
  // The headings are in row 0 and so must be written before the data rows.
  for (int p = 0; p < kPairs; ++p)
    worksheet_merge_range(ws, 0, static_cast<lxw_col_t>(2 * p), 0, static_cast<lxw_col_t>(2 * p + 1),
                          ("Файл " + std::to_string(p + 1)).c_str(), head);
  // Rows outside, pairs inside: going pair by pair would return to rows already flushed, and their
  // cells would be lost.
  for (int i = 0; i < kRows; ++i)
    for (int p = 0; p < kPairs; ++p) {
      const lxw_row_t row = static_cast<lxw_row_t>(2 + i);
      worksheet_write_number(ws, row, static_cast<lxw_col_t>(2 * p), kStart + i * kStep, date);
      worksheet_write_number(ws, row, static_cast<lxw_col_t>(2 * p + 1), Value(p, i), value);
    }
  // The xlsx package is put together here, so this call belongs to the measured time.
  workbook_close(wb);
}

// The highest resident size of the process so far; Linux gives it in kilobytes. It never falls, so
// the moment of the call decides what it covers.
double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

}  // namespace

int main() {
  // The process id keeps runs at the same time out of each other's folder.
  const std::string dir = (std::filesystem::temp_directory_path() / ("engine-bench-" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(dir);

  auto start = std::chrono::steady_clock::now();
  vx::sheet::Application app;
  app.SetOpenOnShow(false);
  vx::sheet::Workbook& wb = app.Workbooks().Add();
  FillEngine(wb);
  const double fill = Seconds(start);
  // Restarted so that the save is timed without the fill.
  start = std::chrono::steady_clock::now();
  wb.SaveAs(dir + "/engine");
  const double engine = Seconds(start);
  // Taken before WriteBare, whose memory would otherwise count in the engine's peak.
  const double peak = PeakMegabytes();

  start = std::chrono::steady_clock::now();
  WriteBare(dir + "/bare.xlsx");
  const double bare = Seconds(start);

  // Engine save alone against the whole bare run, which also computes its values: 1.2 s against
  // 1.0 s gives 1.2 and meets the target.
  const double ratio = engine / bare;
  std::printf("cells: %d (%d pairs x %d rows)\n", kPairs * kRows * 2, kPairs, kRows);
  std::printf("engine fill (typed input):  %.3f s\n", fill);
  std::printf("engine save:                %.3f s\n", engine);
  std::printf("bare libxlsxwriter:         %.3f s\n", bare);
  std::printf("ratio save/bare:            %.3f (target <= 1.25) %s\n", ratio, ratio <= 1.25 ? "ok" : "OVER");
  std::printf("peak memory:                %.1f MB (target < 200) %s\n", peak, peak < 200 ? "ok" : "OVER");
  // file_size throws when a file is missing, and both must be measured before the folder goes.
  std::printf("sizes: engine %.1f MB, bare %.1f MB\n",
              std::filesystem::file_size(dir + "/engine.xlsx") / 1048576.0,
              std::filesystem::file_size(dir + "/bare.xlsx") / 1048576.0);
  std::filesystem::remove_all(dir);
  // Exit code 0 only when both the time and the memory target are met, so a script can check the
  // result.
  return ratio <= 1.25 && peak < 200 ? 0 : 1;
}
