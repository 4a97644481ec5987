// Saving a workbook as .xlsx through libxlsxwriter.
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <xlsxwriter.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>

#include "common/TextFile.h"
#include "spreadsheet/EngineInternal.h"

namespace vx::sheet {

// ---------------------------------------------------------------------------
// Guards

NumericLocaleGuard::NumericLocaleGuard() {
  // The locale in use is copied first because newlocale may modify the one it is given. uselocale
  // affects only the calling thread, so other threads keep their number format.
  const locale_t current = duplocale(uselocale(static_cast<locale_t>(nullptr)));
  if (!current) return;
  const locale_t c = newlocale(LC_NUMERIC_MASK, "C", current);
  if (!c) {
    freelocale(current);
    return;
  }
  cLocale_ = c;
  previous_ = uselocale(c);
}

NumericLocaleGuard::~NumericLocaleGuard() {
  if (!cLocale_) return;
  // The previous locale goes back into use before ours is freed, since freeing a locale that is
  // still in use is undefined.
  uselocale(static_cast<locale_t>(previous_));
  freelocale(static_cast<locale_t>(cLocale_));
}

namespace {

// A bare file name has no parent, so "book.xlsx" gives "." and the paths built from the result
// stay valid.
std::string ParentDirectory(const std::string& path) {
  const std::filesystem::path p(path);
  return p.has_parent_path() ? p.parent_path().string() : std::string(".");
}

std::string FileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

}  // namespace

// Reserves an empty file beside the target. Being in the same directory, it can later be renamed
// over the target in one step, without copying between file systems.
FileReplacement::FileReplacement(std::string target, std::string what)
    : target_(std::move(target)), what_(std::move(what)) {
  struct stat st {};
  // A directory is refused here, before the whole workbook is written, and not only when the
  // rename fails.
  if (::stat(target_.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) FailErrno(EISDIR);
  static std::atomic<unsigned> counter{0};
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  for (int attempt = 0;; ++attempt) {
    // Process id, counter and clock together keep names apart, as in
    // ".book.xlsx.4711-0-123456.tmp". The counter moves on with each attempt, so a retry tries a
    // different name.
    temp_ = ParentDirectory(target_) + "/." + FileNameOf(target_) + "." + std::to_string(::getpid()) + "-" +
            std::to_string(counter++) + "-" + std::to_string(stamp % 1000000) + ".tmp";
    // Created by us with the usual permissions, so that the library writes
    // into a file nobody else could have placed there.
    const int fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      break;
    }
    // Only a name collision is worth another attempt; a missing directory or denied access would
    // fail again. The count keeps the loop finite.
    if (errno != EEXIST || attempt > 100) {
      const int error = errno;
      temp_.clear();
      FailErrno(error);
    }
  }
}

// Covers saves that end in an exception as well as a temporary that WriteFile has replaced by a
// corrected one.
FileReplacement::~FileReplacement() {
  if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
}

void FileReplacement::Fail(const std::string& reason) const {
  throw SheetError(what_ + " \"" + target_ + "\". " + reason);
}

void FileReplacement::FailErrno(int error) const {
  throw SheetError(MakeFileError(what_, target_, error).what());
}

// The order matters: permissions and data are settled on the temporary, and only then does the
// rename put it in place. Up to the rename, a failure leaves the old target as it was.
void FileReplacement::Commit() {
  // Keep the permissions of the file being replaced.
  struct stat st {};
  // The mask drops the file type bits from st_mode. With no target yet, stat fails and the
  // permissions given at creation stay.
  if (::stat(target_.c_str(), &st) == 0) ::chmod(temp_.c_str(), st.st_mode & 07777);
  const int fd = ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) FailErrno(errno);
  const bool synced = ::fsync(fd) == 0;
  // Saved at once because close may overwrite errno.
  const int syncError = errno;
  ::close(fd);
  if (!synced) FailErrno(syncError);
  if (::rename(temp_.c_str(), target_.c_str()) != 0) FailErrno(errno);
  committed_ = true;
  // Syncing the directory makes the rename itself survive a crash. Failures are ignored here
  // because the new file is already in place.
  const int dir = ::open(ParentDirectory(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

// ---------------------------------------------------------------------------
// Writing

namespace {

lxw_color_t LxwColor(Color bgr) {
  // Swaps the outer bytes and keeps the middle one: 0x102030 becomes 0x302010.
  const lxw_color_t rgb = ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
  return rgb == 0 ? static_cast<lxw_color_t>(LXW_COLOR_BLACK) : rgb;  // 0 means "not set" to the library
}

std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

std::string CellName(int row, int col) {
  std::string letters;
  // Column letters have no zero digit, hence the c - 1. For 28 the first pass gives 27 % 26 = 1,
  // which is B, and leaves 27 / 26 = 1, which is A: "AB".
  for (int c = col; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
  return letters + std::to_string(row);
}

// Turns the workbook's objects into library calls for one save. Worksheets are added first, then
// chart sheets, then Close is called. Failures go through file_ and leave as exceptions, after
// which the destructor releases the library's workbook.
class XlsxWriter {
 public:
  XlsxWriter(const std::string& path, FileReplacement& file) : file_(file) {
    lxw_workbook_options options{};
    // Rows go out in order and are not kept: two million cells in a few MB.
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_FALSE;
    workbook_ = workbook_new_opt(path.c_str(), &options);
    if (!workbook_) file_.Fail("Не удалось начать запись книги");
  }
  ~XlsxWriter() {
    if (workbook_) workbook_close(workbook_);  // only after a failure: frees the library's memory
  }

  void Close() {
    const lxw_error error = workbook_close(workbook_);
    // workbook_close frees the workbook even when it reports an error, so the pointer is cleared
    // before anything can throw. Otherwise the destructor would close it a second time.
    workbook_ = nullptr;
    if (error != LXW_NO_ERROR) {
      // These two errors come from the operating system, so errno gives the better message. EIO
      // stands in when errno is zero.
      if (error == LXW_ERROR_CREATING_XLSX_FILE || error == LXW_ERROR_CREATING_TMPFILE) file_.FailErrno(errno ? errno : EIO);
      file_.Fail(std::string("Ошибка записи: ") + lxw_strerror(error));
    }
  }

  void AddWorksheet(const Worksheet& sheet, bool active) {
    lxw_worksheet* ws = workbook_add_worksheet(workbook_, sheet.Name().c_str());
    if (!ws) file_.Fail("Не удалось записать лист \"" + sheet.Name() + "\"");
    WriteColumns(ws, sheet);
    WritePageSetup(ws, sheet.GetPageSetup(), !sheet.EmbeddedCharts().empty());
    if (sheet.Zoom() != 100) worksheet_set_zoom(ws, static_cast<uint16_t>(std::lround(sheet.Zoom())));
    if (active) worksheet_activate(ws);
    for (const Chart* chart : sheet.EmbeddedCharts()) InsertChart(ws, *chart);
    // Cells come last, after the charts and the sheet's settings. They are streamed out row by
    // row.
    WriteCells(ws, sheet);
  }

  void AddChartSheet(const Chart& chart, bool active) {
    lxw_chartsheet* cs = workbook_add_chartsheet(workbook_, chart.Name().c_str());
    if (!cs) file_.Fail("Не удалось записать лист \"" + chart.Name() + "\"");
    chartsheet_set_chart(cs, MakeChart(chart));
    if (active) chartsheet_activate(cs);
  }


 private:
  // Returns one library format for each distinct style, so thousands of cells alike share a single
  // entry in the file. The default style gives null, which the library takes as its own default
  // format.
  lxw_format* FormatFor(const Worksheet::Style& style) {
    if (style == Worksheet::Style{}) return nullptr;
    auto found = formats_.find(style);
    if (found != formats_.end()) return found->second;
    lxw_format* f = workbook_add_format(workbook_);
    // 49 is the file format's built-in index for the text format "@".
    if (style.numberFormat == "@") format_set_num_format_index(f, 49);
    else if (!style.numberFormat.empty()) format_set_num_format(f, style.numberFormat.c_str());
    if (style.border) format_set_border(f, LXW_BORDER_THIN);
    if (style.alignment == xlCenter) format_set_align(f, LXW_ALIGN_CENTER);
    else if (style.alignment == xlLeft) format_set_align(f, LXW_ALIGN_LEFT);
    else if (style.alignment == xlRight) format_set_align(f, LXW_ALIGN_RIGHT);
    if (style.bold) format_set_bold(f);
    formats_.emplace(style, f);
    return f;
  }

  // Only columns with a width of their own are written; the rest keep the library's default.
  // Columns count from 1 here and from 0 in the library.
  void WriteColumns(lxw_worksheet* ws, const Worksheet& sheet) {
    for (int col = 1; col <= static_cast<int>(sheet.Storage().columns.size()); ++col)
      if (const auto width = sheet.ColumnWidth(col))
        worksheet_set_column(ws, static_cast<lxw_col_t>(col - 1), static_cast<lxw_col_t>(col - 1), *width, nullptr);
  }

  static void WritePageSetup(lxw_worksheet* ws, const PageSetupObject& setup, bool holdsChart) {
    if (setup.Orientation() == xlLandscape) worksheet_set_landscape(ws);
    worksheet_set_paper(ws, static_cast<uint8_t>(setup.PaperSize()));
    // Points to inches, exactly: the file keeps the inches as decimals.
    worksheet_set_margins(ws, setup.LeftMargin() / 72.0, setup.RightMargin() / 72.0, setup.TopMargin() / 72.0,
                          setup.BottomMargin() / 72.0);
    // The library takes these margins only with a header or footer text.
    const PageSetupObject defaults;
    if (setup.HeaderMargin() != defaults.HeaderMargin()) {
      lxw_header_footer_options header{};
      header.margin = setup.HeaderMargin() / 72.0;
      worksheet_set_header_opt(ws, "", &header);
    }
    if (setup.FooterMargin() != defaults.FooterMargin()) {
      lxw_header_footer_options footer{};
      footer.margin = setup.FooterMargin() / 72.0;
      worksheet_set_footer_opt(ws, "", &footer);
    }
    // A fit chosen in the page setup takes precedence over the single page used for sheets with
    // charts.
    if (const auto fit = setup.FitToPages())
      worksheet_fit_to_pages(ws, static_cast<uint16_t>(fit->first), static_cast<uint16_t>(fit->second));
    else if (holdsChart)
      worksheet_fit_to_pages(ws, 1, 1);  // a chart taller than the printable page is never split
  }

  // Storage is by column, but the loop runs by row: in constant memory mode the library flushes a
  // row when a later one begins, and cells can no longer be added to it.
  void WriteCells(lxw_worksheet* ws, const Worksheet& sheet) {
    const auto& impl = sheet.Storage();
    const int rows = sheet.UsedRows();
    const int cols = static_cast<int>(impl.columns.size());
    // Merged areas are recorded when their last row is current, so that the
    // library's padding of the area never runs ahead of the rows written.
    std::multimap<int, const Worksheet::Merge*> mergesByLastRow;
    for (const auto& m : sheet.Merges()) mergesByLastRow.emplace(m.row2, &m);
    for (int row = 1; row <= rows; ++row) {
      const auto [first, last] = mergesByLastRow.equal_range(row);
      // Areas ending in this row are recorded before its cells, so the real values are written
      // after the library's padding.
      for (auto it = first; it != last; ++it) {
        const auto& m = *it->second;
        worksheet_merge_range(ws, m.row1 - 1, static_cast<lxw_col_t>(m.col1 - 1), m.row2 - 1,
                              static_cast<lxw_col_t>(m.col2 - 1), "", nullptr);
      }
      const lxw_row_t r = static_cast<lxw_row_t>(row - 1);
      for (int col = 1; col <= cols; ++col) {
        const auto& column = impl.columns[col - 1];
        // Columns have different lengths, and a shorter one simply has nothing in this row.
        if (row > column.Rows()) continue;
        const auto kind = static_cast<CellValue::Kind>(column.kind[row - 1]);
        const std::uint16_t styleId = column.style[row - 1];
        // An empty cell with a style is still written, as a blank, because its border or number
        // format must show.
        if (kind == CellValue::Kind::Empty && styleId == 0) continue;
        lxw_format* format = FormatFor(impl.styles[styleId]);
        const lxw_col_t c = static_cast<lxw_col_t>(col - 1);
        lxw_error error = LXW_NO_ERROR;
        switch (kind) {
          case CellValue::Kind::Number: error = worksheet_write_number(ws, r, c, column.number[row - 1], format); break;
          case CellValue::Kind::Text: error = worksheet_write_string(ws, r, c, column.text.at(row - 1).c_str(), format); break;
          case CellValue::Kind::Empty: error = worksheet_write_blank(ws, r, c, format); break;
        }
        // A cell the file cannot hold fails the save rather than going missing.
        if (error != LXW_NO_ERROR)
          file_.Fail("Лист \"" + sheet.Name() + "\", ячейка " + CellName(row, col) + ": " + lxw_strerror(error));
      }
    }
  }

  void InsertChart(lxw_worksheet* ws, const Chart& chart) {
    const Shape& shape = chart.GetShape();
    lxw_chart_options options{};
    // Points to pixels at 96 per inch; the library's chart is 480 x 288 pixels.
    options.x_offset = static_cast<int32_t>(std::lround(shape.Left() * 4.0 / 3.0));
    options.y_offset = static_cast<int32_t>(std::lround(shape.Top() * 4.0 / 3.0));
    options.x_scale = shape.Width() * 4.0 / 3.0 / 480.0;
    options.y_scale = shape.Height() * 4.0 / 3.0 / 288.0;
    options.object_position = LXW_OBJECT_MOVE_DONT_SIZE;
    worksheet_insert_chart_opt(ws, 0, 0, MakeChart(chart), &options);
  }

  static uint8_t ChartKind(int type) {
    switch (type) {
      case xlXYScatter: return LXW_CHART_SCATTER;
      case xlXYScatterSmooth: return LXW_CHART_SCATTER_SMOOTH_WITH_MARKERS;
      case xlXYScatterLines: return LXW_CHART_SCATTER_STRAIGHT_WITH_MARKERS;
      case xlXYScatterLinesNoMarkers: return LXW_CHART_SCATTER_STRAIGHT;
      default: return LXW_CHART_SCATTER_SMOOTH;
    }
  }

  static uint8_t MarkerKindFor(int style) {
    switch (style) {
      case xlMarkerStyleSquare: return LXW_CHART_MARKER_SQUARE;
      case xlMarkerStyleDiamond: return LXW_CHART_MARKER_DIAMOND;
      case xlMarkerStyleTriangle: return LXW_CHART_MARKER_TRIANGLE;
      case xlMarkerStyleStar: return LXW_CHART_MARKER_STAR;
      case xlMarkerStyleCircle: return LXW_CHART_MARKER_CIRCLE;
      case xlMarkerStylePlus: return LXW_CHART_MARKER_PLUS;
      case xlMarkerStyleDot: return LXW_CHART_MARKER_SHORT_DASH;  // made "dot" after writing
      case xlMarkerStyleDash: return LXW_CHART_MARKER_LONG_DASH;  // made "dash" after writing
      case xlMarkerStyleX: return LXW_CHART_MARKER_X;
      case xlMarkerStyleAutomatic: return LXW_CHART_MARKER_AUTOMATIC;
      default: return LXW_CHART_MARKER_NONE;
    }
  }

  // The library keeps pointers to the strings it is given until the
  // workbook is closed.
  const char* Keep(std::string text) {
    // Each string has its own allocation, so its c_str() stays valid when the vector grows.
    // Strings held directly in the vector could move and leave the library with dangling pointers.
    strings_.push_back(std::make_unique<std::string>(std::move(text)));
    return strings_.back()->c_str();
  }

  // A text shown in the chart. The library escapes control characters in
  // cells but writes them into chart texts as they are, which no XML reader
  // accepts: a title pasted with one would make the whole workbook
  // unreadable. They show as nothing, so they are left out.
  const char* KeepChartText(std::string text) {
    std::erase_if(text, [](char c) {
      // The cast matters where char is signed: bytes of UTF-8 letters would be negative, compare
      // below 0x20 and be erased.
      const auto u = static_cast<unsigned char>(c);
      return u < 0x20 && c != '\t' && c != '\n' && c != '\r';
    });
    return Keep(std::move(text));
  }

  lxw_chart_font Font(const FontFormat& font, double defaultSize, bool defaultBold) {
    lxw_chart_font f{};
    if (font.Name()) f.name = const_cast<char*>(KeepChartText(*font.Name()));
    f.size = font.Size().value_or(defaultSize);
    // A plain zero means "not set" to the library and would leave a title bold by default, so
    // turning bold off needs the explicit value.
    f.bold = font.Bold().value_or(defaultBold) ? LXW_TRUE : LXW_EXPLICIT_FALSE;
    return f;
  }

  // Both sides include the last cell, so only the base changes: rows 2 to 10 of column 1 become
  // rows 1 to 9 of column 0.
  void Reference(const CellRef& ref, lxw_row_t& r1, lxw_col_t& c1, lxw_row_t& r2, lxw_col_t& c2) {
    r1 = static_cast<lxw_row_t>(ref.row1 - 1);
    c1 = static_cast<lxw_col_t>(ref.col1 - 1);
    r2 = static_cast<lxw_row_t>(ref.row2 - 1);
    c2 = static_cast<lxw_col_t>(ref.col2 - 1);
  }

  void AddSeries(lxw_chart* c, const Series& s, int index) {
    // The series is created without ranges, which are then set by number. This way the sheet names
    // need no quoting into a formula here.
    lxw_chart_series* series = chart_add_series(c, nullptr, nullptr);
    lxw_row_t r1, r2;
    lxw_col_t c1, c2;
    if (s.XValues().ref) {
      Reference(*s.XValues().ref, r1, c1, r2, c2);
      chart_series_set_categories(series, Keep(s.XValues().ref->sheet->Name()), r1, c1, r2, c2);
    }
    if (s.Values().ref) {
      Reference(*s.Values().ref, r1, c1, r2, c2);
      chart_series_set_values(series, Keep(s.Values().ref->sheet->Name()), r1, c1, r2, c2);
    }
    // A reference takes precedence over a literal name. Only its first cell is used, since the
    // library accepts a single cell for a name.
    if (s.Name().ref) {
      Reference(*s.Name().ref, r1, c1, r2, c2);
      chart_series_set_name_range(series, Keep(s.Name().ref->sheet->Name()), r1, c1);
    } else if (!s.Name().literal.empty()) {
      chart_series_set_name(series, KeepChartText(s.Name().literal));
    }
    const LineFormat& border = s.GetBorder();
    lxw_chart_line line{};
    if (border.LineStyle() == xlLineStyleNone) {
      line.none = LXW_TRUE;
    } else {
      // index counts from 0 and picks the default colour, so series without a colour of their own
      // are told apart by their position.
      line.color = LxwColor(border.GetColor().value_or(DefaultSeriesColor(index)));
      line.width = static_cast<float>(LineFormat::WeightPoints(border.Weight().value_or(xlMedium)));
      // LineDash follows the file format's list of dash types.
      line.dash_type = static_cast<uint8_t>(LineDashOf(s.GetFormat().GetLine().DashStyle()));
    }
    chart_series_set_line(series, &line);
    // With no style set the library is not called at all and decides on the marker itself. For an
    // explicit "none", size and colours have no meaning and are skipped.
    if (const auto style = s.MarkerStyle()) {
      chart_series_set_marker_type(series, MarkerKindFor(*style));
      if (*style != xlMarkerStyleNone) {
        chart_series_set_marker_size(series, static_cast<uint8_t>(s.MarkerSize()));
        if (const auto fg = s.MarkerForegroundColor()) {
          lxw_chart_line markerLine{};
          markerLine.color = LxwColor(*fg);
          chart_series_set_marker_line(series, &markerLine);
        }
        if (const auto bg = s.MarkerBackgroundColor()) {
          lxw_chart_fill markerFill{};
          markerFill.color = LxwColor(*bg);
          chart_series_set_marker_fill(series, &markerFill);
        }
      }
    }
  }

  void SetAxis(lxw_chart_axis* axis, const Axis& a) {
    if (a.HasTitle()) {
      chart_axis_set_name(axis, KeepChartText(a.GetAxisTitle().Text()));
      lxw_chart_font f = Font(a.GetAxisTitle().GetFont(), 10, true);
      chart_axis_set_name_font(axis, &f);
    }
    lxw_chart_font tick = Font(a.GetTickLabels().GetFont(), 10, false);
    chart_axis_set_num_font(axis, &tick);
    switch (a.TickLabelPosition()) {
      case xlTickLabelPositionLow: chart_axis_set_label_position(axis, LXW_CHART_AXIS_LABEL_POSITION_LOW); break;
      case xlTickLabelPositionHigh: chart_axis_set_label_position(axis, LXW_CHART_AXIS_LABEL_POSITION_HIGH); break;
      case xlTickLabelPositionNone: chart_axis_set_label_position(axis, LXW_CHART_AXIS_LABEL_POSITION_NONE); break;
      // Other positions keep the library's default, next to the axis.
      default: break;
    }
    chart_axis_major_gridlines_set_visible(axis, a.HasMajorGridlines());
    chart_axis_minor_gridlines_set_visible(axis, a.HasMinorGridlines());
    // A limit or step that is not set stays automatic, so the reading application computes it from
    // the data.
    if (a.MinimumScale()) chart_axis_set_min(axis, *a.MinimumScale());
    if (a.MaximumScale()) chart_axis_set_max(axis, *a.MaximumScale());
    if (a.MajorUnit()) chart_axis_set_major_unit(axis, *a.MajorUnit());
  }

  // Used for embedded charts and chart sheets alike. The library's workbook owns the returned
  // chart, so callers must not free it.
  lxw_chart* MakeChart(const Chart& chart) {
    lxw_chart* c = workbook_add_chart(workbook_, ChartKind(chart.ChartType()));
    if (!c) file_.Fail("Не удалось записать диаграмму");
    // GetSeries counts from 1, while the default colours count from 0.
    for (int i = 1; i <= chart.SeriesCount(); ++i) AddSeries(c, chart.GetSeries(i), i - 1);
    SetAxis(c->x_axis, chart.XAxis());
    SetAxis(c->y_axis, chart.YAxis());
    if (!chart.HasLegend()) {
      chart_legend_set_position(c, LXW_CHART_LEGEND_NONE);
    } else {
      const LegendObject& legend = chart.GetLegend();
      switch (legend.Position()) {
        case xlLegendPositionBottom: chart_legend_set_position(c, LXW_CHART_LEGEND_BOTTOM); break;
        case xlLegendPositionTop: chart_legend_set_position(c, LXW_CHART_LEGEND_TOP); break;
        case xlLegendPositionLeft: chart_legend_set_position(c, LXW_CHART_LEGEND_LEFT); break;
        case xlLegendPositionCorner: chart_legend_set_position(c, LXW_CHART_LEGEND_TOP_RIGHT); break;
        default: chart_legend_set_position(c, LXW_CHART_LEGEND_RIGHT); break;
      }
      lxw_chart_font f = Font(legend.GetFont(), 10, false);
      chart_legend_set_font(c, &f);
    }
    const PlotAreaObject& plot = chart.GetPlotArea();
    const LineFormat& frame = plot.GetBorder();
    // Three cases: an explicit "none" removes the frame, a weight or colour of its own draws it
    // with defaults for the missing half, and otherwise the library's frame is left alone.
    if (frame.LineStyle() == xlLineStyleNone) {
      lxw_chart_line none{};
      none.none = LXW_TRUE;
      chart_plotarea_set_line(c, &none);
    } else if (frame.Weight() || frame.GetColor()) {
      lxw_chart_line line{};
      line.color = frame.GetColor() ? LxwColor(*frame.GetColor()) : 0x808080;  // the automatic frame is grey
      line.width = static_cast<float>(LineFormat::WeightPoints(frame.Weight().value_or(xlHairline)));
      chart_plotarea_set_line(c, &line);
    }
    if (plot.GetInterior().ColorIndex() == xlColorIndexNone) {
      lxw_chart_fill none{};
      none.none = LXW_TRUE;
      chart_plotarea_set_fill(c, &none);
    }
    const TitleObject& title = chart.GetChartTitle();
    if (chart.HasTitle() && !title.Text().empty()) {
      chart_title_set_name(c, KeepChartText(title.Text()));
      lxw_chart_font f = Font(title.GetFont(), 14, true);
      chart_title_set_name_font(c, &f);
    } else {
      // Leaving the title unset is not enough: a chart with one named series would get that name
      // as an automatic title. An enabled title with empty text is treated as no title too.
      chart_title_off(c);
    }
    return c;
  }

  FileReplacement& file_;
  lxw_workbook* workbook_ = nullptr;
  std::map<Worksheet::Style, lxw_format*> formats_;
  // Declared in the writer so that the strings outlive the workbook: Close or the destructor's
  // body ends it before the members are destroyed.
  std::vector<std::unique_ptr<std::string>> strings_;
};

// The library writes the short and long bar markers with names the file
// format does not know; the valid names are "dot" and "dash".
void FixMarkerSymbols(std::string& xml) {
  const auto replace = [&](const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement is not examined again.
    for (size_t pos = 0; (pos = xml.find(from, pos)) != std::string::npos; pos += to.size())
      xml.replace(pos, from.size(), to);
  };
  replace("<c:symbol val=\"short_dash\"/>", "<c:symbol val=\"dot\"/>");
  replace("<c:symbol val=\"long_dash\"/>", "<c:symbol val=\"dash\"/>");
}

std::string XmlUnescape(std::string text) {
  // &amp; must come last. The text "&amp;lt;" stands for "&lt;"; decoding the ampersand first
  // would produce a new entity and turn it into "<".
  static const std::pair<const char*, char> kEntities[] = {
      {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&amp;", '&'}};
  for (const auto& [entity, c] : kEntities) {
    const std::string e = entity;
    for (size_t pos = 0; (pos = text.find(e, pos)) != std::string::npos; ++pos) text.replace(pos, e.size(), 1, c);
  }
  return text;
}

// An apostrophe may stay as it is because the result goes into an attribute in double quotes. A
// format code such as 0 "kg" needs its quotes escaped there.
std::string XmlEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Axes linked to their source show the source cells' format; the file says
// which format that is, as the application writes it, so that readers
// without the cached values (the library keeps none while streaming rows)
// still show dates on the time axis. `tag` is "c:xVal" or "c:yVal"; the
// library writes the X axis first.
void LinkAxisFormat(std::string& xml, const Workbook& workbook, const std::string& tag, int axis) {
  const std::string open = "<" + tag + "><c:numRef><c:f>";
  // Only the first series with such a reference decides the format for the axis. Whenever a piece
  // is not found, the text is left unchanged.
  const size_t start = xml.find(open);
  if (start == std::string::npos) return;
  const size_t end = xml.find("</c:f>", start);
  if (end == std::string::npos) return;
  std::optional<CellRef> ref;
  try {
    // The reference stands in the file escaped and without the "=" that ParseReference requires.
    // An unknown sheet makes it throw, which here only means that the axis keeps its format.
    ref = ParseReference(workbook, "=" + XmlUnescape(xml.substr(start + open.size(), end - start - open.size())));
  } catch (const SheetError&) {
    return;
  }
  if (!ref) return;
  const std::string code = ref->sheet->NumberFormatAt(ref->row1, ref->col1);
  // The library has already written General, so there is nothing to replace.
  if (code == "General") return;
  const std::string linked = "<c:numFmt formatCode=\"General\" sourceLinked=\"1\"/>";
  size_t pos = xml.find("<c:valAx>");
  // axis 0 stops at the first value axis, axis 1 moves on to the second.
  for (int i = 0; i < axis && pos != std::string::npos; ++i) pos = xml.find("<c:valAx>", pos + 1);
  if (pos == std::string::npos) return;
  const size_t closing = xml.find("</c:valAx>", pos);
  pos = xml.find(linked, pos);
  // Without this bound, an axis lacking the linked format would cause the next axis to be changed
  // in its place.
  if (pos == std::string::npos || pos > closing) return;
  xml.replace(pos, linked.size(), "<c:numFmt formatCode=\"" + XmlEscape(code) + "\" sourceLinked=\"1\"/>");
}

// The library places charts in whole pixels (1 pt comes out as 0.75 pt);
// the anchors are rewritten from the shapes' points, exactly, in EMU
// (12,700 to the point), over the sheet's columns and rows.
constexpr long long kEmuPerPoint = 12700, kEmuPerPixel = 9525;

// A width of 10 characters is 10 * 7 + 5 = 75 pixels, or 714375 EMU. Below one character the
// padding shrinks with the width, so 0.5 gives 6 pixels. Zero or less takes no space.
long long ColumnEmu(const Worksheet& sheet, int column) {
  const auto width = sheet.ColumnWidth(column);
  if (!width) return 64 * kEmuPerPixel;  // the default 8.43 characters
  if (*width <= 0) return 0;
  const long long pixels = *width < 1 ? static_cast<long long>(*width * 12 + 0.5)
                                      : static_cast<long long>(*width * 7 + 0.5) + 5;
  return pixels * kEmuPerPixel;
}

std::string AnchorPoint(const Worksheet& sheet, const char* tag, double xPt, double yPt) {
  long long x = std::llround(xPt * kEmuPerPoint), y = std::llround(yPt * kEmuPerPoint);
  int col = 0;
  // Full columns are taken off x until the rest lies inside one. 100 points are 1270000 EMU; two
  // default columns of 609600 leave column 2 with offset 50800. A point exactly on a border goes
  // to the next column with offset 0, and past the last column the rest stays in the offset.
  for (long long w; (w = ColumnEmu(sheet, col + 1)) <= x && col < kMaxColumns - 1; ++col) x -= w;
  const long long rowEmu = 20 * kEmuPerPixel;  // rows keep the default 15 pt
  // Rows share one height, so a division is enough: 40 points are 508000 EMU, which is row 2 with
  // 127000 left over.
  const long long row = std::min<long long>(y / rowEmu, kMaxRows - 1);
  y -= row * rowEmu;
  return std::string("<xdr:") + tag + "><xdr:col>" + std::to_string(col) + "</xdr:col><xdr:colOff>" +
         std::to_string(x) + "</xdr:colOff><xdr:row>" + std::to_string(row) + "</xdr:row><xdr:rowOff>" +
         std::to_string(y) + "</xdr:rowOff></xdr:" + tag + ">";
}

void PlaceCharts(std::string& xml, const Worksheet& sheet) {
  size_t pos = 0;
  // Anchors carry no chart name, so they are matched by position. This relies on AddWorksheet
  // inserting the charts in the same EmbeddedCharts order.
  for (const Chart* chart : sheet.EmbeddedCharts()) {
    const size_t from = xml.find("<xdr:from>", pos);
    const size_t to = xml.find("</xdr:to>", from);
    if (from == std::string::npos || to == std::string::npos) return;
    const Shape& s = chart->GetShape();
    const std::string anchor = AnchorPoint(sheet, "from", s.Left(), s.Top()) +
                               AnchorPoint(sheet, "to", s.Left() + s.Width(), s.Top() + s.Height());
    // 9 is the length of "</xdr:to>". Both corners are replaced as one span, and the next search
    // starts behind the new text so that it finds the following chart's anchor.
    xml.replace(from, to + 9 - from, anchor);
    pos = from + anchor.size();
  }
}

bool EndsWithXlsx(const std::string& name) {
  return name.size() >= 5 && LowerAscii(name.substr(name.size() - 5)) == ".xlsx";
}

}  // namespace

// Writes in one pass or two. The library fills the first temporary; if there are charts, their XML
// is corrected on the way into a second one. The target changes only at Commit, so an exception
// before that leaves the previous file in place.
void Workbook::WriteFile(const std::string& path) {
  // A locale with a decimal comma would put numbers such as 0,5 into the XML. The guard lasts
  // until the function returns and so covers both passes.
  const NumericLocaleGuard numbersInC;
  FileReplacement file(path, "Не удается сохранить книгу");
  {
    XlsxWriter writer(file.TempPath(), file);
    for (const auto& sheet : sheets_) writer.AddWorksheet(*sheet, sheet.get() == active_);
    // A chart with no sheet gets a chart sheet of its own. When no worksheet is active, the last
    // chart in the list is the one activated, provided it is such a chart.
    for (const auto& chart : charts_)
      if (!chart->Sheet()) writer.AddChartSheet(*chart, active_ == nullptr && chart == charts_.back());
    writer.Close();
  }
  if (charts_.empty()) {
    file.Commit();
    return;
  }
  // Drawings are numbered over the sheets that hold charts, in sheet order;
  // the worksheets were written before any chart sheet.
  std::map<std::string, const Worksheet*> drawings;
  // If the first and third sheets hold charts, they get drawing1.xml and drawing2.xml: the number
  // counts sheets with charts, not sheets.
  for (const auto& sheet : sheets_)
    if (!sheet->EmbeddedCharts().empty())
      drawings.emplace("xl/drawings/drawing" + std::to_string(drawings.size() + 1) + ".xml", sheet.get());
  FileReplacement fixed(path, "Не удается сохранить книгу");
  // The first function picks the entries to edit and the second returns their new text. Drawings
  // of chart sheets are not in the map and are therefore not picked.
  EditZipEntries(
      file.TempPath(), fixed.TempPath(),
      [&](const std::string& name) {
        return (name.starts_with("xl/charts/chart") && name.ends_with(".xml")) || drawings.count(name);
      },
      [&](const std::string& name, std::string xml) {
        if (const auto drawing = drawings.find(name); drawing != drawings.end()) {
          PlaceCharts(xml, *drawing->second);
          return xml;
        }
        FixMarkerSymbols(xml);
        LinkAxisFormat(xml, *this, "c:xVal", 0);
        LinkAxisFormat(xml, *this, "c:yVal", 1);
        return xml;
      });
  fixed.Commit();  // `file` removes its temporary
}

void Workbook::SaveAs(const std::string& fileName) {
  if (fileName.empty()) throw SheetError("Не задано имя файла книги");
  // The ending is compared without regard to case, so "A.XLSX" stays, while "book.xls" becomes
  // "book.xls.xlsx".
  std::string name = EndsWithXlsx(fileName) ? fileName : fileName + ".xlsx";
  std::error_code ec;
  // An absolute name keeps a later Save on the same file even if the current directory changes. If
  // it cannot be determined, the name is used as given.
  const std::filesystem::path absolute = std::filesystem::absolute(name, ec);
  if (!ec) name = absolute.lexically_normal().string();
  WriteFile(name);
  // Set only after the write has succeeded, so a failed SaveAs leaves Save pointing at the earlier
  // file.
  fullName_ = name;
}

void Workbook::Save() {
  if (fullName_.empty()) throw SheetError("Книга ещё не сохранялась: имя файла не задано");
  WriteFile(fullName_);
}

}  // namespace vx::sheet
