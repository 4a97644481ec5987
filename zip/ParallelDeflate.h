#pragma once
// One raw deflate stream (a zip entry's data) made on every core, in runs of
// pieces: each thread takes the next run, makes its pieces one after the
// other (bands of the sheet's rows, say) and compresses them as it goes, as
// one deflate with a sync marker after each piece, so that every piece ends
// on a byte boundary and the runs join into one stream. A run starts afresh,
// without the history of the run before: the threads never wait for each
// other's data, at the cost of a few bytes a run. The pieces go to the sink
// in order, one at a time; the compressed pieces waiting for their turn are
// bounded. The CRC and sizes of the whole are kept.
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
  // Makes a run's pieces in order: each call appends the next piece to its
  // argument, which comes empty (with the room of a piece before it).
  using PieceMaker = std::function<void(std::string& piece)>;
  // The maker of the run of pieces `first` to `last`.
  using RunMaker = std::function<PieceMaker(size_t first, size_t last)>;
  // zlib level 1: measured the best time for the data sheet with the file
  // not much larger than at higher levels (see bench/report_bench.cpp).
  static constexpr int kLevel = 1;
  // What a piece should hold: the unit handed to the sink, small enough
  // that one per thread takes little memory.
  static constexpr size_t kPieceSize = 256 << 10;
  // Runs long enough that starting one (a band's columns found in their
  // pieces) costs little, and enough of them that the threads end together.
  static constexpr size_t kMaxPiecesPerRun = 16;
  static constexpr size_t kRunsPerThread = 4;
  // Compressed pieces waiting for their turn: a thread makes no more while
  // they pass this, unless its piece is the sink's next.
  static constexpr size_t kWaitingBytes = 8 << 20;

  // Makes and deflates pieces 0 .. count - 1 on `threads` threads (0: one
  // a core; the calling thread is one of them), the last one ending the
  // stream (no piece at all makes an empty stream). A failure of a maker,
  // of compressing or of `sink` stops the pieces not yet started and is
  // thrown here once every thread has stopped; nothing more reaches the
  // sink after it. Throws SheetError when compressing fails.
  static DeflatedStream Run(size_t count, const RunMaker& makeRun, const Sink& sink, int level = kLevel,
                            size_t threads = 0);
};

}  // namespace vx::sheet
