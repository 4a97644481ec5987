#pragma once
// Where the lowest and the highest of any run of a series' values lie,
// found from blocks whose extremes are known, the blocks doubling in size
// level by level: the chart window thins a run of a million readings into a
// column by looking at a few dozen blocks instead of every reading.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace vx {

class ExtremesPyramid {
 public:
  ExtremesPyramid() = default;
  explicit ExtremesPyramid(const std::vector<double>& values);

  // The first places of the lowest and of the highest of values[begin, end)
  // (not empty), as a look at every value from the first would find them.
  std::pair<std::size_t, std::size_t> Extremes(const double* values, std::size_t begin, std::size_t end) const;
  std::size_t MemoryBytes() const;

 private:
  static constexpr std::size_t kLeaf = 16;
  // Per level, per block: the places of its lowest and highest value.
  std::vector<std::vector<std::uint32_t>> low_, high_;
};

}  // namespace vx
