#include "tests/support/ResourceLimits.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <stdexcept>

namespace vx::test {
namespace {

// 0: no limit.
std::atomic<std::size_t> largestAllocation{0};

void* Allocate(std::size_t size) {
  const std::size_t largest = largestAllocation.load(std::memory_order_relaxed);
  if (largest != 0 && size > largest) throw std::bad_alloc();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previousAction_);
  getrlimit(RLIMIT_FSIZE, &previous_);
  rlimit limited = previous_;
  limited.rlim_cur = bytes;
  if (setrlimit(RLIMIT_FSIZE, &limited) != 0) throw std::runtime_error("setrlimit(RLIMIT_FSIZE) failed");
}

FileSizeLimit::~FileSizeLimit() {
  setrlimit(RLIMIT_FSIZE, &previous_);
  sigaction(SIGXFSZ, &previousAction_, nullptr);
}

AllocationLimit::AllocationLimit(std::size_t bytes) { largestAllocation = bytes; }
AllocationLimit::~AllocationLimit() { largestAllocation = 0; }

}  // namespace vx::test

// The program's own operator new and delete, so that AllocationLimit can
// refuse allocations; linked only into the test programs that use it. Every
// form that pairs with them is here, so that a sanitizer sees matching
// allocation and release.
void* operator new(std::size_t size) { return vx::test::Allocate(size); }
void* operator new[](std::size_t size) { return vx::test::Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return vx::test::Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return vx::test::Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
