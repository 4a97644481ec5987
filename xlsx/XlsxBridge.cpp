// The workbook through libxlsxwriter: what the library writes for us, and
// the cells themselves in its reference form.
#include "xlsx/XlsxBridge.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <map>

#include "common/XmlText.h"
#include "xlsx/Saving.h"
#include "xlsx/SheetDataWriter.h"

namespace vx::sheet {

lxw_color_t LxwColor(Color bgr) {
  const lxw_color_t rgb = ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
  return rgb == 0 ? static_cast<lxw_color_t>(LXW_COLOR_BLACK) : rgb;  // 0 means "not set" to the library
}

namespace {

std::string CellName(int row, int col) { return ColumnLetters(col) + std::to_string(row); }

// Characters (code points) of a UTF-8 text, as the library counts a cell's length.
size_t Utf8Length(const std::string& text) {
  size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

constexpr size_t kMaxCellText = 32767;

}  // namespace

XlsxBridge::XlsxBridge(const std::string& path, FileReplacement& file, Cells cells) : file_(file), cells_(cells) {
  lxw_workbook_options options{};
  // Rows go out in order and are not kept: two million cells in a few MB.
  options.constant_memory = LXW_TRUE;
  options.use_zip64 = LXW_FALSE;
  workbook_ = workbook_new_opt(path.c_str(), &options);
  if (!workbook_) file_.Fail("Не удалось начать запись книги");
}

XlsxBridge::~XlsxBridge() {
  if (workbook_) workbook_close(workbook_);  // only after a failure: frees the library's memory
}

void XlsxBridge::Close() {
  const lxw_error error = workbook_close(workbook_);
  workbook_ = nullptr;
  if (error != LXW_NO_ERROR) {
    // A file that could not be written (a full disk, the size limit) is said
    // with the system's reason, in the program's language.
    if (error == LXW_ERROR_CREATING_XLSX_FILE || error == LXW_ERROR_CREATING_TMPFILE ||
        error == LXW_ERROR_ZIP_FILE_OPERATION || error == LXW_ERROR_ZIP_FILE_ADD || error == LXW_ERROR_ZIP_CLOSE)
      file_.FailErrno(errno ? errno : EIO);
    file_.Fail(std::string("Ошибка записи: ") + lxw_strerror(error));
  }
}

void XlsxBridge::SetProperties(const DocumentProperties& properties) {
  // The library escapes & < >; a character XML forbids (typed into a title
  // or an organisation's name) would still make the part unreadable.
  const std::string title = WithoutCharactersXmlForbids(properties.title),
                    subject = WithoutCharactersXmlForbids(properties.subject),
                    creator = WithoutCharactersXmlForbids(properties.creator),
                    company = WithoutCharactersXmlForbids(properties.author);
  const auto text = [](const std::string& value) { return value.empty() ? nullptr : const_cast<char*>(value.c_str()); };
  lxw_doc_properties library{};
  library.title = text(title);
  library.subject = text(subject);
  library.author = text(creator);
  library.company = text(company);
  library.created = properties.created.value_or(0);  // 0: the library takes the time of saving
  if (workbook_set_properties(workbook_, &library) != LXW_NO_ERROR) file_.Fail("Не удалось записать свойства книги");
}

std::vector<std::uint32_t> XlsxBridge::AddWorksheet(const Worksheet& sheet, bool active) {
  lxw_worksheet* ws = workbook_add_worksheet(workbook_, sheet.Name().c_str());
  if (!ws) file_.Fail("Не удалось записать лист \"" + sheet.Name() + "\"");
  WriteColumns(ws, sheet);
  WritePageSetup(ws, sheet.GetPageSetup(), !sheet.EmbeddedCharts().empty());
  if (sheet.Zoom() != 100) worksheet_set_zoom(ws, static_cast<uint16_t>(std::lround(sheet.Zoom())));
  if (active) worksheet_activate(ws);
  for (const Chart* chart : sheet.EmbeddedCharts()) InsertChart(ws, *chart);
  if (cells_ == Cells::ThroughLibrary) {
    WriteCells(ws, sheet);
    return {};
  }
  CheckTexts(sheet);
  WriteMerges(ws, sheet);
  // Rows of a sheet with cells come with our cells; a sheet without any
  // keeps the library's rows.
  if (!SheetDataWriter(sheet, {}).HasCells())
    for (const auto& [row, height] : sheet.Storage().rowHeights) SetRowHeight(ws, row, height);
  return FormatIndexes(sheet);
}

void XlsxBridge::AddChartSheet(const Chart& chart, bool active) {
  lxw_chartsheet* cs = workbook_add_chartsheet(workbook_, chart.Name().c_str());
  if (!cs) file_.Fail("Не удалось записать лист \"" + chart.Name() + "\"");
  chartsheet_set_chart(cs, MakeChart(chart));
  if (active) chartsheet_activate(cs);
}

lxw_format* XlsxBridge::FormatFor(const Worksheet::Style& style) {
  if (style == Worksheet::Style{}) return nullptr;
  auto found = formats_.find(style);
  if (found != formats_.end()) return found->second;
  lxw_format* f = workbook_add_format(workbook_);
  if (style.numberFormat == "@") format_set_num_format_index(f, 49);
  else if (!style.numberFormat.empty()) format_set_num_format(f, style.numberFormat.c_str());
  if (style.border) format_set_border(f, LXW_BORDER_THIN);
  if (style.alignment == xlCenter) format_set_align(f, LXW_ALIGN_CENTER);
  else if (style.alignment == xlLeft) format_set_align(f, LXW_ALIGN_LEFT);
  else if (style.alignment == xlRight) format_set_align(f, LXW_ALIGN_RIGHT);
  if (style.bold) format_set_bold(f);
  if (style.verticalAlignment == xlTop) format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
  else if (style.verticalAlignment == xlCenter) format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
  if (style.wrap) format_set_text_wrap(f);
  formats_.emplace(style, f);
  return f;
}

void XlsxBridge::WriteColumns(lxw_worksheet* ws, const Worksheet& sheet) {
  for (int col = 1; col <= static_cast<int>(sheet.Storage().columns.size()); ++col)
    if (const auto width = sheet.ColumnWidth(col))
      worksheet_set_column(ws, static_cast<lxw_col_t>(col - 1), static_cast<lxw_col_t>(col - 1), *width, nullptr);
}

void XlsxBridge::WritePageSetup(lxw_worksheet* ws, const PageSetupObject& setup, bool holdsChart) {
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
  if (const auto fit = setup.FitToPages())
    worksheet_fit_to_pages(ws, static_cast<uint16_t>(fit->first), static_cast<uint16_t>(fit->second));
  else if (holdsChart)
    worksheet_fit_to_pages(ws, 1, 1);  // a chart taller than the printable page is never split
}

void XlsxBridge::SetRowHeight(lxw_worksheet* ws, int row, double height) {
  if (worksheet_set_row(ws, static_cast<lxw_row_t>(row - 1), height, nullptr) != LXW_NO_ERROR)
    file_.Fail("Не удалось записать высоту строки " + std::to_string(row));
}

void XlsxBridge::WriteCells(lxw_worksheet* ws, const Worksheet& sheet) {
  const auto& impl = sheet.Storage();
  int rows = sheet.UsedRows();
  if (!impl.rowHeights.empty()) rows = std::max(rows, impl.rowHeights.rbegin()->first);
  const int cols = static_cast<int>(impl.columns.size());
  std::vector<ColumnCells> cursors;
  for (int col = 1; col <= cols; ++col) cursors.emplace_back(sheet, col, 1);
  // Merged areas are recorded when their last row is current, so that the
  // library's padding of the area never runs ahead of the rows written.
  std::multimap<int, const Worksheet::Merge*> mergesByLastRow;
  for (const auto& m : sheet.Merges()) mergesByLastRow.emplace(m.row2, &m);
  for (int row = 1; row <= rows; ++row) {
    const auto [first, last] = mergesByLastRow.equal_range(row);
    for (auto it = first; it != last; ++it) {
      const auto& m = *it->second;
      worksheet_merge_range(ws, m.row1 - 1, static_cast<lxw_col_t>(m.col1 - 1), m.row2 - 1,
                            static_cast<lxw_col_t>(m.col2 - 1), "", nullptr);
    }
    const lxw_row_t r = static_cast<lxw_row_t>(row - 1);
    if (const auto height = sheet.RowHeight(row)) SetRowHeight(ws, row, *height);
    for (int col = 1; col <= cols; ++col) {
      ColumnCells& cell = cursors[col - 1];
      if (cell.AtEnd()) continue;
      const CellValue::Kind kind = cell.Kind();
      const std::uint16_t styleId = cell.Style();
      const double number = cell.Number();
      const std::string text(cell.Text());
      cell.Next();
      if (kind == CellValue::Kind::Empty && styleId == 0) continue;
      lxw_format* format = FormatFor(impl.styles[styleId]);
      const lxw_col_t c = static_cast<lxw_col_t>(col - 1);
      lxw_error error = LXW_NO_ERROR;
      switch (kind) {
        case CellValue::Kind::Number: error = worksheet_write_number(ws, r, c, number, format); break;
        case CellValue::Kind::Text:
          error = worksheet_write_string(ws, r, c, CellTextEscapes(text).c_str(), format);
          break;
        case CellValue::Kind::Empty: error = worksheet_write_blank(ws, r, c, format); break;
      }
      // A cell the file cannot hold fails the save rather than going missing.
      if (error != LXW_NO_ERROR)
        file_.Fail("Лист \"" + sheet.Name() + "\", ячейка " + CellName(row, col) + ": " + lxw_strerror(error));
    }
  }
}

// Only the areas: the cells in them are written with the others.
void XlsxBridge::WriteMerges(lxw_worksheet* ws, const Worksheet& sheet) {
  for (const auto& m : sheet.Merges())
    worksheet_merge_range(ws, m.row1 - 1, static_cast<lxw_col_t>(m.col1 - 1), m.row2 - 1,
                          static_cast<lxw_col_t>(m.col2 - 1), "", nullptr);
}

// The library gives format indexes in the order it meets the formats in
// the cells; asked in that same order, it gives each style the index the
// reference form has.
std::vector<std::uint32_t> XlsxBridge::FormatIndexes(const Worksheet& sheet) {
  const auto& styles = sheet.Storage().styles;
  std::vector<std::uint32_t> indexes(styles.size(), 0);
  for (const std::uint16_t id : SheetDataWriter::StylesInWritingOrder(sheet))
    if (lxw_format* format = FormatFor(styles[id])) indexes[id] = static_cast<std::uint32_t>(lxw_format_get_xf_index(format));
  return indexes;
}

// A text longer than a cell holds fails the save, at the first such cell
// row by row, as the library refuses it.
void XlsxBridge::CheckTexts(const Worksheet& sheet) {
  const auto& columns = sheet.Storage().columns;
  std::pair<int, int> first{0, 0};
  const auto meet = [&](int row, int col) {
    if (first.first == 0 || std::make_pair(row, col) < first) first = {row, col};
  };
  for (int col = 1; col <= static_cast<int>(columns.size()); ++col) {
    for (const auto& [row, text] : columns[col - 1].text)
      if (text.size() > kMaxCellText && Utf8Length(text) > kMaxCellText) meet(row + 1, col);
    if (columns[col - 1].spilled && columns[col - 1].spilled->firstOverlongTextRow)
      meet(columns[col - 1].spilled->firstOverlongTextRow, col);
  }
  if (first.first)
    file_.Fail("Лист \"" + sheet.Name() + "\", ячейка " + CellName(first.first, first.second) + ": " +
               lxw_strerror(LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED));
}

}  // namespace vx::sheet
