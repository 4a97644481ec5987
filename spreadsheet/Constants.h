/*
 * Names plain int values whose meaning depends on the property they are passed to: -4142 stands
 * for no line, no tick labels, no colour or no marker, and the compiler cannot catch a constant
 * from the wrong group.
 */
#pragma once
// The automation constants the report passes.


namespace vx::sheet {

inline constexpr int xlContinuous = 1;
inline constexpr int xlLineStyleNone = -4142;
inline constexpr int xlAutomatic = -4105;
inline constexpr int xlCenter = -4108;
inline constexpr int xlLeft = -4131;
inline constexpr int xlRight = -4152;
inline constexpr int xlTop = -4160;
inline constexpr int xlBottom = -4107;
// A default Style starts with this alignment and with xlBottom, so cells at style index 0 have
// both.
inline constexpr int xlGeneral = 1;
inline constexpr int xlColumns = 2;
inline constexpr int xlRows = 1;
inline constexpr int xlLocationAsObject = 2;
inline constexpr int xlLocationAsNewSheet = 1;
inline constexpr int xlCategory = 1;
inline constexpr int xlValue = 2;
inline constexpr int xlPrimary = 1;
inline constexpr int xlTickLabelPositionLow = -4134;
inline constexpr int xlTickLabelPositionNextToAxis = 4;
inline constexpr int xlTickLabelPositionHigh = -4127;
inline constexpr int xlTickLabelPositionNone = -4142;
inline constexpr int xlLegendPositionBottom = -4107;
inline constexpr int xlLegendPositionTop = -4160;
inline constexpr int xlLegendPositionLeft = -4131;
inline constexpr int xlLegendPositionRight = -4152;
inline constexpr int xlLegendPositionCorner = 2;
inline constexpr int xlHairline = 1;
inline constexpr int xlThin = 2;
// Weights do not sort by number: medium is negative, below hairline at 1, so compare them by name
// and not with < or >.
inline constexpr int xlMedium = -4138;
inline constexpr int xlThick = 4;
inline constexpr int xlColorIndexAutomatic = -4105;
inline constexpr int xlColorIndexNone = -4142;
// Plain scatter lies far from its variants at 72 to 75, so a range test for scatter charts has to
// check it separately.
inline constexpr int xlXYScatter = -4169;
inline constexpr int xlXYScatterSmooth = 72;
inline constexpr int xlXYScatterSmoothNoMarkers = 73;
inline constexpr int xlXYScatterLines = 74;
inline constexpr int xlXYScatterLinesNoMarkers = 75;
inline constexpr int xlMarkerStyleNone = -4142;
inline constexpr int xlMarkerStyleSquare = 1;
inline constexpr int xlMarkerStyleDiamond = 2;
inline constexpr int xlMarkerStyleTriangle = 3;
inline constexpr int xlMarkerStyleStar = 5;
inline constexpr int xlMarkerStyleCircle = 8;
inline constexpr int xlMarkerStylePlus = 9;
inline constexpr int xlMarkerStyleDot = -4118;
inline constexpr int xlMarkerStyleDash = -4115;
inline constexpr int xlMarkerStyleX = -4168;
inline constexpr int xlMarkerStyleAutomatic = -4105;
inline constexpr int xlPortrait = 1;
inline constexpr int xlLandscape = 2;
inline constexpr int xlPaperA4 = 9;
inline constexpr int xlPaperLetter = 1;
// Zero is a real choice here, so it cannot double as "not set".
inline constexpr int xlTypePDF = 0;
// Dash styles of a line's format (Format.Line.DashStyle).
inline constexpr int msoLineSolid = 1;
// Square dot comes before round dot here but after it in LineDash, where round dot is 1 and square
// dot 2, so a cast between the two would swap them; LineDashOf does the conversion.
inline constexpr int msoLineSquareDot = 2;
inline constexpr int msoLineRoundDot = 3;
inline constexpr int msoLineDash = 4;
inline constexpr int msoLineDashDot = 5;
// The values skip 6, so a table indexed by dash style needs a gap there.
inline constexpr int msoLineLongDash = 7;
inline constexpr int msoLineLongDashDot = 8;
inline constexpr int msoLineLongDashDotDot = 9;

}  // namespace vx::sheet
