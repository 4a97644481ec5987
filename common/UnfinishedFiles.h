#pragma once
// Files a run has begun under a name a user reads but not yet finished: the
// workbook between its first and its final save, a temporary file with a
// name of its own. A run interrupted by TERM, INT or HUP removes them before
// the process ends, so that an empty or half-written report is never left
// behind. KILL cannot be caught: what it leaves is the workbook of the first
// save (and a temporary file only where the file system has no unnamed
// files).
#include <string>

namespace vx {

// Installs, once per process, the handlers of TERM, INT and HUP that remove
// the unfinished files and then end the process as the signal would have
// (a signal the process was started to ignore stays ignored), and ignores
// SIGXFSZ, so that a write past the file-size limit fails with a message
// instead of killing the process. The program and vexplot-report call it
// before anything else.
void InstallInterruptCleanup();

// One unfinished file, while the object lives. The handler reads the names
// without a lock and without allocating, and removes a name only while it
// still is the file registered (the same file on the same device): a name
// may be registered before the run has taken it, or stay registered after a
// finished file replaced it, and neither an interrupt then nor another run's
// file of that name is ever removed.
class UnfinishedFile {
 public:
  // The file open as `fd`, under `path`.
  UnfinishedFile(const std::string& path, int fd);
  // The file that has `path` now.
  explicit UnfinishedFile(const std::string& path);
  ~UnfinishedFile();
  UnfinishedFile(const UnfinishedFile&) = delete;
  UnfinishedFile& operator=(const UnfinishedFile&) = delete;

 private:
  void Register(const std::string& path, unsigned long long device, unsigned long long inode);
  int slot_ = -1;  // -1: there was no room, the path is too long, or no such file
};

// The names registered now (tests).
int UnfinishedFileCount();

}  // namespace vx
