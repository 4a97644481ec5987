/*
 * Gathers the widths each column's texts need and settles them into one column width. Noting a
 * text only raises two maxima, so texts may come in any order, but Apply must follow the last of
 * them.
 */
#include "report/SheetFit.h"

#include <algorithm>

#include "spreadsheet/CellTextWidth.h"

namespace vx {
namespace {

constexpr double kCaptionLines = 3;
constexpr double kLeastWidth = 6;  // a column for "0" stays easy to point at
constexpr double kPadding = 0.75;  // keeps a centred text off the borders

}  // namespace

void ColumnFit::OneLine(int column, std::string_view text, bool bold) {
  Need& need = needs_[column];
  need.whole = std::max(need.whole, sheet::CellTextWidth(text, bold));
}

void ColumnFit::Wrapping(int column, std::string_view text, bool bold) {
  Need& need = needs_[column];
  need.wrapping = std::max(need.wrapping, sheet::CellTextWidth(text, bold));
}

void ColumnFit::Caption(int column, std::string_view text) {
  Need& need = needs_[column];
  need.whole = std::max(need.whole, sheet::CellWidestWord(text, true));
  need.wrapping = std::max(need.wrapping, sheet::CellTextWidth(text, true) / kCaptionLines);
}

void ColumnFit::SetMost(int column, double width) { most_[column] = width; }

// The limit holds back only the wrapping part: whole 10 and wrapping 50 give max(6, 10.75,
// min(50.75, 40)) = 40, while whole 45 gives 45.75.
double ColumnFit::Width(int column) const {
  const auto need = needs_.find(column);
  if (need == needs_.end()) return kLeastWidth;
  const auto most = most_.find(column);
  const double limit = most == most_.end() ? kMostWrappingWidth : most->second;
  return std::max({kLeastWidth, need->second.whole + kPadding, std::min(need->second.wrapping + kPadding, limit)});
}

// Excel accepts no column wider than 255 characters, so a very long unwrapped text is capped
// there.
void ColumnFit::Apply(sheet::Worksheet& ws) const {
  for (const auto& [column, need] : needs_) ws.Cells(1, column).SetColumnWidth(std::min(Width(column), 255.0));
}

}  // namespace vx
