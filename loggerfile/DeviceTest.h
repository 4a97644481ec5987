#pragma once
// The loader's test of a chosen file: it takes only the read-out files of
// the devices the program is made for.
#include <string>

namespace vx {

// Why a file that fails the test is not loaded.
inline constexpr const char* kOtherDeviceReason = "нет строки \"Устройство - 21\" (файл другого устройства)";

// True when a line of the file begins with "Устройство - 21" (further digits
// after the 21 pass too). Throws FileError when the file cannot be read.
bool PassesDeviceTest(const std::string& path);

}  // namespace vx
