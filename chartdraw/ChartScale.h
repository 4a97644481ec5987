#pragma once
// Scales of a chart's value axes, chosen the way a spreadsheet chooses them
// when a bound or the unit is left automatic.
#include <optional>
#include <vector>

namespace vx::sheet {

struct AxisScale {
  double minimum = 0, maximum = 1;
  double majorUnit = 0.1;
  double minorUnit = 0.02;  // always a fifth of the major unit
};

// The smallest step of the form 1, 2 or 5 x 10^n that is at least `roughStep`.
double NiceStep(double roughStep);

// The scale of an axis whose data lies between dataMin and dataMax (hasData
// false for an axis without any finite value). Given bounds and unit are
// kept when they are usable; a bound that is not a finite number, a unit that
// is not positive or that would give an absurd number of ticks, and a maximum
// not above a given minimum are taken as automatic instead.
// Both bounds given and usable: the scale does not depend on the data.
bool BothBoundsFixed(std::optional<double> minimum, std::optional<double> maximum);
AxisScale ResolveAxisScale(bool hasData, double dataMin, double dataMax,
                           std::optional<double> minimum, std::optional<double> maximum,
                           std::optional<double> majorUnit);

// minimum, minimum + unit, ... up to maximum (inclusive, with a little
// tolerance for rounding), each rounded so that it prints without binary noise.
std::vector<double> TickValues(double minimum, double maximum, double unit);

// Where the other axis crosses this one: at 0 when the scale spans it,
// otherwise at the bound nearest to 0.
double CrossingValue(const AxisScale& scale);

}  // namespace vx::sheet
