// The saved .xlsx: its parts as a spreadsheet application reads them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "pdfexport/PdfChart.h"
#include "spreadsheet/EngineInternal.h"
#include "spreadsheet/Spreadsheet.h"
#include "tests/spreadsheet/XlsxTestSupport.h"
#include "tests/support/ResourceLimits.h"
#include "tests/support/TempDir.h"
#include "xlsx/Saving.h"
#include "zip/ZipWriter.h"

using namespace vx::sheet;
using vx::test::ZipPart;

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t pos = 0; (pos = text.find(what, pos)) != std::string::npos; pos += what.size()) ++n;
  return n;
}

#define EXPECT_HAS(text, part) EXPECT_NE((text).find(part), std::string::npos) << "missing: " << (part)

}  // namespace

TEST(Xlsx, ReportWorkbookCarriesSheetsPageSetupDataAndChart) {
  vx::test::TempDir dir;
  vx::test::ReportBook book;
  book.wb->SaveAs(dir.file("Vexplot-050314_090000"));
  book.Finish();
  book.wb->Save();
  const std::string path = dir.file("Vexplot-050314_090000.xlsx");
  EXPECT_EQ(book.wb->FullName(), path);

  const std::string workbook = ZipPart(path, "xl/workbook.xml");
  EXPECT_HAS(workbook, "<sheet name=\"График\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Данные\" sheetId=\"2\" "
                       "r:id=\"rId2\"/><sheet name=\"Лист3\"");

  const std::string chartSheet = ZipPart(path, "xl/worksheets/sheet1.xml");
  EXPECT_HAS(chartSheet, "tabSelected=\"1\" zoomScale=\"130\"");
  EXPECT_HAS(chartSheet, "<pageSetUpPr fitToPage=\"1\"/>");
  // 52, 55 and 53 points in inches, to the last digit the file keeps.
  EXPECT_HAS(chartSheet, "<pageMargins left=\"0.7222222222222222\" right=\"0.7222222222222222\" "
                         "top=\"0.7638888888888888\" bottom=\"0.7638888888888888\" header=\"0.7361111111111112\" "
                         "footer=\"0.7361111111111112\"/>");
  EXPECT_HAS(chartSheet, "<pageSetup paperSize=\"9\" orientation=\"landscape\"/>");

  const std::string data = ZipPart(path, "xl/worksheets/sheet2.xml");
  EXPECT_HAS(data, "<mergeCell ref=\"A1:B1\"/><mergeCell ref=\"E1:F1\"/>");
  EXPECT_HAS(data, "<c r=\"A1\" s=\"1\" t=\"inlineStr\"><is><t>Логгер 1</t></is></c><c r=\"B1\" s=\"1\"/>");
  EXPECT_HAS(data, "<col min=\"1\" max=\"1\" width=\"14.7109375\" customWidth=\"1\"/>");  // widened by the dates
  EXPECT_HAS(data, "<col min=\"2\" max=\"2\" width=\"15.7109375\" customWidth=\"1\"/>");  // width 15
  EXPECT_HAS(data, "<c r=\"A3\" s=\"3\"><v>41703.375</v></c><c r=\"B3\" s=\"4\"><v>23.5</v></c>");
  EXPECT_HAS(data, "<c r=\"B4\" s=\"4\"><v>-7.25</v></c>");
  EXPECT_EQ(Count(data, "<c r=\"C"), 0);  // the excluded file's columns stay empty

  const std::string styles = ZipPart(path, "xl/styles.xml");
  EXPECT_HAS(styles, "<numFmt numFmtId=\"164\" formatCode=\"DD/MM/YY h:mm;@\"/>");
  EXPECT_HAS(styles, "<xf numFmtId=\"49\" fontId=\"1\" fillId=\"0\" borderId=\"1\"");  // title: text, bold, border
  EXPECT_HAS(styles, "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"1\"");
  EXPECT_HAS(styles, "<left style=\"thin\">");
  EXPECT_HAS(styles, "<alignment horizontal=\"center\"/>");

  const std::string chart = ZipPart(path, "xl/charts/chart1.xml");
  EXPECT_HAS(chart, "<c:scatterStyle val=\"smoothMarker\"/>");
  EXPECT_EQ(Count(chart, "<c:smooth val=\"1\"/>"), 2);
  // References follow the renamed sheet.
  EXPECT_HAS(chart, "<c:tx><c:strRef><c:f>'Данные'!$A$1</c:f>");
  EXPECT_HAS(chart, "<c:xVal><c:numRef><c:f>'Данные'!$A$3:$A$5</c:f>");
  EXPECT_HAS(chart, "<c:yVal><c:numRef><c:f>'Данные'!$B$3:$B$5</c:f>");
  EXPECT_HAS(chart, "<c:tx><c:strRef><c:f>'Данные'!$E$1</c:f>");
  EXPECT_HAS(chart, "<c:xVal><c:numRef><c:f>'Данные'!$E$3:$E$4</c:f>");
  EXPECT_EQ(Count(chart, "Лист2"), 0);
  // 0x00BBGGRR in the program, RRGGBB in the file; medium weight 2.25 pt.
  EXPECT_HAS(chart, "<a:ln w=\"28575\"><a:solidFill><a:srgbClr val=\"0000FF\"/>");
  EXPECT_HAS(chart, "<c:symbol val=\"circle\"/><c:size val=\"7\"/><c:spPr><a:solidFill><a:srgbClr val=\"00FF00\"/>"
                    "</a:solidFill><a:ln><a:solidFill><a:srgbClr val=\"FF0000\"/>");
  EXPECT_HAS(chart, "<c:symbol val=\"dot\"/>");
  EXPECT_HAS(chart, "<c:max val=\"41703.5\"/><c:min val=\"41703.375\"/>");
  EXPECT_HAS(chart, "<c:max val=\"40\"/><c:min val=\"-10\"/>");
  EXPECT_HAS(chart, "<c:tickLblPos val=\"low\"/>");
  // The time axis shows the linked date format; the temperature axis General.
  EXPECT_HAS(chart, "<c:numFmt formatCode=\"DD/MM/YY h:mm;@\" sourceLinked=\"1\"/><c:tickLblPos val=\"low\"/>");
  EXPECT_HAS(chart, "<c:numFmt formatCode=\"General\" sourceLinked=\"1\"/><c:tickLblPos val=\"nextTo\"/>");
  EXPECT_HAS(chart, "<a:t>Время</a:t>");
  EXPECT_HAS(chart, "<a:t>Температура, °С</a:t>");
  EXPECT_HAS(chart, "<a:defRPr sz=\"1200\" b=\"1\"");
  EXPECT_HAS(chart, "<a:defRPr sz=\"1000\" b=\"1\" baseline=\"0\"><a:latin typeface=\"Arial Cyr\"/>");
  EXPECT_EQ(Count(chart, "<c:majorGridlines/>"), 0);
  EXPECT_EQ(Count(chart, "<c:minorGridlines/>"), 1);  // temperature axis only
  EXPECT_HAS(chart, "<c:legendPos val=\"b\"/>");
  EXPECT_HAS(chart, "<a:defRPr sz=\"800\" b=\"0\" baseline=\"0\"><a:latin typeface=\"Arial Cyr\"/>");
  EXPECT_HAS(chart, "<a:ln w=\"3175\">");  // hairline frame of the plot area
  EXPECT_HAS(chart, "<a:t>Склад №2</a:t>");

  // 670 x 490 points from (1, 1), in EMU (12,700 to the point) over the
  // default columns (64 px) and rows (20 px): 671 pt = 13 columns + 596,900.
  const std::string drawing = ZipPart(path, "xl/drawings/drawing1.xml");
  // Moves and sizes with its cells (a two-cell anchor without "editAs").
  EXPECT_HAS(drawing, "<xdr:twoCellAnchor><xdr:from>");
  EXPECT_EQ(Count(drawing, "editAs"), 0);
  EXPECT_HAS(drawing, "<xdr:from><xdr:col>0</xdr:col><xdr:colOff>12700</xdr:colOff><xdr:row>0</xdr:row>"
                      "<xdr:rowOff>12700</xdr:rowOff></xdr:from>");
  EXPECT_HAS(drawing, "<xdr:to><xdr:col>13</xdr:col><xdr:colOff>596900</xdr:colOff><xdr:row>32</xdr:row>"
                      "<xdr:rowOff>139700</xdr:rowOff></xdr:to>");
}

// A workbook of this program names it, and its version, as the application
// that wrote it: an empty one as the report's first save, and a full one.
TEST(Xlsx, TheWorkbookNamesThisProgramAsItsApplication) {
  vx::test::TempDir dir;
  Application app;
  app.Workbooks().Add().SaveAs(dir.file("empty"));
  vx::test::ReportBook book;
  book.Finish();
  book.wb->SaveAs(dir.file("report"));
  const std::string major = std::string(VX_VERSION).substr(0, std::string(VX_VERSION).find('.'));
  for (const char* name : {"empty.xlsx", "report.xlsx"}) {
    SCOPED_TRACE(name);
    const std::string properties = ZipPart(dir.file(name), "docProps/app.xml");
    EXPECT_HAS(properties, "<Application>Vexplot</Application>");
    EXPECT_HAS(properties, "<AppVersion>" + std::string(major.size() < 2 ? "0" : "") + major + ".");
    EXPECT_EQ(Count(properties, "Microsoft"), 0) << properties;
  }
}

TEST(Xlsx, ChartAnchorsFollowWiderColumns) {
  vx::test::TempDir dir;
  vx::test::ReportBook book;
  Worksheet& first = book.wb->Sheets(1);
  first.Range("A1").SetColumnWidth(15);  // 110 px
  first.Shapes().Item(1).SetLeft(90);     // 1,143,000 EMU: past column A (1,047,750)
  book.wb->SaveAs(dir.file("wide"));
  EXPECT_HAS(ZipPart(dir.file("wide.xlsx"), "xl/drawings/drawing1.xml"),
             "<xdr:from><xdr:col>1</xdr:col><xdr:colOff>95250</xdr:colOff>");
}

TEST(Xlsx, EveryMarkerKindIsWrittenWithAValidSymbol) {
  const std::pair<int, const char*> kinds[] = {
      {xlMarkerStyleSquare, "square"}, {xlMarkerStyleDiamond, "diamond"}, {xlMarkerStyleTriangle, "triangle"},
      {xlMarkerStyleStar, "star"},     {xlMarkerStyleCircle, "circle"},   {xlMarkerStylePlus, "plus"},
      {xlMarkerStyleDot, "dot"},       {xlMarkerStyleDash, "dash"},       {xlMarkerStyleX, "x"},
      {xlMarkerStyleNone, "none"},
  };
  vx::test::TempDir dir;
  for (const auto& [style, symbol] : kinds) {
    vx::test::ReportBook book(style, style);
    book.wb->SaveAs(dir.file(symbol));
    const std::string chart = ZipPart(dir.file(std::string(symbol) + ".xlsx"), "xl/charts/chart1.xml");
    EXPECT_EQ(Count(chart, "<c:symbol val=\"" + std::string(symbol) + "\"/>"), 2) << symbol;
    EXPECT_EQ(Count(chart, "_dash"), 0) << symbol;
  }
  // The fixed-up archive is still a sound zip.
  EXPECT_NE(vx::test::RunCommand("unzip -tq " + vx::test::ShellQuote(dir.file("dot.xlsx"))).find("No errors"),
            std::string::npos);
}

TEST(Xlsx, SaveAsAddsTheExtensionAndSaveRewritesTheSameFile) {
  vx::test::TempDir dir;
  Application app;
  Workbook& wb = app.Workbooks().Add();
  EXPECT_THROW(wb.Save(), SheetError);  // never saved: no name yet
  wb.SaveAs(dir.file("book"));
  wb.SaveAs(dir.file("other.XLSX"));
  EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"book.xlsx", "other.XLSX"}));
  app.ActiveSheet().Cells(1, 1).SetValue2(7.0);
  wb.Save();
  EXPECT_HAS(ZipPart(dir.file("other.XLSX"), "xl/worksheets/sheet1.xml"), "<v>7</v>");
  EXPECT_EQ(ZipPart(dir.file("book.xlsx"), "xl/worksheets/sheet1.xml").find("<v>7</v>"), std::string::npos);
}

TEST(Xlsx, ASaveThatCannotBeWrittenIsRefusedAndKeepsTheEarlierFile) {
  vx::test::TempDir dir;
  Application app;
  Workbook& wb = app.Workbooks().Add();

  // Missing directory, and a directory in the way.
  EXPECT_THROW(wb.SaveAs(dir.file("missing/book")), SheetError);
  std::filesystem::create_directory(dir.file("taken.xlsx"));
  try {
    wb.SaveAs(dir.file("taken"));
    FAIL() << "no refusal";
  } catch (const SheetError& e) {
    EXPECT_HAS(std::string(e.what()), dir.file("taken.xlsx"));
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("taken.xlsx")));

  // A save that fails half-way (a text no cell can hold) leaves the earlier
  // file as it was and no partial file beside it.
  wb.SaveAs(dir.file("book"));
  const std::string before = Slurp(dir.file("book.xlsx"));
  app.ActiveSheet().Cells(5, 1).SetValue2(std::string(40000, 'x'));
  try {
    wb.Save();
    FAIL() << "no refusal";
  } catch (const SheetError& e) {
    EXPECT_HAS(std::string(e.what()), "A5");
  }
  EXPECT_EQ(Slurp(dir.file("book.xlsx")), before);
  EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"book.xlsx", "taken.xlsx"}));

  if (geteuid() != 0) {  // permissions do not bind root
    ::chmod(dir.path().c_str(), 0555);
    EXPECT_THROW(wb.SaveAs(dir.file("locked")), SheetError);
    ::chmod(dir.path().c_str(), 0755);
  }
}

// Every writer pointed into a folder that is not there says that it cannot
// create or save the file, names it and gives the system's reason.
TEST(Xlsx, EveryWriterPointedIntoAMissingFolderSaysWhyItWroteNothing) {
  vx::test::TempDir dir;
  vx::test::ReportBook book;
  book.Finish();
  const std::string missing = dir.file("missing");
  const struct {
    const char* writer;
    std::function<void()> write;
    std::string message;
  } writers[] = {
      {"archive",
       [&] {
         ZipWriter zip(missing + "/a.zip");
         ZipEntryInfo entry;
         entry.name = "a.txt";
         zip.AddDeflatedEntry(entry, "abc");
         zip.Close();
       },
       "Не удается создать файл \"" + missing + "/a.zip\". Не удается найти указанный файл"},
      {"workbook", [&] { book.wb->SaveAs(missing + "/book"); },
       "Не удается сохранить книгу \"" + missing + "/book.xlsx\". Не удается найти указанный файл"},
      {"sheet's PDF", [&] { book.app.Sheets(1).ExportAsFixedFormat(xlTypePDF, missing + "/report"); },
       "Не удается создать файл PDF \"" + missing + "/report.pdf\". Не удается создать файл \"" + missing +
           "/report.pdf\". Не удается найти указанный файл"},
      {"chart's PDF", [&] { WriteChartPdf(missing + "/chart.pdf", PagePicture{}, {}); },
       "Не удается создать файл \"" + missing + "/chart.pdf\". Не удается найти указанный файл"},
  };
  for (const auto& w : writers) {
    SCOPED_TRACE(w.writer);
    try {
      w.write();
      ADD_FAILURE() << "written";
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), w.message);
    }
  }
  EXPECT_FALSE(std::filesystem::exists(missing));
}

// A save that fails in the middle of the sheet's cells, as on a full disk,
// keeps the earlier file of the name byte for byte, names the file the user
// asked for, and leaves nothing beside it: with the new file unnamed until
// complete, and with the hidden name taken where the file system cannot make
// unnamed files.
TEST(Xlsx, ASaveFailingInTheMiddleOfTheSheetKeepsTheEarlierFileByteForByte) {
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "hidden name" : "unnamed");
    vx::test::TempDir dir;
    Application app;
    Workbook& wb = app.Workbooks().Add();
    const std::string target = dir.file("book.xlsx");
    wb.SaveAs(target);
    const std::string before = Slurp(target);
    Worksheet& sheet = wb.Sheets(1);
    unsigned seed = 7;
    for (int row = 1; row <= 50000; ++row)
      for (int col = 1; col <= 2; ++col) {
        seed = seed * 1103515245u + 12345u;
        sheet.Cells(row, col).SetValue2(seed / 7.0);
      }
    SaveOptions options;
    options.namedTemporary = named;
    std::string message = "no failure";
    {
      const vx::test::FileSizeLimit limit(256 * 1024);
      try {
        SaveWorkbookFile(wb, target, options);
      } catch (const SheetError& e) {
        message = e.what();
      }
    }
    // Our writer's message: the library's part was written.
    EXPECT_TRUE(message.starts_with("Ошибка записи файла \"" + target + "\". ")) << message;
    EXPECT_EQ(message.find(".tmp"), std::string::npos) << message;
    EXPECT_EQ(message.find("/proc/"), std::string::npos) << message;
    EXPECT_EQ(Slurp(target), before);
    EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"book.xlsx"});
    // And with room again, the same save goes through.
    SaveWorkbookFile(wb, target, options);
    EXPECT_HAS(ZipPart(target, "xl/worksheets/sheet1.xml"), "<c r=\"B50000\"");
    EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"book.xlsx"});
  }
}

TEST(Xlsx, NumbersAreWrittenWithAPointUnderADecimalCommaLocale) {
  if (!std::setlocale(LC_ALL, "ru_RU.UTF-8")) GTEST_SKIP() << "ru_RU.UTF-8 locale is not installed";
  vx::test::TempDir dir;
  {
    vx::test::ReportBook book;
    book.Finish();
    book.wb->SaveAs(dir.file("ru"));
  }
  const bool commaKept = std::string(std::localeconv()->decimal_point) == ",";
  std::setlocale(LC_ALL, "C");
  std::setlocale(LC_CTYPE, "C.UTF-8");
  EXPECT_TRUE(commaKept);  // the process' own locale is left as it was
  const std::string path = dir.file("ru.xlsx");
  const std::string data = ZipPart(path, "xl/worksheets/sheet2.xml");
  EXPECT_HAS(data, "<v>23.5</v>");
  EXPECT_HAS(data, "<v>41703.375</v>");
  EXPECT_HAS(ZipPart(path, "xl/worksheets/sheet1.xml"), "left=\"0.7222222222222222\"");
  const std::string chart = ZipPart(path, "xl/charts/chart1.xml");
  EXPECT_HAS(chart, "<c:min val=\"41703.375\"/>");
  EXPECT_HAS(chart, "<c:majorUnit val=\"0.04166666666666666\"/>");
  EXPECT_HAS(chart, "<a:ln w=\"28575\">");
}

TEST(Xlsx, AChartLeftOnItsChartSheetIsSavedThere) {
  vx::test::TempDir dir;
  Application app;
  Workbook& wb = app.Workbooks().Add();
  Worksheet& data = wb.Sheets(2);
  data.Range(data.Cells(3, 1), data.Cells(4, 2)).SetFormulaR1C1Local({{"1", "2"}, {"3", "4"}});
  Chart& chart = wb.Charts().Add();
  chart.SetName("Отчет 1");
  chart.SetSourceData(data.Range(data.Cells(3, 1), data.Cells(4, 2)));
  app.ActiveWindow().SetZoom(130);  // the chart sheet is in front: no refusal
  wb.SaveAs(dir.file("sheet"));
  const std::string workbook = ZipPart(dir.file("sheet.xlsx"), "xl/workbook.xml");
  EXPECT_HAS(workbook, "<sheet name=\"Отчет 1\" sheetId=\"4\"");
  EXPECT_HAS(ZipPart(dir.file("sheet.xlsx"), "xl/charts/chart1.xml"), "<c:f>'Лист2'!$B$3:$B$4</c:f>");
}

// A control character typed or pasted into a chart text would make the chart
// part, and with it the workbook, unreadable.
TEST(Xlsx, ChartTextsNeverCarryCharactersXmlForbids) {
  vx::test::TempDir dir;
  vx::test::ReportBook book;
  book.chart->SetHasTitle(true);
  book.chart->ChartTitle().Characters().SetText("Склад\x01 А\x1f\xEF\xBF\xBF");
  book.chart->Axes(xlValue).AxisTitle().Characters().SetText("\x02Температура\xEF\xBF\xBE");
  book.chart->Axes(xlCategory).AxisTitle().Characters().SetText("Время\xFF");  // no UTF-8
  book.chart->SeriesCollection(2).SetName("Ряд\x0b 2");
  book.Finish();
  book.wb->SaveAs(dir.file("control"));
  const std::string chart = ZipPart(dir.file("control.xlsx"), "xl/charts/chart1.xml");
  EXPECT_HAS(chart, "<a:t>Склад А</a:t>");
  EXPECT_HAS(chart, "<a:t>Температура</a:t>");
  EXPECT_HAS(chart, "<a:t>Время\xEF\xBF\xBD</a:t>");
  EXPECT_HAS(chart, "<c:v>Ряд 2</c:v>");
  const auto forbidden = [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r'; };
  EXPECT_EQ(std::find_if(chart.begin(), chart.end(), forbidden), chart.end());
  EXPECT_EQ(chart.find("\xEF\xBF\xBE"), std::string::npos);
  EXPECT_EQ(chart.find("\xEF\xBF\xBF"), std::string::npos);
}

TEST(Xlsx, VisibleOpensTheSavedWorkbook) {
  vx::test::TempDir dir;
  Application app;
  std::vector<std::string> opened;
  app.SetOpenDocumentHandler([&](const std::string& path) { opened.push_back(path); });
  Workbook& wb = app.Workbooks().Add();
  wb.SaveAs(dir.file("shown"));
  app.SetVisible(false);
  app.SetVisible(true);
  app.SetVisible(true);  // already visible: not opened twice
  EXPECT_EQ(opened, std::vector<std::string>{dir.file("shown.xlsx")});
}

// The sheet `sheet` (1-based) of a saved workbook as LibreOffice, a real
// client, reads it, in CSV; empty when it read nothing.
std::string LibreOfficeCsv(const vx::test::TempDir& dir, const std::string& name, int sheet) {
  const std::string command = "cd " + vx::test::ShellQuote(dir.path()) +
                              " && HOME=" + vx::test::ShellQuote(dir.path()) +
                              " soffice --headless --norestore -env:UserInstallation=file://" + dir.path() +
                              "/profile --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,"
                              "true,false,false," + std::to_string(sheet) + "' --outdir " +
                              vx::test::ShellQuote(dir.path()) + " " + vx::test::ShellQuote(name) + " >/dev/null 2>&1";
  vx::test::RunCommand(command);
  const std::string stem = name.substr(0, name.rfind('.'));
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string file = entry.path().filename().string();
    if (file.starts_with(stem) && file.ends_with(".csv")) return Slurp(entry.path().string());
  }
  return {};
}

// LibreOffice, as a real client, reads the data sheet back: the values and
// the date format as it shows them (cells written as shown).
TEST(Xlsx, LibreOfficeReadsTheDataSheet) {
  if (vx::test::RunCommand("command -v soffice").empty()) GTEST_SKIP() << "soffice is not installed";
  vx::test::TempDir dir;
  vx::test::ReportBook book;
  book.Finish();
  book.wb->SaveAs(dir.file("lo"));
  const std::string csv = LibreOfficeCsv(dir, "lo.xlsx", 2);
  ASSERT_FALSE(csv.empty()) << "LibreOffice wrote no CSV; files: " << ::testing::PrintToString(FilesIn(dir.path()));
  EXPECT_HAS(csv, "Логгер 1,,,,Логгер 3,");
  EXPECT_HAS(csv, "Дата,Температура,,,Дата,Температура");
  EXPECT_HAS(csv, "05/03/14 9:00,23.5,,,05/03/14 9:05,1");
  EXPECT_HAS(csv, "05/03/14 9:10,-7.25,,,05/03/14 9:15,2.5");
  EXPECT_HAS(csv, "05/03/14 9:20,20");
}

// Texts with characters XML forbids (one would make the sheet unreadable),
// texts that look like the cell format's escape, and bytes that are no UTF-8
// read back in LibreOffice as they were written, the bytes as the
// replacement character.
TEST(Xlsx, LibreOfficeReadsBackTextsWithCharactersXmlForbids) {
  if (vx::test::RunCommand("command -v soffice").empty()) GTEST_SKIP() << "soffice is not installed";
  vx::test::TempDir dir;
  Application app;
  Workbook& wb = app.Workbooks().Add();
  Worksheet& sheet = wb.Sheets(1);
  const std::pair<std::string, std::string> texts[] = {
      {"Камера\xEF\xBF\xBE" "1", "Камера\xEF\xBF\xBE" "1"},
      {"\xEF\xBF\xBF" "Склад ", "\xEF\xBF\xBF" "Склад "},
      {"_x0041_ и _x005F_", "_x0041_ и _x005F_"},
      {"a\x01" "b", "a\x01" "b"},
      {"байт \xFF", "байт \xEF\xBF\xBD"},
  };
  for (size_t i = 0; i < std::size(texts); ++i) sheet.Cells(static_cast<int>(i) + 1, 1).SetValue2(texts[i].first);
  sheet.Cells(static_cast<int>(std::size(texts)) + 1, 1).SetValue2(1.5);
  wb.SaveAs(dir.file("texts"));
  std::string expected;
  for (const auto& text : texts) expected += text.second + "\n";
  EXPECT_EQ(LibreOfficeCsv(dir, "texts.xlsx", 1), expected + "1.5\n");
}
