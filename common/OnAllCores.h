#pragma once
// Work split over the machine's cores.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace vx {

// Runs work(0) .. work(count - 1) on the machine's cores, the calling thread
// among them, and returns when all of them are done. A failure of the work on
// any thread is thrown here, on the calling thread, once every thread has
// stopped; the work not yet started then is left undone.
template <class Work>
void OnAllCores(std::size_t count, Work work) {
  const std::size_t threads = std::min<std::size_t>(count, std::max(1u, std::thread::hardware_concurrency()));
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

}  // namespace vx
