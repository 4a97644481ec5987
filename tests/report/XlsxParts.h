#pragma once
// Reads back a saved workbook for the report tests: the parts of the .xlsx
// package, the cells of a sheet with shared strings resolved, and number
// formats by cell.
#include <map>
#include <string>
#include <vector>

namespace vx::test {

// "E3" for row 3, column 5.
std::string A1(int row, int column);

struct XlsxCell {
  std::string type;   // "n" number, "s" text (shared or inline), "" blank styled cell
  std::string value;  // the number as written, or the text
  int style = 0;
};

class XlsxBook {
 public:
  explicit XlsxBook(std::string path);

  // The part's XML; empty when the package has no such part.
  std::string Part(const std::string& name) const;
  std::vector<std::string> SheetNames() const;
  // Cells of the n-th sheet (1-based, workbook order), by A1 reference.
  std::map<std::string, XlsxCell> Cells(int sheet) const;
  std::string SheetXml(int sheet) const;
  std::string ChartXml() const;  // the first chart part, empty when none
  // Number format code of a cell's style ("General" when it has none).
  std::string NumberFormat(const XlsxCell& cell) const;

 private:
  std::string path_;
};

// Every `<tag ...>...</tag>` (or self-closing) element of `xml`, whole.
std::vector<std::string> Elements(const std::string& xml, const std::string& tag);
// The value of attribute `name` in the first tag of `element`; empty if none.
std::string Attribute(const std::string& element, const std::string& name);

}  // namespace vx::test
