#include "spreadsheet/ParallelDeflate.h"

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "common/OnAllCores.h"
#include "spreadsheet/Spreadsheet.h"

namespace vx::sheet {
namespace {

constexpr size_t kDictionarySize = 32768;

// One deflate state per thread, reset for each piece: setting one up anew
// costs more than compressing a small piece.
class ThreadDeflater {
 public:
  ~ThreadDeflater() {
    if (ready_) deflateEnd(&z_);
  }
  z_stream* For(int level) {
    if (ready_ && level_ == level) {
      deflateReset(&z_);
      return &z_;
    }
    if (ready_) deflateEnd(&z_);
    z_ = z_stream{};
    ready_ = deflateInit2(&z_, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    level_ = level;
    return ready_ ? &z_ : nullptr;
  }
 private:
  z_stream z_{};
  bool ready_ = false;
  int level_ = 0;
};

// Compressed bytes in a buffer that has room for more.
struct Compressed {
  std::unique_ptr<char[]> data;
  size_t room = 0, size = 0;
  std::uint32_t crc = 0;
  std::uint64_t rawSize = 0;
};

// A piece compressed with the end of the one before as its dictionary, into
// `out` (whose buffer is used again when it has room); only the last piece
// ends the stream.
void Compress(const std::string& piece, const std::string& dictionary, bool last, int level, Compressed& out) {
  thread_local ThreadDeflater deflater;
  z_stream* z = deflater.For(level);
  if (!z) throw SheetError("Не удалось сжать часть книги");
  if (!dictionary.empty())
    deflateSetDictionary(z, reinterpret_cast<const Bytef*>(dictionary.data()), static_cast<uInt>(dictionary.size()));
  // Room for the worst case and the sync marker.
  const size_t room = deflateBound(z, static_cast<uLong>(piece.size())) + 16;
  if (out.room < room) {
    out.data = std::make_unique_for_overwrite<char[]>(room);
    out.room = room;
  }
  z->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
  z->avail_in = static_cast<uInt>(piece.size());
  z->next_out = reinterpret_cast<Bytef*>(out.data.get());
  z->avail_out = static_cast<uInt>(out.room);
  const int result = deflate(z, last ? Z_FINISH : Z_SYNC_FLUSH);
  const bool failed = last ? result != Z_STREAM_END : (result != Z_OK || z->avail_in != 0 || z->avail_out == 0);
  if (failed) throw SheetError("Не удалось сжать часть книги");
  out.size = z->total_out;
  out.crc = static_cast<std::uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(piece.data()), piece.size()));
  out.rawSize = piece.size();
}

// What the threads share: the ends of the pieces made (each the next
// piece's dictionary), the pieces compressed and waiting for their turn,
// and the first failure.
class Pieces {
 public:
  Pieces(size_t count, const ParallelDeflate::PieceMaker& make, const ParallelDeflate::Sink& sink, int level,
         size_t ahead)
      : count_(count), make_(make), sink_(sink), level_(level), ahead_(ahead) {}

  void Do(size_t index) {
    try {
      if (!WaitForRoom(index)) return;
      std::string piece = SparePiece();
      make_(index, piece);
      Publish(index, piece);
      const std::optional<std::string> dictionary = TakeDictionary(index);
      if (!dictionary) return;
      Compressed out = SpareOutput();
      Compress(piece, *dictionary, index + 1 == count_, level_, out);
      KeepSpare(std::move(piece));
      Deliver(index, std::move(out));
    } catch (...) {
      Fail(std::current_exception());
    }
  }

  DeflatedStream Result() {
    if (failure_) std::rethrow_exception(failure_);
    return stream_;
  }

 private:
  // A piece starts only a few pieces ahead of the sink, so that a slow one
  // cannot leave ever more of them waiting in memory.
  bool WaitForRoom(size_t index) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return failed_ || index < written_ + ahead_; });
    return !failed_;
  }

  // The buffers go round: filling a megabyte already in memory costs less
  // than new memory.
  std::string SparePiece() {
    const std::lock_guard lock(mutex_);
    if (spares_.empty()) return {};
    std::string piece = std::move(spares_.back());
    spares_.pop_back();
    piece.clear();
    return piece;
  }
  void KeepSpare(std::string piece) {
    const std::lock_guard lock(mutex_);
    spares_.push_back(std::move(piece));
  }
  Compressed SpareOutput() {
    const std::lock_guard lock(mutex_);
    if (spareOutputs_.empty()) return {};
    Compressed out = std::move(spareOutputs_.back());
    spareOutputs_.pop_back();
    return out;
  }

  void Publish(size_t index, const std::string& piece) {
    if (index + 1 == count_) return;  // the last piece is nobody's dictionary
    const size_t keep = std::min(piece.size(), kDictionarySize);
    std::string end(piece, piece.size() - keep, keep);
    {
      const std::lock_guard lock(mutex_);
      ends_.emplace(index, std::move(end));
    }
    changed_.notify_all();
  }

  // The end of the piece before, once it is made; nullopt after a failure.
  std::optional<std::string> TakeDictionary(size_t index) {
    if (index == 0) return std::string();
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return failed_ || ends_.contains(index - 1); });
    if (failed_) return std::nullopt;
    const auto found = ends_.find(index - 1);
    std::string dictionary = std::move(found->second);
    ends_.erase(found);
    return dictionary;
  }

  // Hands the piece over; whoever finds the sink's next piece ready writes
  // it and any that follow it, one thread at a time, in order.
  void Deliver(size_t index, Compressed out) {
    std::unique_lock lock(mutex_);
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
        stream_.compressedSize += piece.size;
        sink_(piece.data.get(), piece.size);
        lock.lock();
        ++written_;
        spareOutputs_.push_back(std::move(piece));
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
      ends_.clear();
    }
    changed_.notify_all();
  }

  const size_t count_;
  const ParallelDeflate::PieceMaker& make_;
  const ParallelDeflate::Sink& sink_;
  const int level_;
  const size_t ahead_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<size_t, std::string> ends_;
  std::map<size_t, Compressed> done_;
  std::vector<std::string> spares_;
  std::vector<Compressed> spareOutputs_;
  size_t written_ = 0;
  bool writing_ = false, failed_ = false;
  std::exception_ptr failure_;
  DeflatedStream stream_;  // of the pieces in the sink; written by the writing thread only
};

}  // namespace

DeflatedStream ParallelDeflate::Run(size_t count, const PieceMaker& make, const Sink& sink, int level,
                                    size_t threads) {
  if (threads == 0) threads = CoreCount();
  if (count == 0) {
    // No piece: the stream's end alone.
    Compressed end;
    Compress(std::string(), std::string(), true, level, end);
    sink(end.data.get(), end.size);
    return {end.crc, 0, end.size};
  }
  threads = std::min(threads, count);
  Pieces pieces(count, make, sink, level, kPiecesAheadPerThread * threads);
  OnThreads(threads, count, [&](size_t index) { pieces.Do(index); });
  return pieces.Result();
}

}  // namespace vx::sheet
