#pragma once
// Reading the cells of one sheet of a workbook that any program may have
// written: the package's relationships lead from the workbook to the sheet
// and its shared texts, and every cell comes back as the text it holds (a
// number as the file writes it). The archive is read with our zip reader
// and treated as input from elsewhere: parts are limited in size, and only
// the cells of the area asked for are kept.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "spreadsheet/Spreadsheet.h"
#include "spreadsheet/ZipReader.h"

namespace vx::sheet {

// The file is no workbook: not a zip archive, or one without a workbook part.
class NotAWorkbookError : public SheetError {
 public:
  using SheetError::SheetError;
};

// Cells by (row, column), both from 1.
using SheetTexts = std::map<std::pair<int, int>, std::string>;

class XlsxReader {
 public:
  // A part larger than this is refused.
  static constexpr std::uint64_t kPartLimit = std::uint64_t{64} << 20;

  // Throws NotAWorkbookError.
  explicit XlsxReader(const std::string& path);

  // Sheet names in workbook order.
  const std::vector<std::string>& SheetNames() const { return names_; }
  // The cells of the sheet of that name in rows 1..maxRow and columns
  // 1..maxColumn; nullopt when the workbook has no such sheet. Throws
  // NotAWorkbookError for parts that cannot be read.
  std::optional<SheetTexts> Sheet(const std::string& name, int maxRow, int maxColumn);

 private:
  std::string Part(const std::string& name);
  std::string path_;
  std::unique_ptr<ZipReader> zip_;
  std::vector<std::string> names_;
  std::vector<std::string> sheetParts_;  // by sheet, the part's name in the package
  std::string sharedStringsPart_;        // empty when none
};

// "A1" -> (1, 1), "AB12" -> (12, 28); nullopt for anything else or a cell
// outside the sheet's bounds.
std::optional<std::pair<int, int>> ParseCellReference(const std::string& reference);

}  // namespace vx::sheet
