#pragma once
// The fuzz targets' input as a file: the readers under test take a path.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace vx::fuzz {

// A file of this process's own, so that fuzzers run side by side never share one.
inline const std::string& InputPath() {
  static const std::string path = "/tmp/vexplot-fuzz-" + std::to_string(::getpid());
  return path;
}

// The input written to InputPath() for as long as it lives: a run leaves no
// file behind, however it ends between two inputs.
class InputFile {
 public:
  explicit InputFile(std::string_view bytes) {
    std::FILE* f = std::fopen(InputPath().c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  ~InputFile() { ::unlink(InputPath().c_str()); }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
};

}  // namespace vx::fuzz
