// A PDF is read as input from anyone: whatever its bytes, the reader ends
// with the file's objects or with PdfError, in bounded time and memory.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

#include "pdf/EmbeddedFile.h"
#include "pdf/PdfFile.h"
#include "pdf/PdfUpdate.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/TempDir.h"

namespace vx::pdf {
namespace {

std::string OnePage() {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    // Qt writes the closing parts of the PDF when the painter's destructor ends the painting, so
    // the inner block has to close before the buffer is read.
    QPdfWriter writer(&buffer);
    QPainter painter(&writer);
    painter.drawText(QPointF(60, 60), QStringLiteral("Сведения"));
  }
  return buffer.data().toStdString();
}

// A file of the objects given, with a table that lists them where they are.
std::string Handmade(const std::vector<std::string>& objects, const std::string& trailerExtra = "") {
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    // Taken before the object is appended, so it points at the object's number; the first is 9,
    // the length of the header line. Numbers start at 1, so objects[0] is the /Root.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  // Entry 0 heads the list of free objects, so the table has one entry more than there are
  // objects: one object gives "0 2".
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    char line[32];
    // By the PDF format a table entry is exactly 20 bytes; with the closing null it takes 21 of
    // the 32.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R " + trailerExtra +
         " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

TEST(PdfFile, ReadsTheObjectsAndPagesQtWrites) {
  const std::string bytes = OnePage();
  const PdfFile file(bytes);
  EXPECT_EQ(file.Pages().size(), 1u);
  EXPECT_TRUE(file.Load(file.Root()).value.AsDict().Find("Type")->IsName("Catalog"));
  EXPECT_EQ(file.Revisions().size(), 1u);
  EXPECT_EQ(file.Revisions()[0].end, bytes.size());
}

// Each of these must end in PdfError, never in a crash, a hang or a
// reading past the bytes.
TEST(PdfFile, BrokenFilesAreRefusedWithAnError) {
  const std::string deep = std::string(5000, '[') + std::string(5000, ']');
  std::string many = "[";
  for (int i = 0; i < 300000; ++i) many += "0 ";
  many += "]";
  const std::vector<std::string> catalog{"<< /Type /Catalog >>"};
  const std::string plain = Handmade(catalog);
  // Only the table matches: after "startxref" comes its offset, 45 here, which does not begin with
  // 0.
  const size_t table = plain.rfind("xref\n0");
  std::string tableStream = plain;
  // Offset 45 stays right since nothing before it moves, but it now leads to an object header with
  // no stream behind it.
  tableStream.replace(table, 4, "1 0 obj");
  struct Case {
    const char* what;
    std::string bytes;
    bool pages = false;  // read the page tree too
  };
  // The trailer follows the table, so adding /Prev leaves the table at the same offset, 45, and
  // /Prev leads back to it. In the last case startxref 9 is right; the 999999999 entries are what
  // is missing.
  const Case cases[] = {
      {"no PDF", "GIF89a", false},
      {"no table", "%PDF-1.4\n1 0 obj\n<<>>\nendobj\n", false},
      {"table beyond the file", "%PDF-1.4\nstartxref\n999999\n%%EOF\n", false},
      {"a table stream", tableStream, false},
      {"nesting past the bound", Handmade({deep}), false},
      {"too many values", Handmade({"<< /Type /Catalog /Pages 2 0 R >>", many}), true},
      {"an unclosed string", Handmade({"<< /Type /Catalog /Pages 2 0 R >>", "(never closed"}), true},
      {"its own previous table", Handmade(catalog, "/Prev " + std::to_string(table)), false},
      {"a page tree round itself", Handmade({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [2 0 R] >>"}), true},
      {"a stream longer than the file",
       Handmade({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Length 99999999 >>\nstream\nxx\nendstream"}), true},
      {"a count of entries past the file", "%PDF-1.4\nxref\n0 999999999\ntrailer\n<< /Size 1 /Root 1 0 R >>\nstartxref\n9\n%%EOF\n", false},
  };
  for (const Case& c : cases) {
    try {
      const PdfFile file(c.bytes);
      if (c.pages) {
        for (const Ref page : file.Pages()) file.Load(page);
        // Loads object 2 directly, so a fault inside it is met even if the page walk ends without
        // one.
        file.Load({2, 0});
      } else {
        file.Load(file.Root());
      }
      ADD_FAILURE() << c.what << ": read";
    } catch (const PdfError& e) {
      EXPECT_NE(std::string(e.what()), "") << c.what;
    }
  }
}

TEST(EmbeddedFile, TheFactsComeBackAsTheyWentInAndQpdfFindsNoFault) {
  std::string data = "{\"format\": 1, \"sources\": [\"Камера 1.txt\"]}";
  // The padding takes the data past 2000 bytes, so the limit of 100 below must refuse it and 1 <<
  // 20 (1048576) must not.
  for (int i = 0; i < 2000; ++i) data += " ";
  const std::string pdf = WithEmbeddedFile(OnePage(), {"vexplot-facts.json", "Сведения об отчете",
                                                      "application/json", data, 1700000000});
  const PdfFile file(pdf);
  EXPECT_EQ(ReadEmbeddedFile(file, "vexplot-facts.json", 1 << 20), data);
  // A name that is not there is an ordinary answer, nullopt; data over the limit is an error.
  EXPECT_EQ(ReadEmbeddedFile(file, "other.json", 1 << 20), std::nullopt);
  EXPECT_THROW(ReadEmbeddedFile(file, "vexplot-facts.json", 100), PdfError);
  EXPECT_EQ(ReadEmbeddedFile(PdfFile(OnePage()), "vexplot-facts.json", 1 << 20), std::nullopt);
  if (test::HaveTool("qpdf")) {
    test::TempDir dir;
    const std::string path = dir.write("facts.pdf", pdf);
    EXPECT_EQ(test::RunTool("qpdf", {"--check", path}).status, 0);
    const test::ToolRun listed = test::RunTool("qpdf", {"--list-attachments", path});
    EXPECT_NE(listed.out.find("vexplot-facts.json"), std::string::npos) << listed.out;
  }
}

}  // namespace
}  // namespace vx::pdf
