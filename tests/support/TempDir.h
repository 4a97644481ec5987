#pragma once
#include <string>
#include <string_view>

namespace vx::test {

// A fresh directory under the system's temporary folder, removed with its
// contents when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string file(std::string_view name) const;
  // Writes `bytes` as they are and returns the file's path.
  std::string write(std::string_view name, std::string_view bytes) const;

 private:
  std::string path_;
};

// UTF-8 lines joined with CR LF and encoded in Windows-1251: a logger file as
// the read-out package writes it.
std::string Cp1251Lines(std::initializer_list<std::string_view> lines);

}  // namespace vx::test
