#pragma once
// Writing a zip archive entry by entry, with correct CRCs and sizes, into a
// file: entries copied as they are stored elsewhere, entries deflated here,
// and entries streamed whose sizes are known only at their end (the header is
// completed then). An entry or an archive that passes 4 GB is written in the
// ZIP64 form; smaller ones keep the classic form every reader knows. Each
// entry's local header and its central record are written in the same form:
// readers that stream the archive trust the local header alone.
// Throws SheetError.
#include <cstdint>
#include <string>
#include <vector>

#include "zip/ZipReader.h"

namespace vx::sheet {

class ZipWriter {
 public:
  static constexpr std::uint64_t kClassicLimit = 0xFFFFFFFF;

  // `zip64From`: sizes and offsets from this value on take the ZIP64 form
  // (lowered only by tests, to follow that path with small archives).
  // `shownName`: the file that messages name, when `path` is only the way to
  // a file that gets its name later.
  explicit ZipWriter(const std::string& path, std::uint64_t zip64From = kClassicLimit, std::string shownName = {});
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // An entry whose stored bytes follow through Write(); `info` gives its
  // name, method, time, CRC and sizes.
  void BeginCopiedEntry(const ZipEntryInfo& info);
  // An entry deflated here from its whole contents.
  void AddDeflatedEntry(const ZipEntryInfo& like, const std::string& contents);
  // An entry whose sizes are known only at its end. `sizeBound` is an upper
  // bound of its stored size and of its contents' size: it says whether the
  // header must have room for the ZIP64 sizes, and the entry keeps that form
  // even when its sizes turn out smaller.
  void BeginStreamedEntry(const ZipEntryInfo& like, std::uint64_t sizeBound);
  void EndStreamedEntry(std::uint32_t crc, std::uint64_t compressedSize, std::uint64_t size);

  void Write(const char* data, size_t size);
  void Close();  // writes the central directory; the archive is complete after it

 private:
  struct Written {
    ZipEntryInfo info;
    bool zip64Sizes = false;  // sizes in the ZIP64 field, in the local header and the directory
    std::uint16_t version = 0;  // needed to extract, the same in both
  };
  void BeginEntry(const ZipEntryInfo& info, bool zip64Sizes);
  void Flush();
  void WriteAt(std::uint64_t offset, const std::string& bytes);
  [[noreturn]] void FailWrite(int error) const;

  std::string shownName_;
  int fd_ = -1;
  std::uint64_t zip64From_;
  std::uint64_t offset_ = 0;  // bytes of the archive so far, buffered ones included
  std::uint64_t flushed_ = 0, toDisk_ = 0;  // written to the file; sent on to disk from the start
  std::string buffer_;
  std::vector<Written> entries_;
};

}  // namespace vx::sheet
