#pragma once
// Reading a zip archive: its directory, an entry's inflated contents, or an
// entry's stored bytes as they are (for copying into another archive without
// recompressing). Understands the ZIP64 form. Throws SheetError.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vx::sheet {

struct ZipEntryInfo {
  std::string name;
  std::uint16_t method = 0, time = 0, date = 0, versionMadeBy = 20;
  std::uint32_t crc = 0, externalAttributes = 0;
  std::uint64_t compressedSize = 0, size = 0, localOffset = 0;
};

class ZipReader {
 public:
  // `shownName`: the file that messages name, when `path` is only the way to
  // a file that has no name of its own yet.
  explicit ZipReader(const std::string& path, std::string shownName = {});
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  const std::vector<ZipEntryInfo>& Entries() const { return entries_; }
  std::string Read(const ZipEntryInfo& entry);  // inflated
  // The entry's data as stored, in chunks, to `sink`.
  void CopyStored(const ZipEntryInfo& entry, const std::function<void(const char*, size_t)>& sink);

 private:
  void SeekData(const ZipEntryInfo& entry);
  [[noreturn]] void Broken() const;
  std::string path_;
  std::FILE* file_ = nullptr;
  std::vector<ZipEntryInfo> entries_;
};

// Inflated contents of one entry (tests and the fix-ups read with it).
std::optional<std::string> ReadZipEntry(const std::string& zipPath, const std::string& name);

}  // namespace vx::sheet
