#pragma once

namespace vx::sheet {

// Keeps LC_NUMERIC at "C" for this thread while it lives: the library prints
// numbers with printf, and a decimal comma there corrupts the file.
class NumericLocaleGuard {
 public:
  NumericLocaleGuard();
  ~NumericLocaleGuard();
  NumericLocaleGuard(const NumericLocaleGuard&) = delete;
  NumericLocaleGuard& operator=(const NumericLocaleGuard&) = delete;
 private:
  void* cLocale_ = nullptr;
  void* previous_ = nullptr;
};

}  // namespace vx::sheet
