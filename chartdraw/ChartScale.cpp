#include "chartdraw/ChartScale.h"

#include <algorithm>
#include <cmath>

namespace vx::sheet {

namespace {

// More ticks than this is no longer a readable axis, and drawing them would
// only cost time; such a unit is replaced by the automatic one.
constexpr double kMaxIntervals = 1000;
// A bound that lies within this share of a unit of a multiple counts as on it.
constexpr double kSnap = 1e-9;
// Values beyond this are held back to it: the span of an axis and its
// padding must stay finite for anything to be drawn.
constexpr double kLargest = 1e306;

bool Usable(const std::optional<double>& v) { return v && std::isfinite(*v) && std::fabs(*v) <= kLargest; }

double FloorToUnit(double value, double unit) { return std::floor(value / unit + kSnap) * unit; }
double CeilToUnit(double value, double unit) { return std::ceil(value / unit - kSnap) * unit; }

// Removes the binary noise that repeated adding of a unit such as 0.1 leaves,
// keeping 12 significant digits relative to the size of the axis.
double Clean(double value, double magnitude) {
  if (magnitude <= 0 || !std::isfinite(magnitude)) return value;
  const double quantum = std::pow(10.0, std::floor(std::log10(magnitude)) - 12);
  const double cleaned = std::round(value / quantum) * quantum;
  return std::fabs(cleaned) < quantum ? 0.0 : cleaned;
}

}  // namespace

double NiceStep(double roughStep) {
  if (!(roughStep > 0) || !std::isfinite(roughStep)) return 1.0;
  const double power = std::pow(10.0, std::floor(std::log10(roughStep)));
  const double fraction = roughStep / power;
  // A small tolerance keeps an exact 0.2 or 5 from being pushed up by noise.
  for (double nice : {1.0, 2.0, 5.0})
    if (fraction <= nice * (1 + 1e-9)) return nice * power;
  return 10.0 * power;
}

bool BothBoundsFixed(std::optional<double> minimum, std::optional<double> maximum) {
  return Usable(minimum) && Usable(maximum) && *maximum > *minimum;
}

AxisScale ResolveAxisScale(bool hasData, double dataMin, double dataMax,
                           std::optional<double> minimum, std::optional<double> maximum,
                           std::optional<double> majorUnit) {
  if (!Usable(minimum)) minimum.reset();
  if (!Usable(maximum)) maximum.reset();
  if (minimum && maximum && !(*maximum > *minimum)) maximum.reset();
  if (!(majorUnit && std::isfinite(*majorUnit) && *majorUnit > 0)) majorUnit.reset();

  const bool fixedMin = minimum.has_value(), fixedMax = maximum.has_value();
  const double givenMin = minimum.value_or(0), givenMax = maximum.value_or(0);

  double lo = 0, hi = 1;
  if (hasData && std::isfinite(dataMin) && std::isfinite(dataMax)) {
    lo = std::clamp(std::min(dataMin, dataMax), -kLargest, kLargest);
    hi = std::clamp(std::max(dataMin, dataMax), -kLargest, kLargest);
  }
  if (lo == hi) {
    // One value alone: the axis runs from 0 to it (or to 1 for a zero).
    if (lo > 0) lo = 0;
    else if (lo < 0) hi = 0;
    else hi = 1;
  }
  // The data seen within the given bounds decides the automatic side.
  if (fixedMin) { lo = std::max(lo, givenMin); hi = std::max(hi, lo); }
  if (fixedMax) { hi = std::min(hi, givenMax); lo = std::min(lo, hi); }

  const double spread = hi - lo;
  double low = fixedMin ? givenMin : lo - 0.05 * spread;
  double high = fixedMax ? givenMax : hi + 0.05 * spread;
  if (!fixedMin && lo >= 0 && lo < 5.0 / 6.0 * hi) low = 0;
  if (!fixedMax && hi <= 0 && hi > 5.0 / 6.0 * lo) high = 0;
  if (!(high > low)) high = low + std::max(1.0, std::fabs(low) * 1e-6);

  double unit = majorUnit.value_or(0);
  if (!unit || (high - low) / unit > kMaxIntervals) unit = NiceStep((high - low) / 10);

  AxisScale scale;
  scale.minimum = fixedMin ? givenMin : FloorToUnit(low, unit);
  scale.maximum = fixedMax ? givenMax : CeilToUnit(high, unit);
  if (!(scale.maximum > scale.minimum)) {
    if (fixedMax) scale.minimum = scale.maximum - unit;
    else scale.maximum = scale.minimum + unit;
  }
  // Nothing can be drawn on a scale without width; this only happens with
  // bounds near the limits of doubles.
  if (!(scale.maximum > scale.minimum)) return AxisScale{};
  scale.majorUnit = unit;
  scale.minorUnit = unit / 5;
  return scale;
}

std::vector<double> TickValues(double minimum, double maximum, double unit) {
  std::vector<double> ticks;
  if (!std::isfinite(minimum) || !std::isfinite(maximum) || !(unit > 0) || maximum < minimum)
    return ticks;
  const double count = std::floor((maximum - minimum) / unit + 1e-9);
  if (count > 50 * kMaxIntervals) return ticks;
  const double magnitude = std::max({std::fabs(minimum), std::fabs(maximum), unit});
  for (int i = 0; i <= static_cast<int>(count); ++i)
    ticks.push_back(Clean(minimum + i * unit, magnitude));
  return ticks;
}

double CrossingValue(const AxisScale& scale) {
  if (scale.minimum <= 0 && scale.maximum >= 0) return 0;
  return scale.minimum > 0 ? scale.minimum : scale.maximum;
}

}  // namespace vx::sheet
