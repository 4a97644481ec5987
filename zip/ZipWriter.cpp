/*
 * Writes a zip archive front to back through one buffer, keeping a record of each entry for the
 * directory at the end. Beginning an entry notes its offset and puts out its local header; the
 * data follow through Write. A streamed entry starts with zero sizes and gets the true ones by a
 * write into the finished header, so it must be ended before the next entry begins. Close turns
 * the kept records into the directory and end records; without it the file is no complete archive.
 */
#include "zip/ZipWriter.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>

#include "common/SheetError.h"
#include "common/TextFile.h"

namespace vx::sheet {
namespace {

// Lowest byte first, the reverse of the reader's Get: 0x04034b50 in 4 bytes becomes 50 4B 03 04.
// Bits above `bytes` bytes are dropped, so callers mark values that do not fit.
void Put(std::string& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Format versions 2.0 and 4.5; a reader needs the latter for ZIP64.
constexpr std::uint16_t kVersionClassic = 20, kVersionZip64 = 45;
constexpr size_t kBufferSize = 1 << 20;
constexpr std::uint64_t kToDiskStep = 8 << 20;

}  // namespace

ZipWriter::ZipWriter(const std::string& path, std::uint64_t zip64From, std::string shownName)
    : shownName_(shownName.empty() ? path : std::move(shownName)), zip64From_(zip64From) {
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) throw SheetError(MakeFileError("Не удается создать файл", shownName_, errno).what());
  buffer_.reserve(kBufferSize);
}

// Closes the descriptor only: bytes still in the buffer are not written.
ZipWriter::~ZipWriter() {
  if (fd_ >= 0) ::close(fd_);
}

void ZipWriter::FailWrite(int error) const {
  // A write that came up short may leave no error code; it is then reported as an input/output
  // error.
  throw SheetError(MakeFileError("Ошибка записи файла", shownName_, error ? error : EIO).what());
}

void ZipWriter::Flush() {
  for (size_t done = 0; done < buffer_.size();) {
    // The system may take only part of the bytes, so the rest is offered again; an interrupted
    // call is simply repeated.
    const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) FailWrite(errno);
    done += static_cast<size_t>(n);
  }
  flushed_ += buffer_.size();
  buffer_.clear();
  // The finished archive is flushed to disk before it replaces the old one:
  // what is written goes to disk meanwhile, so that the last wait is short.
  // Only a hint; a failure shows at that flush.
  if (flushed_ - toDisk_ >= kToDiskStep) {
    ::sync_file_range(fd_, static_cast<off_t>(toDisk_), static_cast<off_t>(flushed_ - toDisk_), SYNC_FILE_RANGE_WRITE);
    toDisk_ = flushed_;
  }
}

void ZipWriter::Write(const char* data, size_t size) {
  // Counts bytes as they are taken, buffered or not, so offset_ is always the place in the archive
  // where the next byte will land.
  offset_ += size;
  if (buffer_.size() + size > kBufferSize) {
    Flush();
    // A piece as large as the buffer goes out at once, after what was waiting, so the order holds.
    // A smaller one waits: with 700,000 bytes buffered, 400,000 more first empty the buffer and
    // then stay in it.
    if (size >= kBufferSize) {
      buffer_.assign(data, size);
      Flush();
      return;
    }
  }
  buffer_.append(data, size);
}

void ZipWriter::WriteAt(std::uint64_t offset, const std::string& bytes) {
  // The bytes to replace may still be in the buffer, and a later flush would then write the old
  // ones over the new. pwrite leaves the file position alone, so Write goes on at the end
  // afterwards.
  Flush();
  if (::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset)) != static_cast<ssize_t>(bytes.size()))
    FailWrite(errno);
}

namespace {

// Sizes are always in the header (never a data descriptor after the data):
// streamed entries get theirs written back when they end.
std::string LocalHeader(const ZipEntryInfo& info, bool zip64Sizes, std::uint16_t version) {
  std::string h;
  Put(h, 0x04034b50, 4);
  Put(h, version, 2);
  Put(h, 0, 2);
  Put(h, info.method, 2);
  Put(h, info.time, 2);
  Put(h, info.date, 2);
  Put(h, info.crc, 4);
  Put(h, zip64Sizes ? 0xFFFFFFFF : info.compressedSize, 4);
  Put(h, zip64Sizes ? 0xFFFFFFFF : info.size, 4);
  Put(h, info.name.size(), 2);
  // The ZIP64 block is 4 bytes of id and length and two 8-byte sizes. The header's length depends
  // only on the name and on this choice, which is what lets EndStreamedEntry overwrite it.
  Put(h, zip64Sizes ? 20 : 0, 2);
  h += info.name;
  if (zip64Sizes) {
    Put(h, 0x0001, 2);
    Put(h, 16, 2);
    Put(h, info.size, 8);
    Put(h, info.compressedSize, 8);
  }
  return h;
}

}  // namespace

// The entry's form is settled here, once, for its local header and its
// central record alike: the sizes' from what is known of them now, the
// version needed from that and from where the entry starts.
void ZipWriter::BeginEntry(const ZipEntryInfo& info, bool zip64Sizes) {
  Written w{info, zip64Sizes, kVersionClassic};
  w.info.localOffset = offset_;
  if (zip64Sizes || w.info.localOffset >= zip64From_) w.version = kVersionZip64;
  const std::string h = LocalHeader(w.info, w.zip64Sizes, w.version);
  entries_.push_back(std::move(w));
  Write(h.data(), h.size());
}

// Both sizes are known here and go into the header for good, so the data written next must come to
// exactly info.compressedSize bytes.
void ZipWriter::BeginCopiedEntry(const ZipEntryInfo& info) {
  BeginEntry(info, info.size >= zip64From_ || info.compressedSize >= zip64From_);
}

void ZipWriter::AddDeflatedEntry(const ZipEntryInfo& like, const std::string& contents) {
  z_stream z{};
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw SheetError("Не удалось сжать часть книги");
  // With room for the worst case a single deflate call must reach the stream's end; any other
  // result is a failure.
  std::string packed(deflateBound(&z, static_cast<uLong>(contents.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(contents.data()));
  z.avail_in = static_cast<uInt>(contents.size());
  z.next_out = reinterpret_cast<Bytef*>(packed.data());
  z.avail_out = static_cast<uInt>(packed.size());
  const int result = deflate(&z, Z_FINISH);
  packed.resize(z.total_out);
  deflateEnd(&z);
  if (result != Z_STREAM_END) throw SheetError("Не удалось сжать часть книги");
  ZipEntryInfo info = like;
  info.method = 8;
  info.crc = static_cast<std::uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(contents.data()), contents.size()));
  info.size = contents.size();
  info.compressedSize = packed.size();
  BeginCopiedEntry(info);
  Write(packed.data(), packed.size());
}

void ZipWriter::BeginStreamedEntry(const ZipEntryInfo& like, std::uint64_t sizeBound) {
  ZipEntryInfo info = like;
  info.method = 8;
  info.crc = 0;
  info.size = info.compressedSize = 0;
  // The header cannot grow later, so the form follows the largest size expected. An entry whose
  // bound reaches zip64From_ keeps the ZIP64 block even if it ends up tiny.
  BeginEntry(info, sizeBound >= zip64From_);
}

void ZipWriter::EndStreamedEntry(std::uint32_t crc, std::uint64_t compressedSize, std::uint64_t size) {
  Written& w = entries_.back();
  // A header begun in the classic form has no room for larger sizes, so an entry that outgrew its
  // bound stops the writing.
  if (!w.zip64Sizes && (size >= zip64From_ || compressedSize >= zip64From_ || size > kClassicLimit))
    throw SheetError("Часть книги \"" + w.info.name + "\" больше, чем было рассчитано");
  w.info.crc = crc;
  w.info.compressedSize = compressedSize;
  w.info.size = size;
  // The header is rewritten in place, in its form: it keeps its length.
  WriteAt(w.info.localOffset, LocalHeader(w.info, w.zip64Sizes, w.version));
}

void ZipWriter::Close() {
  const std::uint64_t directoryStart = offset_;
  std::string d;
  for (const Written& w : entries_) {
    const ZipEntryInfo& e = w.info;
    const bool bigSize = w.zip64Sizes;
    // The same test as in BeginEntry, so an entry with its offset in the ZIP64 block also asks for
    // version 4.5.
    const bool bigOffset = e.localOffset >= zip64From_;
    std::string extra;
    // Only marked fields get a value here, in the order size, compressed size, offset, which
    // ApplyZip64Extra expects. With the offset alone the block holds 8 bytes, with all three 24.
    if (bigSize || bigOffset) {
      std::string values;
      if (bigSize) {
        Put(values, e.size, 8);
        Put(values, e.compressedSize, 8);
      }
      if (bigOffset) Put(values, e.localOffset, 8);
      Put(extra, 0x0001, 2);
      Put(extra, values.size(), 2);
      extra += values;
    }
    Put(d, 0x02014b50, 4);
    // The high byte, the system the entry was made on, is kept; the low byte is raised to the
    // version needed. 0x0314 with version 45 becomes 0x032D.
    Put(d, (e.versionMadeBy & 0xFF00) | std::max<std::uint16_t>(e.versionMadeBy & 0xFF, w.version), 2);
    Put(d, w.version, 2);
    Put(d, 0, 2);
    Put(d, e.method, 2);
    Put(d, e.time, 2);
    Put(d, e.date, 2);
    Put(d, e.crc, 4);
    Put(d, bigSize ? 0xFFFFFFFF : e.compressedSize, 4);
    Put(d, bigSize ? 0xFFFFFFFF : e.size, 4);
    Put(d, e.name.size(), 2);
    Put(d, extra.size(), 2);
    Put(d, 0, 2);
    Put(d, 0, 2);
    Put(d, 0, 2);
    Put(d, e.externalAttributes, 4);
    Put(d, bigOffset ? 0xFFFFFFFF : e.localOffset, 4);
    d += e.name;
    d += extra;
    if (d.size() >= kBufferSize) {
      Write(d.data(), d.size());
      d.clear();
    }
  }
  Write(d.data(), d.size());
  const std::uint64_t directorySize = offset_ - directoryStart;
  // 0xFFFF is itself the mark for "see the ZIP64 record", so exactly 65,535 entries already need
  // that record.
  const bool zip64End = entries_.size() >= 0xFFFF || directoryStart >= zip64From_ || directorySize >= zip64From_;
  std::string end;
  if (zip64End) {
    const std::uint64_t end64Offset = offset_;
    Put(end, 0x06064b50, 4);
    // The record's length without its signature and this field: 56 - 12 = 44.
    Put(end, 44, 8);
    Put(end, kVersionZip64, 2);
    Put(end, kVersionZip64, 2);
    Put(end, 0, 4);
    Put(end, 0, 4);
    Put(end, entries_.size(), 8);
    Put(end, entries_.size(), 8);
    Put(end, directorySize, 8);
    Put(end, directoryStart, 8);
    // The locator must stand directly before the end record, where ReadDirectory looks for it.
    Put(end, 0x07064b50, 4);
    Put(end, 0, 4);
    Put(end, end64Offset, 8);
    Put(end, 1, 4);
  }
  Put(end, 0x06054b50, 4);
  Put(end, 0, 2);
  Put(end, 0, 2);
  Put(end, zip64End ? 0xFFFF : entries_.size(), 2);
  Put(end, zip64End ? 0xFFFF : entries_.size(), 2);
  Put(end, zip64End ? 0xFFFFFFFF : directorySize, 4);
  Put(end, zip64End ? 0xFFFFFFFF : directoryStart, 4);
  Put(end, 0, 2);
  Write(end.data(), end.size());
  Flush();
  // Closing may still report a failed write. fd_ is cleared before throwing, so that the
  // destructor does not close the same number again.
  if (::close(fd_) != 0) {
    fd_ = -1;
    FailWrite(errno);
  }
  fd_ = -1;
}

}  // namespace vx::sheet
