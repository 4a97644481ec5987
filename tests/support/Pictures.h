#pragma once
// Pictures compared as the eye compares them.
#include <QImage>

namespace vx::test {

// Blocks of 4 x 4 pixels whose average colour differs between the two
// pictures by more than a quarter of the scale in a channel: text and line
// edges smoothed a little differently (by the PDF rasteriser, by a line
// written into the pixels) stay within it, a part drawn in one picture and
// missing from the other does not. Pictures of different sizes differ
// everywhere.
long UnmatchedBlocks(const QImage& a, const QImage& b);

}  // namespace vx::test
