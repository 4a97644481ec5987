#pragma once
// Work split over the machine's cores.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace vx {

// The machine's cores, at least one.
inline std::size_t CoreCount() { return std::max(1u, std::thread::hardware_concurrency()); }

// Runs work(0) .. work(count - 1) on up to `threads` threads, the calling
// thread among them, each taking the next index in turn, and returns when
// all of them are done. A failure of the work on any thread is thrown here,
// on the calling thread, once every thread has stopped; the work not yet
// started then is left undone.
template <class Work>
void OnThreads(std::size_t threads, std::size_t count, Work work) {
  threads = std::max<std::size_t>(1, std::min(threads, count));
  std::atomic<std::size_t> next{0};
  std::mutex failureMutex;
  std::exception_ptr failure;
  const auto worker = [&] {
    try {
      for (std::size_t i = next++; i < count; i = next++) work(i);
    } catch (...) {
      next = count;
      const std::lock_guard lock(failureMutex);
      if (!failure) failure = std::current_exception();
    }
  };
  {
    std::vector<std::jthread> helpers;
    for (std::size_t t = 1; t < threads; ++t) {
      try {
        helpers.emplace_back(worker);
      } catch (const std::system_error&) {
        break;  // no more threads to be had: the work runs on those there are
      }
    }
    worker();
  }
  if (failure) std::rethrow_exception(failure);
}

// The same on the machine's cores.
template <class Work>
void OnAllCores(std::size_t count, Work work) {
  OnThreads(CoreCount(), count, std::move(work));
}

}  // namespace vx
