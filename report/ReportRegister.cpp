/*
 * Keeps a register file as a chain of JSON lines: AppendToRegister adds a line holding the hash of
 * the one before, ReadRegister reads the lines back with both the stated and the actual hash, and
 * CheckRegisteredFiles compares the listed files with the disk. The hash covers a line's bytes
 * without its line end; LastLine and ReadRegister must agree on this, or sound lines would look
 * unchained. Appending depends on its order: lock, hash the last line, write, flush, unlock.
 */
#include "report/ReportRegister.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unordered_map>

#include "common/Sha256.h"
#include "common/TextFile.h"
#include "common/Version.h"
#include "report/FactsJson.h"
#include "report/ReportInfo.h"

namespace vx {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QJsonValue& value) { return value.toString().toStdString(); }

// Gives system errors the wording of a FileError but the type RegisterError, the one type callers
// of the register have to catch for them.
[[noreturn]] void Fail(const std::string& what, const std::string& path, int error) {
  throw RegisterError(MakeFileError(what, path, error).what());
}

QJsonArray FilesJson(const std::vector<RegisteredFile>& files) {
  QJsonArray list;
  for (const RegisteredFile& f : files) list.append(QJsonObject{{"path", Q(f.path)}, {"sha256", Q(f.sha256)}});
  return list;
}

// A value that is no array gives an empty list, and a missing path or hash an empty string, so an
// incomplete line still reads as a record.
std::vector<RegisteredFile> FilesOf(const QJsonValue& value) {
  std::vector<RegisteredFile> files;
  for (const QJsonValue& item : value.toArray())
    files.push_back({S(item.toObject()["path"]), S(item.toObject()["sha256"])});
  return files;
}

std::optional<std::time_t> TimeOf(const QJsonValue& value) {
  const QDateTime t = QDateTime::fromString(value.toString(), Qt::ISODate);
  if (!t.isValid()) return std::nullopt;
  return static_cast<std::time_t>(t.toSecsSinceEpoch());
}

// The setup goes in as a JSON object, not as a quoted string, and is left out when the record has
// none. QJsonObject keeps its keys sorted, so the order of the assignments here does not show in
// the line.
std::string LineOf(const RegisterRecord& record, const std::string& previous) {
  QJsonObject line;
  line["time"] = Q(IsoMoment(record.time));
  line["action"] = Q(record.action);
  line["login"] = Q(record.login);
  line["computer"] = Q(record.computer);
  line["program"] = Q(record.program);
  if (!record.setupJson.empty())
    line["setup"] = QJsonDocument::fromJson(QByteArray::fromStdString(record.setupJson)).object();
  line["sources"] = FilesJson(record.sources);
  line["files"] = FilesJson(record.files);
  QJsonArray signers;
  for (const RegisteredSigner& s : record.signers)
    signers.append(QJsonObject{{"name", Q(s.name)}, {"meaning", Q(s.meaning)}, {"time", Q(IsoMoment(s.time))}});
  line["signers"] = signers;
  line["previous"] = Q(previous);
  // Compact JSON holds no line break: a line end in a text is written "\n".
  return QJsonDocument(line).toJson(QJsonDocument::Compact).toStdString();
}

// Only a valid time and a textual action are required; other fields missing from the line come out
// empty. `previous` is set on success alone, so a line that is no record leaves the caller's
// string as it was.
std::optional<RegisterRecord> RecordOf(const std::string& text, std::string& previous) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  const QJsonObject o = document.object();
  const std::optional<std::time_t> time = TimeOf(o["time"]);
  if (!time || !o["action"].isString()) return std::nullopt;
  RegisterRecord record;
  record.action = S(o["action"]);
  record.time = *time;
  record.login = S(o["login"]);
  record.computer = S(o["computer"]);
  record.program = S(o["program"]);
  if (o["setup"].isObject())
    record.setupJson = QJsonDocument(o["setup"].toObject()).toJson(QJsonDocument::Indented).toStdString();
  record.sources = FilesOf(o["sources"]);
  record.files = FilesOf(o["files"]);
  for (const QJsonValue& item : o["signers"].toArray()) {
    const QJsonObject s = item.toObject();
    // A signer whose time cannot be read is kept, with the time 0.
    record.signers.push_back({S(s["name"]), S(s["meaning"]), TimeOf(s["time"]).value_or(0)});
  }
  previous = S(o["previous"]);
  return record;
}

// One call may take only part of the bytes: of 100 with 60 taken, the loop goes on with the
// remaining 40. A call interrupted by a signal is repeated.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// The SHA-256 of the file's last line (a torn one as it stands) and whether
// that line lacks its end; read backwards from the end in pieces.
std::pair<std::string, bool> LastLine(int fd, const std::string& path) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) Fail("Не удается прочесть реестр отчетов", path, errno);
  const off_t size = st.st_size;
  // An empty register gives an empty hash, which ReadRegister likewise expects of the first line.
  if (size == 0) return {"", false};
  char last = 0;
  // A short read sets no errno, so EIO stands in where errno is 0.
  if (::pread(fd, &last, 1, size - 1) != 1) Fail("Не удается прочесть реестр отчетов", path, errno ? errno : EIO);
  const bool torn = last != '\n';
  // The line end is kept out of the hash. For "a\nbc\n", size is 5 and end 4; the search below
  // finds the line end at 1, so start is 2 and "bc" is hashed.
  const off_t end = torn ? size : size - 1;
  off_t start = end;
  constexpr off_t kPiece = 65536;
  std::string piece;
  // Looks for the line end before the last line, 64 KiB at a time from the back. If there is none,
  // start reaches 0 and the whole file is one line.
  while (start > 0) {
    const off_t from = std::max<off_t>(0, start - kPiece);
    piece.resize(static_cast<size_t>(start - from));
    if (::pread(fd, piece.data(), piece.size(), from) != static_cast<ssize_t>(piece.size()))
      Fail("Не удается прочесть реестр отчетов", path, errno ? errno : EIO);
    const size_t newline = piece.rfind('\n');
    if (newline != std::string::npos) {
      start = from + static_cast<off_t>(newline) + 1;
      break;
    }
    start = from;
  }
  Sha256 hash;
  // Hashed forwards in pieces again, so that a long line is never held whole in memory.
  for (off_t at = start; at < end; at += kPiece) {
    piece.resize(static_cast<size_t>(std::min(kPiece, end - at)));
    if (::pread(fd, piece.data(), piece.size(), at) != static_cast<ssize_t>(piece.size()))
      Fail("Не удается прочесть реестр отчетов", path, errno ? errno : EIO);
    hash.Add(piece);
  }
  return {hash.Hex(), torn};
}

// Holds the register open and locked; the lock goes with the descriptor,
// also when the run is killed.
class LockedRegister {
 public:
  explicit LockedRegister(const std::string& path) : path_(path) {
    // Opened for reading too, as LastLine reads through the same descriptor. O_APPEND puts each
    // write at the end of the file, and O_CLOEXEC keeps a started program from inheriting the
    // descriptor and with it the lock.
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd_ < 0) Fail("Не удается открыть реестр отчетов", path, errno);
    // Waits until another run lets go of the register; a signal only restarts the wait.
    while (::flock(fd_, LOCK_EX) != 0)
      if (errno != EINTR) Fail("Не удается занять реестр отчетов", path, errno);
  }
  ~LockedRegister() { ::close(fd_); }
  LockedRegister(const LockedRegister&) = delete;
  LockedRegister& operator=(const LockedRegister&) = delete;
  int Fd() const { return fd_; }

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace

RegisterRecord NewRegisterRecord(const std::string& action) {
  RegisterRecord record;
  record.action = action;
  record.time = std::time(nullptr);
  record.login = LoginName();
  record.computer = ComputerName();
  record.program = ProgramNameAndVersion();
  return record;
}

void AppendToRegister(const std::string& path, const RegisterRecord& record) {
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // An error here is not reported at once: if the folder is really missing, opening the register
  // fails and names the file.
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  // Must come before LastLine and last until the write is done. Otherwise two runs could hash the
  // same last line, and the second line written would not follow from the first.
  const LockedRegister locked(path);
  const auto [previous, torn] = LastLine(locked.Fd(), path);
  // A torn line is ended first, so that this one stands on its own.
  std::string line(torn ? 1 : 0, '\n');
  line += LineOf(record, previous);
  line += '\n';
  if (!WriteAll(locked.Fd(), line)) Fail("Ошибка записи в реестр отчетов", path, errno ? errno : EIO);
  // Asks the system to put the line on the disk before the function returns, still under the lock.
  if (::fdatasync(locked.Fd()) != 0) Fail("Ошибка записи в реестр отчетов", path, errno);
}

std::vector<RegisterLine> ReadRegister(const std::string& path) {
  std::vector<RegisterLine> lines;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    // No register yet means no reports, not an error.
    if (errno == ENOENT) return lines;
    Fail("Не удается открыть реестр отчетов", path, errno);
  }
  std::string text;
  bool tooLong = false;
  auto hash = std::make_unique<Sha256>();
  std::string previousActual;
  // Closes the line gathered so far. Its own hash becomes previousActual for the next line, and
  // text, flag and hash start afresh.
  const auto finish = [&](bool ended) {
    RegisterLine line;
    line.number = lines.size() + 1;
    line.previousActual = previousActual;
    // An overlong line gets no record, yet its hash covers all its bytes, so the line after it can
    // still be chained.
    if (!tooLong) line.record = RecordOf(text, line.previousGiven);
    line.complete = ended && line.record.has_value();
    previousActual = hash->Hex();
    lines.push_back(std::move(line));
    text.clear();
    tooLong = false;
    hash = std::make_unique<Sha256>();
  };
  try {
    // Pieces end anywhere, so text and hash carry a line on from one piece to the next until its
    // line end comes.
    ForEachPiece(path, [&](std::string_view piece) {
      while (!piece.empty()) {
        const size_t newline = piece.find('\n');
        const std::string_view part = piece.substr(0, newline);
        hash->Add(part);
        if (!tooLong && text.size() + part.size() <= kMaxRegisterLine) text.append(part);
        else tooLong = true;
        if (newline == std::string_view::npos) break;
        finish(true);
        piece.remove_prefix(newline + 1);
      }
    });
  } catch (const FileError& e) {
    throw RegisterError(e.what());
  }
  // Bytes left after the last line end are a torn line. A file that ends properly leaves nothing
  // here, and no extra line is added.
  if (!text.empty() || tooLong) finish(false);
  return lines;
}

std::vector<RegisteredFileCheck> CheckRegisteredFiles(const std::vector<RegisterLine>& lines) {
  // The newest entry of each path, in the order the paths first appear.
  std::vector<RegisteredFileCheck> checks;
  std::vector<std::string> hashes;
  std::unordered_map<std::string, size_t> index;
  for (const RegisterLine& line : lines) {
    if (!line.record) continue;
    for (const auto* list : {&line.record->sources, &line.record->files})
      for (const RegisteredFile& file : *list) {
        const auto [at, added] = index.emplace(file.path, checks.size());
        if (added) {
          // NotFound is the starting state and stays when the path is gone or is no regular file.
          checks.push_back({file.path, line.number, SourceState::NotFound});
          hashes.push_back(file.sha256);
        } else {
          checks[at->second].line = line.number;
          hashes[at->second] = file.sha256;
        }
      }
  }
  for (size_t i = 0; i < checks.size(); ++i) {
    struct stat st {};
    if (::stat(checks[i].path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    std::string hash;
    try {
      hash = FileSha256Hex(checks[i].path);
    } catch (const std::exception&) {
    }
    // A file that exists but cannot be read leaves the hash empty and so counts as changed.
    checks[i].state = !hash.empty() && hash == hashes[i] ? SourceState::Matches : SourceState::Changed;
  }
  return checks;
}

}  // namespace vx
