// The zip reader and the workbook reader on archives from elsewhere: forged
// sizes, offsets and counts are refused with the reader's error, never
// followed; a workbook of another program is read through its
// relationships and shared texts.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "tests/support/SourcesWorkbook.h"
#include "tests/support/TempDir.h"
#include "xlsx/XlsxReader.h"
#include "zip/ZipReader.h"
#include "zip/ZipWriter.h"

namespace vx::sheet {
namespace {

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

using test::GetField;
using test::PutField;

using Part = test::WorkbookPart;

// An archive of these parts written by our writer, as bytes.
std::string Archive(const std::string& path, const std::vector<Part>& parts, std::uint64_t zip64From = ZipWriter::kClassicLimit) {
  test::WriteWorkbook(path, parts, zip64From);
  return ReadBytes(path);
}

// Opens the archive and reads every entry; the reader's error, or none.
std::optional<std::string> ReadAll(const std::string& path, std::string* contents = nullptr) {
  try {
    ZipReader reader(path);
    for (const ZipEntryInfo& entry : reader.Entries()) {
      const std::string data = reader.Read(entry);
      if (contents) *contents += data;
    }
    return std::nullopt;
  } catch (const SheetError& e) {
    return std::string(e.what());
  }
}

const std::string kText = [] {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "строка " + std::to_string(i) + "\n";
  return text;
}();

// Every way of lying about an entry or the directory, each refused with a
// message that says what is wrong.
TEST(ZipReaderHostile, ForgedFieldsAreRefused) {
  test::TempDir dir;
  const std::string path = dir.file("a.zip");
  const std::string good = Archive(path, {{"a.txt", kText}, {"b.bin", "stored bytes", true}});
  const size_t central = test::DirectoryAt(good), end = test::EndRecordAt(good);
  struct Forgery {
    const char* what;
    std::function<void(std::string&)> forge;
    const char* message;
  };
  const Forgery forgeries[] = {
      {"size of gigabytes", [&](std::string& z) { PutField(z, central + 24, 0xC0000000u, 4); }, "больше допустимого"},
      {"size smaller than the contents", [&](std::string& z) { PutField(z, central + 24, 5, 4); }, "больше своего размера"},
      {"size larger than the contents", [&](std::string& z) { PutField(z, central + 24, kText.size() + 10, 4); }, "повреждена"},
      {"ZIP64 size without its extra field", [&](std::string& z) { PutField(z, central + 24, 0xFFFFFFFFu, 4); }, "ZIP64"},
      {"stored size beyond the file", [&](std::string& z) { PutField(z, central + 20, 0x7FFFFFFF, 4); }, "за пределами"},
      {"local header beyond the file", [&](std::string& z) { PutField(z, central + 42, good.size() + 1, 4); }, "за пределами"},
      {"local header not at a header", [&](std::string& z) { PutField(z, central + 42, 1, 4); }, "заголовок"},
      {"directory beyond the file", [&](std::string& z) { PutField(z, end + 16, good.size() + 100, 4); }, "оглавление"},
      {"directory larger than the file", [&](std::string& z) { PutField(z, end + 12, 0xFFFFFF00u, 4); }, "оглавление"},
      {"more entries than the directory holds", [&](std::string& z) { PutField(z, end + 10, 60000, 2); }, "число частей"},
      {"entry name running past the directory", [&](std::string& z) { PutField(z, central + 28, 60000, 2); }, "запись оглавления"},
      {"wrong checksum", [&](std::string& z) { PutField(z, central + 16, GetField(z, central + 16, 4) ^ 1, 4); }, "контрольная сумма"},
      {"unknown compression", [&](std::string& z) { PutField(z, central + 10, 12, 2); }, "неизвестным способом"},
      {"encrypted entry", [&](std::string& z) { PutField(z, central + 8, 1, 2); }, "зашифрована"},
      {"archive of several disks", [&](std::string& z) { PutField(z, end + 4, 1, 2); }, "нескольких частей"},
      {"damaged deflate stream", [&](std::string& z) { z[30 + 5 + 3] = '\xFF'; z[30 + 5 + 4] = '\xFF'; }, ""},
  };
  std::string contents;
  ASSERT_EQ(ReadAll(path, &contents), std::nullopt);
  EXPECT_EQ(contents, kText + "stored bytes");
  for (const Forgery& f : forgeries) {
    SCOPED_TRACE(f.what);
    std::string bytes = good;
    f.forge(bytes);
    WriteBytes(path, bytes);
    const auto error = ReadAll(path);
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find(f.message), std::string::npos) << *error;
  }
}

// An archive cut short anywhere is refused: its end record is gone, or what
// it points at is.
TEST(ZipReaderHostile, ArchiveCutShortAnywhereIsRefused) {
  test::TempDir dir;
  const std::string path = dir.file("a.zip");
  const std::string good = Archive(path, {{"a.txt", kText}, {"b.txt", "b"}});
  for (size_t length = 0; length < good.size(); ++length) {
    WriteBytes(path, good.substr(0, length));
    EXPECT_TRUE(ReadAll(path).has_value()) << length;
  }
  EXPECT_THROW(ZipReader(dir.path()), SheetError);  // a folder is no archive either
}

// A ZIP64 archive is read; its end record pointing elsewhere is refused.
TEST(ZipReaderHostile, Zip64RecordsAreCheckedBeforeUse) {
  test::TempDir dir;
  const std::string path = dir.file("a.zip");
  const std::string good = Archive(path, {{"a.txt", kText}}, 0);
  std::string contents;
  ASSERT_EQ(ReadAll(path, &contents), std::nullopt);
  EXPECT_EQ(contents, kText);
  const size_t locator = good.rfind(std::string("PK\x06\x07", 4));
  const size_t end64 = good.rfind(std::string("PK\x06\x06", 4));
  ASSERT_NE(locator, std::string::npos);
  ASSERT_NE(end64, std::string::npos);
  for (auto forge : std::vector<std::function<void(std::string&)>>{
           [&](std::string& z) { PutField(z, locator + 8, good.size() - 10, 8); },          // record beyond the file
           [&](std::string& z) { PutField(z, locator + 8, 0, 8); },                         // no record there
           [&](std::string& z) { PutField(z, end64 + 32, 1ull << 40, 8); },                 // entries beyond counting
           [&](std::string& z) { PutField(z, end64 + 48, 1ull << 62, 8); },                 // directory far away
           [&](std::string& z) { PutField(z, end64 + 40, ~0ull, 8); }}) {                   // directory of all the bytes
    std::string bytes = good;
    forge(bytes);
    WriteBytes(path, bytes);
    EXPECT_TRUE(ReadAll(path).has_value());
  }
}

// The caller's limit holds for contents of any size, as they come.
TEST(ZipReaderHostile, ContentsPastTheLimitAreRefused) {
  test::TempDir dir;
  const std::string path = dir.file("a.zip");
  Archive(path, {{"a.txt", kText}});
  ZipReader reader(path);
  EXPECT_EQ(reader.Read(reader.Entries().front(), kText.size()), kText);
  EXPECT_THROW(reader.Read(reader.Entries().front(), kText.size() - 1), SheetError);
}

// Parts larger than the reader's 64 KiB pieces, deflated and stored, come
// back whole: the compressed bytes and the inflated ones each take several
// pieces, so the stream goes on past the first piece and ends only at the
// part's end.
TEST(ZipReader, PartsOverSeveralPiecesAreReadWhole) {
  std::string noise;  // compresses to little under its size
  std::uint32_t state = 27;
  for (int i = 0; i < 300000; ++i) {
    state = state * 1664525u + 1013904223u;
    noise += static_cast<char>('0' + (state >> 24) % 75);
  }
  test::TempDir dir;
  const std::string path = dir.file("a.zip");
  const std::vector<Part> parts = {{"noise.txt", noise}, {"stored.txt", noise, true}, {"lines.txt", kText + noise + kText}};
  Archive(path, parts);
  ZipReader reader(path);
  ASSERT_EQ(reader.Entries().size(), parts.size());
  EXPECT_EQ(reader.Entries()[0].method, 8);
  EXPECT_GT(reader.Entries()[0].compressedSize, 3u << 16);
  for (size_t i = 0; i < parts.size(); ++i) {
    SCOPED_TRACE(parts[i].name);
    EXPECT_TRUE(reader.Read(reader.Entries()[i]) == parts[i].contents);  // not printed: 300 KB
  }
}

std::string ContentTypes() {
  return "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>";
}

// A workbook laid out as other programs write theirs: the main part found
// through the package's relationships, sheets under other names, shared
// texts with runs and phonetic readings, cells without references, escaped
// control characters.
std::vector<Part> OtherProgramsWorkbook() {
  return {
      {"[Content_Types].xml", ContentTypes()},
      {"_rels/.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
       "officeDocument\" Target=\"book/main.xml\"/></Relationships>"},
      {"book/main.xml",
       "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
       "<sheet name=\"Лист1\" sheetId=\"1\" r:id=\"rId7\"/><sheet name=\"Данные &amp; итоги\" sheetId=\"2\" r:id=\"rId8\"/>"
       "</sheets></workbook>"},
      {"book/_rels/main.xml.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId7\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
       "Target=\"/book/sheets/first.xml\"/>"
       "<Relationship Id=\"rId8\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
       "Target=\"sheets/../sheets/second.xml\"/>"
       "<Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
       "Target=\"strings.xml\"/></Relationships>"},
      {"book/sheets/first.xml", "<worksheet><sheetData/></worksheet>"},
      {"book/sheets/second.xml",
       "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
       "<row r=\"2\"><c t=\"s\"><v>1</v></c><c><v>12.5</v></c><c t=\"inlineStr\"><is><t>в</t><r><t>строке</t></r></is></c></row>"
       "<row><c r=\"B3\" t=\"s\"><v>0</v></c><c r=\"C3\" t=\"str\"><v>a_x000A_b</v></c><c r=\"Z900\" t=\"s\"><v>2</v></c></row>"
       "</sheetData></worksheet>"},
      {"book/strings.xml",
       "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
       "<si><t>первый</t></si><si><r><t>вто</t></r><r><t>рой</t></r><rPh><t>ふりがな</t></rPh></si><si><t>далеко</t></si></sst>"},
  };
}

TEST(XlsxReader, ReadsAWorkbookOfAnotherProgram) {
  test::TempDir dir;
  const std::string path = dir.file("other.xlsx");
  Archive(path, OtherProgramsWorkbook());
  XlsxReader book(path);
  EXPECT_EQ(book.SheetNames(), (std::vector<std::string>{"Лист1", "Данные & итоги"}));
  EXPECT_EQ(book.Sheet("Лист1", 100, 100), SheetTexts{});
  EXPECT_EQ(book.Sheet("Лист9", 100, 100), std::nullopt);
  const SheetTexts expected = {{{2, 1}, "второй"}, {{2, 2}, "12.5"}, {{2, 3}, "встроке"}, {{3, 2}, "первый"}, {{3, 3}, "a\nb"}};
  EXPECT_EQ(book.Sheet("Данные & итоги", 100, 100), expected);  // Z900 lies outside the area asked for
  EXPECT_EQ(book.Sheet("Данные & итоги", 1000, 100)->at({900, 26}), "далеко");
}

TEST(XlsxReader, RefusesWhatIsNoWorkbook) {
  test::TempDir dir;
  const std::string text = dir.file("a.xlsx"), zip = dir.file("b.xlsx"), broken = dir.file("c.xlsx");
  WriteBytes(text, "Устройство - 21\r\n");
  Archive(zip, {{"[Content_Types].xml", ContentTypes()}, {"word/document.xml", "<document/>"}});
  std::vector<Part> parts = OtherProgramsWorkbook();
  parts[5].contents = "<worksheet><sheetData><row><c t=\"s\"><v>7</v></c></row>";  // cut short, a text that is not there
  Archive(broken, parts);
  for (const std::string& path : {text, zip}) {
    try {
      XlsxReader book(path);
      ADD_FAILURE() << path << " was taken for a workbook";
    } catch (const NotAWorkbookError& e) {
      EXPECT_NE(std::string(e.what()).find("не является книгой"), std::string::npos) << e.what();
    }
  }
  XlsxReader book(broken);
  EXPECT_THROW(book.Sheet("Данные & итоги", 100, 100), NotAWorkbookError);
}

TEST(XlsxReader, CellReferences) {
  EXPECT_EQ(ParseCellReference("A1"), std::make_pair(1, 1));
  EXPECT_EQ(ParseCellReference("$AB$12"), std::make_pair(12, 28));
  EXPECT_EQ(ParseCellReference("XFD1048576"), std::make_pair(1048576, 16384));
  for (const char* bad : {"", "A", "1", "A0", "XFE1", "A1048577", "a1", "A1B", "AAAA1", "A99999999"})
    EXPECT_EQ(ParseCellReference(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace vx::sheet
