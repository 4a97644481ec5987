// Guards around a save: the numeric locale for the library, and the new file
// written beside its target and moved over it only when complete.
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>

#include "common/TextFile.h"
#include "spreadsheet/EngineInternal.h"

namespace vx::sheet {

NumericLocaleGuard::NumericLocaleGuard() {
  const locale_t current = duplocale(uselocale(static_cast<locale_t>(nullptr)));
  if (!current) return;
  const locale_t c = newlocale(LC_NUMERIC_MASK, "C", current);
  if (!c) {
    freelocale(current);
    return;
  }
  cLocale_ = c;
  previous_ = uselocale(c);
}

NumericLocaleGuard::~NumericLocaleGuard() {
  if (!cLocale_) return;
  uselocale(static_cast<locale_t>(previous_));
  freelocale(static_cast<locale_t>(cLocale_));
}

namespace {

std::string ParentDirectory(const std::string& path) {
  const std::filesystem::path p(path);
  return p.has_parent_path() ? p.parent_path().string() : std::string(".");
}

std::string FileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

}  // namespace

FileReplacement::FileReplacement(std::string target, std::string what, bool named)
    : target_(std::move(target)), what_(std::move(what)) {
  struct stat st {};
  if (::stat(target_.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) FailErrno(EISDIR);
  if (named || !OpenUnnamed()) CreateNamed();
}

std::string FileReplacement::HiddenName() const {
  static std::atomic<unsigned> counter{0};
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  return ParentDirectory(target_) + "/." + FileNameOf(target_) + "." + std::to_string(::getpid()) + "-" +
         std::to_string(counter++) + "-" + std::to_string(stamp % 1000000) + ".tmp";
}

// The library and our writers open files by path: the unnamed one is reached
// through the process' own descriptor table. Where the file system cannot
// make unnamed files, or that table is not there, the named way is taken.
bool FileReplacement::OpenUnnamed() {
  const int fd = ::open(ParentDirectory(target_).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  const int reopened = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (reopened < 0) {
    ::close(fd);
    return false;
  }
  ::close(reopened);
  unnamed_ = fd;
  temp_ = path;
  return true;
}

void FileReplacement::CreateNamed() {
  for (int attempt = 0;; ++attempt) {
    temp_ = HiddenName();
    // Created by us with the usual permissions, so that the library writes
    // into a file nobody else could have placed there.
    const int fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return;
    }
    if (errno != EEXIST || attempt > 100) {
      const int error = errno;
      temp_.clear();
      FailErrno(error);
    }
  }
}

FileReplacement::~FileReplacement() {
  if (unnamed_ >= 0) ::close(unnamed_);  // an unnamed file goes with it
  else if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
}

void FileReplacement::Fail(const std::string& reason) const {
  throw SheetError(what_ + " \"" + target_ + "\". " + reason);
}

void FileReplacement::FailErrno(int error) const {
  throw SheetError(MakeFileError(what_, target_, error).what());
}

void FileReplacement::Commit() {
  // Keep the permissions of the file being replaced.
  struct stat st {};
  const bool replacing = ::stat(target_.c_str(), &st) == 0;
  const int fd = unnamed_ >= 0 ? unnamed_ : ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) FailErrno(errno);
  if (replacing) ::fchmod(fd, st.st_mode & 07777);
  const bool synced = ::fsync(fd) == 0;
  const int syncError = errno;
  if (fd != unnamed_) ::close(fd);
  if (!synced) FailErrno(syncError);
  if (unnamed_ >= 0) {
    // Named only now that it is complete: hidden beside the target for the
    // moment it takes to move it over.
    std::string hidden;
    for (int attempt = 0;; ++attempt) {
      hidden = HiddenName();
      if (::linkat(AT_FDCWD, temp_.c_str(), AT_FDCWD, hidden.c_str(), AT_SYMLINK_FOLLOW) == 0) break;
      if (errno != EEXIST || attempt > 100) FailErrno(errno);
    }
    if (::rename(hidden.c_str(), target_.c_str()) != 0) {
      const int error = errno;
      ::unlink(hidden.c_str());
      FailErrno(error);
    }
  } else if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    FailErrno(errno);
  }
  committed_ = true;
  const int dir = ::open(ParentDirectory(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

}  // namespace vx::sheet
