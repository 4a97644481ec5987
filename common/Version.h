#pragma once
// The program's name and version, as its reports and documents name their maker.
#include <string>

namespace vx {

inline constexpr const char* kProgramName = "Vexplot";
inline constexpr const char* kProgramVersion = VX_VERSION;

// "Vexplot 1.0".
inline std::string ProgramNameAndVersion() { return std::string(kProgramName) + " " + kProgramVersion; }

}  // namespace vx
