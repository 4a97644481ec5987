#include "report/ReportAxes.h"

#include <cmath>

namespace vx {
namespace {

using namespace sheet;

constexpr double kTitleFontSize = 12;
constexpr double kTickFontSize = 10;
constexpr const char* kTickFontName = "Arial Cyr";

Axis& TimeAxis(Chart& chart) { return chart.Axes(xlCategory, xlPrimary); }
Axis& TemperatureAxis(Chart& chart) { return chart.Axes(xlValue, xlPrimary); }

void SetTitleText(Axis& axis, const std::string& text) {
  TitleCharacters characters = axis.AxisTitle().Characters();
  characters.SetText(text);
}

void SetTitleFont(Axis& axis) {
  FontFormat& font = axis.AxisTitle().Characters().Font();
  font.SetSize(kTitleFontSize);
  font.SetBold(true);
}

void SetTickLabelFont(Axis& axis) {
  FontFormat& font = axis.TickLabels().Font();
  font.SetSize(kTickFontSize);
  font.SetName(kTickFontName);
  font.SetBold(true);
}

// The time axis bound for a range bound: the very value a date-time cell of
// that minute holds. Composed on its own the bound may differ from the cell in
// the last bit, and a reading on the bound then falls just outside the axis,
// where spreadsheet clients leave it undrawn.
double TimeAxisBound(TDateTime bound) {
  const double day = std::trunc(bound);
  const long minuteOfDay = std::lround(std::fabs(bound - day) * 24 * 60);
  return DateTimeValue(day, static_cast<int>(minuteOfDay / 60), static_cast<int>(minuteOfDay % 60));
}

}  // namespace

void SetTimeAxisTitle(Chart& chart) {
  TimeAxis(chart).SetHasTitle(true);
  SetTitleText(TimeAxis(chart), "Время");
  SetTitleFont(TimeAxis(chart));
}

void FormatAxes(Chart& chart) {
  // Low: the time labels stay along the bottom of the plot even when the
  // axis line crosses at 0 °C for readings below zero.
  TimeAxis(chart).SetTickLabelPosition(xlTickLabelPositionLow);
  TemperatureAxis(chart).SetHasTitle(true);

  Axis& time = TimeAxis(chart);
  time.SetHasMajorGridlines(false);
  time.SetHasMinorGridlines(false);
  SetTickLabelFont(time);

  Axis& temperature = TemperatureAxis(chart);
  SetTickLabelFont(temperature);
  SetTitleText(temperature, "Температура, °С");  // Cyrillic Es, as the program always wrote it
  SetTitleFont(temperature);
  temperature.SetHasMajorGridlines(false);
  temperature.SetHasMinorGridlines(true);
}

void SetAxisScales(Chart& chart, const ProgramState& state, const RangeTexts& range) {
  Axis& temperature = TemperatureAxis(chart);
  if (state.TempAxisStep != 0)
    temperature.SetMajorUnit(static_cast<double>(state.TempAxisStep));
  else
    temperature.SetMajorUnitIsAuto(true);

  Axis& time = TimeAxis(chart);
  if (state.VerticalGridlines == "true") {
    time.SetHasMajorGridlines(true);
    time.SetHasMinorGridlines(true);
  }

  // The time axis always spans the chosen range, also where the files cover
  // only part of it. A range of one minute (a file with a single reading and
  // the range the loader gave it) has no width: an axis from a time to the
  // same time is refused, which would fail a good file, so such a range is
  // shown with a minute either side and its readings in the middle.
  const RangeBounds bounds = ReadBounds(range);
  const bool oneMinute = bounds.from == bounds.to;
  constexpr double kMinute = 1.0 / (24 * 60);
  time.SetMinimumScaleIsAuto(false);
  time.SetMinimumScale(TimeAxisBound(oneMinute ? bounds.from - kMinute : bounds.from));
  time.SetMaximumScaleIsAuto(false);
  time.SetMaximumScale(TimeAxisBound(oneMinute ? bounds.to + kMinute : bounds.to));
  if (state.TimeAxisStep != AxisAuto) time.SetMajorUnit(state.TimeAxisStep);

  if (state.TempAxisMin != AxisAuto) {
    temperature.SetMinimumScaleIsAuto(false);
    temperature.SetMaximumScaleIsAuto(false);
    temperature.SetMinimumScale(state.TempAxisMin);
    temperature.SetMaximumScale(state.TempAxisMax);
  } else {
    temperature.SetMinimumScaleIsAuto(true);
    temperature.SetMaximumScaleIsAuto(true);
  }
}

}  // namespace vx
