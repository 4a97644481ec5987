#pragma once
// Text-to-number conversions as a Russian user's input is read: decimal comma,
// never the process locale. A text that cannot be read raises ConversionError
// whose message names the text, as the program shows it in its error box.
#include <stdexcept>
#include <string>
#include <string_view>

namespace vx {

class ConversionError : public std::runtime_error {
 public:
  // A NUL byte cut from a damaged file would end the message where it is read
  // as C text, losing the words after it: it is shown as U+FFFD instead.
  explicit ConversionError(const std::string& message);
  explicit ConversionError(const char* message) : ConversionError(std::string(message)) {}
};

// Decimal integer, optional sign, blanks around allowed.
int StrToInt(std::string_view text);
bool TryStrToInt(std::string_view text, int& value);

// Decimal number with a comma as decimal separator (a '.' is refused, as the
// regional format refuses it; callers that accept both replace '.' first).
// Optional sign and exponent, blanks around allowed.
double StrToFloat(std::string_view text);
bool TryStrToFloat(std::string_view text, double& value);

// General number format: up to 15 significant digits, no trailing zeros,
// decimal comma ("-5,5", "30", "1E20" style exponent for large values).
std::string FloatToStr(double value);

// Every occurrence of `from` replaced by `to`.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to);

}  // namespace vx
