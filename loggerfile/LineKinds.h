#pragma once
// The kinds of a logger file's lines, known only from the exact,
// case-sensitive text a line begins with. Files come in Windows-1251 (the
// read-out package) or UTF-8 (newer tools): key words are recognised in
// either encoding, and the texts the readers hand back are UTF-8.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace vx {

inline constexpr std::string_view kDeviceLineKey = "Устройство -";
inline constexpr std::string_view kAcceptedDeviceKey = "Устройство - 21";
inline constexpr std::string_view kLabelLineKey = "Ярлык";
inline constexpr std::string_view kLabelBlockEndKey = "Данные считаны:";
inline constexpr std::string_view kCoefficientLineKey = "Коэффициенты:";
inline constexpr std::string_view kTableStartKey = "Значения температуры";

// True when `line` (raw bytes of a file line, in either encoding) begins with
// `key` (one of the key texts above, UTF-8).
bool LineBeginsWith(std::string_view line, std::string_view key);

// A key word in both encodings a logger file may use: a reader that tests
// every line looks its keys up once.
struct KeyForms {
  std::string_view utf8;
  std::string cp1251;
};
const KeyForms& FormsOf(std::string_view key);
bool BeginsWith(std::string_view line, const KeyForms& key);
// Bytes of a line's beginning that tell whether it begins with any of `keys`.
std::size_t KeyBytes(std::initializer_list<std::string_view> keys);

// A text cut from a file, in UTF-8: the file is UTF-8 when all of it is
// valid UTF-8, Windows-1251 otherwise.
std::string FileText(std::string_view raw, bool utf8File);
// A text cut from one line and decoded by itself (as UTF-8 when it is valid
// UTF-8), where the file's whole encoding is not known.
std::string LineText(std::string_view raw);

}  // namespace vx
