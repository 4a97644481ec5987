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
// without a lock and without allocating; a name is registered only once the
// file is the run's own (never before it took the name exclusively), so that
// an interrupt cannot remove a file of another run.
class UnfinishedFile {
 public:
  explicit UnfinishedFile(const std::string& path);
  ~UnfinishedFile();
  UnfinishedFile(const UnfinishedFile&) = delete;
  UnfinishedFile& operator=(const UnfinishedFile&) = delete;

 private:
  int slot_ = -1;  // -1: there was no room, or the path is too long to hold
};

// The names registered now (tests).
int UnfinishedFileCount();

}  // namespace vx
