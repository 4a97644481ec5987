#pragma once
// Running out of a resource where a test chooses: the disk (a file-size
// limit) and memory (allocations above a size refused), so that the
// program's handling of those failures can be checked without filling a
// disk or the machine's memory.
#include <signal.h>
#include <sys/resource.h>

#include <cstddef>

namespace vx::test {

// While one lives, no file of this process may grow past `bytes`: a write
// beyond fails with EFBIG, as on a full disk. The signal such a write raises
// is ignored meanwhile, so that the write just fails.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit previous_{};
  struct sigaction previousAction_ {};
};

// While one lives, every single allocation through operator new of more than
// `bytes`, on any thread, throws std::bad_alloc.
class AllocationLimit {
 public:
  explicit AllocationLimit(std::size_t bytes);
  ~AllocationLimit();
  AllocationLimit(const AllocationLimit&) = delete;
  AllocationLimit& operator=(const AllocationLimit&) = delete;
};

}  // namespace vx::test
