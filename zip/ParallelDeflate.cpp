#include "zip/ParallelDeflate.h"

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "common/OnAllCores.h"
#include "common/SheetError.h"

namespace vx::sheet {
namespace {

// One deflate state per thread, started afresh for each run: setting one up
// anew costs more than compressing a small run.
class ThreadDeflater {
 public:
  ~ThreadDeflater() {
    if (ready_) deflateEnd(&z_);
  }
  z_stream* Fresh(int level) {
    if (ready_ && level_ == level) {
      deflateReset(&z_);
      return &z_;
    }
    if (ready_) deflateEnd(&z_);
    z_ = z_stream{};
    ready_ = deflateInit2(&z_, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    level_ = level;
    if (!ready_) throw SheetError("Не удалось сжать часть книги");
    return &z_;
  }
 private:
  z_stream z_{};
  bool ready_ = false;
  int level_ = 0;
};

z_stream& FreshDeflate(int level) {
  thread_local ThreadDeflater deflater;
  return *deflater.Fresh(level);
}

// A piece compressed, in exactly its bytes.
struct Compressed {
  std::string bytes;
  std::uint32_t crc = 0;
  std::uint64_t rawSize = 0;
};

// The next piece of a run through `z`: up to a sync marker, or to the
// stream's end. The deflate writes into a buffer of the thread's with room
// for the worst case; the piece keeps only what it came to.
Compressed Compress(z_stream& z, const std::string& piece, bool last) {
  thread_local std::string room;
  const size_t bound = deflateBound(&z, static_cast<uLong>(piece.size())) + 16;
  if (room.size() < bound) room.resize(bound);
  size_t size = 0;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
  z.avail_in = static_cast<uInt>(piece.size());
  const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
  for (;;) {
    z.next_out = reinterpret_cast<Bytef*>(room.data() + size);
    z.avail_out = static_cast<uInt>(room.size() - size);
    const int result = deflate(&z, flush);
    size = room.size() - z.avail_out;
    // An empty piece right after a flush has nothing to flush: zlib says
    // it can make no progress, and the piece adds nothing.
    const bool done = last ? result == Z_STREAM_END
                           : (result == Z_OK || result == Z_BUF_ERROR) && z.avail_in == 0 && z.avail_out > 0;
    if (done) break;
    if (result != Z_OK || z.avail_out > 0) throw SheetError("Не удалось сжать часть книги");
    room.resize(room.size() * 2);  // what the run held back did not fit
  }
  Compressed out;
  out.bytes.assign(room.data(), size);
  out.crc = static_cast<std::uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(piece.data()), piece.size()));
  out.rawSize = piece.size();
  return out;
}

// What the threads share: the compressed pieces waiting for their turn, the
// spare buffers and the first failure.
class Pieces {
 public:
  Pieces(size_t count, size_t perRun, const ParallelDeflate::RunMaker& makeRun, const ParallelDeflate::Sink& sink,
         int level)
      : count_(count), perRun_(perRun), makeRun_(makeRun), sink_(sink), level_(level) {}

  void DoRun(size_t run) {
    try {
      const size_t first = run * perRun_, last = std::min(count_, first + perRun_) - 1;
      if (!WaitForRoom(first)) return;
      const ParallelDeflate::PieceMaker make = makeRun_(first, last);
      z_stream& z = FreshDeflate(level_);
      for (size_t index = first; index <= last; ++index) {
        if (index > first && !WaitForRoom(index)) return;
        std::string piece = SparePiece();
        make(piece);
        Compressed out = Compress(z, piece, index + 1 == count_);
        KeepPiece(std::move(piece));
        Deliver(index, std::move(out));
      }
    } catch (...) {
      Fail(std::current_exception());
    }
  }

  DeflatedStream Result() {
    if (failure_) std::rethrow_exception(failure_);
    return stream_;
  }

 private:
  // A piece is made while the pieces waiting for their turn leave room, or
  // when it is the sink's next, which always goes on.
  bool WaitForRoom(size_t index) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return failed_ || index == written_ || waitingBytes_ < ParallelDeflate::kWaitingBytes; });
    return !failed_;
  }

  // The piece buffers go round: filling memory already touched costs less
  // than new memory.
  std::string SparePiece() {
    const std::lock_guard lock(mutex_);
    if (spares_.empty()) return {};
    std::string piece = std::move(spares_.back());
    spares_.pop_back();
    piece.clear();
    return piece;
  }
  void KeepPiece(std::string piece) {
    const std::lock_guard lock(mutex_);
    spares_.push_back(std::move(piece));
  }

  // Hands the piece over; whoever finds the sink's next piece ready writes
  // it and any that follow it, one thread at a time, in order.
  void Deliver(size_t index, Compressed out) {
    std::unique_lock lock(mutex_);
    waitingBytes_ += out.bytes.size();
    done_.emplace(index, std::move(out));
    if (writing_) return;
    writing_ = true;
    try {
      for (auto next = done_.find(written_); next != done_.end() && !failed_; next = done_.find(written_)) {
        Compressed piece = std::move(next->second);
        done_.erase(next);
        lock.unlock();
        stream_.crc = static_cast<std::uint32_t>(
            crc32_combine64(stream_.crc, piece.crc, static_cast<z_off64_t>(piece.rawSize)));
        stream_.size += piece.rawSize;
        stream_.compressedSize += piece.bytes.size();
        sink_(piece.bytes.data(), piece.bytes.size());
        lock.lock();
        waitingBytes_ -= piece.bytes.size();
        ++written_;
        changed_.notify_all();
      }
    } catch (...) {
      if (!lock.owns_lock()) lock.lock();
      writing_ = false;
      throw;
    }
    writing_ = false;
  }

  void Fail(std::exception_ptr error) {
    {
      const std::lock_guard lock(mutex_);
      if (!failure_) failure_ = error;
      failed_ = true;
      done_.clear();
    }
    changed_.notify_all();
  }

  const size_t count_, perRun_;
  const ParallelDeflate::RunMaker& makeRun_;
  const ParallelDeflate::Sink& sink_;
  const int level_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<size_t, Compressed> done_;
  std::vector<std::string> spares_;
  size_t written_ = 0, waitingBytes_ = 0;
  bool writing_ = false, failed_ = false;
  std::exception_ptr failure_;
  DeflatedStream stream_;  // of the pieces in the sink; written by the writing thread only
};

}  // namespace

DeflatedStream ParallelDeflate::Run(size_t count, const RunMaker& makeRun, const Sink& sink, int level,
                                    size_t threads) {
  if (threads == 0) threads = CoreCount();
  if (count == 0) {
    // No piece: the stream's end alone.
    const Compressed end = Compress(FreshDeflate(level), std::string(), true);
    sink(end.bytes.data(), end.bytes.size());
    return {end.crc, 0, end.bytes.size()};
  }
  const size_t perRun = std::clamp<size_t>(count / (kRunsPerThread * threads), 1, kMaxPiecesPerRun);
  const size_t runs = (count + perRun - 1) / perRun;
  const auto pieces = std::make_unique<Pieces>(count, perRun, makeRun, sink, level);
  OnThreads(threads, runs, [&](size_t run) { pieces->DoRun(run); });
  return pieces->Result();
}

}  // namespace vx::sheet
