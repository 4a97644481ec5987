#include "common/OutputFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <filesystem>

namespace vx {
namespace {

std::string ParentDirectory(const std::string& path) {
  const std::filesystem::path p(path);
  return p.has_parent_path() ? p.parent_path().string() : std::string(".");
}

std::string FileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// The file a chain of symbolic links ends in, as a path; the path itself
// when it is no link or names nothing yet. A link to nothing gives the place
// it points to, where the new file is then made.
std::string FinalTarget(const std::string& path, const std::string& what) {
  std::string current = path;
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    char link[PATH_MAX];
    const ssize_t n = ::readlink(current.c_str(), link, sizeof link);
    if (n < 0) throw MakeFileError(what, path, errno);
    if (static_cast<size_t>(n) >= sizeof link) throw MakeFileError(what, path, ENAMETOOLONG);
    const std::string text(link, static_cast<size_t>(n));
    current = text.starts_with('/') ? text : ParentDirectory(current) + "/" + text;
  }
  throw MakeFileError(what, path, ELOOP);
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

void SyncDirectory(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// A pipe or a device is written into as it is: it has no place beside it
// for a new file, and replacing it would take it away from its readers.
void WriteInto(const std::string& path, std::string_view bytes, const std::string& what) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw MakeFileError(what, path, errno);
  const bool written = WriteAll(fd, bytes);
  const int error = errno;
  const bool closed = ::close(fd) == 0;
  if (!written) throw MakeFileError(what, path, error ? error : EIO);
  if (!closed && errno != EINTR) throw MakeFileError(what, path, errno);
}

}  // namespace

PendingFile::PendingFile(std::string target, std::string what, FilePlacing placing, bool named)
    : shown_(std::move(target)), what_(std::move(what)), placing_(placing) {
  target_ = placing_ == FilePlacing::ReplaceTarget ? FinalTarget(shown_, what_) : shown_;
  struct stat st {};
  if (::lstat(target_.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) FailErrno(EISDIR);
    // A device or a pipe would be replaced by a regular file, taken from
    // whoever uses it.
    if (!S_ISREG(st.st_mode)) Fail("Указанный путь не является обычным файлом");
  }
  if (named || !OpenUnnamed()) CreateNamed();
}

PendingFile::~PendingFile() {
  if (!committed_ && !unnamed_ && !temp_.empty()) ::unlink(temp_.c_str());
  if (fd_ >= 0) ::close(fd_);  // an unnamed file goes with it
}

std::string PendingFile::HiddenName() const {
  static std::atomic<unsigned> counter{0};
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  return ParentDirectory(target_) + "/." + FileNameOf(target_) + "." + std::to_string(::getpid()) + "-" +
         std::to_string(counter++) + "-" + std::to_string(stamp % 1000000) + ".tmp";
}

// Libraries open the file by path: the unnamed one is reached through the
// process' own descriptor table. Where the file system cannot make unnamed
// files, or that table is not there, the named way is taken.
bool PendingFile::OpenUnnamed() {
  const int fd = ::open(ParentDirectory(target_).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  const int reopened = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (reopened < 0) {
    ::close(fd);
    return false;
  }
  ::close(reopened);
  fd_ = fd;
  unnamed_ = true;
  temp_ = path;
  return true;
}

void PendingFile::CreateNamed() {
  for (int attempt = 0;; ++attempt) {
    temp_ = HiddenName();
    // Created by us with the usual permissions, so that a library writes
    // into a file nobody else could have placed there.
    fd_ = ::open(temp_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) break;
    if (errno != EEXIST || attempt > 100) {
      const int error = errno;
      temp_.clear();
      FailErrno(error);
    }
  }
  tempRegistered_ = std::make_unique<UnfinishedFile>(temp_, fd_);
}

void PendingFile::Write(std::string_view bytes) {
  if (!WriteAll(fd_, bytes)) FailErrno(errno ? errno : EIO);
}

void PendingFile::Fail(const std::string& reason) const { throw FileError(what_ + " \"" + shown_ + "\". " + reason); }

void PendingFile::FailErrno(int error) const { throw MakeFileError(what_, shown_, error); }

void PendingFile::Commit() {
  if (placing_ != FilePlacing::NewName) {
    // The new file keeps the permissions (and, where the program may give
    // it, the owner) of the one it replaces.
    struct stat st {};
    if (::lstat(target_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      ::fchmod(fd_, st.st_mode & 07777);
      if (::geteuid() == 0 && ::fchown(fd_, st.st_uid, st.st_gid) != 0) {
        // Kept as root's: no worse than a new file.
      }
    }
  }
  if (::fsync(fd_) != 0) FailErrno(errno);
  if (placing_ == FilePlacing::NewName) PlaceAsNew();
  else PlaceOver();
  committed_ = true;
  tempRegistered_.reset();
  SyncDirectory(ParentDirectory(target_));
}

void PendingFile::PlaceOver() {
  if (!unnamed_) {
    if (::rename(temp_.c_str(), target_.c_str()) != 0) FailErrno(errno);
    return;
  }
  // Named only now that it is complete: hidden beside the target for the
  // moment it takes to move it over.
  std::string hidden;
  std::unique_ptr<UnfinishedFile> hiddenRegistered;  // from before it has the name: see PlaceAsNew
  for (int attempt = 0;; ++attempt) {
    hidden = HiddenName();
    hiddenRegistered = std::make_unique<UnfinishedFile>(hidden, fd_);
    if (::linkat(AT_FDCWD, temp_.c_str(), AT_FDCWD, hidden.c_str(), AT_SYMLINK_FOLLOW) == 0) break;
    if (errno != EEXIST || attempt > 100) FailErrno(errno);
  }
  if (::rename(hidden.c_str(), target_.c_str()) != 0) {
    const int error = errno;
    ::unlink(hidden.c_str());
    FailErrno(error);
  }
}

// The name is taken in one step that fails when anything has it already:
// two runs that chose the same name cannot both get it.
void PendingFile::PlaceAsNew() {
  // Registered before the name is taken, so that no moment passes with the
  // name taken and not registered; the registration removes the name only
  // while it is this file, never another's.
  placed_ = std::make_unique<UnfinishedFile>(target_, fd_);
  int error = 0;
  if (unnamed_) {
    if (::linkat(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) != 0) error = errno;
  } else if (::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) != 0) {
    error = errno;
    if (error == EINVAL || error == ENOSYS) {
      // A file system that cannot rename without replacing: a second name
      // for the file, which fails just the same when the name is taken.
      error = ::link(temp_.c_str(), target_.c_str()) == 0 ? 0 : errno;
      if (error == 0) ::unlink(temp_.c_str());
    }
  }
  if (error != 0) placed_.reset();
  if (error == EEXIST) throw FileExistsError(MakeFileError(what_, shown_, error).what());
  if (error != 0) FailErrno(error);
}

void WriteUserFile(const std::string& path, std::string_view bytes, const std::string& what) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) throw MakeFileError(what, path, EISDIR);
    if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) return WriteInto(path, bytes, what);
  } else if (errno == ELOOP) {
    throw MakeFileError(what, path, ELOOP);
  }
  PendingFile file(path, what, FilePlacing::ReplaceTarget);
  file.Write(bytes);
  file.Commit();
}

}  // namespace vx
