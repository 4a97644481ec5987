#pragma once
// One raw deflate stream (a zip entry's data) made from contents handed over
// in pieces: the pieces are compressed on worker threads while the caller
// goes on producing the next ones, and joined in order, each ending on a
// byte boundary with a sync marker and compressed with the end of the piece
// before it as its dictionary, as parallel gzip tools do. The CRC and sizes
// of the whole are kept. Output goes to `sink` in order, on the caller's
// thread. Throws SheetError.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vx::sheet {

class ParallelDeflate {
 public:
  using Sink = std::function<void(const char* data, size_t size)>;
  // zlib level 1: measured the best time for the data sheet with the file
  // not much larger than at higher levels (see bench/report_bench.cpp).
  static constexpr int kLevel = 1;
  static constexpr size_t kPieceSize = 1 << 20;

  ParallelDeflate(Sink sink, int level = kLevel, int workers = -1);  // -1: one less than the cores, at least 1
  ~ParallelDeflate();
  ParallelDeflate(const ParallelDeflate&) = delete;
  ParallelDeflate& operator=(const ParallelDeflate&) = delete;

  void Add(std::string piece);  // may compress or wait while too many pieces are under way
  // A piece already compressed, emptied, to be filled and added again: new
  // memory for every megabyte costs more than filling it.
  std::string SparePiece();
  void Finish();                // ends the stream; everything is in the sink after it

  std::uint32_t Crc() const { return crc_; }
  std::uint64_t Size() const { return size_; }
  std::uint64_t CompressedSize() const { return compressedSize_; }

 private:
  struct Job;
  void Dispatch(bool last);
  void WorkerLoop();
  bool RunOneQueued(std::unique_lock<std::mutex>& lock);
  void WriteDone(std::unique_lock<std::mutex>& lock, bool all);
  static void Compress(Job& job, int level);

  Sink sink_;
  int level_;
  std::string held_;           // the newest piece, dispatched once it is known whether it is the last
  std::string dictionary_;     // the end of the piece before
  bool haveHeld_ = false, finished_ = false;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::shared_ptr<Job>> inFlight_;  // in stream order
  std::deque<std::shared_ptr<Job>> queued_;    // not started yet
  std::vector<std::string> spareInputs_;
  std::vector<std::unique_ptr<char[]>> spareOutputs_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;

  std::uint32_t crc_ = 0;
  std::uint64_t size_ = 0, compressedSize_ = 0;
};

}  // namespace vx::sheet
