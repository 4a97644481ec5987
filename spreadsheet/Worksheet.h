#pragma once
// A worksheet: its cells, page setup and embedded charts.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/OutputFile.h"
#include "spreadsheet/Cells.h"
#include "spreadsheet/Chart.h"
#include "spreadsheet/Constants.h"
#include "spreadsheet/ExportPages.h"
#include "spreadsheet/Range.h"

namespace vx::sheet {

class Workbook;

class PageSetupObject {
 public:
  void SetOrientation(int orientation);  // xlPortrait, xlLandscape
  void SetPaperSize(int paper);          // xlPaperA4, xlPaperLetter, other codes of the file format
  // Margins in points (72 to the inch); refuse negative values.
  void SetLeftMargin(double pt);
  void SetRightMargin(double pt);
  void SetTopMargin(double pt);
  void SetBottomMargin(double pt);
  void SetHeaderMargin(double pt);
  void SetFooterMargin(double pt);
  // Fit the printed page to wide × tall sheets of paper (0 = not limited).
  void SetFitToPages(int wide, int tall);

  int Orientation() const { return orientation_; }
  int PaperSize() const { return paperSize_; }
  double LeftMargin() const { return left_; }
  double RightMargin() const { return right_; }
  double TopMargin() const { return top_; }
  double BottomMargin() const { return bottom_; }
  double HeaderMargin() const { return header_; }
  double FooterMargin() const { return footer_; }
  // Explicit fit; a sheet holding a chart is fitted to one page when not set.
  std::optional<std::pair<int, int>> FitToPages() const { return fit_; }

 private:
  int orientation_ = xlPortrait;
  int paperSize_ = xlPaperA4;
  double left_ = 0.7 * 72, right_ = 0.7 * 72, top_ = 0.75 * 72, bottom_ = 0.75 * 72;
  double header_ = 0.3 * 72, footer_ = 0.3 * 72;
  std::optional<std::pair<int, int>> fit_;
};

class ChartObjectsCollection {
 public:
  explicit ChartObjectsCollection(Worksheet& sheet) : sheet_(&sheet) {}
  int Count() const;
 private:
  Worksheet* sheet_;
};

// The shapes of a sheet: its embedded charts, in the order they were placed.
class ShapesCollection {
 public:
  explicit ShapesCollection(Worksheet& sheet) : sheet_(&sheet) {}
  int Count() const;
  Shape& Item(int index);  // 1-based
 private:
  Worksheet* sheet_;
};

class Worksheet {
 public:
  Worksheet(Workbook& workbook, std::string name);
  Worksheet(const Worksheet&) = delete;
  Worksheet& operator=(const Worksheet&) = delete;
  ~Worksheet();

  const std::string& Name() const { return name_; }
  // Refuses an empty name, more than 31 characters, any of : \ / ? * [ ]
  // and a name another sheet of the workbook already has.
  void SetName(const std::string& name);

  sheet::Range Cells(int row, int column);  // 1-based; refuses 0 and beyond the sheet
  sheet::Range Range(const sheet::Range& topLeft, const sheet::Range& bottomRight);
  sheet::Range Range(const std::string& a1);  // "A1", "B2:C5"
  ChartObjectsCollection ChartObjects() { return ChartObjectsCollection(*this); }
  ShapesCollection Shapes() { return ShapesCollection(*this); }
  PageSetupObject& PageSetup() { return pageSetup_; }
  const PageSetupObject& GetPageSetup() const { return pageSetup_; }
  // type xlTypePDF; ".pdf" is added to a name without it. The page and the
  // embedded charts are drawn; a failure throws SheetError naming the file.
  void ExportAsFixedFormat(int type, const std::string& fileName);
  // The same, with further pages drawn after the sheet's, of its paper or
  // upright, and the finished bytes handed to `finish` before they are saved.
  void ExportAsFixedFormat(int type, const std::string& fileName,
                           const std::vector<PageDrawer>& followingPages);
  // The same under a name nobody has (FilePlacing::NewName): FileTakenError
  // when a file has it, which is left as it is.
  void ExportAsFixedFormat(int type, const std::string& fileName,
                           const std::vector<PageDrawer>& followingPages, FilePlacing placing,
                           const PdfFinisher& finish = {});

  Workbook& Parent() const { return *workbook_; }
  double Zoom() const { return zoom_; }
  const std::vector<Chart*>& EmbeddedCharts() const { return charts_; }

  // Cell storage, read by saving and by the chart conversion.
  struct Style;
  CellValue Value(int row, int column) const;  // Empty outside the used area
  std::string NumberFormatAt(int row, int column) const;  // "General" when none
  int UsedRows() const;     // last row with a value or a format, 0 when none
  int UsedColumns() const;
  std::optional<double> ColumnWidth(int column) const;  // nullopt = default width
  std::optional<double> RowHeight(int row) const;       // nullopt = default height
  struct Merge { int row1, col1, row2, col2; };
  const std::vector<Merge>& Merges() const { return merges_; }

  struct Impl;
  const Impl& Storage() const { return *impl_; }

 private:
  friend class Range;
  friend class BordersObject;
  friend class RangeFont;
  friend class Workbook;
  friend class Chart;
  friend class Application;
  friend class Window;
  friend class ShapesCollection;
  friend class CellStream;
  Workbook* workbook_;
  std::string name_;
  PageSetupObject pageSetup_;
  double zoom_ = 100;
  std::vector<Chart*> charts_;  // owned by the workbook
  std::vector<Merge> merges_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vx::sheet
