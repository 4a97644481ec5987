#pragma once
// A sheet's page with its charts written as a PDF file.
#include <string>
#include <vector>

#include "chartdraw/ChartPicture.h"
#include "common/OutputFile.h"
#include "spreadsheet/DocumentProperties.h"
#include "spreadsheet/ExportPages.h"

namespace vx::sheet {

// Draws the page with its charts into a PDF file, then the following pages;
// throws std::runtime_error with a message naming the file when it cannot be
// written. An empty title gives the first chart's title or the file's name,
// an empty creator the program's name. The file takes its name as
// `placing` says; with ReplaceTarget the path is written as a path a user
// names (WriteUserFile: a pipe into, a link's target).
void WriteChartPdf(const std::string& path, const PagePicture& page,
                   const std::vector<ChartPicture>& charts,
                   const std::vector<PageDrawer>& followingPages = {},
                   const DocumentProperties& properties = {},
                   FilePlacing placing = FilePlacing::ReplaceTarget, const PdfFinisher& finish = {});

}  // namespace vx::sheet
