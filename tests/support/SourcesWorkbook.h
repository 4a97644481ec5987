#pragma once
// Workbooks whose sheet "Сведения" holds a sources table as a report's does,
// put together part by part, so that a test can make the workbook no
// program would write: nesting without end, a text shown by thousands of
// cells, parts stored instead of deflated, forged archive fields.
#include <cstdint>
#include <string>
#include <vector>

namespace vx::test {

struct WorkbookPart {
  std::string name, contents;
  bool stored = false;  // as it is, not deflated
};

// A row of the sources table; `size` and `sha256` as the cells hold them.
struct RecordedRow {
  std::string series, file, path, size, sha256;
};

// The package's relationships, the workbook with the one sheet "Сведения",
// its relationships, the sheet and the shared texts. The sheet has the
// table's caption row at row 3 and `rows` under it (texts inline, the size
// as a number), then `moreRows` as XML; `sharedTexts` are the <si> elements.
std::vector<WorkbookPart> SourcesWorkbookParts(const std::vector<RecordedRow>& rows, const std::string& moreRows = {},
                                               const std::string& sharedTexts = "<si><t>x</t></si>");

// The part of that name among `parts`, which must hold it.
WorkbookPart& PartNamed(std::vector<WorkbookPart>& parts, const std::string& name);

// Any parts as an archive; sizes and offsets from `zip64From` on take the
// ZIP64 form.
void WriteWorkbook(const std::string& path, const std::vector<WorkbookPart>& parts,
                   std::uint64_t zip64From = 0xFFFFFFFF);

// Fields of an archive's bytes, little-endian, `width` bytes wide; and the
// places of its end record and of the central directory the record gives.
void PutField(std::string& bytes, size_t at, std::uint64_t value, int width);
std::uint64_t GetField(const std::string& bytes, size_t at, int width);
size_t EndRecordAt(const std::string& zip);
size_t DirectoryAt(const std::string& zip);

// `depth` elements each inside the one before, around `inner`.
std::string Nested(const std::string& name, int depth, const std::string& inner = {});

// The SHA-256 of `bytes` as the sheet writes it.
std::string Sha256Text(const std::string& bytes);

}  // namespace vx::test
