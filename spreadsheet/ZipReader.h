#pragma once
// Reading a zip archive: its directory, an entry's inflated contents, or an
// entry's stored bytes as they are (for copying into another archive without
// recompressing). Understands the ZIP64 form. Throws SheetError.
//
// Archives may come from anywhere (a workbook handed over for checking):
// every size, offset and count is checked against the file before it is
// used, contents are inflated in pieces of bounded size whatever size an
// entry claims, and an entry larger than the reader's limit is refused.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "spreadsheet/Spreadsheet.h"

namespace vx::sheet {

// The file is no zip archive, or a damaged one; Reason() says what is wrong
// with it, the message names the file too.
class ZipFormatError : public SheetError {
 public:
  ZipFormatError(const std::string& path, const std::string& reason);
  const std::string& Reason() const { return reason_; }

 private:
  std::string reason_;
};

struct ZipEntryInfo {
  std::string name;
  std::uint16_t method = 0, time = 0, date = 0, versionMadeBy = 20, flags = 0;
  std::uint32_t crc = 0, externalAttributes = 0;
  std::uint64_t compressedSize = 0, size = 0, localOffset = 0;
};

class ZipReader {
 public:
  // Inflated contents larger than this are refused unless a caller asks for more.
  static constexpr std::uint64_t kDefaultReadLimit = std::uint64_t{512} << 20;

  // `shownName`: the file that messages name, when `path` is only the way to
  // a file that has no name of its own yet.
  explicit ZipReader(const std::string& path, std::string shownName = {});
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  const std::vector<ZipEntryInfo>& Entries() const { return entries_; }
  // The entry of that name, nullptr when there is none.
  const ZipEntryInfo* Find(const std::string& name) const;
  // Inflated; refuses contents larger than `limit` bytes.
  std::string Read(const ZipEntryInfo& entry, std::uint64_t limit = kDefaultReadLimit);
  // The entry's data as stored, in chunks, to `sink`.
  void CopyStored(const ZipEntryInfo& entry, const std::function<void(const char*, size_t)>& sink);

 private:
  void ReadDirectory();
  void ReadAt(std::uint64_t offset, void* buffer, size_t size);
  void SeekData(const ZipEntryInfo& entry);
  [[noreturn]] void Broken(const std::string& reason) const;
  std::string path_;
  std::FILE* file_ = nullptr;
  std::uint64_t fileSize_ = 0;
  std::vector<ZipEntryInfo> entries_;
};

// Inflated contents of one entry (tests and the fix-ups read with it).
std::optional<std::string> ReadZipEntry(const std::string& zipPath, const std::string& name);

}  // namespace vx::sheet
