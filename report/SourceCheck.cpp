#include "report/SourceCheck.h"

#include <fcntl.h>
#include <poll.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <QByteArrayView>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>

#include "common/Sha256.h"
#include "common/TextFile.h"
#include "report/ReportInfo.h"
#include "xlsx/XlsxReader.h"

namespace vx {
namespace {

// The table is found within these; a report has at most 100 sources.
constexpr int kMaxRows = 10000;
constexpr int kMaxColumns = 64;
// The texts of the table's rows as they are copied out, each row counted
// with what it costs besides; a hundred sources take well under 1 MB.
constexpr std::uint64_t kTableBudget = std::uint64_t{8} << 20;
constexpr std::uint64_t kCostOfARow = 256;
// How long the reads of one file may wait for bytes in all: a file of the
// system may stand as a regular one and wait for data as a device does.
constexpr std::chrono::milliseconds kLongestWait{2000};
constexpr size_t kHashPiece = size_t{1} << 20;

const std::string& CellAt(const sheet::SheetTexts& cells, int row, int column) {
  static const std::string none;
  if (column <= 0) return none;
  const auto found = cells.find({row, column});
  return found == cells.end() ? none : found->second.str();
}

// A size as a sheet holds a whole number: "1234", or as some programs write
// it, "1234.0" or "1.234E3".
std::optional<std::uint64_t> WholeNumber(const std::string& text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (!(value >= 0 && value < 9.0e18) || value != std::floor(value)) return std::nullopt;
  return static_cast<std::uint64_t>(value);
}

bool IsSha256(const std::string& text) {
  return text.size() == 64 && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c); });
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Files the kernel makes up as they are read (/proc/kmsg, /proc/kcore,
// /sys/...) stand as regular files, but hold no stored bytes: one may wait
// for ever, another claim terabytes. No source is one of them.
bool OnKernelFilesystem(const std::string& path) {
  struct statfs fs {};
  if (::statfs(path.c_str(), &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
      return true;
    default:
      return false;
  }
}

// A regular file stored on a disk, the only kind of file a check reads.
bool IsStoredFile(const std::string& path, struct stat& st) {
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !OnKernelFilesystem(path);
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// The SHA-256 of the first `size` bytes of an open file, the size stat gave
// it: a file that grows meanwhile is taken as it was, one that shrinks ends
// early and so differs. A read that would block waits kLongestWait at most
// in all. Throws FileError.
std::string Sha256Of(int fd, std::uint64_t size, const std::string& shownPath) {
  Sha256 hash;
  const auto piece = std::make_unique_for_overwrite<char[]>(kHashPiece);
  const auto deadline = std::chrono::steady_clock::now() + kLongestWait;
  for (std::uint64_t left = size; left > 0;) {
    const ssize_t got = ::read(fd, piece.get(), static_cast<size_t>(std::min<std::uint64_t>(left, kHashPiece)));
    if (got > 0) {
      hash.Add(std::string_view(piece.get(), static_cast<size_t>(got)));
      left -= static_cast<std::uint64_t>(got);
      continue;
    }
    if (got == 0) break;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) throw MakeFileError("Ошибка чтения файла", shownPath, errno);
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd ready{fd, POLLIN, 0};
    if (wait.count() <= 0 || ::poll(&ready, 1, static_cast<int>(wait.count())) == 0)
      throw FileError("Ошибка чтения файла \"" + shownPath + "\". Файл не отдает данные");
  }
  return hash.Hex();
}

// A name taken from the workbook names a file in the folder, never a path
// out of it.
std::string PlainName(const std::string& name) {
  const std::string base = std::filesystem::path(name).filename().string();
  return base == "." || base == ".." ? std::string() : base;
}

// The path as recorded, and as the Cyrillic code page writes it: a file
// whose name is in that code page was recorded as the text it reads as.
std::vector<std::string> Spellings(const std::string& path) {
  std::vector<std::string> spellings{path};
  if (const auto cp1251 = Utf8ToCp1251(path); cp1251 && *cp1251 != path) spellings.push_back(*cp1251);
  return spellings;
}

}  // namespace

std::vector<RecordedSource> ReadRecordedSources(const std::string& workbookPath) {
  sheet::XlsxReader workbook(workbookPath);
  const std::optional<sheet::SheetTexts> cells = workbook.Sheet(kInfoSheetName, kMaxRows, kMaxColumns);
  if (!cells)
    throw NoSourcesTableError("В книге \"" + workbookPath + "\" нет листа \"" + std::string(kInfoSheetName) + "\"");

  // The caption row: the first that names both the path and the hash column.
  int captionRow = 0, nameColumn = 0, fileColumn = 0, pathColumn = 0, sizeColumn = 0, hashColumn = 0;
  for (const auto& [at, cell] : *cells) {
    const int row = at.first;
    const std::string& text = cell;
    if (captionRow && row != captionRow) break;
    if (text == kSourcePathCaption || text == kSourceHashCaption) {
      const auto columnOf = [&](const char* caption) {
        for (int c = 1; c <= kMaxColumns; ++c)
          if (CellAt(*cells, row, c) == caption) return c;
        return 0;
      };
      if (columnOf(kSourcePathCaption) && columnOf(kSourceHashCaption)) {
        captionRow = row;
        nameColumn = columnOf(kSourceNameCaption);
        fileColumn = columnOf(kSourceFileCaption);
        pathColumn = columnOf(kSourcePathCaption);
        sizeColumn = columnOf(kSourceSizeCaption);
        hashColumn = columnOf(kSourceHashCaption);
      }
    }
  }
  if (!captionRow)
    throw NoSourcesTableError("На листе \"" + std::string(kInfoSheetName) + "\" книги \"" + workbookPath +
                              "\" нет таблицы источников");

  // The cells of a row may all show one shared text: each copy is counted.
  sheet::TextBudget budget(kTableBudget, "Таблица источников на листе \"" + std::string(kInfoSheetName) + "\" книги \"" +
                                             workbookPath + "\" больше допустимого: более 8 МБ");
  std::vector<RecordedSource> sources;
  for (int row = captionRow + 1; row <= kMaxRows; ++row) {
    const std::string& name = CellAt(*cells, row, nameColumn);
    const std::string& file = CellAt(*cells, row, fileColumn);
    const std::string& path = CellAt(*cells, row, pathColumn);
    const std::string& hash = CellAt(*cells, row, hashColumn);
    if (name.empty() && file.empty() && path.empty() && hash.empty()) break;
    budget.Take(kCostOfARow + name.size() + file.size() + path.size() + hash.size());
    sources.push_back({name, file, path, hash, WholeNumber(CellAt(*cells, row, sizeColumn))});
  }
  return sources;
}

SourceChecker::SourceChecker(const std::string& workbookPath, std::string folder)
    : workbookFolder_(std::filesystem::path(workbookPath).parent_path().string()), folder_(std::move(folder)) {}

const SourceChecker::Hashed& SourceChecker::HashOf(const std::string& path, const struct stat& st) {
  const auto key = std::make_pair(st.st_dev, st.st_ino);
  if (const auto known = hashed_.find(key); known != hashed_.end()) return known->second;
  Hashed& hashed = hashed_[key];
  try {
    // Without waiting on opening, should the name meanwhile stand for a pipe.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) throw MakeFileError("Не удается открыть файл", DecodeText(path), errno);
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != st.st_dev ||
        opened.st_ino != st.st_ino)
      throw FileError("Не удается открыть файл \"" + DecodeText(path) + "\". Файл заменен во время проверки");
    hashed.sha256 = Sha256Of(fd.get(), static_cast<std::uint64_t>(opened.st_size), DecodeText(path));
  } catch (const FileError& e) {
    hashed.failure = e.what();
  }
  return hashed;
}

SourceCheck SourceChecker::Check(const RecordedSource& source) {
  std::string recordedPath = source.path;
  if (!recordedPath.empty() && std::filesystem::path(recordedPath).is_relative() && !workbookFolder_.empty())
    recordedPath = (std::filesystem::path(workbookFolder_) / recordedPath).string();
  std::vector<std::string> candidates = recordedPath.empty() ? std::vector<std::string>() : Spellings(recordedPath);
  if (!folder_.empty()) {
    std::string name = PlainName(source.fileName);
    if (name.empty()) name = PlainName(source.path);
    if (!name.empty())
      for (const std::string& spelling : Spellings((std::filesystem::path(folder_) / name).string()))
        candidates.push_back(spelling);
  }
  const bool recorded = IsSha256(source.sha256);
  SourceCheck check;
  check.checkedPath = source.path;
  bool found = false;
  for (const std::string& candidate : candidates) {
    struct stat st {};
    if (!IsStoredFile(candidate, st)) continue;
    // A file of another size is another file: it need not be read to tell.
    const bool sameSize = !source.size || static_cast<std::uint64_t>(st.st_size) == *source.size;
    const Hashed* hashed = recorded && sameSize ? &HashOf(candidate, st) : nullptr;
    if (hashed && hashed->sha256 == Lower(source.sha256)) return {SourceState::Matches, DecodeText(candidate), {}};
    if (!found) {
      found = true;
      check.state = SourceState::Changed;
      check.checkedPath = DecodeText(candidate);
      check.note = !recorded ? "в отчете нет суммы SHA-256 этого файла" : hashed ? hashed->failure : std::string();
    }
  }
  return check;
}

const char* SourceStateText(SourceState state) {
  switch (state) {
    case SourceState::Matches: return "совпадает";
    case SourceState::Changed: return "изменен";
    case SourceState::NotFound: return "не найден";
  }
  return "";
}

}  // namespace vx
