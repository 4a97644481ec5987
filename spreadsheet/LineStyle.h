#pragma once
// The colour and the dash of a line, as a chart keeps them and draws them.
#include <cstdint>

namespace vx::sheet {

// 0x00BBGGRR, red in the low byte.
using Color = std::uint32_t;

// Dash kinds of a line, in the order the file format lists them.
enum class LineDash { Solid, RoundDot, SquareDot, Dash, DashDot, LongDash, LongDashDot, LongDashDotDot };

}  // namespace vx::sheet
