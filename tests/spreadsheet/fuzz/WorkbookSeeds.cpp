// Writes the workbook fuzz target's seeds into a folder (the build runs it
// beside the target): small workbooks that get past the archive's directory
// and reach what the readers do with parts, each a way in that bytes alone
// seldom find. Parts stored as they are let a mutation reach the XML
// directly; the checksum is only checked once a part has been parsed.
//   fuzz_workbook_seeds DIR
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "tests/support/SourcesWorkbook.h"

namespace {

using vx::test::Nested;
using vx::test::RecordedRow;
using vx::test::WorkbookPart;

std::vector<WorkbookPart> Stored(std::vector<WorkbookPart> parts) {
  for (WorkbookPart& part : parts) part.stored = true;
  return parts;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: fuzz_workbook_seeds DIR\n";
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  const std::vector<RecordedRow> rows = {
      {"Камера 1", "a.txt", "/data/a.txt", "1234", std::string(64, 'a')},
      {"Камера 2", "b.txt", "b.txt", "1.2E3", std::string(64, 'B')},
  };
  // Rows of the table whose cells show shared texts, one of them many times.
  std::string shared;
  for (int r = 6; r < 27; ++r)
    shared += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\" t=\"s\"><v>" +
              std::to_string(r % 2) + "</v></c><c t=\"s\"><v>1</v></c><c r=\"E" + std::to_string(r) +
              "\" t=\"s\"><v>0</v></c></row>";
  const std::string texts = "<si><t>Камера_x000D_</t></si><si><r><t>дв</t></r><r><t>а</t></r><rPh><t>x</t></rPh></si>";
  const std::string nestedValue = "<row r=\"30\"><c r=\"A30\"><v>" + Nested("x", 33, "1") + "</v></c></row>";

  const struct {
    const char* name;
    std::vector<WorkbookPart> parts;
    std::uint64_t zip64From = 0xFFFFFFFF;
  } seeds[] = {
      {"sources.xlsx", vx::test::SourcesWorkbookParts(rows, shared, texts)},
      {"sources-stored.xlsx", Stored(vx::test::SourcesWorkbookParts(rows, shared, texts))},
      {"sources-zip64.xlsx", Stored(vx::test::SourcesWorkbookParts(rows)), 0},
      {"nested-value-stored.xlsx", Stored(vx::test::SourcesWorkbookParts(rows, nestedValue))},
      {"nested-text-stored.xlsx",
       Stored(vx::test::SourcesWorkbookParts(rows, shared, "<si><t>" + Nested("x", 33, "a") + "</t></si>"))},
      {"one-entry.xlsx", {{"xl/workbook.xml", "<workbook><sheets/></workbook>"}}},
  };
  for (const auto& seed : seeds) vx::test::WriteWorkbook((dir / seed.name).string(), seed.parts, seed.zip64From);
  // The package's relationships nested beyond the bound, the rest as before.
  std::vector<WorkbookPart> rels = Stored(vx::test::SourcesWorkbookParts(rows));
  vx::test::PartNamed(rels, "_rels/.rels").contents = Nested("Relationships", 33);
  vx::test::WriteWorkbook((dir / "nested-rels-stored.xlsx").string(), rels);
  return 0;
}
