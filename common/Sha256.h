#pragma once
// SHA-256 as the program states it (64 lowercase hexadecimal digits), from
// OpenSSL: the sources of a report, its written files and the register's
// lines are hashed with it, and a signature's byte range is.
#include <memory>
#include <string>
#include <string_view>

namespace vx {

class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void Add(std::string_view bytes);
  // The 32 bytes of the digest; the hash cannot take more bytes after it.
  std::string Digest();
  std::string Hex();

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};

std::string Sha256Hex(std::string_view bytes);
// The file's bytes read in pieces. Throws FileError when it cannot be read.
std::string FileSha256Hex(const std::string& path);
// 64 hexadecimal digits, either case.
bool IsSha256Hex(std::string_view text);

}  // namespace vx
