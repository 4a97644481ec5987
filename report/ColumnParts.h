#pragma once
// A table wider than its page is printed in parts, each on pages of its own:
// the key columns (the series' name) on every part, then as many of the
// other columns as fit beside them. Related columns (a limit's, a group of
// the statistics table) stay in one part wherever they fit one.
#include <cstddef>
#include <string>
#include <vector>

namespace vx {

// `widths` and `groups` per column (an empty group: a column of its own;
// neighbours of one group belong together); the first `keyColumns` columns
// begin every part. Each part lists its columns in order. A column wider
// than `room` beside the key columns gets a part of its own all the same.
std::vector<std::vector<std::size_t>> SplitIntoColumnParts(const std::vector<double>& widths,
                                                           const std::vector<std::string>& groups,
                                                           std::size_t keyColumns, double room);

}  // namespace vx
