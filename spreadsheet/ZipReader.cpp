// Reading the entries of a zip archive: the library's output, before its
// parts are joined with ours, and saved workbooks in tests.
#include "spreadsheet/ZipReader.h"

#include <zlib.h>

#include <cerrno>
#include <cstring>

#include "common/TextFile.h"
#include "spreadsheet/Spreadsheet.h"

namespace vx::sheet {
namespace {

// Reads a little-endian number of up to 8 bytes by working down from the highest byte, so host
// byte order and alignment do not matter. The bytes 50 4b 03 04 give 0x04034b50, the local
// signature.
std::uint64_t Get(const unsigned char* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

constexpr std::uint32_t kLocalSignature = 0x04034b50, kCentralSignature = 0x02014b50, kEndSignature = 0x06054b50,
                        kEnd64Signature = 0x06064b50, kEnd64LocatorSignature = 0x07064b50;

// The 8-byte values of a ZIP64 extra field replace, in this order, those of
// the fixed fields that hold 0xFFFFFFFF.
void ApplyZip64Extra(const unsigned char* extra, size_t length, ZipEntryInfo& e, bool sizeMarked,
                     bool compressedMarked, bool offsetMarked) {
  // Each block is a 2-byte id, a 2-byte length and that many bytes. A block that claims to run
  // past the end stops the walk and leaves the entry's fields as they were.
  for (size_t pos = 0; pos + 4 <= length;) {
    const std::uint64_t id = Get(extra + pos, 2), size = Get(extra + pos + 2, 2);
    if (pos + 4 + size > length) return;
    if (id == 0x0001) {
      const unsigned char* v = extra + pos + 4;
      size_t used = 0;
      // A value is present only for a marked field, so an unmarked one must not advance `used`.
      // When only the offset is marked, its value is the first 8 bytes of the block, not the third
      // group.
      const auto take = [&](std::uint64_t& field, bool marked) {
        if (!marked || used + 8 > size) return;
        field = Get(v + used, 8);
        used += 8;
      };
      take(e.size, sizeMarked);
      take(e.compressedSize, compressedMarked);
      take(e.localOffset, offsetMarked);
      return;
    }
    pos += 4 + size;
  }
}

}  // namespace

// Loads the whole central directory, so that Entries() needs no further reading and the file is
// touched again only for entry data.
ZipReader::ZipReader(const std::string& path, std::string shownName)
    : path_(shownName.empty() ? path : std::move(shownName)) {
  file_ = std::fopen(path.c_str(), "rb");
  if (!file_) throw SheetError(MakeFileError("Не удается открыть файл", path_, errno).what());
  if (fseeko(file_, 0, SEEK_END) != 0) Broken();
  const off_t size = ftello(file_);
  // The end record is 22 bytes, may be followed by a comment of up to 65535, and may have a
  // 20-byte ZIP64 locator before it. The last 65577 bytes therefore hold all three even with the
  // longest comment.
  const off_t tail = std::min<off_t>(size, 22 + 65535 + 20);
  std::vector<unsigned char> buffer(static_cast<size_t>(tail));
  if (fseeko(file_, size - tail, SEEK_SET) != 0 || std::fread(buffer.data(), 1, buffer.size(), file_) != buffer.size())
    Broken();
  off_t eocd = -1;
  // Searches backwards from the last place where a full 22-byte record fits. A file shorter than
  // that gives a negative start, so the loop does not run and the archive is refused below.
  for (off_t i = tail - 22; i >= 0; --i)
    if (Get(&buffer[static_cast<size_t>(i)], 4) == kEndSignature) { eocd = i; break; }
  if (eocd < 0) Broken();
  const unsigned char* e = &buffer[static_cast<size_t>(eocd)];
  std::uint64_t count = Get(e + 10, 2), dirSize = Get(e + 12, 4), dirOffset = Get(e + 16, 4);
  // The locator sits directly before the end record. The test on `eocd` keeps `e - 20` inside the
  // buffer.
  if (eocd >= 20 && Get(e - 20, 4) == kEnd64LocatorSignature) {
    unsigned char end64[56];
    if (fseeko(file_, static_cast<off_t>(Get(e - 20 + 8, 8)), SEEK_SET) != 0 ||
        std::fread(end64, 1, sizeof end64, file_) != sizeof end64 || Get(end64, 4) != kEnd64Signature)
      Broken();
    count = Get(end64 + 32, 8);
    dirSize = Get(end64 + 40, 8);
    dirOffset = Get(end64 + 48, 8);
  }
  // Checked before the vector is made, since a damaged 64-bit size would otherwise become a huge
  // allocation.
  if (dirSize > static_cast<std::uint64_t>(size)) Broken();
  std::vector<unsigned char> dir(dirSize);
  if (fseeko(file_, static_cast<off_t>(dirOffset), SEEK_SET) != 0 ||
      std::fread(dir.data(), 1, dir.size(), file_) != dir.size())
    Broken();
  size_t pos = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    // Also catches a comment length that carried the previous step past the end, as that length is
    // not tested on its own.
    if (pos + 46 > dir.size() || Get(&dir[pos], 4) != kCentralSignature) Broken();
    const unsigned char* c = &dir[pos];
    ZipEntryInfo entry;
    entry.versionMadeBy = static_cast<std::uint16_t>(Get(c + 4, 2));
    entry.method = static_cast<std::uint16_t>(Get(c + 10, 2));
    entry.time = static_cast<std::uint16_t>(Get(c + 12, 2));
    entry.date = static_cast<std::uint16_t>(Get(c + 14, 2));
    entry.crc = static_cast<std::uint32_t>(Get(c + 16, 4));
    entry.compressedSize = Get(c + 20, 4);
    entry.size = Get(c + 24, 4);
    const size_t nameLength = Get(c + 28, 2), extra = Get(c + 30, 2), comment = Get(c + 32, 2);
    entry.externalAttributes = static_cast<std::uint32_t>(Get(c + 38, 4));
    entry.localOffset = Get(c + 42, 4);
    // The name and the extra field must lie inside the directory before either is read.
    if (pos + 46 + nameLength + extra > dir.size()) Broken();
    entry.name.assign(reinterpret_cast<const char*>(c + 46), nameLength);
    // The three marks are worked out before the call, so replacing one field cannot change whether
    // the next counts as marked.
    ApplyZip64Extra(c + 46 + nameLength, extra, entry, entry.size == 0xFFFFFFFF, entry.compressedSize == 0xFFFFFFFF,
                    entry.localOffset == 0xFFFFFFFF);
    entries_.push_back(std::move(entry));
    pos += 46 + nameLength + extra + comment;
  }
}

ZipReader::~ZipReader() {
  if (file_) std::fclose(file_);
}

void ZipReader::Broken() const { throw SheetError("Файл \"" + path_ + "\" не является правильным архивом zip"); }

// Leaves the file position at the first byte of the entry's data. The name and extra lengths come
// from the local header because its extra field may differ in length from the directory's. With an
// offset of 100, a name of 10 and an extra of 20, the data starts at 160.
void ZipReader::SeekData(const ZipEntryInfo& entry) {
  unsigned char local[30];
  if (fseeko(file_, static_cast<off_t>(entry.localOffset), SEEK_SET) != 0 || std::fread(local, 1, 30, file_) != 30 ||
      Get(local, 4) != kLocalSignature)
    Broken();
  if (fseeko(file_, static_cast<off_t>(Get(local + 26, 2) + Get(local + 28, 2)), SEEK_CUR) != 0) Broken();
}

// Works from the file position that all reads of this object share, so `sink` must not read
// another entry through the same reader. The pointer it gets is good only during the call, as the
// buffer is reused. An empty entry never calls it.
void ZipReader::CopyStored(const ZipEntryInfo& entry, const std::function<void(const char*, size_t)>& sink) {
  SeekData(entry);
  // At most 1 MiB is held at a time: an entry of 2.5 MiB arrives as two full chunks and one of
  // half a MiB.
  std::vector<char> buffer(std::min<std::uint64_t>(entry.compressedSize, 1 << 20));
  for (std::uint64_t left = entry.compressedSize; left > 0;) {
    const size_t chunk = static_cast<size_t>(std::min<std::uint64_t>(left, buffer.size()));
    if (std::fread(buffer.data(), 1, chunk, file_) != chunk) Broken();
    sink(buffer.data(), chunk);
    left -= chunk;
  }
}

std::string ZipReader::Read(const ZipEntryInfo& entry) {
  std::string data;
  data.reserve(entry.compressedSize);
  CopyStored(entry, [&](const char* p, size_t n) { data.append(p, n); });
  if (entry.method == 0) return data;
  if (entry.method != 8) Broken();
  // Sized from the directory, so inflation cannot write past it; a stream that yields more or less
  // than this fails the test after the loop.
  std::string out(entry.size, '\0');
  z_stream z{};
  // Negative window bits select raw deflate, since a zip entry carries no zlib header or trailer.
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) Broken();
  z.next_in = reinterpret_cast<Bytef*>(data.data());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  int result = Z_OK;
  // In steps that fit zlib's 32-bit counters.
  std::uint64_t inLeft = data.size(), outLeft = out.size();
  while (result == Z_OK) {
    // zlib moves next_in and next_out on by itself, so each round only refills the two counters. 3
    // GiB of output takes at least three rounds of 1 GiB.
    const uInt in = static_cast<uInt>(std::min<std::uint64_t>(inLeft, 1u << 30));
    const uInt outAvail = static_cast<uInt>(std::min<std::uint64_t>(outLeft, 1u << 30));
    z.avail_in = in;
    z.avail_out = outAvail;
    result = inflate(&z, Z_NO_FLUSH);
    inLeft -= in - z.avail_in;
    outLeft -= outAvail - z.avail_out;
    if (result == Z_BUF_ERROR && (inLeft == 0 || outLeft == 0)) break;
  }
  // Released before the tests below, because Broken() throws and would skip it.
  inflateEnd(&z);
  if (result != Z_STREAM_END || outLeft != 0) Broken();
  if (crc32_z(0, reinterpret_cast<const Bytef*>(out.data()), out.size()) != entry.crc) Broken();
  return out;
}

// Opens the archive anew for each call and takes the first entry whose name matches exactly. Only
// an absent name gives nullopt; an unreadable archive throws.
std::optional<std::string> ReadZipEntry(const std::string& zipPath, const std::string& name) {
  ZipReader reader(zipPath);
  for (const ZipEntryInfo& entry : reader.Entries())
    if (entry.name == name) return reader.Read(entry);
  return std::nullopt;
}

}  // namespace vx::sheet
