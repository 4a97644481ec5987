#pragma once
// Text files of the program's trade: logger read-outs and the settings file.
// They come in Windows-1251 (the read-out package's code page) or, from newer
// tools, in UTF-8; inside the program all text is UTF-8.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// A file that cannot be opened or read; the message names the file and the
// system's reason, in the program's language.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

bool IsValidUtf8(std::string_view bytes);
// UTF-8 input is kept as it is (minus a leading byte-order mark); anything else
// is taken as Windows-1251.
std::string DecodeText(std::string_view bytes);
std::string Cp1251ToUtf8(std::string_view bytes);
// nullopt when some character has no Windows-1251 code.
std::optional<std::string> Utf8ToCp1251(std::string_view utf8);

// Whole file as bytes; throws FileError.
std::string ReadFileBytes(const std::string& path);
// The decoded lines of a file. CR LF and LF alone both end a line; a final
// line end does not start another (empty) line.
std::vector<std::string> ReadTextLines(const std::string& path);
std::vector<std::string> SplitLines(std::string_view text);

// FileError for `path` from errno-style code, e.g. «Не удается открыть файл "x": Файл не найден».
FileError MakeFileError(const std::string& what, const std::string& path, int errorNumber);

bool StartsWith(std::string_view text, std::string_view prefix);

}  // namespace vx
