#pragma once
// The in-process spreadsheet engine: the automation object model the report
// is written against, with the behaviour of a Russian-language spreadsheet
// application behind it. It keeps the workbook in memory, saves it as .xlsx
// and exports a sheet with its charts to PDF.
//
// Usage (every member keeps its automation name; setters are SetXxx):
//
//   using namespace vx::sheet;
//   Application app;                        // app.SetOpenDocumentHandler(...)
//   app.SetSheetsInNewWorkbook(3);
//   Workbook& wb = app.Workbooks().Add();   // "Лист1", "Лист2", "Лист3"
//   Worksheet* ws = &app.ActiveSheet();     // "Лист1"
//   wb.SaveAs(baseName);                    // ".xlsx" added
//   app.SetVisible(false);
//   ws = &app.Sheets(2);
//   Range title = ws->Range(ws->Cells(1, 1), ws->Cells(1, 2));
//   title.Merge(false); title.SetNumberFormat("@"); title.SetValue2("Имя");
//   title.Borders().SetLineStyle(xlContinuous); title.Font().SetBold(true);
//   Range block = ws->Range(ws->Cells(3, 1), ws->Cells(40, 2));
//   block.SetFormulaR1C1Local({{"05.03.2014 09:00", "23,50000"}, ...});
//   Chart& c = wb.Charts().Add(); c.SetName("Отчет 1"); c.SetChartType(73);
//   c.SetSourceData(block, xlColumns);
//   Chart& chart = c.Location(xlLocationAsObject, "Лист1");  // the same object, now embedded
//   Shape& s = ws->Shapes().Item(ws->ChartObjects().Count()); s.SetLeft(1); ...
//   chart.Axes(xlCategory, xlPrimary).AxisTitle().Characters().SetText("Время");
//   Series& sn = chart.SeriesCollection().NewSeries();
//   sn.SetXValues("=Лист2!R3C5:R40C5"); sn.SetValues("=Лист2!R3C6:R40C6");
//   ws->PageSetup().SetOrientation(xlLandscape); app.ActiveWindow().SetZoom(130);
//   app.Sheets(2).SetName("Данные");       // series references follow the sheet
//   wb.Save(); ws->ExportAsFixedFormat(xlTypePDF, baseName);  // ".pdf" added
//   app.SetVisible(true);                   // opens the saved workbook via the handler
//
// A call the application would refuse throws SheetError with a message that
// says what was refused. Objects returned by reference live as long as their
// workbook; a Range is a small value (sheet plus corners).
#include "common/SheetError.h"
#include "spreadsheet/Application.h"
#include "spreadsheet/CellStream.h"
#include "spreadsheet/Cells.h"
#include "spreadsheet/Chart.h"
#include "spreadsheet/Constants.h"
#include "spreadsheet/Range.h"
#include "spreadsheet/Workbook.h"
#include "spreadsheet/Worksheet.h"
