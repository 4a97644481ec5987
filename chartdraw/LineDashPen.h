#pragma once
// The pen style a series' dash kind is drawn with.
#include <Qt>

#include "chartdraw/ChartPicture.h"

namespace vx::sheet {

inline Qt::PenStyle PenStyleOf(LineDash dash) {
  switch (dash) {
    case LineDash::RoundDot:
    case LineDash::SquareDot: return Qt::DotLine;
    case LineDash::Dash:
    case LineDash::LongDash: return Qt::DashLine;
    case LineDash::DashDot:
    case LineDash::LongDashDot: return Qt::DashDotLine;
    case LineDash::LongDashDotDot: return Qt::DashDotDotLine;
    case LineDash::Solid: break;
  }
  return Qt::SolidLine;
}

}  // namespace vx::sheet
