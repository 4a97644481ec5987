#pragma once
// A sheet's page and its embedded charts resolved into the pictures its
// export to PDF draws.
#include "chartdraw/ChartPicture.h"
#include "spreadsheet/Chart.h"
#include "spreadsheet/Worksheet.h"

namespace vx::sheet {

// The plain description of an embedded chart that the PDF export draws:
// references resolved into values and texts, automatic settings as nullopt.
// With `columns`, each series is thinned for drawing that many columns across
// its time axis (ColumnThinning.h) as its cells are read.
ChartPicture ToChartPicture(const Chart& chart, int columns = 0);
// Columns across the time axis for a chart `width` points wide on a page:
// finer than the renderer's own thinning of what reaches the plot.
int PageColumns(double width);
PagePicture ToPagePicture(const PageSetupObject& setup, bool fitToOnePage);

}  // namespace vx::sheet
