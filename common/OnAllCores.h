#pragma once
// Work split over the machine's cores.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace vx {

// Runs work(0) .. work(count - 1) on the machine's cores, the calling thread
// among them, and returns when all of them are done.
template <class Work>
void OnAllCores(std::size_t count, Work work) {
  const std::size_t threads = std::min<std::size_t>(count, std::max(1u, std::thread::hardware_concurrency()));
  std::atomic<std::size_t> next{0};
  const auto worker = [&] {
    for (std::size_t i = next++; i < count; i = next++) work(i);
  };
  std::vector<std::jthread> helpers;
  for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(worker);
  worker();
}

}  // namespace vx
