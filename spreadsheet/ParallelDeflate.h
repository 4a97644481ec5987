#pragma once
// One raw deflate stream (a zip entry's data) made in pieces on every core:
// each thread makes a piece (the rows of a band of the sheet, say) and
// compresses it at once, while the others do the same with the next ones.
// Each piece ends on a byte boundary with a sync marker and is compressed
// with the end of the piece before as its dictionary, as parallel gzip tools
// do, so that the pieces join into one stream; they go to the sink in
// order, one at a time. The CRC and sizes of the whole are kept.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace vx::sheet {

struct DeflatedStream {
  std::uint32_t crc = 0;
  std::uint64_t size = 0, compressedSize = 0;
};

struct ParallelDeflate {
  using Sink = std::function<void(const char* data, size_t size)>;
  // Appends piece `index` to `piece`, which comes empty (but with the room
  // of a piece before it).
  using PieceMaker = std::function<void(size_t index, std::string& piece)>;
  // zlib level 1: measured the best time for the data sheet with the file
  // not much larger than at higher levels (see bench/report_bench.cpp).
  static constexpr int kLevel = 1;
  // What a piece should hold: large enough for deflate to find its
  // repeats, small enough that a few per thread wait in memory.
  static constexpr size_t kPieceSize = 1 << 20;
  // Pieces made but not yet in the sink, per thread: enough that a slow
  // piece does not stop the others at once.
  static constexpr size_t kPiecesAheadPerThread = 2;

  // Makes and deflates pieces 0 .. count - 1 on `threads` threads (0: one
  // a core; the calling thread is one of them), the last one ending the
  // stream (no piece at all makes an empty stream). A failure of `make`,
  // of compressing or of `sink` stops the pieces not yet started and is
  // thrown here once every thread has stopped; nothing more reaches the
  // sink after it. Throws SheetError when compressing fails.
  static DeflatedStream Run(size_t count, const PieceMaker& make, const Sink& sink, int level = kLevel,
                            size_t threads = 0);
};

}  // namespace vx::sheet
