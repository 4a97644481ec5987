/*
 * Reads files on several threads and hands their results over by index, under a shared memory
 * budget. OnThreads runs ReadOne for the indexes; it registers the file with the budget, calls the
 * reader, gives the bytes back and files the result or exception in done_, where Take waits for
 * it. The budget and done_ each have their own mutex and condition variable.
 */
#include "report/ReadAhead.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "common/OnAllCores.h"

namespace vx {

void ReadingsBudget::Begin(std::size_t file) {
  const std::lock_guard lock(mutex_);
  taken_.emplace(file, 0);
}

bool ReadingsBudget::Take(std::size_t file, std::size_t bytes) {
  std::unique_lock lock(mutex_);
  // The lowest index begun passes even over the limit; if it waited too, no file might reach End
  // and free room. With limit 100 and 90 used, file 5 asking for 20 waits while file 4 is
  // registered, but file 4 gets it. Begin must come first, as taken_ may not be empty here.
  changed_.wait(lock, [&] { return stopped_ || used_ + bytes <= limit_ || taken_.begin()->first == file; });
  if (stopped_) return false;
  used_ += bytes;
  taken_[file] += bytes;
  peak_ = std::max(peak_, used_);
  return true;
}

void ReadingsBudget::End(std::size_t file) {
  {
    const std::lock_guard lock(mutex_);
    const auto found = taken_.find(file);
    if (found == taken_.end()) return;
    used_ -= found->second;
    taken_.erase(found);
  }
  changed_.notify_all();
}

void ReadingsBudget::Stop() {
  {
    const std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  changed_.notify_all();
}

bool ReadingsBudget::Stopped() const {
  const std::lock_guard lock(mutex_);
  return stopped_;
}

std::size_t ReadingsBudget::Peak() const {
  const std::lock_guard lock(mutex_);
  return peak_;
}

ReadAhead::ReadAhead(std::size_t count, Reader read, std::size_t threads, std::size_t budgetBytes)
    : count_(count), read_(std::move(read)), budget_(budgetBytes) {
  if (threads == 0) threads = CoreCount();
  // The threads read while this one takes the rows: all of them beside it.
  worker_ = std::thread([this, threads] { OnThreads(threads, count_, [this](std::size_t i) { ReadOne(i); }); });
}

ReadAhead::~ReadAhead() {
  // Must precede the join: it wakes readers waiting for room, which could otherwise keep the join
  // waiting.
  budget_.Stop();
  worker_.join();
}

void ReadAhead::ReadOne(std::size_t index) {
  Done done;
  if (budget_.Stopped()) return;  // nobody takes it any more
  budget_.Begin(index);
  try {
    done.block = read_(index, budget_);
  } catch (...) {
    // Nothing of a file may end the program: its row gets it.
    done.error = std::current_exception();
  }
  // Reached after a failure too, so a failed file's bytes don't stay counted.
  budget_.End(index);
  {
    const std::lock_guard lock(mutex_);
    done_.emplace(index, std::move(done));
  }
  changed_.notify_all();
}

ReadBlock ReadAhead::Take(std::size_t index) {
  if (index >= count_) throw std::out_of_range("ReadAhead: no such file");
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return done_.contains(index); });
  const auto found = done_.find(index);
  Done done = std::move(found->second);
  done_.erase(found);
  lock.unlock();
  if (done.error) std::rethrow_exception(done.error);
  return std::move(done.block);
}

}  // namespace vx
