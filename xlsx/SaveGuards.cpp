// The new file of a save, written beside its target and given its name
// only when complete.
#include "common/OutputFile.h"
#include "common/SheetError.h"
#include "xlsx/Saving.h"

namespace vx::sheet {

FileReplacement::FileReplacement(std::string target, std::string what, FilePlacing placing, bool named) {
  try {
    file_ = std::make_unique<PendingFile>(std::move(target), std::move(what), placing, named);
  } catch (const FileError& e) {
    throw SheetError(e.what());
  }
}

void FileReplacement::Commit() {
  try {
    file_->Commit();
  } catch (const FileExistsError& e) {
    throw FileTakenError(e.what());
  } catch (const FileError& e) {
    throw SheetError(e.what());
  }
}

void FileReplacement::Fail(const std::string& reason) const {
  try {
    file_->Fail(reason);
  } catch (const FileError& e) {
    throw SheetError(e.what());
  }
}

void FileReplacement::FailErrno(int error) const {
  try {
    file_->FailErrno(error);
  } catch (const FileError& e) {
    throw SheetError(e.what());
  }
}

}  // namespace vx::sheet
