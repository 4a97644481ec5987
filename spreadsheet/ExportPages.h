#pragma once
// What a sheet's export to PDF is given beside its own page.
#include <functional>
#include <string>

class QPainter;

namespace vx::sheet {

// Draws one more page of the same paper after the charts' page: the painter
// works in points from the paper's top-left corner.
using PageDrawer = std::function<void(QPainter& painter, double paperWidth, double paperHeight)>;

// The finished PDF's bytes turned into those saved (a file embedded, a
// signature added) before anything is written; when it throws, nothing is.
using PdfFinisher = std::function<std::string(std::string pdf)>;

}  // namespace vx::sheet
