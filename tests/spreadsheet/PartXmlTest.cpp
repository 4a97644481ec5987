// A workbook's XML parts read as they are inflated: the bounds on nesting,
// attributes and token length hold at their limits exactly, whatever the
// markup holds in quotes, comments and CDATA, and across the pieces the
// parts come in.
#include "xlsx/PartXml.h"

#include <gtest/gtest.h>

#include "tests/support/SourcesWorkbook.h"
#include "tests/support/TempDir.h"
#include "xlsx/XlsxReader.h"
#include "zip/ZipReader.h"

namespace vx::sheet {
namespace {

using test::Nested;

// The part read to its end; the reader's error, or "" when it was read.
std::string ReadPart(const std::string& xml, bool stored = false) {
  test::TempDir dir;
  const std::string path = dir.file("a.zip");
  test::WriteWorkbook(path, {{"a.xml", xml, stored}});
  ZipReader zip(path);
  try {
    PartXml part(zip, zip.Entries().front(), ZipReader::kDefaultReadLimit, "повреждена");
    while (part.Next()) {
    }
    return "";
  } catch (const NotAWorkbookError& e) {
    return e.what();
  }
}

std::string Attributes(int count, const std::string& value = "v") {
  std::string xml;
  for (int i = 0; i < count; ++i) xml += " a" + std::to_string(i) + "=\"" + value + "\"";
  return xml;
}

TEST(PartXml, BoundsHoldAtTheirLimits) {
  const struct {
    const char* what;
    std::string xml;
    const char* error;  // "" when read
  } cases[] = {
      {"32 levels", Nested("a", 32), ""},
      {"33 levels", Nested("a", 33), "повреждена: элементы вложены глубже 32 уровней"},
      {"64 attributes", "<a" + Attributes(64) + "/>", ""},
      {"65 attributes", "<a" + Attributes(65) + "/>", "повреждена: у элемента больше 64 атрибутов"},
      {"a value holding '>' and 65 times '='", "<a b=\">" + std::string(65, '=') + "\"/>", ""},
      {"a value in single quotes holding a double one, and 64 more",
       "<a b='\"'" + Attributes(64) + "/>", "повреждена: у элемента больше 64 атрибутов"},
      {"a value in double quotes holding a single one, and 64 more",
       "<a b=\"'\"" + Attributes(64) + "/>", "повреждена: у элемента больше 64 атрибутов"},
      // Markup inside each, a tag of too many attributes among it, up to its end.
      {"a comment, CDATA and an instruction holding markup",
       "<?xml version=\"1.0\"?><a><!-- -> <b" + Attributes(65) + "> <b c=\"-->" + "<b><![CDATA[ ]> <c" +
           Attributes(65) + "> d=']]]>=><?pi <e" + Attributes(65) + "> f=\"?>" + "</b></a>",
       ""},
      {"a text of 1 MB", "<a>" + std::string(1 << 20, 'x') + "</a>", ""},
      {"a text of 3 MB", "<a>" + std::string(3 << 20, 'x') + "</a>", "повреждена: текст или тег длиннее 2 МБ"},
      {"a tag of 3 MB", "<a b=\"" + std::string(3 << 20, 'x') + "\"/>", "повреждена: текст или тег длиннее 2 МБ"},
      {"a document type", "<!DOCTYPE a><a/>", "повреждена: объявлен тип документа"},
      {"a part cut short", "<a><b>", "повреждена"},
      {"no XML", "<a></b>", "повреждена"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ReadPart(c.xml), c.error);
  }
}

// The pieces end inside a comment's opening and its end, in a quoted value,
// in a CDATA's end and in a tag's attributes: each is taken up where the
// piece before left it, so that the last tag's attributes are counted
// across its two pieces, and counted at all.
TEST(PartXml, MarkupRunsOnAcrossThePieces) {
  const size_t piece = 1 << 16;
  for (const int attributes : {64, 65}) {
    std::string xml = "<a>";
    // `markup` with its byte `at` the first of the piece after `boundary`.
    const auto across = [&](size_t boundary, const std::string& markup, size_t at) {
      xml += std::string(boundary * piece - xml.size() - at, ' ') + markup;
    };
    across(1, "<!-- x -->", 2);
    across(2, "<!-- x -->", 9);
    across(3, "<b c=\"=>=\"/>", 6);
    across(4, "<![CDATA[=]]>", 11);
    const std::string tag = "<c" + Attributes(attributes) + "/>";
    across(5, tag, tag.size() / 2);
    xml += "</a>";
    for (const bool stored : {false, true}) {
      SCOPED_TRACE(std::to_string(attributes) + (stored ? " stored" : " deflated"));
      EXPECT_EQ(ReadPart(xml, stored), attributes == 64 ? "" : "повреждена: у элемента больше 64 атрибутов");
    }
  }
}

TEST(PartXml, ElementTextTakesItsChildrenAndItsBudget) {
  test::TempDir dir;
  const std::string path = dir.file("a.zip");
  test::WriteWorkbook(path, {{"a.xml", "<a><t>один <b>два <c>три</c></b> &amp; четыре</t><t>" + std::string(100, 'x') + "</t></a>"}});
  ZipReader zip(path);
  PartXml part(zip, zip.Entries().front(), ZipReader::kDefaultReadLimit, "повреждена");
  TextBudget budget(60, "текста больше допустимого");
  const auto nextT = [&] {
    while (part.Next())
      if (part.IsStart() && part.Name() == u"t") return true;
    return false;
  };
  ASSERT_TRUE(nextT());
  std::string text;
  part.AppendElementText(text, budget);
  EXPECT_EQ(text, "один два три & четыре");
  ASSERT_TRUE(nextT());
  EXPECT_THROW(part.AppendElementText(text, budget), NotAWorkbookError);
}

// An entry comes piece by piece, none longer than 64 KB, stored or deflated,
// and its checksum is checked once the last piece is out.
TEST(ZipEntryStream, PiecesMakeTheEntryAndItsChecksumIsChecked) {
  test::TempDir dir;
  const std::string path = dir.file("a.zip");
  std::string contents;
  for (int i = 0; contents.size() < 300000; ++i) contents += std::to_string(i * 7919) + " ";
  test::WriteWorkbook(path, {{"d", contents}, {"s", contents, true}});
  ZipReader zip(path);
  for (const ZipEntryInfo& entry : zip.Entries()) {
    SCOPED_TRACE(entry.name);
    ZipEntryStream stream(zip, entry);
    std::string joined;
    for (std::string_view piece = stream.Next(); !piece.empty(); piece = stream.Next()) {
      EXPECT_LE(piece.size(), 1u << 16);
      joined += piece;
    }
    EXPECT_EQ(joined, contents);
    ZipEntryInfo forged = entry;
    forged.crc ^= 1;
    ZipEntryStream wrong(zip, forged);
    EXPECT_THROW(
        {
          while (!wrong.Next().empty()) {
          }
        },
        ZipFormatError);
  }
}

}  // namespace
}  // namespace vx::sheet
