#pragma once
// The errors of the spreadsheet engine, whichever of its parts refuses or
// fails (the object model, the workbook format, the zip archive, the PDF):
// a caller catches one kind for all of them.
#include <stdexcept>
#include <string>

namespace vx::sheet {

class SheetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A save or an export told to take a name nobody has found it taken.
class FileTakenError : public SheetError {
 public:
  using SheetError::SheetError;
};

// The workbook's own storage beside it (the cells kept aside until the
// save) could not be written, as on a full disk: no source file is to
// blame, and the workbook cannot be finished. `Error()` is the errno.
class WorkbookStorageError : public SheetError {
 public:
  WorkbookStorageError(const std::string& what, int error) : SheetError(what), error_(error) {}
  int Error() const { return error_; }

 private:
  int error_;
};

}  // namespace vx::sheet
