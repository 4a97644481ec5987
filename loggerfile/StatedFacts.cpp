#include "loggerfile/StatedFacts.h"

#include <algorithm>

#include "loggerfile/LineKinds.h"

namespace vx {

StatedFactsReader::StatedFactsReader(LabelBlockLimits limits)
    : lines_(std::max(LabelBlockReader::KeyBytes(), KeyBytes({kCoefficientLineKey, kTableStartKey}))),
      block_(limits) {}

void StatedFactsReader::Add(std::string_view piece) {
  lines_.Add(piece, [this](std::string_view line, bool whole) { Line(line, whole); },
             [this](std::string_view beginning) { return LineWanted(beginning); });
}

StatedFacts StatedFactsReader::Finish() {
  lines_.Finish([this](std::string_view line, bool whole) { Line(line, whole); });
  StatedFacts facts;
  facts.block = block_.Finish(lines_.Utf8());
  if (coefficientLine_) facts.coefficients = CutCoefficientLine(FileText(*coefficientLine_, lines_.Utf8()));
  return facts;
}

// A coefficient line before the table is wanted whole; the label block says
// what it wants of any other line.
std::size_t StatedFactsReader::LineWanted(std::string_view beginning) const {
  if (!inTable_ && LineBeginsWith(beginning, kCoefficientLineKey)) return SIZE_MAX;
  return block_.LineWanted(beginning);
}

void StatedFactsReader::Line(std::string_view line, bool whole) {
  static const KeyForms& coefficientKey = FormsOf(kCoefficientLineKey);
  static const KeyForms& tableKey = FormsOf(kTableStartKey);
  block_.Line(line, whole);
  // The last coefficient line before the table is the one a report applies.
  if (inTable_ || line.empty() || static_cast<unsigned char>(line[0]) < 0x80) return;
  if (BeginsWith(line, coefficientKey)) coefficientLine_ = std::string(line);
  if (BeginsWith(line, tableKey)) inTable_ = true;
}

StatedFacts StatedFactsOf(std::string_view bytes, LabelBlockLimits limits) {
  StatedFactsReader reader(limits);
  reader.Add(bytes);
  return reader.Finish();
}

std::optional<CoefficientTexts> StatedCoefficients(std::string_view bytes) {
  return StatedFactsOf(bytes).coefficients;
}

}  // namespace vx
