#include "spreadsheet/ParallelDeflate.h"

#include <zlib.h>

#include <algorithm>
#include <exception>

#include "spreadsheet/Spreadsheet.h"

namespace vx::sheet {
namespace {

constexpr size_t kDictionarySize = 32768;
constexpr size_t kMaxInFlightPerThread = 3;

// An output buffer that holds what any piece of the usual size deflates to.
size_t OutputRoom() { return ParallelDeflate::kPieceSize + ParallelDeflate::kPieceSize / 8 + 65536; }

}  // namespace

struct ParallelDeflate::Job {
  std::string input, dictionary;
  // Written by the compressor whole, so never cleared first.
  std::unique_ptr<char[]> output;
  size_t outputSize = 0;
  bool last = false;
  bool started = false, done = false;
  bool failed = false;
  std::exception_ptr error;  // thrown while compressing, for the caller's thread
  std::uint32_t crc = 0;
  std::uint64_t size = 0;
};

ParallelDeflate::ParallelDeflate(Sink sink, int level, int workers) : sink_(std::move(sink)), level_(level) {
  if (workers < 0) workers = std::max(1, static_cast<int>(std::thread::hardware_concurrency()) - 1);
  for (int i = 0; i < workers; ++i) workers_.emplace_back([this] { WorkerLoop(); });
}

ParallelDeflate::~ParallelDeflate() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& t : workers_) t.join();
}

namespace {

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

}  // namespace

void ParallelDeflate::Compress(Job& job, int level) {
  job.crc = static_cast<std::uint32_t>(
      crc32_z(0, reinterpret_cast<const Bytef*>(job.input.data()), job.input.size()));
  thread_local ThreadDeflater deflater;
  z_stream* z = deflater.For(level);
  if (!z) {
    job.failed = true;
    return;
  }
  if (!job.dictionary.empty())
    deflateSetDictionary(z, reinterpret_cast<const Bytef*>(job.dictionary.data()),
                         static_cast<uInt>(job.dictionary.size()));
  // Room for the worst case and the sync marker; a spare output has room
  // for a whole piece.
  const size_t room = deflateBound(z, static_cast<uLong>(job.input.size())) + 16;
  if (!job.output || room > OutputRoom()) job.output = std::make_unique_for_overwrite<char[]>(std::max(room, OutputRoom()));
  z->next_in = reinterpret_cast<Bytef*>(job.input.data());
  z->avail_in = static_cast<uInt>(job.input.size());
  z->next_out = reinterpret_cast<Bytef*>(job.output.get());
  z->avail_out = static_cast<uInt>(std::max(room, OutputRoom()));
  const int result = deflate(z, job.last ? Z_FINISH : Z_SYNC_FLUSH);
  job.failed = job.last ? result != Z_STREAM_END : (result != Z_OK || z->avail_in != 0 || z->avail_out == 0);
  job.outputSize = z->total_out;
  job.input.clear();
  std::string().swap(job.dictionary);
}

void ParallelDeflate::WorkerLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || !queued_.empty(); });
    if (stopping_) return;
    RunOneQueued(lock);
  }
}

// Takes the oldest queued job and compresses it with the lock released. A
// failure (memory running out) is kept with the job: on a worker thread it
// would end the program, and it is the caller's to throw in stream order.
bool ParallelDeflate::RunOneQueued(std::unique_lock<std::mutex>& lock) {
  if (queued_.empty()) return false;
  std::shared_ptr<Job> job = queued_.front();
  queued_.pop_front();
  job->started = true;
  lock.unlock();
  try {
    Compress(*job, level_);
  } catch (...) {
    job->error = std::current_exception();
  }
  lock.lock();
  job->done = true;
  changed_.notify_all();
  return true;
}

// Hands finished pieces to the sink in stream order; with `all`, waits for
// every piece, compressing queued ones here meanwhile.
void ParallelDeflate::WriteDone(std::unique_lock<std::mutex>& lock, bool all) {
  const size_t limit = kMaxInFlightPerThread * (workers_.size() + 1);
  for (;;) {
    while (!inFlight_.empty() && inFlight_.front()->done) {
      std::shared_ptr<Job> job = inFlight_.front();
      inFlight_.pop_front();
      if (job->error) std::rethrow_exception(job->error);
      if (job->failed) throw SheetError("Не удалось сжать часть книги");
      lock.unlock();
      crc_ = static_cast<std::uint32_t>(crc32_combine64(crc_, job->crc, static_cast<z_off64_t>(job->size)));
      size_ += job->size;
      compressedSize_ += job->outputSize;
      sink_(job->output.get(), job->outputSize);
      lock.lock();
      // Kept for the next pieces, a few of each.
      const size_t keep = kMaxInFlightPerThread * (workers_.size() + 1);
      if (spareInputs_.size() < keep && job->input.capacity() > 0) spareInputs_.push_back(std::move(job->input));
      if (spareOutputs_.size() < keep && job->output) spareOutputs_.push_back(std::move(job->output));
    }
    const bool mustWait = all ? !inFlight_.empty() : inFlight_.size() >= limit;
    if (!mustWait) return;
    if (!RunOneQueued(lock)) changed_.wait(lock, [&] { return inFlight_.front()->done; });
  }
}

std::string ParallelDeflate::SparePiece() {
  std::lock_guard lock(mutex_);
  if (spareInputs_.empty()) return {};
  std::string piece = std::move(spareInputs_.back());
  spareInputs_.pop_back();
  return piece;
}

void ParallelDeflate::Dispatch(bool last) {
  auto job = std::make_shared<Job>();
  {
    std::lock_guard lock(mutex_);
    if (!spareOutputs_.empty()) {
      job->output = std::move(spareOutputs_.back());
      spareOutputs_.pop_back();
    }
  }
  job->size = held_.size();
  job->last = last;
  job->dictionary = dictionary_;
  const size_t keep = std::min(held_.size(), kDictionarySize);
  if (!last) dictionary_.assign(held_, held_.size() - keep, keep);
  job->input = std::move(held_);
  held_.clear();
  haveHeld_ = false;
  std::unique_lock lock(mutex_);
  inFlight_.push_back(job);
  queued_.push_back(job);
  changed_.notify_one();
  WriteDone(lock, false);
}

void ParallelDeflate::Add(std::string piece) {
  if (finished_) throw SheetError("Поток сжатия уже закончен");
  if (piece.empty()) return;
  if (haveHeld_) Dispatch(false);
  held_ = std::move(piece);
  haveHeld_ = true;
}

void ParallelDeflate::Finish() {
  if (finished_) return;
  Dispatch(true);  // an empty last piece when nothing is held: the stream's end
  finished_ = true;
  std::unique_lock lock(mutex_);
  WriteDone(lock, true);
}

}  // namespace vx::sheet
