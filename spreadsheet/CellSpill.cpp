#include "spreadsheet/CellSpill.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "common/TextFile.h"

namespace vx::sheet {
namespace {

// A piece is read whole to find one of its cells. The sheet is saved in
// bands of rows on every core at once, each band reading every column from
// its own first row: a piece of a few hundred cells keeps that start short
// (and a band's hundred files' columns in well under a MB), at a few bytes
// per piece where the packing starts afresh.
constexpr size_t kPieceBytes = 16 * 1024;
constexpr int kPieceCells = 512;
constexpr size_t kMaxCellText = 32767;  // characters, as the library counts them

// The forms a cell is packed in (the header byte's two low bits).
enum Form : int { kMinute = 0, kScaled = 1, kRaw = 2, kOther = 3 };
constexpr std::uint64_t kSmallLimit = 15;  // larger numbers follow the header
constexpr double kScale = 1e5;
constexpr double kMinutesPerDay = 1440;

bool SameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

std::uint64_t ZigZag(std::int64_t v) {
  return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}
std::int64_t UnZigZag(std::uint64_t v) { return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1); }

// A date-time on a whole minute as the count of minutes the day count and
// the time of day make, with the time counted backwards before day 0 as the
// cells hold it; nullopt unless that count gives back exactly `value`.
bool ToMinute(double value, std::int64_t& minute) {
  if (!(std::fabs(value) < 1e6)) return false;
  const double days = value >= 0 ? std::floor(value) : std::ceil(value);
  const double ofDay = std::round(std::fabs(value - days) * kMinutesPerDay);
  if (ofDay >= kMinutesPerDay) return false;
  const auto d = static_cast<std::int64_t>(days), m = static_cast<std::int64_t>(ofDay);
  if (!SameBits(DateTimeValue(days, static_cast<int>(m / 60), static_cast<int>(m % 60)), value)) return false;
  minute = d >= 0 && !std::signbit(days) ? d * 1440 + m : d * 1440 - m;
  // Day 0 counts forwards; a time before it that counted backwards from
  // day 0 could not be told apart, and fails the check above.
  return true;
}

double FromMinute(std::int64_t minute) {
  const std::int64_t d = minute >= 0 ? minute / 1440 : -((-minute) / 1440);
  const std::int64_t m = minute >= 0 ? minute % 1440 : (-minute) % 1440;
  return DateTimeValue(static_cast<double>(d), static_cast<int>(m / 60), static_cast<int>(m % 60));
}

// A number of at most five decimals as the count of its hundred-thousandths,
// when that count divided back gives exactly `value`.
bool ToScaled(double value, std::int64_t& scaled) {
  if (!(std::fabs(value) < 9e10)) return false;
  const double k = std::nearbyint(value * kScale);
  // -0 would come back as 0.
  if (!SameBits(k / kScale, value) || (k == 0 && std::signbit(value))) return false;
  scaled = static_cast<std::int64_t>(k);
  return true;
}

size_t Utf8Characters(std::string_view text) {
  size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

}  // namespace

// ---------------------------------------------------------------------------
// SpillFile

SpillFile::SpillFile(const std::string& directory) : directory_(directory.empty() ? "." : directory) {
#ifdef O_TMPFILE
  fd_ = ::open(directory_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
#endif
  if (fd_ >= 0) return;
  // A file system without unnamed files: a named one, unlinked at once.
  std::string name = directory_ + "/.Vexplot-cells-XXXXXX";
  fd_ = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) Fail("Не удается создать временный файл в папке", errno);
  ::unlink(name.c_str());
}

SpillFile::~SpillFile() {
  if (fd_ >= 0) ::close(fd_);
}

void SpillFile::Fail(const char* what, int error) const {
  const int code = error ? error : EIO;
  throw WorkbookStorageError(MakeFileError(what, directory_, code).what(), code);
}

std::uint64_t SpillFile::Append(const char* data, size_t size) {
  std::uint64_t at = 0;
  {
    // The space is taken at once; writers then fill theirs side by side.
    const std::lock_guard lock(mutex_);
    at = size_;
    size_ += size;
    ++appends_;
  }
  for (size_t done = 0; done < size;) {
    const ssize_t n = ::pwrite(fd_, data + done, size - done, static_cast<off_t>(at + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail("Ошибка записи временного файла в папке", n < 0 ? errno : ENOSPC);
    done += static_cast<size_t>(n);
  }
  return at;
}

void SpillFile::Read(std::uint64_t offset, char* data, size_t size) const {
  for (size_t done = 0; done < size;) {
    const ssize_t n = ::pread(fd_, data + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail("Ошибка чтения временного файла в папке", n < 0 ? errno : EIO);
    done += static_cast<size_t>(n);
  }
}

void SpillFile::Truncate(std::uint64_t size, std::uint64_t appends) {
  const std::lock_guard lock(mutex_);
  if (appends != appends_ || size >= size_) return;
  if (::ftruncate(fd_, static_cast<off_t>(size)) == 0) size_ = size;
}

std::uint64_t SpillFile::Size() const {
  const std::lock_guard lock(mutex_);
  return size_;
}

std::uint64_t SpillFile::Appends() const {
  const std::lock_guard lock(mutex_);
  return appends_;
}

// ---------------------------------------------------------------------------
// SpilledCellWriter
//
// A cell is a header byte (form, class, and a small number) and what the form
// needs after it: a minute date-time is the change of its step from the step
// before (nothing more for readings at a steady interval), a scaled number the
// change from the number before, a raw double its eight bytes, a text its
// length and bytes.

SpilledCellWriter::SpilledCellWriter(SpillFile& file, int firstRow) : file_(file), pieceFirstRow_(firstRow) {
  cells_.firstRow = firstRow;
  buffer_.reserve(4 * kPieceCells);
}

void SpilledCellWriter::PutVarint(std::uint64_t value) {
  while (value >= 0x80) {
    buffer_ += static_cast<char>((value & 0x7F) | 0x80);
    value >>= 7;
  }
  buffer_ += static_cast<char>(value);
}

void SpilledCellWriter::PutHeader(int form, SpilledClass cls, std::uint64_t small) {
  const std::uint64_t inHeader = std::min(small, kSmallLimit);
  buffer_ += static_cast<char>(form | static_cast<int>(cls) << 2 | static_cast<int>(inHeader) << 4);
  if (small >= kSmallLimit) PutVarint(small);
}

void SpilledCellWriter::Begin(SpilledClass cls, bool filled) {
  const int row = cells_.firstRow + cells_.rows;
  const int k = static_cast<int>(cls);
  if (!cells_.firstRowOf[k]) cells_.firstRowOf[k] = row;
  ++cells_.cellsOf[k];
  if (filled) {
    if (!cells_.firstFilledRow) cells_.firstFilledRow = row;
    cells_.lastFilledRow = row;
  }
}

void SpilledCellWriter::Number(double value, SpilledClass cls) {
  Begin(cls, true);
  std::int64_t packed = 0;
  const bool dated = cls != SpilledClass::Plain;
  if ((dated || !ToScaled(value, packed)) && ToMinute(value, packed)) {
    const std::int64_t step = packed - lastMinute_;
    PutHeader(kMinute, cls, ZigZag(step - lastStep_));
    lastMinute_ = packed;
    lastStep_ = step;
  } else if (ToScaled(value, packed)) {
    PutHeader(kScaled, cls, ZigZag(packed - lastScaled_));
    lastScaled_ = packed;
  } else {
    PutHeader(kRaw, cls, 0);
    char bytes[8];
    std::memcpy(bytes, &value, 8);
    buffer_.append(bytes, 8);
  }
  End();
}

void SpilledCellWriter::Text(std::string_view text) {
  Begin(SpilledClass::Plain, true);
  PutHeader(kOther, SpilledClass::Plain, 1);
  PutVarint(text.size());
  buffer_.append(text.data(), text.size());
  cells_.textBytes += text.size();
  if (!cells_.firstOverlongTextRow && text.size() > kMaxCellText && Utf8Characters(text) > kMaxCellText)
    cells_.firstOverlongTextRow = cells_.firstRow + cells_.rows;
  End();
}

void SpilledCellWriter::Empty() {
  Begin(SpilledClass::Plain, false);
  ++cells_.emptyCells;
  PutHeader(kOther, SpilledClass::Plain, 0);
  End();
}

void SpilledCellWriter::End() {
  ++cells_.rows;
  if (buffer_.size() >= kPieceBytes || cells_.firstRow + cells_.rows - pieceFirstRow_ >= kPieceCells) EndPiece();
}

void SpilledCellWriter::EndPiece() {
  const int rows = cells_.firstRow + cells_.rows - pieceFirstRow_;
  if (rows == 0) return;
  SpilledCells::Piece piece;
  piece.bytes = static_cast<std::uint32_t>(buffer_.size());
  piece.offset = file_.Append(buffer_.data(), buffer_.size());
  piece.firstRow = pieceFirstRow_;
  piece.rows = rows;
  cells_.pieces.push_back(piece);
  buffer_.clear();
  pieceFirstRow_ += rows;
  lastMinute_ = lastStep_ = lastScaled_ = 0;
}

SpilledCells SpilledCellWriter::Finish() {
  EndPiece();
  std::string().swap(buffer_);
  return std::move(cells_);
}

// ---------------------------------------------------------------------------
// SpilledCellReader

SpilledCellReader::SpilledCellReader(const SpillFile& file, const SpilledCells& cells, int fromRow)
    : file_(file), cells_(cells) {
  row_ = std::max(fromRow, cells.firstRow);
  if (row_ > cells.LastRow()) {
    piece_ = cells.pieces.size();
    return;
  }
  const auto found = std::upper_bound(cells.pieces.begin(), cells.pieces.end(), row_,
                                      [](int row, const SpilledCells::Piece& p) { return row < p.firstRow; });
  piece_ = static_cast<size_t>(found - cells.pieces.begin()) - 1;
  const int wanted = row_;
  LoadPiece(piece_);
  while (row_ < wanted) Decode(nullptr);
}

void SpilledCellReader::LoadPiece(size_t index) {
  const SpilledCells::Piece& p = cells_.pieces[index];
  buffer_.resize(p.bytes);
  file_.Read(p.offset, buffer_.data(), p.bytes);
  at_ = 0;
  row_ = p.firstRow;
  pieceEnd_ = p.firstRow + p.rows;
  lastMinute_ = lastStep_ = lastScaled_ = 0;
}

std::uint64_t SpilledCellReader::Varint() {
  std::uint64_t value = 0;
  for (int shift = 0; at_ < buffer_.size() && shift < 64; shift += 7) {
    const auto byte = static_cast<unsigned char>(buffer_[at_++]);
    value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
    if (!(byte & 0x80)) break;
  }
  return value;
}

bool SpilledCellReader::Next(SpilledCell& cell) {
  if (piece_ >= cells_.pieces.size()) return false;
  if (row_ >= pieceEnd_) {
    if (++piece_ >= cells_.pieces.size()) return false;
    LoadPiece(piece_);
  }
  Decode(&cell);
  return true;
}

// The cell at `at_`, into `cell`, or only passed over (the running values
// kept, no value made) without one: a band of the sheet starts its columns
// inside their pieces.
void SpilledCellReader::Decode(SpilledCell* cell) {
  if (at_ >= buffer_.size()) throw SheetError("Временный файл данных листа поврежден");
  const auto header = static_cast<unsigned char>(buffer_[at_++]);
  const int form = header & 3;
  const auto cls = static_cast<SpilledClass>((header >> 2) & 3);
  std::uint64_t small = header >> 4;
  if (small == kSmallLimit && form != kRaw) small = Varint();
  ++row_;
  switch (form) {
    case kMinute:
      lastStep_ += UnZigZag(small);
      lastMinute_ += lastStep_;
      if (cell) *cell = {CellValue::Kind::Number, cls, FromMinute(lastMinute_), {}};
      return;
    case kScaled:
      lastScaled_ += UnZigZag(small);
      if (cell) *cell = {CellValue::Kind::Number, cls, static_cast<double>(lastScaled_) / kScale, {}};
      return;
    case kRaw:
      if (at_ + 8 > buffer_.size()) throw SheetError("Временный файл данных листа поврежден");
      if (cell) {
        *cell = {CellValue::Kind::Number, cls, 0, {}};
        std::memcpy(&cell->number, buffer_.data() + at_, 8);
      }
      at_ += 8;
      return;
    default:
      if (small == 0) {
        if (cell) *cell = {CellValue::Kind::Empty, cls, 0, {}};
        return;
      }
      const std::uint64_t length = Varint();
      if (length > buffer_.size() - at_) throw SheetError("Временный файл данных листа поврежден");
      if (cell) *cell = {CellValue::Kind::Text, cls, 0, std::string_view(buffer_.data() + at_, length)};
      at_ += length;
      return;
  }
}

}  // namespace vx::sheet
