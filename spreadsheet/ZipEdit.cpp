// Reading and rewriting entries of a zip archive, for the fix-ups the
// library's own output needs. Entries left alone are copied byte for byte.
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "common/TextFile.h"
#include "spreadsheet/EngineInternal.h"

namespace vx::sheet {
namespace {

// Closes the file on every way out, including the exceptions thrown while reading or writing.
struct FileCloser {
  void operator()(std::FILE* f) const { if (f) std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Reads a little-endian number of up to four bytes, starting from the highest: the bytes 34 12
// (hex) give 0x1234. The caller must have checked that the bytes are there.
std::uint32_t Get(const unsigned char* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// The inverse of Get: appends the lowest byte first, so the value 20 in two bytes becomes 14 00
// (hex).
void Put(std::string& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// What is carried over from a central directory record. localOffset refers to the source archive
// until EditZipEntries replaces it with the position in the new one.
struct Entry {
  std::string name;
  std::uint16_t method = 0, time = 0, date = 0;
  std::uint32_t crc = 0, compressedSize = 0, size = 0, localOffset = 0, externalAttributes = 0;
  std::uint16_t versionMadeBy = 20;
};

[[noreturn]] void Broken(const std::string& path) {
  throw SheetError("Файл \"" + path + "\" не является правильным архивом zip");
}

std::vector<Entry> ReadDirectory(std::FILE* f, const std::string& path) {
  if (std::fseek(f, 0, SEEK_END) != 0) Broken(path);
  const long size = std::ftell(f);
  // The end record takes 22 bytes and may be followed by a comment of up to 65535, so it must
  // start within this tail.
  const long tail = std::min<long>(size, 22 + 65535);
  std::vector<unsigned char> buffer(static_cast<size_t>(tail));
  if (std::fseek(f, size - tail, SEEK_SET) != 0 || std::fread(buffer.data(), 1, buffer.size(), f) != buffer.size())
    Broken(path);
  long eocd = -1;
  // Searches backwards, so the signature nearest the end of the file is taken. With fewer than 22
  // bytes the loop does not run and the archive is refused.
  for (long i = tail - 22; i >= 0; --i)
    if (Get(&buffer[static_cast<size_t>(i)], 4) == 0x06054b50) { eocd = i; break; }
  if (eocd < 0) Broken(path);
  const unsigned char* e = &buffer[static_cast<size_t>(eocd)];
  const std::uint32_t count = Get(e + 10, 2), dirSize = Get(e + 12, 4), dirOffset = Get(e + 16, 4);
  std::vector<unsigned char> dir(dirSize);
  if (std::fseek(f, static_cast<long>(dirOffset), SEEK_SET) != 0 || std::fread(dir.data(), 1, dir.size(), f) != dir.size())
    Broken(path);
  std::vector<Entry> entries;
  size_t pos = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    // The fixed part of a record is 46 bytes; its presence is checked before any field is read.
    // The name gets its own check below, as its length comes from the record.
    if (pos + 46 > dir.size() || Get(&dir[pos], 4) != 0x02014b50) Broken(path);
    const unsigned char* c = &dir[pos];
    Entry entry;
    entry.versionMadeBy = static_cast<std::uint16_t>(Get(c + 4, 2));
    entry.method = static_cast<std::uint16_t>(Get(c + 10, 2));
    entry.time = static_cast<std::uint16_t>(Get(c + 12, 2));
    entry.date = static_cast<std::uint16_t>(Get(c + 14, 2));
    entry.crc = Get(c + 16, 4);
    entry.compressedSize = Get(c + 20, 4);
    entry.size = Get(c + 24, 4);
    const std::uint32_t nameLength = Get(c + 28, 2), extra = Get(c + 30, 2), comment = Get(c + 32, 2);
    entry.externalAttributes = Get(c + 38, 4);
    entry.localOffset = Get(c + 42, 4);
    if (pos + 46 + nameLength > dir.size()) Broken(path);
    entry.name.assign(reinterpret_cast<const char*>(c + 46), nameLength);
    entries.push_back(std::move(entry));
    // The extra field and the comment are only stepped over, not kept, so a rewritten archive has
    // neither.
    pos += 46 + nameLength + extra + comment;
  }
  return entries;
}

// Positions `f` at the entry's data.
void SeekData(std::FILE* f, const Entry& entry, const std::string& path) {
  unsigned char local[30];
  if (std::fseek(f, static_cast<long>(entry.localOffset), SEEK_SET) != 0 || std::fread(local, 1, 30, f) != 30 ||
      Get(local, 4) != 0x04034b50)
    Broken(path);
  // The name and extra lengths are taken from the local header because its extra field may differ
  // from the directory's. The 30 bytes are already read: with an offset of 100, a name of 10 and
  // an extra of 28, the data starts at 168.
  if (std::fseek(f, static_cast<long>(Get(local + 26, 2) + Get(local + 28, 2)), SEEK_CUR) != 0) Broken(path);
}

// Returns the bytes as stored, still compressed. The length comes from the directory, since a
// local header may leave its sizes to a descriptor after the data.
std::string ReadData(std::FILE* f, const Entry& entry, const std::string& path) {
  SeekData(f, entry, path);
  std::string data(entry.compressedSize, '\0');
  if (std::fread(data.data(), 1, data.size(), f) != data.size()) Broken(path);
  return data;
}

std::string Inflate(const std::string& data, const Entry& entry, const std::string& path) {
  if (entry.method == 0) return data;
  // Only stored (0) and deflated (8) entries can be unpacked; other methods throw here, though
  // EditZipEntries can still copy them unopened.
  if (entry.method != 8) Broken(path);
  std::string out(entry.size, '\0');
  z_stream z{};
  // Negative window bits select raw deflate data, without the zlib header and checksum, which is
  // how zip stores it. Deflate() below must use the same setting.
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) Broken(path);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int result = inflate(&z, Z_FINISH);
  inflateEnd(&z);
  // The output buffer has exactly the declared size, so a longer stream cannot reach its end and a
  // shorter one leaves total_out too small. Both count as a broken archive.
  if (result != Z_STREAM_END || z.total_out != out.size()) Broken(path);
  return out;
}

std::string Deflate(const std::string& data) {
  z_stream z{};
  deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // deflateBound gives the largest possible result, so one call with Z_FINISH has room for
  // everything; the string is then cut to the bytes written.
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// The order and widths of the fields are the zip format: 30 bytes, then the name, so
// "xl/workbook.xml" takes 45. The sizes and checksum must be set in the entry beforehand.
std::string LocalHeader(const Entry& e) {
  std::string h;
  Put(h, 0x04034b50, 4);
  Put(h, 20, 2);
  Put(h, 0, 2);  // no data descriptor: sizes are known
  Put(h, e.method, 2);
  Put(h, e.time, 2);
  Put(h, e.date, 2);
  Put(h, e.crc, 4);
  Put(h, e.compressedSize, 4);
  Put(h, e.size, 4);
  Put(h, static_cast<std::uint32_t>(e.name.size()), 2);
  Put(h, 0, 2);
  return h + e.name;
}

std::string CentralHeader(const Entry& e) {
  std::string h;
  Put(h, 0x02014b50, 4);
  // Kept from the source along with externalAttributes, because this field tells readers which
  // system's rules the attributes follow.
  Put(h, e.versionMadeBy, 2);
  Put(h, 20, 2);
  Put(h, 0, 2);
  Put(h, e.method, 2);
  Put(h, e.time, 2);
  Put(h, e.date, 2);
  Put(h, e.crc, 4);
  Put(h, e.compressedSize, 4);
  Put(h, e.size, 4);
  Put(h, static_cast<std::uint32_t>(e.name.size()), 2);
  Put(h, 0, 2);
  Put(h, 0, 2);
  Put(h, 0, 2);
  Put(h, 0, 2);
  Put(h, e.externalAttributes, 4);
  Put(h, e.localOffset, 4);
  return h + e.name;
}

}  // namespace

// Source and destination must be different files: opening the destination empties it while entry
// data is still to be read from the source. If something throws midway, the destination is left
// incomplete.
void EditZipEntries(const std::string& source, const std::string& destination,
                    const std::function<bool(const std::string& name)>& select,
                    const std::function<std::string(const std::string& name, std::string xml)>& edit) {
  File in(std::fopen(source.c_str(), "rb"));
  if (!in) throw SheetError(MakeFileError("Не удается открыть файл", source, errno).what());
  // The directory is read before the destination is opened, so a source that is no zip archive
  // leaves an existing destination untouched.
  const std::vector<Entry> entries = ReadDirectory(in.get(), source);
  File out(std::fopen(destination.c_str(), "wb"));
  if (!out) throw SheetError(MakeFileError("Не удается создать файл", destination, errno).what());
  const auto write = [&](const void* data, size_t size) {
    if (size && std::fwrite(data, 1, size, out.get()) != size)
      throw SheetError(MakeFileError("Ошибка записи файла", destination, errno ? errno : EIO).what());
  };
  std::vector<Entry> written;
  std::uint64_t offset = 0;
  std::vector<char> buffer(1 << 20);
  // Works on a copy of each entry. Its old localOffset is needed to find the data, so it may be
  // replaced only after the reading or seeking is done.
  for (Entry entry : entries) {
    const std::uint64_t localOffset = offset;
    if (select(entry.name)) {
      const std::string xml = edit(entry.name, Inflate(ReadData(in.get(), entry, source), entry, source));
      const std::string packed = Deflate(xml);
      entry.method = 8;
      // The checksum and size describe the unpacked text, while compressedSize describes the
      // packed bytes.
      entry.crc = static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(xml.data()), static_cast<uInt>(xml.size())));
      entry.size = static_cast<std::uint32_t>(xml.size());
      entry.compressedSize = static_cast<std::uint32_t>(packed.size());
      entry.localOffset = static_cast<std::uint32_t>(localOffset);
      const std::string header = LocalHeader(entry);
      write(header.data(), header.size());
      write(packed.data(), packed.size());
      offset += header.size() + packed.size();
    } else {
      SeekData(in.get(), entry, source);
      entry.localOffset = static_cast<std::uint32_t>(localOffset);
      const std::string header = LocalHeader(entry);
      write(header.data(), header.size());
      // Copies in pieces of at most 1 MiB, so a large entry is not held in memory; 2.5 MiB takes
      // three rounds.
      for (std::uint32_t left = entry.compressedSize; left > 0;) {
        const size_t chunk = std::min<size_t>(left, buffer.size());
        if (std::fread(buffer.data(), 1, chunk, in.get()) != chunk) Broken(source);
        write(buffer.data(), chunk);
        left -= static_cast<std::uint32_t>(chunk);
      }
      offset += header.size() + entry.compressedSize;
    }
    // The offset is counted in 64 bits so that passing the format's 32-bit limit is noticed.
    // Checking after each entry also keeps the next entry's localOffset within its field.
    if (offset > 0xFFFFFFFFull) throw SheetError("Файл \"" + destination + "\" слишком велик");
    written.push_back(std::move(entry));
  }
  std::string directory;
  for (const Entry& e : written) directory += CentralHeader(e);
  std::string end;
  Put(end, 0x06054b50, 4);
  Put(end, 0, 2);
  Put(end, 0, 2);
  // The count fits in two bytes, since one entry is written for each one read and the source's
  // count came from a field of the same width.
  Put(end, static_cast<std::uint32_t>(written.size()), 2);
  Put(end, static_cast<std::uint32_t>(written.size()), 2);
  Put(end, static_cast<std::uint32_t>(directory.size()), 4);
  // All entries are written by now, so offset is where the directory starts.
  Put(end, static_cast<std::uint32_t>(offset), 4);
  Put(end, 0, 2);
  write(directory.data(), directory.size());
  write(end.data(), end.size());
  // Buffered data may fail to reach the disk only here, and the closer ignores the result of
  // fclose, so the flush is what reports it.
  if (std::fflush(out.get()) != 0)
    throw SheetError(MakeFileError("Ошибка записи файла", destination, errno ? errno : EIO).what());
}

// Returns the unpacked content of the first entry with exactly this name, or nullopt when there is
// none. A file that cannot be opened or is damaged throws instead.
std::optional<std::string> ReadZipEntry(const std::string& zipPath, const std::string& name) {
  File in(std::fopen(zipPath.c_str(), "rb"));
  if (!in) throw SheetError(MakeFileError("Не удается открыть файл", zipPath, errno).what());
  for (const Entry& entry : ReadDirectory(in.get(), zipPath))
    if (entry.name == name) return Inflate(ReadData(in.get(), entry, zipPath), entry, zipPath);
  return std::nullopt;
}

}  // namespace vx::sheet
