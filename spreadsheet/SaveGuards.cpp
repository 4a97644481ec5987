// Guards around a save: the numeric locale for the library, and the new file
// written beside its target and given its name only when complete.
#include <locale.h>

#include "common/OutputFile.h"
#include "spreadsheet/EngineInternal.h"

namespace vx::sheet {

NumericLocaleGuard::NumericLocaleGuard() {
  const locale_t current = duplocale(uselocale(static_cast<locale_t>(nullptr)));
  if (!current) return;
  // On success newlocale takes over current, which must then not be freed separately. On failure
  // it is still ours, hence the freelocale in the branch below.
  const locale_t c = newlocale(LC_NUMERIC_MASK, "C", current);
  if (!c) {
    freelocale(current);
    return;
  }
  cLocale_ = c;
  previous_ = uselocale(c);
}

// A null cLocale_ means the constructor gave up and changed nothing, so there is nothing to
// restore.
NumericLocaleGuard::~NumericLocaleGuard() {
  if (!cLocale_) return;
  uselocale(static_cast<locale_t>(previous_));
  freelocale(static_cast<locale_t>(cLocale_));
}

FileReplacement::FileReplacement(std::string target, std::string what, FilePlacing placing, bool named) {
  try {
    file_ = std::make_unique<PendingFile>(std::move(target), std::move(what), placing, named);
  } catch (const FileError& e) {
    throw SheetError(e.what());
  }
}

// Errors of the pending file leave as sheet errors with the same message. A name already taken
// gets its own type, so that callers can tell this case apart.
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
