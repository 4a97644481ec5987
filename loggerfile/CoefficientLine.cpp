/*
 * Cuts the multiplier and the addend out of a coefficient line by byte positions.
 * CutCoefficientLine finds both markers and trims the texts around them; ParseCoefficientLine puts
 * its result through CoefficientText for the spelling with a decimal comma. Neither checks that a
 * text is a number.
 */
#include "loggerfile/CoefficientLine.h"

#include "common/TextFile.h"

namespace vx {
namespace {

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::string CoefficientText(std::string_view raw) {
  std::string text;
  text.reserve(raw.size());
  for (char c : raw) {
    if (c == ' ') continue;
    text += c == '.' ? ',' : c;
  }
  return text;
}

}  // namespace

CoefficientTexts CutCoefficientLine(std::string_view line) {
  const size_t multiplier = line.find(kMultiplierKey);
  const size_t addendMark = line.find(kAddendKey);
  if (multiplier == std::string_view::npos || addendMark == std::string_view::npos ||
      addendMark < multiplier)
    return {};
  size_t start = multiplier + kMultiplierKey.size();
  // The separator is stepped over as a whole UTF-8 character, so a multi-byte one leaves no stray
  // byte before the multiplier.
  if (start < line.size()) start += Utf8SequenceLength(static_cast<unsigned char>(line[start]));
  const size_t addendStart = addendMark + kAddendKey.size();
  size_t end = line.size();
  if (end > 0) {
    // Steps back over continuation bytes (10xxxxxx) to the last character's lead byte, so that a
    // multi-byte closing character is dropped whole.
    --end;
    while (end > 0 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) --end;
  }
  CoefficientTexts texts;
  // If the addend marker follows at once, its ";" is taken for the separator and start is
  // addendMark + 1; without this test the unsigned subtraction would wrap.
  if (addendMark > start) texts.multiplier = TrimBlanks(line.substr(start, addendMark - start));
  if (end > addendStart) texts.addend = TrimBlanks(line.substr(addendStart, end - addendStart));
  return texts;
}

CoefficientTexts ParseCoefficientLine(std::string_view line) {
  const CoefficientTexts cut = CutCoefficientLine(line);
  return {CoefficientText(cut.multiplier), CoefficientText(cut.addend)};
}

}  // namespace vx
