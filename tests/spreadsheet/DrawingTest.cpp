// What the PDF export is handed: the page and the chart resolved from the
// object model, and how the export names and replaces its file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "pdfexport/SheetExport.h"
#include "spreadsheet/Spreadsheet.h"
#include "tests/spreadsheet/XlsxTestSupport.h"
#include "tests/support/TempDir.h"

using namespace vx::sheet;

TEST(Drawing, ChartPictureResolvesReferencesFormatsAndAutomaticSettings) {
  // The two marker styles given here come back on the first two series below, Circle on series[0]
  // and Dash on series[1].
  vx::test::ReportBook book(xlMarkerStyleCircle, xlMarkerStyleDash);
  book.Finish();
  // A third series with nothing set: default colour, no marker (chart type
  // without markers), numbered name.
  Series& plain = book.chart->SeriesCollection().NewSeries();
  // Rows 3 to 4 of one column are two cells, so this series must come out with exactly two points.
  plain.SetValues("=Данные!R3C6:R4C6");
  // Both limits are switched to automatic before the picture is taken, because ToChartPicture is
  // called once and the value axis checks below rely on this state.
  book.chart->Axes(xlValue).SetMinimumScaleIsAuto(true);
  book.chart->Axes(xlValue).SetMaximumScaleIsAuto(true);

  const ChartPicture p = ToChartPicture(*book.chart);
  EXPECT_EQ(p.left, 1);
  EXPECT_EQ(p.top, 1);
  EXPECT_EQ(p.width, 670);
  EXPECT_EQ(p.height, 490);
  EXPECT_EQ(p.title, "Склад №2");
  // Fatal on a mismatch, since the checks below index series 0 to 2 and would read past the end of
  // a shorter list.
  ASSERT_EQ(p.series.size(), 3u);

  const SeriesPicture& first = p.series[0];
  EXPECT_EQ(first.name, "Логгер 1");
  // Times are day numbers with the time of day as a fraction: 41703.375 is 09:00 (9/24), and 550
  // and 560 minutes out of 1440 are 09:10 and 09:20.
  EXPECT_EQ(first.x, (std::vector<double>{41703.375, 41703 + 550 / 1440.0, 41703 + 560 / 1440.0}));
  EXPECT_EQ(first.y, (std::vector<double>{23.5, -7.25, 20}));
  EXPECT_EQ(first.lineColor, 0xFF0000u);
  EXPECT_EQ(first.lineWidth, 2.25);
  EXPECT_EQ(first.marker, MarkerKind::Circle);
  EXPECT_EQ(first.markerForeground, 0x0000FFu);
  EXPECT_EQ(first.markerBackground, 0x00FF00u);
  EXPECT_EQ(first.markerSize, 7);
  EXPECT_EQ(p.series[1].name, "Логгер 3");
  EXPECT_EQ(p.series[1].marker, MarkerKind::Dash);

  const SeriesPicture& third = p.series[2];
  EXPECT_EQ(third.name, "Ряд3");
  EXPECT_EQ(third.x, (std::vector<double>{1, 2}));  // no X values: the point numbers
  EXPECT_EQ(third.y, (std::vector<double>{1, 2.5}));
  EXPECT_EQ(third.marker, MarkerKind::None);
  // The default colour itself is left open; the check only requires that it is not 0, which is
  // black.
  EXPECT_NE(third.lineColor, 0u);

  EXPECT_EQ(p.xAxis.title, "Время");
  EXPECT_EQ(p.xAxis.titleFont.size, 12);
  EXPECT_TRUE(p.xAxis.titleFont.bold);
  EXPECT_EQ(p.xAxis.tickFont.name, "Arial Cyr");
  EXPECT_TRUE(p.xAxis.tickLabelsLow);
  // The axis runs from 09:00 (.375) to 12:00 (.5) of day 41703, and a major unit of 1/24 is one
  // hour, which gives three steps.
  EXPECT_EQ(p.xAxis.minimum, 41703.375);
  EXPECT_EQ(p.xAxis.maximum, 41703.5);
  EXPECT_EQ(p.xAxis.majorUnit, 1.0 / 24);
  EXPECT_FALSE(p.xAxis.majorGridlines);
  EXPECT_EQ(p.xAxis.numberFormat, "DD/MM/YY h:mm;@");  // linked to the date cells
  EXPECT_EQ(p.yAxis.title, "Температура, °С");
  EXPECT_FALSE(p.yAxis.minimum);  // left automatic for the drawing to choose
  EXPECT_FALSE(p.yAxis.maximum);
  EXPECT_FALSE(p.yAxis.majorUnit);
  EXPECT_TRUE(p.yAxis.minorGridlines);
  EXPECT_FALSE(p.yAxis.tickLabelsLow);
  EXPECT_EQ(p.yAxis.numberFormat, "General");
  EXPECT_TRUE(p.legend);
  EXPECT_EQ(p.legendFont.size, 8);
  EXPECT_EQ(p.legendFont.name, "Arial Cyr");
  EXPECT_TRUE(p.plotAreaBorder);
  EXPECT_EQ(p.plotAreaBorderWidth, 0.25);
}

TEST(Drawing, PagePictureFollowsThePageSetup) {
  PageSetupObject setup;
  setup.SetOrientation(xlLandscape);
  setup.SetPaperSize(xlPaperA4);
  setup.SetLeftMargin(52);
  setup.SetTopMargin(55);
  setup.SetHeaderMargin(53);
  const PagePicture page = ToPagePicture(setup, true);
  EXPECT_TRUE(page.landscape);
  // A4 is 210 by 297 mm, and 210 / 25.4 * 72 gives 595.28 points. Width stays the short side
  // although the page is landscape: the sizes are those of the upright sheet, and turning it is
  // left to the landscape flag.
  EXPECT_NEAR(page.paperWidth, 595.28, 0.01);
  EXPECT_NEAR(page.paperHeight, 841.89, 0.01);
  EXPECT_EQ(page.leftMargin, 52);
  EXPECT_EQ(page.topMargin, 55);
  EXPECT_EQ(page.headerMargin, 53);
  // This follows the second argument of ToPagePicture, true here and false in the call below.
  EXPECT_TRUE(page.fitToOnePage);

  setup.SetPaperSize(xlPaperLetter);
  setup.SetOrientation(xlPortrait);
  const PagePicture letter = ToPagePicture(setup, false);
  EXPECT_FALSE(letter.landscape);
  // Letter is 8.5 by 11 inches, exactly 612 by 792 points, so no tolerance is needed.
  EXPECT_EQ(letter.paperWidth, 612);
  EXPECT_EQ(letter.paperHeight, 792);
  EXPECT_FALSE(letter.fitToOnePage);
  // A negative margin is refused by the setter itself, before any page is resolved.
  EXPECT_THROW(setup.SetLeftMargin(-1), SheetError);
}

// Every export here writes to the same temporary folder, so the listing at the end also shows what
// the refused ones left behind.
TEST(Drawing, ExportAddsTheExtensionAndRefusesWhatCannotBeWritten) {
  vx::test::TempDir dir;
  vx::test::ReportBook book;
  book.Finish();
  Worksheet& sheet = book.app.Sheets(1);
  sheet.ExportAsFixedFormat(xlTypePDF, dir.file("report"));
  std::ifstream pdf(dir.file("report.pdf"), std::ios::binary);
  // Starts as five zero bytes, so a file that is absent or too short fails the comparison with the
  // PDF signature.
  std::string head(5, '\0');
  pdf.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");

  EXPECT_THROW(sheet.ExportAsFixedFormat(1, dir.file("other")), SheetError);
  // A sheet with nothing on it has nothing to print.
  EXPECT_THROW(book.app.Sheets(3).ExportAsFixedFormat(xlTypePDF, dir.file("empty")), SheetError);
  // The parent folder does not exist, and the final listing shows that the export did not create
  // it.
  EXPECT_THROW(sheet.ExportAsFixedFormat(xlTypePDF, dir.file("missing/report")), SheetError);
  // A folder already holds the name that "taken" becomes once the extension is added, so the
  // export cannot put its file there.
  std::filesystem::create_directory(dir.file("taken.pdf"));
  EXPECT_THROW(sheet.ExportAsFixedFormat(xlTypePDF, dir.file("taken")), SheetError);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
  // Directory iteration has no specified order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"report.pdf", "taken.pdf"}));  // no partial files
}
