#include "report/ReadAhead.h"

#include <stdexcept>
#include <utility>

namespace vx {

ReadAhead::ReadAhead(std::vector<File> files, RangeBounds bounds, std::size_t maxReadings, std::size_t budgetBytes)
    : files_(std::move(files)), bounds_(bounds), maxReadings_(maxReadings), budget_(budgetBytes) {
  worker_ = std::thread([this] { Work(); });
}

ReadAhead::~ReadAhead() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

void ReadAhead::Work() {
  try {
    for (const File& file : files_) {
      {
        std::lock_guard lock(mutex_);
        if (stopping_) break;
        if (Passed(file.row)) continue;
      }
      ReadFile(file);
    }
  } catch (...) {
    // Nothing of the thread's own may end the program: whoever waits gets it.
    std::lock_guard lock(mutex_);
    broken_ = std::current_exception();
  }
  {
    std::lock_guard lock(mutex_);
    finished_ = true;
  }
  changed_.notify_all();
}

void ReadAhead::ReadFile(const File& file) {
  Item end;
  end.row = file.row;
  end.end = true;
  try {
    SheetReadingReader reader(file.path, bounds_, maxReadings_);
    for (bool more = true; more;) {
      Item item;
      item.row = file.row;
      item.batch.readings.reserve(kBatchReadings);
      more = reader.Read(item.batch, kBatchReadings);
      if (item.batch.readings.empty()) continue;
      item.bytes = item.batch.Bytes();
      if (!Push(std::move(item))) return;
    }
    end.surroundings = reader.Surroundings();
  } catch (...) {
    end.error = std::current_exception();
  }
  Push(std::move(end));
}

bool ReadAhead::Passed(int row) const { return askedRow_ > row; }

bool ReadAhead::Push(Item item) {
  std::unique_lock lock(mutex_);
  // One batch always fits, so that a batch larger than the budget (a file
  // of long date texts) still goes through.
  changed_.wait(lock, [&] {
    return stopping_ || Passed(item.row) || waiting_.empty() || bytes_ + item.bytes <= budget_;
  });
  if (stopping_ || Passed(item.row)) return false;
  bytes_ += item.bytes;
  peakBytes_ = std::max(peakBytes_, bytes_);
  waiting_.push_back(std::move(item));
  lock.unlock();
  changed_.notify_all();
  return true;
}

bool ReadAhead::Next(int row, ReadingBatch& batch, ReadingSurroundings* surroundings) {
  std::unique_lock lock(mutex_);
  if (row > askedRow_) {
    askedRow_ = row;
    changed_.notify_all();  // the thread stops reading a file passed over
  }
  for (;;) {
    changed_.wait(lock, [&] { return !waiting_.empty() || finished_; });
    if (waiting_.empty()) {
      if (broken_) std::rethrow_exception(broken_);
      return false;
    }
    Item& front = waiting_.front();
    if (front.row > row) return false;  // the row was not read: not among the files
    Item item = std::move(front);
    waiting_.pop_front();
    bytes_ -= item.bytes;
    changed_.notify_all();
    if (item.row < row) continue;  // left of a row passed over
    if (item.error) std::rethrow_exception(item.error);
    if (item.end) {
      if (surroundings) *surroundings = std::move(item.surroundings);
      return false;
    }
    batch = std::move(item.batch);
    return true;
  }
}

std::size_t ReadAhead::PeakBytes() const {
  std::lock_guard lock(mutex_);
  return peakBytes_;
}

}  // namespace vx
