#pragma once
// Saving a workbook as .xlsx: the new file written beside its target and
// given its name only when complete.
#include <cstdint>
#include <memory>
#include <string>

#include "common/OutputFile.h"
#include "spreadsheet/Workbook.h"

namespace vx::sheet {

// A new file written beside its target and given its name only when
// complete (PendingFile), with the engine's errors: a failure at any point, a
// kill included, leaves the earlier file as it was and no partial file
// behind. `what` starts the error text ("Не удается сохранить книгу"); errors
// name the target, the only file the user knows.
class FileReplacement {
 public:
  FileReplacement(std::string target, std::string what, FilePlacing placing = FilePlacing::Replace,
                  bool named = false);
  // Where the new file is opened for writing and reading ("/proc/self/fd/N"
  // while it has no name).
  const std::string& TempPath() const { return file_->TempPath(); }
  const std::string& Target() const { return file_->Target(); }
  // Flushes the new file to disk and gives it the target's name; with
  // FilePlacing::NewName, FileTakenError when the name was taken first.
  void Commit();
  std::unique_ptr<UnfinishedFile> TakeUnfinished() { return file_->TakeUnfinished(); }
  [[noreturn]] void Fail(const std::string& reason) const;
  [[noreturn]] void FailErrno(int error) const;
 private:
  std::unique_ptr<PendingFile> file_;
};

// How a save writes the cells: by default our sheet data writer; the
// library's own cell writing is the reference form that tests compare with.
struct SaveOptions {
  bool cellsThroughLibrary = false;
  // Sizes and offsets from here on are written in the ZIP64 form (lowered
  // only by tests).
  std::uint64_t zip64From = 0xFFFFFFFF;
  // The new file under a hidden name from the start, as where the file
  // system cannot make unnamed files (tests).
  bool namedTemporary = false;
  // Over an earlier file of the name, or only under a name nobody has.
  FilePlacing placing = FilePlacing::Replace;
};

// Writes `workbook` to `path` as .xlsx, replacing the file only when the new
// one is complete. Throws SheetError (FileTakenError for a name taken first).
// Under a new name, returns the file's registration as unfinished.
std::unique_ptr<UnfinishedFile> SaveWorkbookFile(Workbook& workbook, const std::string& path,
                                                 const SaveOptions& options = {});

}  // namespace vx::sheet
