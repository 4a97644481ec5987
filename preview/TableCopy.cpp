/*
 * Gathers the chosen cells into ordered sets of rows and columns, then writes captions and rows
 * over that one column set, so that every line has equally many tabs.
 */
#include "preview/TableCopy.h"

#include <algorithm>
#include <set>

namespace vx {
namespace {

std::string CellText(std::string text) {
  std::replace_if(text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
  return text;
}

std::string Line(const std::vector<std::string>& texts, const std::set<int>& columns, const std::set<int>* chosen) {
  std::string line;
  bool first = true;
  for (const int c : columns) {
    if (!first) line += '\t';
    first = false;
    // A short row or an unchosen cell still keeps its tab: with (0,0) and (1,2) chosen, row 0
    // gives its text, a tab and nothing.
    if (c < static_cast<int>(texts.size()) && (!chosen || chosen->count(c))) line += CellText(texts[c]);
  }
  return line + "\n";
}

}  // namespace

std::string TabSeparatedCells(const std::vector<std::string>& captions,
                              const std::vector<std::vector<std::string>>& rows,
                              const std::vector<TableCell>& chosen) {
  std::set<int> columns, rowSet;
  std::vector<std::set<int>> chosenInRow(rows.size());
  for (const auto& [r, c] : chosen) {
    // Must come before r indexes chosenInRow.
    if (r < 0 || r >= static_cast<int>(rows.size()) || c < 0 || c >= static_cast<int>(captions.size())) continue;
    rowSet.insert(r);
    columns.insert(c);
    chosenInRow[r].insert(c);
  }
  // Also true when every chosen cell lay outside the table: then everything is copied.
  const bool all = rowSet.empty();
  if (all) {
    for (int c = 0; c < static_cast<int>(captions.size()); ++c) columns.insert(c);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) rowSet.insert(r);
  }
  std::string text = Line(captions, columns, nullptr);
  // With all, the sets in chosenInRow are empty and would blank every cell, hence the null.
  for (const int r : rowSet) text += Line(rows[r], columns, all ? nullptr : &chosenInRow[r]);
  return text;
}

}  // namespace vx
