/*
 * Builds the sample report workbook that the tests save and read back. The constructor types two
 * blocks of readings into the second sheet, then makes a chart of them, moves it onto the first
 * sheet and formats it. Finish sets up the page and renames both sheets, so it comes last: the
 * constructor's references still use the name Лист2. A test may change the chart between the two
 * steps.
 */
#include "tests/spreadsheet/XlsxTestSupport.h"

namespace vx::test {

using namespace sheet;

ReportBook::ReportBook(int markerStyle, int secondMarker) {
  app.SetOpenOnShow(false);
  // Set before Add, which makes the sheets; the code below needs the second one for data and the
  // first for the chart.
  app.SetSheetsInNewWorkbook(3);
  wb = &app.Workbooks().Add();
  Worksheet& data = wb->Sheets(2);
  // Writes one file's block at its 1-based number r: a merged title in row 1, captions in row 2,
  // readings from row 3 down.
  const auto writeFile = [&](int r, const std::string& title,
                             const std::vector<std::vector<std::string>>& table) {
    // Two columns for each file: r = 1 gives columns 1 and 2 (A:B), r = 3 gives 5 and 6 (E:F).
    const int c = 2 * r - 1, d = 2 * r;
    Range head = data.Range(data.Cells(1, c), data.Cells(1, d));
    head.Merge(false);
    head.SetNumberFormat("@");
    head.SetValue2(title);
    head.Borders().SetLineStyle(xlContinuous);
    head.SetHorizontalAlignment(xlCenter);
    head.Font().SetBold(true);
    Range date = data.Cells(2, c);
    date.SetValue2("Дата");
    date.Borders().SetLineStyle(xlContinuous);
    date.SetHorizontalAlignment(xlCenter);
    date.Font().SetBold(true);
    Range temp = data.Cells(2, d);
    temp.SetColumnWidth(15);
    temp.SetValue2("Температура");
    temp.Borders().SetLineStyle(xlContinuous);
    temp.SetHorizontalAlignment(xlCenter);
    temp.Font().SetBold(true);
    // Two heading rows come first, so three readings end at row 5 and two at row 4.
    const int last = 2 + static_cast<int>(table.size());
    Range block = data.Range(data.Cells(3, c), data.Cells(last, d));
    // The readings go in as typed local text, so "23,50000" is stored as the number 23.5 and the
    // dates as day numbers.
    block.SetFormulaR1C1Local(table);
    block.Borders().SetLineStyle(xlContinuous);
    block.SetHorizontalAlignment(xlCenter);
    data.Range(data.Cells(3, c), data.Cells(last, c)).SetNumberFormatLocal("ДД/ММ/ГГ Ч:ММ;@");
  };
  writeFile(1, "Логгер 1", {{"05.03.2014 09:00", "23,50000"}, {"05.03.2014 09:10", "-7,25000"},
                            {"05.03.2014 09:20", "20,00000"}});
  // Number 2 is skipped as an excluded file, which leaves C:D empty.
  writeFile(3, "Логгер 3", {{"05.03.2014 09:05", "1,00000"}, {"05.03.2014 09:15", "2,50000"}});

  Chart& c = wb->Charts().Add();
  c.SetName("Отчет 1");
  c.SetChartType(xlXYScatterSmoothNoMarkers);
  c.SetSourceData(data.Range(data.Cells(3, 1), data.Cells(5, 2)), xlColumns);
  // The chart starts on a sheet of its own; from here on the one returned by Location is used, not
  // c.
  chart = &c.Location(xlLocationAsObject, "Лист1");
  Worksheet& first = wb->Sheets(1);
  // The count serves as the index of the newest shape, which holds while charts are the sheet's
  // only shapes.
  Shape& shape = first.Shapes().Item(first.ChartObjects().Count());
  shape.SetLeft(1);
  shape.SetTop(1);
  shape.SetWidth(670);
  shape.SetHeight(490);
  first.Range("A1").Select();
  Axis& time = chart->Axes(xlCategory, xlPrimary);
  time.SetHasTitle(true);
  time.AxisTitle().Characters().SetText("Время");
  time.AxisTitle().Characters().Font().SetSize(12);
  time.AxisTitle().Characters().Font().SetBold(true);
  chart->SetHasLegend(true);
  chart->Legend().Font().SetSize(8);
  chart->Legend().Font().SetName("Arial Cyr");
  chart->Legend().SetPosition(xlLegendPositionBottom);
  time.SetTickLabelPosition(xlTickLabelPositionLow);
  Axis& temp = chart->Axes(xlValue, xlPrimary);
  temp.SetHasTitle(true);
  time.SetHasMajorGridlines(false);
  time.SetHasMinorGridlines(false);
  for (Axis* a : {&time, &temp}) {
    a->TickLabels().Font().SetSize(10);
    a->TickLabels().Font().SetName("Arial Cyr");
    a->TickLabels().Font().SetBold(true);
  }
  temp.AxisTitle().Characters().SetText("Температура, °С");
  temp.AxisTitle().Characters().Font().SetSize(12);
  temp.AxisTitle().Characters().Font().SetBold(true);
  temp.SetHasMajorGridlines(false);
  temp.SetHasMinorGridlines(true);
  chart->PlotArea().Border().SetWeight(xlHairline);
  chart->PlotArea().Border().SetLineStyle(xlAutomatic);
  // Colours are 0x00BBGGRR: 0x0000FF is a red marker outline, and 0xFF0000 passed for the first
  // series is a blue line.
  const auto format = [&](Series& s, Color color, int marker) {
    s.Border().SetColor(color);
    s.Border().SetWeight(xlMedium);
    s.SetMarkerForegroundColor(0x0000FF);
    s.SetMarkerBackgroundColor(0x00FF00);
    s.SetMarkerStyle(marker);
    s.SetMarkerSize(7);
  };
  format(chart->SeriesCollection(1), 0xFF0000, markerStyle);
  // A reference to the title in A1, not a literal name, so it has to follow the sheet's renaming.
  chart->SeriesCollection(1).SetName("=Лист2!R1C1:R1C1");
  chart->PlotArea().Interior().SetColorIndex(xlColorIndexAutomatic);
  temp.SetMajorUnitIsAuto(true);
  time.SetMinimumScaleIsAuto(false);
  // The axis runs from 09:00 (.375) to 12:00 (.5) with a step of one hour, 1/24 of a day.
  time.SetMinimumScale(41703.375);
  time.SetMaximumScaleIsAuto(false);
  time.SetMaximumScale(41703.5);
  time.SetMajorUnit(1.0 / 24);
  temp.SetMinimumScaleIsAuto(false);
  temp.SetMaximumScaleIsAuto(false);
  temp.SetMinimumScale(-10);
  temp.SetMaximumScale(40);
  chart->SetHasTitle(true);
  chart->ChartTitle().Characters().SetText("Склад №2");

  Series& second = chart->SeriesCollection().NewSeries();
  // Rows 3 to 4 of columns E and F, the two readings of file 3.
  second.SetXValues("=Лист2!R3C5:R4C5");
  second.SetValues("=Лист2!R3C6:R4C6");
  second.SetName("=Лист2!R1C5:R1C5");
  format(chart->SeriesCollection(2), 0x00FF00, secondMarker);
}

void ReportBook::Finish() {
  Worksheet& first = app.Sheets(1);
  PageSetupObject& page = first.PageSetup();
  page.SetOrientation(xlLandscape);
  page.SetPaperSize(xlPaperA4);
  // Margins are in points, 72 to the inch: 52 is saved as 0.7222 in.
  page.SetLeftMargin(52);
  page.SetRightMargin(52);
  page.SetTopMargin(55);
  page.SetBottomMargin(55);
  page.SetFooterMargin(53);
  page.SetHeaderMargin(53);
  app.ActiveWindow().SetZoom(130);
  app.Sheets(1).SetName("График");
  app.Sheets(2).SetName("Данные");
}

}  // namespace vx::test
