#pragma once
// The coefficient line: "Коэффициенты:", then somewhere after it
// "Мультипликативный:", one separating character, the multiplier,
// "; Аддитивный:", the addend and one closing character that ends the line.
// A report corrects a file's readings with it (reading × multiplier +
// addend); the report's facts name it as the file writes it.
#include <string>
#include <string_view>

namespace vx {

inline constexpr std::string_view kMultiplierKey = "Мультипликативный:";
inline constexpr std::string_view kAddendKey = "; Аддитивный:";

struct CoefficientTexts {
  std::string multiplier, addend;
};

// The two coefficient texts of a coefficient line, cut as the report does:
// the multiplier starts one character after "Мультипликативный:" and ends
// before "; Аддитивный:"; the addend starts after "Аддитивный:" and ends before
// the line's last character. Blanks are removed and "." becomes ",".
// A malformed line (either marker missing, or the addend marker before the
// multiplier) gives two empty texts: they do not convert, so the report's
// row fails when it converts them, while a later well-formed coefficient
// line in the same file still replaces them. `line` is UTF-8.
CoefficientTexts ParseCoefficientLine(std::string_view line);
// The two texts cut the same way but as the line writes them: blanks around
// a value trimmed, nothing else changed ("1.5", "-0.5").
CoefficientTexts CutCoefficientLine(std::string_view line);

}  // namespace vx
