#pragma once
// What a logger file states about itself, for the report's facts: its label
// block and device line, and the coefficients a report applies to it.
#include <optional>
#include <string>
#include <string_view>

#include "common/PieceLines.h"
#include "loggerfile/CoefficientLine.h"
#include "loggerfile/LabelBlock.h"

namespace vx {

struct StatedFacts {
  LabelBlock block;
  std::optional<CoefficientTexts> coefficients;
};

// StatedFacts from a file's bytes as they come, in pieces of any size (a
// line or a character may cross a piece's end), decoded as the whole file
// decodes. It holds only what the facts need, never the file: a file of any
// size is read in the memory of its pieces.
class StatedFactsReader {
 public:
  explicit StatedFactsReader(LabelBlockLimits limits = {});
  void Add(std::string_view piece);
  // Once, after the last piece.
  StatedFacts Finish();

 private:
  std::size_t LineWanted(std::string_view beginning) const;
  void Line(std::string_view line, bool whole);

  PieceLines lines_;
  LabelBlockReader block_;
  bool inTable_ = false;
  std::optional<std::string> coefficientLine_;
};
StatedFacts StatedFactsOf(std::string_view bytes, LabelBlockLimits limits = {});

// The coefficient line a report applies to a file's readings, cut as the
// file writes it: the last one before the readings table (every earlier one
// is replaced by it). nullopt when the file has none. UTF-8.
std::optional<CoefficientTexts> StatedCoefficients(std::string_view bytes);

}  // namespace vx
