// Reading the entries of a zip archive: the library's output, before its
// parts are joined with ours, saved workbooks in tests, and workbooks from
// elsewhere whose sources are checked.
#include "zip/ZipReader.h"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "common/TextFile.h"

namespace vx::sheet {
namespace {

// Little-endian: the byte at p[0] is the lowest, so the bytes 50 4B 03 04 read as 0x04034b50.
// Nothing is checked here: the caller must have made sure that `bytes` bytes, at most 8, lie at
// `p`.
std::uint64_t Get(const unsigned char* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

constexpr std::uint32_t kLocalSignature = 0x04034b50, kCentralSignature = 0x02014b50, kEndSignature = 0x06054b50,
                        kEnd64Signature = 0x06064b50, kEnd64LocatorSignature = 0x07064b50;
// The fixed part of each record; names, extra fields and comments come on top of these sizes.
constexpr size_t kEndSize = 22, kEnd64Size = 56, kLocatorSize = 20, kCentralSize = 46, kLocalSize = 30;
// The comment's length is a 2-byte field, which bounds how far before the end of the file the end
// record can begin.
constexpr size_t kMaxComment = 65535;
// A directory this large belongs to no workbook (it lists some 100,000
// parts); reading it takes its size in memory, and as much again for the
// entries it lists.
constexpr std::uint64_t kMaxDirectorySize = std::uint64_t{8} << 20;
constexpr size_t kPiece = size_t{1} << 16;

// The 8-byte values of a ZIP64 extra field replace, in this order, those of
// the fixed fields that hold 0xFFFFFFFF. False when a marked value is missing.
bool ApplyZip64Extra(const unsigned char* extra, size_t length, ZipEntryInfo& e, bool sizeMarked,
                     bool compressedMarked, bool offsetMarked) {
  // Each block of the extra field is a 2-byte id, a 2-byte size and that many bytes. Blocks with
  // other ids are stepped over; a block reaching past the field ends the search, as if no ZIP64
  // block were there.
  for (size_t pos = 0; pos + 4 <= length;) {
    const std::uint64_t id = Get(extra + pos, 2), size = Get(extra + pos + 2, 2);
    if (pos + 4 + size > length) break;
    if (id == 0x0001) {
      const unsigned char* v = extra + pos + 4;
      size_t used = 0;
      bool complete = true;
      // Only marked fields use up bytes. With just the offset marked it is read from v + 0; with
      // the size marked as well, the size is at v + 0 and the offset at v + 8. The order of the
      // three calls below is therefore part of the format.
      const auto take = [&](std::uint64_t& field, bool marked) {
        if (!marked) return;
        if (used + 8 > size) {
          complete = false;
          return;
        }
        field = Get(v + used, 8);
        used += 8;
      };
      take(e.size, sizeMarked);
      take(e.compressedSize, compressedMarked);
      take(e.localOffset, offsetMarked);
      return complete;
    }
    pos += 4 + size;
  }
  // Without a ZIP64 block the fixed fields must do, so a marked one makes the entry unusable.
  return !sizeMarked && !compressedMarked && !offsetMarked;
}

}  // namespace

ZipFormatError::ZipFormatError(const std::string& path, const std::string& reason)
    : SheetError("Файл \"" + path + "\" не является правильным архивом zip: " + reason), reason_(reason) {}

ZipReader::ZipReader(const std::string& path, std::string shownName)
    : path_(shownName.empty() ? path : std::move(shownName)) {
  // Opening a pipe or a device for reading could wait for ever or read without end.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) throw SheetError(MakeFileError("Не удается открыть файл", path_, errno).what());
  if (!S_ISREG(st.st_mode)) Broken("это не обычный файл");
  file_ = std::fopen(path.c_str(), "rb");
  if (!file_) throw SheetError(MakeFileError("Не удается открыть файл", path_, errno).what());
  // The destructor does not run for an object whose constructor throws, so the file has to be
  // closed here.
  try {
    // Asked again of the open file: the path may lead to another file by now, and the size must
    // belong to the one that is read.
    struct stat st {};
    if (::fstat(fileno(file_), &st) != 0 || !S_ISREG(st.st_mode)) Broken("это не обычный файл");
    fileSize_ = static_cast<std::uint64_t>(st.st_size);
    ReadDirectory();
  } catch (...) {
    std::fclose(file_);
    file_ = nullptr;
    throw;
  }
}

ZipReader::~ZipReader() {
  if (file_) std::fclose(file_);
}

void ZipReader::Broken(const std::string& reason) const { throw ZipFormatError(path_, reason); }

// The bound is tested by subtraction, since offset + size could wrap around. In a file of 100
// bytes, 20 bytes at 90 are refused because only 10 are left. Each call seeks for itself, so calls
// may come in any order.
void ZipReader::ReadAt(std::uint64_t offset, void* buffer, size_t size) {
  if (offset > fileSize_ || size > fileSize_ - offset) Broken("данные за концом файла");
  if (fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0 || std::fread(buffer, 1, size, file_) != size)
    Broken("файл не читается");
}

void ZipReader::ReadDirectory() {
  if (fileSize_ < kEndSize) Broken("файл слишком короткий");
  // At most 22 + 65535 + 20 = 65577 bytes: the end record with the longest comment, and the ZIP64
  // locator that may stand before it.
  const std::uint64_t tail = std::min<std::uint64_t>(fileSize_, kEndSize + kMaxComment + kLocatorSize);
  std::vector<unsigned char> buffer(static_cast<size_t>(tail));
  ReadAt(fileSize_ - tail, buffer.data(), buffer.size());
  // The last end record whose comment reaches exactly to the end of the
  // file; failing that, the last one whose comment lies inside it.
  std::optional<size_t> end, looseEnd;
  // Goes backwards from the last place where a whole record fits: in a tail of 100 bytes the first
  // `i` is 78. The file holds at least kEndSize bytes by now, so the start cannot wrap.
  for (size_t i = buffer.size() - kEndSize + 1; i-- > 0 && !end;) {
    if (Get(&buffer[i], 4) != kEndSignature) continue;
    // The signature may also turn up by chance inside a comment, so the comment's length has to
    // agree. At i = 78 of 100 with no comment, reach is 78 + 22 + 0 = 100, an exact match.
    const size_t reach = i + kEndSize + Get(&buffer[i] + 20, 2);
    if (reach == buffer.size()) end = i;
    else if (reach < buffer.size() && !looseEnd) looseEnd = i;
  }
  if (!end) end = looseEnd;
  if (!end) Broken("нет оглавления архива");
  const unsigned char* e = &buffer[*end];
  if (Get(e + 4, 2) != 0 || Get(e + 6, 2) != 0) Broken("архив из нескольких частей");
  std::uint64_t count = Get(e + 10, 2), dirSize = Get(e + 12, 4), dirOffset = Get(e + 16, 4);
  // `*end` counts from the start of the tail; this is the same place counted from the start of the
  // file.
  const std::uint64_t endAt = fileSize_ - tail + *end;
  std::uint64_t dirLimit = endAt;  // the directory ends before the record that describes it
  // The locator has no pointer to it: it is recognised by standing directly before the end record.
  if (*end >= kLocatorSize && Get(e - kLocatorSize, 4) == kEnd64LocatorSignature) {
    const unsigned char* locator = e - kLocatorSize;
    const std::uint64_t end64At = Get(locator + 8, 8);
    if (Get(locator + 4, 4) != 0 || Get(locator + 16, 4) > 1) Broken("архив из нескольких частей");
    // Two steps, so that nothing wraps: first the ZIP64 record must not start after the locator,
    // then its 56 bytes must fit before it.
    if (end64At > endAt - kLocatorSize || endAt - kLocatorSize - end64At < kEnd64Size)
      Broken("неверное место оглавления ZIP64");
    unsigned char end64[kEnd64Size];
    ReadAt(end64At, end64, sizeof end64);
    if (Get(end64, 4) != kEnd64Signature) Broken("неверное оглавление ZIP64");
    if (Get(end64 + 16, 4) != 0 || Get(end64 + 20, 4) != 0) Broken("архив из нескольких частей");
    // With a ZIP64 record all three values come from it, whether or not the classic fields were
    // marked as full.
    count = Get(end64 + 32, 8);
    dirSize = Get(end64 + 40, 8);
    dirOffset = Get(end64 + 48, 8);
    dirLimit = end64At;
  }
  if (dirOffset > dirLimit || dirSize > dirLimit - dirOffset) Broken("оглавление за пределами файла");
  if (dirSize > kMaxDirectorySize) Broken("оглавление слишком велико");
  // An entry takes at least 46 bytes, so a directory of the full 8 MB lists no more than 182,361.
  // This keeps a false count from reserving memory below.
  if (count > dirSize / kCentralSize) Broken("число частей не сходится с оглавлением");
  std::vector<unsigned char> dir(static_cast<size_t>(dirSize));
  ReadAt(dirOffset, dir.data(), dir.size());
  entries_.reserve(static_cast<size_t>(count));
  size_t pos = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    // `pos` never passes dir.size(), because each entry's full length is checked before it is
    // added; the subtraction cannot wrap.
    if (dir.size() - pos < kCentralSize || Get(&dir[pos], 4) != kCentralSignature) Broken("неверная запись оглавления");
    const unsigned char* c = &dir[pos];
    ZipEntryInfo entry;
    entry.versionMadeBy = static_cast<std::uint16_t>(Get(c + 4, 2));
    entry.flags = static_cast<std::uint16_t>(Get(c + 8, 2));
    entry.method = static_cast<std::uint16_t>(Get(c + 10, 2));
    entry.time = static_cast<std::uint16_t>(Get(c + 12, 2));
    entry.date = static_cast<std::uint16_t>(Get(c + 14, 2));
    entry.crc = static_cast<std::uint32_t>(Get(c + 16, 4));
    entry.compressedSize = Get(c + 20, 4);
    entry.size = Get(c + 24, 4);
    const size_t nameLength = Get(c + 28, 2), extra = Get(c + 30, 2), comment = Get(c + 32, 2);
    entry.externalAttributes = static_cast<std::uint32_t>(Get(c + 38, 4));
    entry.localOffset = Get(c + 42, 4);
    // The name, extra field and comment must lie within the directory before any of them is
    // touched. Each length is at most 65535, so their sum cannot overflow.
    if (dir.size() - pos - kCentralSize < nameLength + extra + comment) Broken("неверная запись оглавления");
    entry.name.assign(reinterpret_cast<const char*>(c + kCentralSize), nameLength);
    // The marks are worked out from the 4-byte values before the call replaces them.
    if (!ApplyZip64Extra(c + kCentralSize + nameLength, extra, entry, entry.size == 0xFFFFFFFF,
                         entry.compressedSize == 0xFFFFFFFF, entry.localOffset == 0xFFFFFFFF))
      Broken("неполные размеры ZIP64 у части \"" + entry.name + "\"");
    // Checked only now, when the ZIP64 values are in place. DataOffset repeats the check once it
    // knows the length of the local header.
    if (entry.localOffset >= fileSize_ || entry.compressedSize > fileSize_ - entry.localOffset)
      Broken("часть \"" + entry.name + "\" за пределами файла");
    entries_.push_back(std::move(entry));
    pos += kCentralSize + nameLength + extra + comment;
  }
}

// Names are compared byte for byte, and of entries with the same name the first in the directory
// is found. The pointer leads into entries_, so it must not outlive the reader.
const ZipEntryInfo* ZipReader::Find(const std::string& name) const {
  for (const ZipEntryInfo& entry : entries_)
    if (entry.name == name) return &entry;
  return nullptr;
}

std::uint64_t ZipReader::DataOffset(const ZipEntryInfo& entry) {
  unsigned char local[kLocalSize];
  ReadAt(entry.localOffset, local, sizeof local);
  if (Get(local, 4) != kLocalSignature) Broken("неверный заголовок части \"" + entry.name + "\"");
  // The lengths of name and extra field come from the local header, since its extra field may
  // differ in length from the directory's. An entry at 0 with a name of 8 bytes and an extra field
  // of 20 has its data at 0 + 30 + 8 + 20 = 58.
  const std::uint64_t dataAt = entry.localOffset + kLocalSize + Get(local + 26, 2) + Get(local + 28, 2);
  if (dataAt > fileSize_ || entry.compressedSize > fileSize_ - dataAt)
    Broken("часть \"" + entry.name + "\" за пределами файла");
  return dataAt;
}

// Seeks once and then reads on, so `sink` must not read through this reader: that would move the
// file position. The bytes are not inflated or compared with the checksum, and an empty entry
// never calls `sink`.
void ZipReader::CopyStored(const ZipEntryInfo& entry, const std::function<void(const char*, size_t)>& sink) {
  const std::uint64_t dataAt = DataOffset(entry);
  if (fseeko(file_, static_cast<off_t>(dataAt), SEEK_SET) != 0) Broken("файл не читается");
  std::vector<char> buffer(static_cast<size_t>(std::min<std::uint64_t>(entry.compressedSize, 1 << 20)));
  for (std::uint64_t left = entry.compressedSize; left > 0;) {
    const size_t chunk = static_cast<size_t>(std::min<std::uint64_t>(left, buffer.size()));
    if (std::fread(buffer.data(), 1, chunk, file_) != chunk) Broken("файл не читается");
    sink(buffer.data(), chunk);
    left -= chunk;
  }
}

std::string ZipReader::Read(const ZipEntryInfo& entry, std::uint64_t limit) {
  ZipEntryStream stream(*this, entry, limit);
  std::string out;
  // The call that returns the empty piece is also the one that checks size and checksum, so the
  // loop must run up to it.
  for (std::string_view piece = stream.Next(); !piece.empty(); piece = stream.Next()) out.append(piece);
  return out;
}

ZipEntryStream::ZipEntryStream(ZipReader& zip, const ZipEntryInfo& entry, std::uint64_t limit)
    : zip_(zip), entry_(entry) {
  // Bit 0 of the flags marks an encrypted entry.
  if (entry.flags & 1) zip.Broken("часть \"" + entry.name + "\" зашифрована");
  if (entry.method != 0 && entry.method != 8)
    zip.Broken("часть \"" + entry.name + "\" сжата неизвестным способом " + std::to_string(entry.method));
  // This tests the size the directory claims; Next() then holds the real output to that claim, and
  // so to the limit.
  if (entry.size > limit)
    throw SheetError("Часть \"" + entry.name + "\" архива \"" + zip.path_ + "\" больше допустимого: " +
                     std::to_string(entry.size) + " байт");
  if (entry.method == 0 && entry.compressedSize != entry.size) zip.Broken("неверный размер части \"" + entry.name + "\"");
  at_ = zip.DataOffset(entry);
  left_ = entry.compressedSize;
  // Contents grow by what actually comes out, piece by piece: a size claimed
  // in the directory is never taken in memory before the bytes are there.
  out_.resize(static_cast<size_t>(std::min<std::uint64_t>(entry.size, kPiece)));
  if (entry.method == 8) {
    in_.resize(static_cast<size_t>(std::min<std::uint64_t>(std::max<std::uint64_t>(left_, 1), kPiece)));
    out_.resize(kPiece);  // a forged size may not make the room inflate needs any smaller
    z_ = std::make_unique<z_stream>();
    // Comes last in the constructor: if anything threw after it, the destructor would not run and
    // inflate's state would leak.
    if (inflateInit2(z_.get(), -MAX_WBITS) != Z_OK) {
      z_.reset();
      zip.Broken("не удалось начать распаковку");
    }
  }
}

ZipEntryStream::~ZipEntryStream() {
  if (z_) inflateEnd(z_.get());
}

// Too much output is caught in Next() already, so a wrong size here means too little. When a check
// fails, checked_ stays false and a further Next() throws again instead of reporting a good end.
void ZipEntryStream::CheckEnd() {
  if (produced_ != entry_.size) zip_.Broken("часть \"" + entry_.name + "\" повреждена");
  if (crc_ != entry_.crc) zip_.Broken("контрольная сумма части \"" + entry_.name + "\" не сходится");
  checked_ = true;
}

std::string_view ZipEntryStream::Next() {
  if (checked_) return {};
  if (!z_) {  // stored
    if (left_ == 0) {
      CheckEnd();
      return {};
    }
    const size_t chunk = static_cast<size_t>(std::min<std::uint64_t>(left_, out_.size()));
    zip_.ReadAt(at_, out_.data(), chunk);
    at_ += chunk;
    left_ -= chunk;
    produced_ += chunk;
    crc_ = static_cast<std::uint32_t>(crc32_z(crc_, reinterpret_cast<const Bytef*>(out_.data()), chunk));
    return {out_.data(), chunk};
  }
  // Inflate may take in a whole chunk and give nothing out yet. An empty piece would tell the
  // caller that the entry is over, so the loop goes on until there is output or the end.
  for (;;) {
    // The last piece was handed out by the call before; the check waits for this one.
    if (ended_) {
      CheckEnd();
      return {};
    }
    // Refilled only when inflate has used up in_, as next_in still points into it until then.
    if (z_->avail_in == 0 && left_ > 0) {
      const size_t chunk = static_cast<size_t>(std::min<std::uint64_t>(left_, in_.size()));
      zip_.ReadAt(at_, in_.data(), chunk);
      at_ += chunk;
      left_ -= chunk;
      z_->next_in = reinterpret_cast<Bytef*>(in_.data());
      z_->avail_in = static_cast<uInt>(chunk);
    }
    z_->next_out = reinterpret_cast<Bytef*>(out_.data());
    z_->avail_out = static_cast<uInt>(out_.size());
    const int result = inflate(z_.get(), Z_NO_FLUSH);
    // With room for output, no progress means the stored bytes ran out
    // before the stream's end.
    const bool starved = result == Z_BUF_ERROR && z_->avail_in == 0 && left_ == 0;
    if ((result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) || starved)
      zip_.Broken("часть \"" + entry_.name + "\" повреждена");
    ended_ = result == Z_STREAM_END;
    const size_t produced = out_.size() - z_->avail_out;
    // produced_ never exceeds entry_.size, so the difference cannot wrap. An entry of 100,000
    // bytes that gave 65,536 may give 34,464 more; one byte beyond throws before the piece is
    // handed out.
    if (produced > entry_.size - produced_) zip_.Broken("часть \"" + entry_.name + "\" больше своего размера");
    produced_ += produced;
    crc_ = static_cast<std::uint32_t>(crc32_z(crc_, reinterpret_cast<const Bytef*>(out_.data()), produced));
    if (produced > 0) return {out_.data(), produced};
  }
}

// nullopt means only that the archive has no such entry: an empty entry gives an empty string, and
// an archive that cannot be read throws.
std::optional<std::string> ReadZipEntry(const std::string& zipPath, const std::string& name) {
  ZipReader reader(zipPath);
  if (const ZipEntryInfo* entry = reader.Find(name)) return reader.Read(*entry);
  return std::nullopt;
}

}  // namespace vx::sheet
