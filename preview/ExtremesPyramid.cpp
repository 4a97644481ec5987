/*
 * Finds where the extremes of a run lie without reading each value. The constructor stores the
 * places of the extremes for blocks of 16 values, then for pairs of blocks, and Extremes combines
 * the largest blocks that fit with single values. Only places are kept, so Extremes must be given
 * the same values the pyramid was built from.
 */
#include "preview/ExtremesPyramid.h"

namespace vx {

ExtremesPyramid::ExtremesPyramid(const std::vector<double>& values) {
  // Values after the last whole block are in none: 40 values give 2 blocks, and places 32 to 39
  // are read singly.
  const std::size_t blocks = values.size() / kLeaf;
  if (blocks == 0) return;
  low_.emplace_back(blocks);
  high_.emplace_back(blocks);
  for (std::size_t b = 0; b < blocks; ++b) {
    std::size_t low = b * kLeaf, high = low;
    for (std::size_t i = low + 1; i < (b + 1) * kLeaf; ++i) {
      if (values[i] < values[low]) low = i;
      if (values[i] > values[high]) high = i;
    }
    low_[0][b] = static_cast<std::uint32_t>(low);
    high_[0][b] = static_cast<std::uint32_t>(high);
  }
  // Each block of a level above joins two of the level below; on equal
  // values the earlier place is kept.
  while (low_.back().size() >= 2) {
    const std::vector<std::uint32_t>&belowLow = low_.back(), &belowHigh = high_.back();
    // An odd last block is not carried up: 5 blocks give levels of 5, 2 and 1.
    std::vector<std::uint32_t> low(belowLow.size() / 2), high(belowLow.size() / 2);
    for (std::size_t b = 0; b < low.size(); ++b) {
      const std::uint32_t l0 = belowLow[2 * b], l1 = belowLow[2 * b + 1];
      const std::uint32_t h0 = belowHigh[2 * b], h1 = belowHigh[2 * b + 1];
      low[b] = values[l1] < values[l0] ? l1 : l0;
      high[b] = values[h1] > values[h0] ? h1 : h0;
    }
    low_.push_back(std::move(low));
    high_.push_back(std::move(high));
  }
}

std::pair<std::size_t, std::size_t> ExtremesPyramid::Extremes(const double* values, std::size_t begin,
                                                              std::size_t end) const {
  std::size_t low = begin, high = begin;
  const auto take = [&](std::size_t l, std::size_t h) {
    if (values[l] < values[low]) low = l;
    if (values[h] > values[high]) high = h;
  };
  // From the left, in order: single values up to a block's edge, then the
  // largest blocks that fit, then single values again.
  for (std::size_t i = begin; i < end;) {
    if (i % kLeaf != 0 || i + kLeaf > end || low_.empty() || i / kLeaf >= low_[0].size()) {
      take(i, i);
      ++i;
      continue;
    }
    std::size_t level = 0, size = kLeaf;
    // Of 80 values, the run 8 to 72 takes 8-15 singly, the blocks 16-31 and 32-63, then 64-71
    // singly.
    while (level + 1 < low_.size() && i % (2 * size) == 0 && i + 2 * size <= end &&
           i / (2 * size) < low_[level + 1].size()) {
      size *= 2;
      ++level;
    }
    take(low_[level][i / size], high_[level][i / size]);
    i += size;
  }
  return {low, high};
}

std::size_t ExtremesPyramid::MemoryBytes() const {
  std::size_t bytes = 0;
  for (const auto& level : low_) bytes += 2 * level.capacity() * sizeof(std::uint32_t);
  return bytes;
}

}  // namespace vx
