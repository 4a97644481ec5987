#pragma once
// The workbook through libxlsxwriter: sheets, cell formats, column widths,
// merged areas, page setup, zoom and charts. The cells themselves go either
// through the library too (the reference form, which tests compare with) or
// into the sheet parts by our own writer, which then needs the library's
// format index of every style.
#include <xlsxwriter.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/EngineInternal.h"
#include "xlsx/Saving.h"

namespace vx::sheet {

// 0x00BBGGRR to the library's colour.
lxw_color_t LxwColor(Color bgr);

class XlsxBridge {
 public:
  enum class Cells { ThroughLibrary, Ours };

  XlsxBridge(const std::string& path, FileReplacement& file, Cells cells);
  ~XlsxBridge();
  XlsxBridge(const XlsxBridge&) = delete;
  XlsxBridge& operator=(const XlsxBridge&) = delete;

  // With Cells::Ours, returns the format index of each of the sheet's styles
  // (indexed by style id) for the sheet data writer; empty otherwise.
  std::vector<std::uint32_t> AddWorksheet(const Worksheet& sheet, bool active);
  void AddChartSheet(const Chart& chart, bool active);
  // The program that made the workbook is its author to a spreadsheet
  // application; the person or organisation goes in as its company.
  void SetProperties(const DocumentProperties& properties);
  void Close();

 private:
  lxw_format* FormatFor(const Worksheet::Style& style);
  void WriteColumns(lxw_worksheet* ws, const Worksheet& sheet);
  static void WritePageSetup(lxw_worksheet* ws, const PageSetupObject& setup, bool holdsChart);
  void WriteCells(lxw_worksheet* ws, const Worksheet& sheet);
  void SetRowHeight(lxw_worksheet* ws, int row, double height);
  void WriteMerges(lxw_worksheet* ws, const Worksheet& sheet);
  std::vector<std::uint32_t> FormatIndexes(const Worksheet& sheet);
  void CheckTexts(const Worksheet& sheet);

  // Charts (XlsxChartBridge.cpp).
  void InsertChart(lxw_worksheet* ws, const Chart& chart);
  lxw_chart* MakeChart(const Chart& chart);
  void AddSeries(lxw_chart* c, const Series& s, int index);
  void SetAxis(lxw_chart_axis* axis, const Axis& a);
  lxw_chart_font Font(const FontFormat& font, double defaultSize, bool defaultBold);
  const char* Keep(std::string text);
  const char* KeepChartText(std::string text);

  FileReplacement& file_;
  Cells cells_;
  lxw_workbook* workbook_ = nullptr;
  std::map<Worksheet::Style, lxw_format*> formats_;
  std::vector<std::unique_ptr<std::string>> strings_;
};

}  // namespace vx::sheet
