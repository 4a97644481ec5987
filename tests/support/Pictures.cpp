/*
 * Compares two pictures block by block, adding up each colour channel over a block in both, so
 * that small edge differences average out.
 */
#include "tests/support/Pictures.h"

#include <cstdlib>

namespace vx::test {

long UnmatchedBlocks(const QImage& a, const QImage& b) {
  constexpr int block = 4, threshold = 64;
  if (a.size() != b.size()) return long{a.width()} * a.height();
  long count = 0;
  for (int y0 = 0; y0 + block <= a.height(); y0 += block)
    for (int x0 = 0; x0 + block <= a.width(); x0 += block) {
      int sum[2][3] = {};
      for (int y = y0; y < y0 + block; ++y)
        for (int x = x0; x < x0 + block; ++x) {
          const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
          sum[0][0] += qRed(p), sum[0][1] += qGreen(p), sum[0][2] += qBlue(p);
          sum[1][0] += qRed(q), sum[1][1] += qGreen(q), sum[1][2] += qBlue(q);
        }
      const int n = block * block;
      bool differs = false;
      // Comparing sums avoids rounding an average: the limit is 64 * 16 = 1024, so sums of 1600
      // and 2624 still match, while 2625 differs.
      for (int c = 0; c < 3; ++c) differs = differs || std::abs(sum[0][c] - sum[1][c]) > threshold * n;
      count += differs;
    }
  return count;
}

}  // namespace vx::test
