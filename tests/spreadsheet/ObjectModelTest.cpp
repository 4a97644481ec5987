// The object model: workbooks, sheets, ranges, references and charts, and
// what it refuses.
#include <gtest/gtest.h>

#include "pdfexport/SheetExport.h"
#include "spreadsheet/Spreadsheet.h"

using namespace vx::sheet;

namespace {

// A chart on "Лист1" with one series over the block rows 3..5 of "Лист2".
struct ReportLikeBook {
  Application app;
  Workbook& wb = app.Workbooks().Add();
  Worksheet& data = wb.Sheets(2);
  Chart* chart = nullptr;

  ReportLikeBook() {
    data.Range(data.Cells(3, 1), data.Cells(5, 2))
        .SetFormulaR1C1Local({{"05.03.2014 09:00", "23,5"}, {"05.03.2014 09:10", "-7,25"}, {"05.03.2014 09:20", "1"}});
    Chart& c = wb.Charts().Add();
    c.SetSourceData(data.Range(data.Cells(3, 1), data.Cells(5, 2)), xlColumns);
    chart = &c.Location(xlLocationAsObject, "Лист1");
  }
};

}  // namespace

TEST(Workbook, NewWorkbookHasThreeRussianSheetsWithTheFirstActive) {
  Application app;
  Workbook& wb = app.Workbooks().Add();
  ASSERT_EQ(wb.WorksheetCount(), 3);
  EXPECT_EQ(wb.Sheets(1).Name(), "Лист1");
  EXPECT_EQ(wb.Sheets(2).Name(), "Лист2");
  EXPECT_EQ(wb.Sheets(3).Name(), "Лист3");
  EXPECT_EQ(&app.ActiveSheet(), &wb.Sheets(1));
  EXPECT_EQ(&wb.Sheets("лист2"), &wb.Sheets(2));  // names compare without case

  app.SetSheetsInNewWorkbook(1);
  EXPECT_EQ(app.Workbooks().Add().WorksheetCount(), 1);
}

TEST(Workbook, RenamingASheetCarriesEveryReferenceOver) {
  ReportLikeBook book;
  Series& added = book.chart->SeriesCollection().NewSeries();
  added.SetXValues("=Лист2!R3C5:R40C5");
  added.SetValues("=Лист2!R3C6:R40C6");
  added.SetName("=Лист2!R1C5:R1C5");
  book.chart->SeriesCollection(1).SetName("=Лист2!R1C1:R1C1");

  book.wb.Sheets(1).SetName("График");
  book.data.SetName("Данные");

  EXPECT_EQ(added.XValues().ref->FormulaR1C1(), "=Данные!R3C5:R40C5");
  EXPECT_EQ(added.Values().ref->FormulaR1C1(), "=Данные!R3C6:R40C6");
  EXPECT_EQ(added.Name().ref->FormulaR1C1(), "=Данные!R1C5:R1C5");
  EXPECT_EQ(book.chart->GetSeries(1).XValues().ref->FormulaR1C1(), "=Данные!R3C1:R5C1");
  EXPECT_EQ(book.chart->GetSeries(1).Values().ref->FormulaR1C1(), "=Данные!R3C2:R5C2");
  // The old name is gone: a formula naming it is refused.
  EXPECT_THROW(added.SetXValues("=Лист2!R3C5:R40C5"), SheetError);
  book.data.SetName("Мои данные");
  EXPECT_EQ(added.Name().ref->FormulaR1C1(), "='Мои данные'!R1C5:R1C5");
}

TEST(Workbook, ReferenceTextsInBothNotations) {
  Application app;
  Workbook& wb = app.Workbooks().Add();
  wb.Sheets(3).SetName("Мой 'лист' 3");
  Series& s = wb.Charts().Add().SeriesCollection().NewSeries();
  s.SetValues("='Мой ''лист'' 3'!$B$2:$C$10");
  EXPECT_EQ(s.Values().ref->sheet, &wb.Sheets(3));
  EXPECT_EQ(*s.Values().ref, (CellRef{&wb.Sheets(3), 2, 2, 10, 3}));
  s.SetXValues("=Лист2!R7C3");
  EXPECT_EQ(*s.XValues().ref, (CellRef{&wb.Sheets(2), 7, 3, 7, 3}));
  s.SetName("Просто имя");
  EXPECT_EQ(s.Name().literal, "Просто имя");
  EXPECT_FALSE(s.Name().ref);
  for (const char* bad : {"Лист2!R1C1", "=Лист2!R0C1", "=Лист2!R1C1:", "=!R1C1", "={1,2,3}"})
    EXPECT_THROW(s.SetValues(bad), SheetError) << bad;
}

TEST(Workbook, SourceDataOnTwoColumnsGivesOneXYSeriesAndLocationEmbedsIt) {
  ReportLikeBook book;
  ASSERT_EQ(book.chart->SeriesCount(), 1);
  EXPECT_EQ(book.chart->Sheet(), &book.wb.Sheets(1));
  EXPECT_EQ(book.wb.Sheets(1).ChartObjects().Count(), 1);
  EXPECT_EQ(&book.app.ActiveSheet(), &book.wb.Sheets(1));
  Shape& shape = book.wb.Sheets(1).Shapes().Item(1);
  shape.SetLeft(1);
  shape.SetWidth(670);
  EXPECT_EQ(book.chart->GetShape().Width(), 670);
  EXPECT_THROW(book.wb.Sheets(1).Shapes().Item(2), SheetError);
}

TEST(Workbook, TypedInputFillsCellsAsTheApplicationReadsThem) {
  Application app;
  Worksheet& ws = app.Workbooks().Add().Sheets(2);
  Range block = ws.Range(ws.Cells(3, 1), ws.Cells(4, 2));
  block.SetFormulaR1C1Local({{"05.03.2014 09:00", "23,50000"}, {"слово", "-7,25000"}});
  EXPECT_EQ(ws.Value(3, 1), (CellValue{CellValue::Kind::Number, 41703.375, {}}));
  EXPECT_EQ(ws.NumberFormatAt(3, 1), "dd.mm.yyyy h:mm");
  EXPECT_EQ(ws.Value(3, 2).number, 23.5);
  EXPECT_EQ(ws.NumberFormatAt(3, 2), "General");
  EXPECT_EQ(ws.Value(4, 1).text, "слово");
  EXPECT_EQ(ws.Value(4, 2).number, -7.25);

  // A typed date widens a column of standard width until it shows whole
  // ("05.03.2014 9:00"); numbers and a width that was set leave it.
  EXPECT_EQ(ws.ColumnWidth(1), 14.0);
  EXPECT_EQ(ws.ColumnWidth(2), std::nullopt);
  ws.Cells(5, 1).SetFormulaR1C1Local("05.03.2014 12:00");
  EXPECT_EQ(ws.ColumnWidth(1), 15.0);
  ws.Cells(5, 1).SetFormulaR1C1Local("05.03.2014");
  EXPECT_EQ(ws.ColumnWidth(1), 15.0);  // never narrowed
  ws.Cells(1, 3).SetColumnWidth(8);
  ws.Cells(3, 3).SetFormulaR1C1Local("05.03.2014 12:00");
  EXPECT_EQ(ws.ColumnWidth(3), 8.0);

  // A date typed into a cell that has a format keeps that format; a text
  // format keeps what was typed as text.
  ws.Range(ws.Cells(3, 1), ws.Cells(4, 1)).SetNumberFormatLocal("ДД/ММ/ГГ Ч:ММ;@");
  ws.Cells(4, 1).SetFormulaR1C1Local("06.03.2014 10:00");
  EXPECT_EQ(ws.NumberFormatAt(4, 1), "DD/MM/YY h:mm;@");
  ws.Cells(1, 1).SetNumberFormat("@");
  ws.Cells(1, 1).SetFormulaR1C1Local("23,5");
  EXPECT_EQ(ws.Value(1, 1).text, "23,5");

  EXPECT_THROW(block.SetFormulaR1C1Local({{"1", "2"}}), SheetError);  // shape does not fit
}

TEST(Workbook, MergeKeepsTheTopLeftValue) {
  Application app;
  Worksheet& ws = app.Workbooks().Add().Sheets(2);
  ws.Cells(1, 2).SetValue2("лишнее");
  Range title = ws.Range(ws.Cells(1, 1), ws.Cells(1, 2));
  title.Merge(false);
  title.SetValue2("Имя");
  EXPECT_EQ(ws.Value(1, 1).text, "Имя");
  ws.Range(ws.Cells(1, 2), ws.Cells(2, 3)).Merge(false);  // swallows the first
  ASSERT_EQ(ws.Merges().size(), 1u);
  EXPECT_EQ(ws.Merges()[0].col1, 2);
}

TEST(Workbook, Refusals) {
  ReportLikeBook book;
  Series& s = book.chart->SeriesCollection(1);
  for (int size : {1, 73, 0, -5}) EXPECT_THROW(s.SetMarkerSize(size), SheetError) << size;
  s.SetMarkerSize(2);
  s.SetMarkerSize(72);
  EXPECT_THROW(s.SetMarkerForegroundColor(0x1000000), SheetError);
  EXPECT_THROW(s.SetMarkerBackgroundColor(0xFFFFFFFF), SheetError);
  EXPECT_THROW(s.Border().SetColor(0x80000005), SheetError);  // a system colour, not RGB
  s.Border().SetColor(0xFFFFFF);
  EXPECT_THROW(s.SetMarkerStyle(4), SheetError);

  try {
    book.chart->Location(xlLocationAsObject, "Лист9");
    FAIL() << "no refusal";
  } catch (const SheetError& e) {
    EXPECT_NE(std::string(e.what()).find("Лист9"), std::string::npos);
  }
  EXPECT_THROW(book.wb.Sheets(4), SheetError);
  EXPECT_THROW(book.wb.Sheets(2).SetName("Лист1"), SheetError);
  EXPECT_THROW(book.wb.Sheets(2).SetName("a/b"), SheetError);
  EXPECT_THROW(book.wb.Sheets(2).SetName(""), SheetError);
  EXPECT_THROW(book.wb.Sheets(2).SetName(std::string(32, 'x')), SheetError);
  EXPECT_THROW(book.wb.Sheets(2).Cells(0, 1), SheetError);
  EXPECT_THROW(book.chart->Axes(xlValue).SetMajorUnit(0), SheetError);
  book.chart->Axes(xlCategory).SetMinimumScale(41703.4375);
  EXPECT_THROW(book.chart->Axes(xlCategory).SetMaximumScale(41703), SheetError);
  EXPECT_THROW(book.app.ActiveWindow().SetZoom(500), SheetError);
  EXPECT_THROW(book.data.Range("A1:XFD1048576").SetNumberFormat("@"), SheetError);  // would exhaust memory
}

// Sheet names are one name whatever their letters' case, in both halves of
// the Cyrillic capitals (А-П, Р-Я, Ё beside them) and in Latin: a second
// sheet of such a name would make a workbook no application opens.
TEST(Workbook, SheetNamesDifferingInCaseAloneAreOneName) {
  const struct {
    const char *first, *second;
    bool same;
  } cases[] = {
      {"Данные", "дАННЫЕ", true}, {"Пп", "пП", true},   {"Р", "р", true},      {"Ряд", "рЯД", true},
      {"Я", "я", true},           {"Ёлка", "ёЛКА", true}, {"Report", "rEPORT", true}, {"Ель", "Ёль", false},
      {"П", "Р", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " / " + c.second);
    ReportLikeBook book;
    book.wb.Sheets(1).SetName(c.first);
    if (c.same) EXPECT_THROW(book.wb.Sheets(2).SetName(c.second), SheetError);
    else EXPECT_NO_THROW(book.wb.Sheets(2).SetName(c.second));
  }
}

TEST(Application, VisibleOpensTheSavedWorkbookUnlessSwitchedOff) {
  Application app;
  std::vector<std::string> opened;
  app.SetOpenDocumentHandler([&](const std::string& path) { opened.push_back(path); });
  app.Workbooks().Add();
  app.SetVisible(true);
  EXPECT_TRUE(opened.empty());  // nothing saved yet

  Application batch;
  batch.SetOpenDocumentHandler([&](const std::string& path) { opened.push_back(path); });
  batch.SetOpenOnShow(false);
  batch.Workbooks().Add();
  batch.SetVisible(true);
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(batch.Visible());
}

// A series' line keeps its dash style through to the drawing; a style the
// format has no dash for is refused.
TEST(Chart, SeriesDashStyleReachesTheDrawing) {
  ReportLikeBook book;
  Series& s = book.chart->SeriesCollection(1);
  EXPECT_EQ(ToChartPicture(*book.chart).series.at(0).dash, LineDash::Solid);
  s.Format().Line().SetDashStyle(msoLineDash);
  EXPECT_EQ(s.GetFormat().GetLine().DashStyle(), msoLineDash);
  EXPECT_EQ(ToChartPicture(*book.chart).series.at(0).dash, LineDash::Dash);
  s.Format().Line().SetDashStyle(msoLineRoundDot);
  EXPECT_EQ(ToChartPicture(*book.chart).series.at(0).dash, LineDash::RoundDot);
  EXPECT_THROW(s.Format().Line().SetDashStyle(6), SheetError);
  EXPECT_THROW(s.Format().Line().SetDashStyle(0), SheetError);
  EXPECT_EQ(s.GetFormat().GetLine().DashStyle(), msoLineRoundDot);
}

// Rows.AutoFit: a row is as high as the most lines a wrapped text of it
// takes at its column's width; texts that do not wrap, numbers and merged
// areas leave it at the default height.
TEST(Worksheet, RowsFitTheLinesOfTheirWrappedTexts) {
  Application app;
  Worksheet& ws = app.Workbooks().Add().Sheets(1);
  ws.Cells(1, 1).SetColumnWidth(20);
  const struct {
    const char* what;
    std::string text;
    bool wrap;
    int fewest, most;  // lines; 1: the default height
  } cases[] = {
      {"one line", "Камера 1", true, 1, 1},
      {"words over lines", "Начало первого выхода выше верхнего предела", true, 3, 4},
      {"lines of its own", "Ярлык\nОтветственный\nИнтервал", true, 3, 3},
      {"a word wider than the column", std::string(50, '7'), true, 3, 4},
      {"not wrapped", "Начало первого выхода выше верхнего предела", false, 1, 1},
  };
  int row = 1;
  for (const auto& c : cases) {
    Range cell = ws.Cells(row, 1);
    cell.SetValue2(c.text);
    cell.SetWrapText(c.wrap);
    ++row;
  }
  // A merged area never sets its rows' height; a number never wraps.
  ws.Range(ws.Cells(row, 1), ws.Cells(row, 2)).Merge(false);
  ws.Cells(row, 1).SetValue2("Начало первого выхода выше верхнего предела");
  ws.Cells(row, 1).SetWrapText(true);
  ws.Cells(row + 1, 1).SetValue2(123456789012345.0);
  ws.Cells(row + 1, 1).SetWrapText(true);
  ws.Cells(row + 2, 3).SetRowHeight(99);  // fitted again below
  ws.Range(ws.Cells(1, 1), ws.Cells(row + 2, 1)).AutoFitRows();
  row = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<double> height = ws.RowHeight(row++);
    if (c.most == 1) {
      EXPECT_FALSE(height) << *height;
    } else {
      ASSERT_TRUE(height);
      EXPECT_GE(*height, 15.0 * c.fewest);
      EXPECT_LE(*height, 15.0 * c.most);
    }
  }
  for (int r = row; r <= row + 2; ++r) EXPECT_FALSE(ws.RowHeight(r)) << r;
  EXPECT_THROW(ws.Cells(1, 1).SetRowHeight(410), SheetError);
  EXPECT_THROW(ws.Cells(1, 1).SetRowHeight(-1), SheetError);
}
