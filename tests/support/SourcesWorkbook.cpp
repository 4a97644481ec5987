/*
 * Assembles a small xlsx package from strings, writes it out as a zip, and reads or patches fields
 * in the bytes of a finished archive. SourcesWorkbookParts returns the parts as a list, a test may
 * change them through PartNamed, and WriteWorkbook turns the list into an archive in the order
 * given. PutField, GetField and the two locators work on archive bytes already held in a string,
 * so a patched copy has to be saved by the caller. XML is joined from text as it comes, with no
 * check that the result is well formed.
 */
#include "tests/support/SourcesWorkbook.h"

#include <zlib.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <stdexcept>

#include "zip/ZipWriter.h"

namespace vx::test {
namespace {

const char* const kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* const kRelationshipsNs = "http://schemas.openxmlformats.org/package/2006/relationships";
const char* const kTypesBase = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// `text` is not escaped: a cell that should show & or < needs the entity in the argument.
std::string InlineCell(const std::string& reference, const std::string& text) {
  return "<c r=\"" + reference + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

}  // namespace

std::vector<WorkbookPart> SourcesWorkbookParts(const std::vector<RecordedRow>& rows, const std::string& moreRows,
                                               const std::string& sharedTexts) {
  // The captions as reports of every version write them: checked reports
  // are files kept for years.
  std::string sheet = std::string("<worksheet xmlns=\"") + kMainNs + "\"><sheetData>" + "<row r=\"1\">" +
                      InlineCell("A1", "Сведения об отчете") + "</row><row r=\"3\">" + InlineCell("A3", "Ряд") +
                      InlineCell("B3", "Файл") + InlineCell("C3", "Полный путь") +
                      InlineCell("D3", "Размер файла, байт") + InlineCell("E3", "SHA-256") + "</row>";
  // Row 3 holds the captions, so the first recorded row becomes A4 to E4 and the second A5 to E5.
  // Rows in `moreRows` carry their own numbers; after two recorded rows the next free one is 6.
  int number = 4;
  for (const RecordedRow& row : rows) {
    const std::string n = std::to_string(number++);
    sheet += "<row r=\"" + n + "\">" + InlineCell("A" + n, row.series) + InlineCell("B" + n, row.file) +
             InlineCell("C" + n, row.path) + "<c r=\"D" + n + "\"><v>" + row.size + "</v></c>" +
             InlineCell("E" + n, row.sha256) + "</row>";
  }
  sheet += moreRows + "</sheetData></worksheet>";
  // The parts find each other by id and path: the root relationship targets xl/workbook.xml, its
  // sheet carries r:id rId1, and rId1 in the workbook's relationships targets
  // worksheets/sheet1.xml, relative to xl/. Rename a part and its target must follow.
  return {
      {"[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
      {"_rels/.rels", std::string("<Relationships xmlns=\"") + kRelationshipsNs + "\"><Relationship Id=\"rId1\" Type=\"" +
                          kTypesBase + "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
      {"xl/workbook.xml", std::string("<workbook xmlns=\"") + kMainNs +
                              "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                              "<sheets><sheet name=\"Сведения\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels", std::string("<Relationships xmlns=\"") + kRelationshipsNs +
                                         "\"><Relationship Id=\"rId1\" Type=\"" + kTypesBase +
                                         "worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" +
                                         kTypesBase + "sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
      {"xl/worksheets/sheet1.xml", sheet},
      {"xl/sharedStrings.xml", std::string("<sst xmlns=\"") + kMainNs + "\">" + sharedTexts + "</sst>"},
  };
}

// The reference points into `parts`, so edits change the list itself; it goes stale once the
// vector reallocates. If a name occurs twice, the first part is the one returned.
WorkbookPart& PartNamed(std::vector<WorkbookPart>& parts, const std::string& name) {
  for (WorkbookPart& part : parts)
    if (part.name == name) return part;
  throw std::logic_error("no part " + name);
}

void WriteWorkbook(const std::string& path, const std::vector<WorkbookPart>& parts, std::uint64_t zip64From) {
  sheet::ZipWriter zip(path, zip64From);
  for (const WorkbookPart& part : parts) {
    sheet::ZipEntryInfo info;
    info.name = part.name;
    if (!part.stored) {
      zip.AddDeflatedEntry(info, part.contents);
      continue;
    }
    // Method 0 is zip's plain storage. The bytes go in untouched, so the CRC-32 and both equal
    // sizes are worked out here, before the entry begins.
    info.method = 0;
    info.crc = static_cast<std::uint32_t>(
        crc32_z(0, reinterpret_cast<const Bytef*>(part.contents.data()), part.contents.size()));
    info.size = info.compressedSize = part.contents.size();
    zip.BeginCopiedEntry(info);
    zip.Write(part.contents.data(), part.contents.size());
  }
  zip.Close();
}

// The lowest byte goes first: 0x0102 with width 2 is stored as 02 01. Bits above `width` bytes are
// dropped, and `width` may be at most 8. A field reaching past the end makes at() throw
// std::out_of_range.
void PutField(std::string& bytes, size_t at, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) bytes.at(at + i) = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Reads from the highest byte down: 02 01 gives 1, then 0x0102. The cast to unsigned char keeps
// bytes from 0x80 up from being sign-extended into the bits above them.
std::uint64_t GetField(const std::string& bytes, size_t at, int width) {
  std::uint64_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes.at(at + i));
  return v;
}

// Searches from the back, because the end record closes the archive and the same four bytes may
// turn up earlier inside an entry. Gives npos when there is none.
size_t EndRecordAt(const std::string& zip) { return zip.rfind(std::string("PK\x05\x06", 4)); }
// `zip` must contain an end record; the four bytes at its offset 16 are where the central
// directory starts.
size_t DirectoryAt(const std::string& zip) { return static_cast<size_t>(GetField(zip, EndRecordAt(zip) + 16, 4)); }

std::string Nested(const std::string& name, int depth, const std::string& inner) {
  std::string open = "<" + name + ">", close = "</" + name + ">";
  std::string xml;
  // One allocation serves even a very deep nesting. `depth` must not be negative, as it is cast to
  // size_t here.
  xml.reserve((open.size() + close.size()) * static_cast<size_t>(depth) + inner.size());
  for (int i = 0; i < depth; ++i) xml += open;
  xml += inner;
  for (int i = 0; i < depth; ++i) xml += close;
  return xml;
}

std::string Sha256Text(const std::string& bytes) {
  return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256).toHex().toStdString();
}

}  // namespace vx::test
