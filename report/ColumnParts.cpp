/*
 * Distributes table columns over parts no wider than `room` where possible, repeating the leading
 * key columns in each. Neighbouring columns of the same non-empty group move together if they fit
 * beside the keys, otherwise they are split column by column. `groups` needs an entry for every
 * column in `widths`.
 */
#include "report/ColumnParts.h"

#include <algorithm>
#include <numeric>

namespace vx {

std::vector<std::vector<std::size_t>> SplitIntoColumnParts(const std::vector<double>& widths,
                                                           const std::vector<std::string>& groups,
                                                           std::size_t keyColumns, double room) {
  const std::size_t columns = widths.size();
  keyColumns = std::min(keyColumns, columns);
  std::vector<std::size_t> keys(keyColumns);
  std::iota(keys.begin(), keys.end(), std::size_t{0});
  const double keyWidth = std::accumulate(widths.begin(), widths.begin() + static_cast<std::ptrdiff_t>(keyColumns), 0.0);

  std::vector<std::vector<std::size_t>> parts;
  std::vector<std::size_t> part = keys;
  double used = keyWidth;
  const auto close = [&] {
    // A part holding nothing but keys is not stored.
    if (part.size() > keyColumns) parts.push_back(part);
    part = keys;
    used = keyWidth;
  };
  const auto add = [&](std::size_t column) {
    part.push_back(column);
    used += widths[column];
  };
  for (std::size_t first = keyColumns; first < columns;) {
    // A run of one group, or a column of none.
    std::size_t end = first + 1;
    if (!groups[first].empty())
      while (end < columns && groups[end] == groups[first]) ++end;
    const double runWidth = std::accumulate(widths.begin() + static_cast<std::ptrdiff_t>(first),
                                            widths.begin() + static_cast<std::ptrdiff_t>(end), 0.0);
    // With keys 20, room 100 and 70 used, a run of 40 would reach 110, so it opens a new part and
    // fills it to 60.
    if (used + runWidth > room && part.size() > keyColumns) close();
    if (keyWidth + runWidth <= room) {
      for (std::size_t c = first; c < end; ++c) add(c);
    } else {
      // Wider than a part: its columns fill parts one after the other.
      for (std::size_t c = first; c < end; ++c) {
        // The size test lets a column that is too wide by itself still take a part of its own.
        if (used + widths[c] > room && part.size() > keyColumns) close();
        add(c);
      }
    }
    first = end;
  }
  close();
  // With no columns beyond the keys, the result is still one part.
  if (parts.empty()) parts.push_back(keys);
  return parts;
}

}  // namespace vx
