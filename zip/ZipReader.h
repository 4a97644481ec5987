#pragma once
// Reading a zip archive: its directory, an entry's inflated contents, or an
// entry's stored bytes as they are (for copying into another archive without
// recompressing). Understands the ZIP64 form. Throws SheetError.
//
// Archives may come from anywhere (a workbook handed over for checking):
// every size, offset and count is checked against the file before it is
// used, contents are inflated in pieces of bounded size whatever size an
// entry claims, and an entry larger than the reader's limit is refused.
// ZipEntryStream hands out those pieces as they come, so that a reader of
// an entry need not hold it whole.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/SheetError.h"

struct z_stream_s;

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

class ZipEntryStream;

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
  friend class ZipEntryStream;
  void ReadDirectory();
  void ReadAt(std::uint64_t offset, void* buffer, size_t size);
  // Where the entry's data begin, checked against its local header and the file.
  std::uint64_t DataOffset(const ZipEntryInfo& entry);
  [[noreturn]] void Broken(const std::string& reason) const;
  std::string path_;
  std::FILE* file_ = nullptr;
  std::uint64_t fileSize_ = 0;
  std::vector<ZipEntryInfo> entries_;
};

// The inflated contents of one entry, piece by piece. The entry's method,
// flags and size are checked when the stream is made (contents larger than
// `limit` are refused before a byte is read), every piece against the size
// the directory gives, and the size and checksum once the last piece is out.
class ZipEntryStream {
 public:
  ZipEntryStream(ZipReader& zip, const ZipEntryInfo& entry, std::uint64_t limit = ZipReader::kDefaultReadLimit);
  ~ZipEntryStream();
  ZipEntryStream(const ZipEntryStream&) = delete;
  ZipEntryStream& operator=(const ZipEntryStream&) = delete;

  // The next piece of at most 64 KB, valid until the next call; empty after
  // the last, when the whole entry has been checked.
  std::string_view Next();

 private:
  void CheckEnd();
  ZipReader& zip_;
  ZipEntryInfo entry_;
  std::uint64_t at_ = 0, left_ = 0;  // the stored bytes not read yet
  std::uint64_t produced_ = 0;
  std::uint32_t crc_ = 0;
  std::unique_ptr<z_stream_s> z_;  // while inflating
  bool ended_ = false, checked_ = false;
  std::vector<char> in_, out_;
};

// Inflated contents of one entry (tests and the fix-ups read with it).
std::optional<std::string> ReadZipEntry(const std::string& zipPath, const std::string& name);

}  // namespace vx::sheet
