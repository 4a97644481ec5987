#pragma once
// Files the program writes: each is complete under its name or not there at
// all. The new bytes go to a file beside the target that has no name (or a
// hidden name of its own where the file system cannot make unnamed files)
// and take the target's name only when complete, so that a reader never sees
// half a file and a failure leaves an earlier file as it was.
#include <memory>
#include <string>
#include <string_view>

#include "common/TextFile.h"
#include "common/UnfinishedFiles.h"

namespace vx {

// The name a new file was to take was taken first, by another run or by
// anyone.
class FileExistsError : public FileError {
 public:
  using FileError::FileError;
};

// How a finished file takes its name.
enum class FilePlacing {
  // Over the file of that name, if any, keeping its permissions; a symbolic
  // link of that name is replaced, never followed: a name the program chose
  // in a folder others write in cannot be turned into a way to write
  // elsewhere.
  Replace,
  // As Replace, but a symbolic link is followed and its target replaced: a
  // path a user names, as the shell would follow it.
  ReplaceTarget,
  // Only where no file has the name, not even a link to nothing: one run
  // reserves a name against every other at the moment it takes it.
  // FileExistsError when it is taken.
  NewName,
};

class PendingFile {
 public:
  // `what` starts the error texts ("Не удается сохранить книгу"); errors
  // name `target` as given, the path the user knows. With `named`, the new
  // file has a hidden name from the start (as where the file system cannot
  // make unnamed files). Throws FileError for a target that is a directory
  // or another file that is no regular file, or a folder it cannot write in.
  PendingFile(std::string target, std::string what, FilePlacing placing = FilePlacing::Replace, bool named = false);
  ~PendingFile();  // a file not committed goes
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // Where the new file is opened for writing and reading by path
  // ("/proc/self/fd/N" while it has no name).
  const std::string& TempPath() const { return temp_; }
  const std::string& Target() const { return shown_; }
  // Appends to the new file.
  void Write(std::string_view bytes);
  // Flushes the new file to disk and gives it the target's name.
  void Commit();
  // After a commit under a new name: the file registered as unfinished from
  // the moment it took the name, for a caller that finishes it later.
  std::unique_ptr<UnfinishedFile> TakeUnfinished() { return std::move(placed_); }
  [[noreturn]] void FailErrno(int error) const;
  [[noreturn]] void Fail(const std::string& reason) const;

 private:
  bool OpenUnnamed();
  void CreateNamed();
  std::string HiddenName() const;
  void PlaceOver();
  void PlaceAsNew();

  std::string shown_, target_, what_, temp_;
  FilePlacing placing_;
  int fd_ = -1;           // the new file, held open until it is placed
  bool unnamed_ = false;  // it has no name until it is placed
  bool committed_ = false;
  std::unique_ptr<UnfinishedFile> tempRegistered_;  // a named temporary file
  std::unique_ptr<UnfinishedFile> placed_;          // the file under its new name
};

// Writes `bytes` to a path a user named for output: a FIFO or a character
// device is written into (a full device gives its error), a symbolic link is
// followed and its target replaced whole, a regular file (or none) replaced
// whole; a directory or another special file is refused. Throws FileError,
// its text beginning with `what`.
void WriteUserFile(const std::string& path, std::string_view bytes, const std::string& what);

}  // namespace vx
