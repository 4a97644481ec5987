#pragma once
// Reading the cells of one sheet of a workbook that any program may have
// written: the package's relationships lead from the workbook to the sheet
// and its shared texts, and every cell comes back as the text it holds (a
// number as the file writes it). The archive is read with our zip reader
// and treated as input from elsewhere: parts are limited in size and read
// as they are inflated, within the bounds of PartXml, only the cells of the
// area asked for are kept, and all texts the reader keeps (names, targets,
// cells' texts) within a budget of bytes.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/SheetError.h"
#include "xlsx/PartXml.h"
#include "zip/ZipReader.h"

namespace vx::sheet {

// The file is no workbook: not a zip archive, or one without a workbook part.
class NotAWorkbookError : public SheetError {
 public:
  using SheetError::SheetError;
};

// A cell's text. The cells that show one shared text hold that text
// together, so that a text used by many cells is kept once.
class CellText {
 public:
  CellText() = default;
  explicit CellText(std::string text) : text_(std::make_shared<const std::string>(std::move(text))) {}
  explicit CellText(std::shared_ptr<const std::string> text) : text_(std::move(text)) {}
  CellText(const char* text) : CellText(std::string(text)) {}  // tables of expected cells
  const std::string& str() const;
  operator const std::string&() const { return str(); }
  friend bool operator==(const CellText& a, const CellText& b) { return a.str() == b.str(); }

 private:
  std::shared_ptr<const std::string> text_;
};

// Cells by (row, column), both from 1.
using SheetTexts = std::map<std::pair<int, int>, CellText>;

class XlsxReader {
 public:
  // A part larger than this is refused.
  static constexpr std::uint64_t kPartLimit = std::uint64_t{64} << 20;
  // The texts the reader keeps, each cell (or name, or relationship)
  // counted with what it costs besides its text: an entry of the map and
  // the text's own block. A report's sheet "Сведения" of a hundred sources
  // keeps well under 1 MB.
  static constexpr std::uint64_t kTextBudget = std::uint64_t{8} << 20;
  static constexpr std::uint64_t kCostOfACell = 128;

  // Throws NotAWorkbookError.
  explicit XlsxReader(const std::string& path);

  // Sheet names in workbook order.
  const std::vector<std::string>& SheetNames() const { return names_; }
  // The cells of the sheet of that name in rows 1..maxRow and columns
  // 1..maxColumn; nullopt when the workbook has no such sheet. Throws
  // NotAWorkbookError for parts that cannot be read.
  std::optional<SheetTexts> Sheet(const std::string& name, int maxRow, int maxColumn);

 private:
  // The part of that name; NotAWorkbookError when the package has none.
  const ZipEntryInfo& Entry(const std::string& name) const;
  struct Relationship {
    std::string id, type, target;
  };
  // The relationships of a part's relationships part; none when it has none.
  std::vector<Relationship> ReadRelationships(const std::string& relsPart);
  std::string path_;
  TextBudget kept_;
  std::unique_ptr<ZipReader> zip_;
  std::vector<std::string> names_;
  std::vector<std::string> sheetParts_;  // by sheet, the part's name in the package
  std::string sharedStringsPart_;        // empty when none
};

// "A1" -> (1, 1), "AB12" -> (12, 28); nullopt for anything else or a cell
// outside the sheet's bounds.
std::optional<std::pair<int, int>> ParseCellReference(const std::string& reference);

}  // namespace vx::sheet
