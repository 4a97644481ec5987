// The cells written by our sheet data writer read as the library's own cell
// writing reads, and the archive around them is sound, in its ZIP64 form too.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include "spreadsheet/EngineInternal.h"
#include "tests/spreadsheet/XlsxTestSupport.h"
#include "tests/support/ResourceLimits.h"
#include "tests/support/TempDir.h"
#include "xlsx/Saving.h"
#include "xlsx/SheetDataWriter.h"
#include "zip/ParallelDeflate.h"
#include "zip/ZipReader.h"
#include "zip/ZipWriter.h"

using namespace vx::sheet;

namespace {

// One cell as a reader takes it from the sheet part.
struct ReadCell {
  std::string style;  // the s attribute, "" for none
  std::string type;   // the t attribute
  std::string value;  // <v> text or the inline text as written
  bool operator==(const ReadCell&) const = default;
};

std::string Attribute(const std::string& tag, const std::string& name) {
  const std::string key = " " + name + "=\"";
  const size_t at = tag.find(key);
  if (at == std::string::npos) return {};
  const size_t start = at + key.size();
  return tag.substr(start, tag.find('"', start) - start);
}

// Cells by reference, the rows' own heights, and what surrounds them.
struct SheetPart {
  std::map<std::string, ReadCell> cells;
  std::map<std::string, std::string> rowHeights;  // by row number
  std::string before, after;  // the part without its <sheetData>
};

SheetPart ParseSheet(const std::string& xml) {
  SheetPart part;
  const size_t open = xml.find("<sheetData");
  const size_t close = xml.find("</sheetData>");
  part.before = xml.substr(0, open);
  part.after = close == std::string::npos ? xml.substr(xml.find("/>", open) + 2) : xml.substr(close + 12);
  for (size_t pos = xml.find("<row ", open); pos != std::string::npos && pos < close; pos = xml.find("<row ", pos + 1)) {
    const std::string tag = xml.substr(pos, xml.find('>', pos) - pos + 1);
    if (!Attribute(tag, "ht").empty())
      part.rowHeights[Attribute(tag, "r")] = Attribute(tag, "ht") + " custom " + Attribute(tag, "customHeight");
  }
  for (size_t pos = xml.find("<c ", open); pos != std::string::npos && pos < close; pos = xml.find("<c ", pos + 1)) {
    const size_t tagEnd = xml.find('>', pos);
    const std::string tag = xml.substr(pos, tagEnd - pos + 1);
    ReadCell cell{Attribute(tag, "s"), Attribute(tag, "t"), ""};
    if (tag.ends_with("/>")) {
      part.cells[Attribute(tag, "r")] = cell;
      continue;
    }
    const size_t end = xml.find("</c>", tagEnd);
    std::string inner = xml.substr(tagEnd + 1, end - tagEnd - 1);
    if (inner.starts_with("<v>")) inner = inner.substr(3, inner.size() - 7);
    cell.value = inner;
    part.cells[Attribute(tag, "r")] = cell;
  }
  return part;
}

// A workbook with what the cell writing must carry: the report's data
// sheet, an excluded file's empty columns, a file row with its headers and
// no readings, texts with characters XML and the cell format escape, numbers
// that the shortest round trip and the library's 16 digits write apart, a
// cell on the sheet's last row, and a third sheet of mixed cells.
struct MixedBook {
  vx::test::ReportBook book;
  MixedBook() {
    Worksheet& data = book.wb->Sheets(2);
    Range header = data.Range(data.Cells(1, 7), data.Cells(1, 8));  // a file row without readings
    header.Merge(false);
    header.SetNumberFormat("@");
    header.SetValue2("  Логгер <4> & \"5\" \x01_x0041_\xEF\xBF\xBE ");
    header.Borders().SetLineStyle(xlContinuous);
    data.Cells(2, 7).SetValue2("Дата");
    data.Cells(2, 8).SetValue2("\tТемпература\n");
    data.Cells(10, 9).SetValue2(0.1 + 0.2);
    data.Cells(11, 9).SetValue2(1e300);
    data.Cells(12, 9).SetValue2(-1.5e-7);
    data.Cells(13, 9).SetValue2(41703.0 + 550 / 1440.0);
    data.Cells(14, 9).SetValue2(-0.0);
    data.Cells(1048576, 2).SetValue2(7.0);
    data.Cells(1048576, 1).Font().SetBold(true);  // a blank that carries a format

    Worksheet& third = book.wb->Sheets(3);
    third.Range("A1:C1").Merge(false);
    third.Cells(1, 1).SetValue2("Статистика");
    third.Cells(1, 1).Font().SetBold(true);
    third.Range(third.Cells(2, 1), third.Cells(3, 3)).SetFormulaR1C1Local({{"Минимум", "-7,25", "05.03.2014 09:10"},
                                                                             {"Максимум", "23,5", "05.03.2014"}});
    third.Cells(3, 3).SetHorizontalAlignment(xlRight);
    // Rows of their own height: with cells, above and below them.
    third.Cells(2, 1).SetRowHeight(45);
    third.Cells(1, 1).SetRowHeight(22.5);
    third.Cells(6, 1).SetRowHeight(30);
    book.Finish();
  }
};

double Read(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

}  // namespace

TEST(SheetData, OurCellsReadAsTheLibrarysCellsForEverySheet) {
  vx::test::TempDir dir;
  MixedBook mixed;
  Workbook& wb = *mixed.book.wb;
  const std::string ours = dir.file("ours.xlsx"), library = dir.file("library.xlsx");
  SaveWorkbookFile(wb, ours);
  SaveOptions reference;
  reference.cellsThroughLibrary = true;
  SaveWorkbookFile(wb, library, reference);

  // Styles (and with them the format indexes) come out the same.
  EXPECT_EQ(ReadZipEntry(ours, "xl/styles.xml"), ReadZipEntry(library, "xl/styles.xml"));
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE("sheet " + std::to_string(i));
    const std::string part = "xl/worksheets/sheet" + std::to_string(i) + ".xml";
    const SheetPart a = ParseSheet(ReadZipEntry(ours, part).value_or(""));
    const SheetPart b = ParseSheet(ReadZipEntry(library, part).value_or(""));
    // Dimension, columns and their widths, merged areas, page setup.
    EXPECT_EQ(a.before, b.before);
    EXPECT_EQ(a.after, b.after);
    EXPECT_EQ(a.rowHeights, b.rowHeights);
    ASSERT_EQ(a.cells.size(), b.cells.size());
    for (const auto& [ref, cell] : b.cells) {
      SCOPED_TRACE(ref);
      ASSERT_TRUE(a.cells.count(ref));
      const ReadCell& mine = a.cells.at(ref);
      EXPECT_EQ(mine.style, cell.style);
      EXPECT_EQ(mine.type, cell.type);
      if (cell.type.empty() && !cell.value.empty()) {
        // The library keeps 16 digits; ours reads back to the very double.
        EXPECT_NEAR(Read(mine.value), Read(cell.value), std::fabs(Read(cell.value)) * 1e-15);
      } else {
        EXPECT_EQ(mine.value, cell.value);
      }
    }
  }
  const SheetPart data = ParseSheet(ReadZipEntry(ours, "xl/worksheets/sheet2.xml").value_or(""));
  EXPECT_EQ(Read(data.cells.at("I10").value), 0.1 + 0.2);
  EXPECT_EQ(Read(data.cells.at("I13").value), 41703.0 + 550 / 1440.0);
  EXPECT_EQ(data.cells.at("G1").value,
            "<is><t xml:space=\"preserve\">  Логгер &lt;4&gt; &amp; \"5\" _x0001__x005F_x0041__xFFFE_ </t></is>");
  EXPECT_EQ(data.cells.count("C3"), 0u);  // the excluded file's columns stay empty
  EXPECT_NE(data.before.find("<dimension ref=\"A1:I1048576\"/>"), std::string::npos);
  EXPECT_EQ(data.cells.at("A1048576"), (ReadCell{data.cells.at("A1048576").style, "", ""}));
  EXPECT_NE(data.cells.at("A1048576").style, "");
  EXPECT_EQ(data.cells.at("B1048576").value, "7");
  const SheetPart third = ParseSheet(ReadZipEntry(ours, "xl/worksheets/sheet3.xml").value_or(""));
  EXPECT_EQ(third.rowHeights, (std::map<std::string, std::string>{
                                  {"1", "22.5 custom 1"}, {"2", "45 custom 1"}, {"6", "30 custom 1"}}));
  EXPECT_NE(vx::test::RunCommand("unzip -tq " + vx::test::ShellQuote(ours)).find("No errors"), std::string::npos);
}

// Entries and offsets past the limit take the ZIP64 form: with the limit
// lowered, a whole workbook goes that way and readers still take it.
TEST(SheetData, AWorkbookPastTheClassicZipLimitsIsWrittenInTheZip64Form) {
  vx::test::TempDir dir;
  MixedBook mixed;
  const std::string path = dir.file("big.xlsx"), plain = dir.file("plain.xlsx");
  SaveOptions zip64;
  zip64.zip64From = 100;
  SaveWorkbookFile(*mixed.book.wb, path, zip64);
  SaveWorkbookFile(*mixed.book.wb, plain);

  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(bytes.find(std::string("PK\x06\x06", 4)), std::string::npos);  // ZIP64 end of directory
  EXPECT_NE(bytes.find(std::string("PK\x06\x07", 4)), std::string::npos);  // and its locator
  EXPECT_NE(vx::test::RunCommand("unzip -tq " + vx::test::ShellQuote(path)).find("No errors"), std::string::npos);
  for (const char* part : {"xl/worksheets/sheet2.xml", "xl/worksheets/sheet3.xml", "xl/styles.xml",
                           "xl/charts/chart1.xml", "xl/drawings/drawing1.xml"}) {
    EXPECT_EQ(ReadZipEntry(path, part), ReadZipEntry(plain, part)) << part;
    EXPECT_EQ(vx::test::ZipPart(path, part), *ReadZipEntry(plain, part)) << part;
  }
}

namespace {

// The maker of a run of `pieces` from `first` on.
ParallelDeflate::PieceMaker PiecesFrom(std::vector<std::string>& pieces, size_t first) {
  return [&pieces, i = first](std::string& piece) mutable { piece += pieces[i++]; };
}

}  // namespace

// Pieces made and compressed on several threads, some tiny, some empty,
// inflate to the pieces joined; the CRC and sizes in the archive are those
// of the whole, on one thread and on many.
TEST(SheetData, DeflatedPiecesJoinIntoOneStream) {
  std::vector<std::string> pieces;
  for (int i = 0; i < 300; ++i) {
    std::string piece;
    const int length = i % 11 == 5 ? 0 : i % 7 == 0 ? 1 : 1000 + i * 97;
    for (int k = 0; k < length; ++k) piece += static_cast<char>('0' + (k * 31 + i * 7) % 43);
    pieces.push_back(piece);
  }
  std::string whole;
  for (const std::string& piece : pieces) whole += piece;
  for (const size_t count : {size_t{0}, size_t{1}, pieces.size()})
    for (const size_t threads : {1, 2, 0}) {
      SCOPED_TRACE(::testing::Message() << count << " pieces on " << threads << " threads");
      vx::test::TempDir dir;
      const std::string path = dir.file("pieces.zip");
      const std::string expected = count == 0 ? "" : count == 1 ? pieces[0] : whole;
      {
        ZipWriter zip(path);
        ZipEntryInfo entry;
        entry.name = "pieces.xml";
        zip.BeginStreamedEntry(entry, 1 << 24);
        const DeflatedStream stream = ParallelDeflate::Run(
            count, [&](size_t first, size_t) { return PiecesFrom(pieces, first); },
            [&](const char* data, size_t size) { zip.Write(data, size); }, ParallelDeflate::kLevel, threads);
        EXPECT_EQ(stream.size, expected.size());
        zip.EndStreamedEntry(stream.crc, stream.compressedSize, stream.size);
        zip.Close();
      }
      EXPECT_EQ(ReadZipEntry(path, "pieces.xml"), expected);
      EXPECT_EQ(vx::test::ZipPart(path, "pieces.xml"), expected);
    }
}

// A streamed entry that turns out larger than its header has room for is
// refused instead of written with sizes that do not fit.
TEST(SheetData, AStreamedEntryLargerThanItsBoundIsRefused) {
  vx::test::TempDir dir;
  ZipWriter zip(dir.file("small.zip"), 1000);
  ZipEntryInfo entry;
  entry.name = "a.xml";
  zip.BeginStreamedEntry(entry, 10);
  EXPECT_THROW(zip.EndStreamedEntry(0, 500, 5000), SheetError);
}

// The rows as the part holds them, for a small sheet: numbers in their
// shortest exact form, inline texts, blanks that only carry a format, and
// rows without cells left out.
TEST(SheetData, WritesRowsOfNumbersTextsAndFormattedBlanks) {
  Application app;
  Worksheet& sheet = app.Workbooks().Add().Sheets(1);
  sheet.Cells(1, 1).SetValue2(1.5);
  sheet.Cells(1, 1).Font().SetBold(true);
  sheet.Cells(1, 28).SetValue2("a < b");
  sheet.Cells(4, 2).Borders().SetLineStyle(xlContinuous);
  sheet.Cells(4, 3).SetValue2(0.1 + 0.2);
  const auto& styles = sheet.Storage().styles;
  ASSERT_EQ(styles.size(), 3u);
  const SheetDataWriter writer(sheet, {0, 7, 9});
  // Bands of a row each join into the rows written at once.
  std::string rows, banded;
  writer.WriteRows(1, 4, rows);
  const std::vector<SheetDataWriter::Band> bands = writer.Bands(16);
  ASSERT_EQ(bands.size(), 4u);
  for (const SheetDataWriter::Band& band : bands) writer.WriteRows(band.first, band.last, banded);
  EXPECT_EQ(banded, rows);
  EXPECT_EQ(rows,
            "<row r=\"1\"><c r=\"A1\" s=\"7\"><v>1.5</v></c>"
            "<c r=\"AB1\" t=\"inlineStr\"><is><t>a &lt; b</t></is></c></row>"
            "<row r=\"4\"><c r=\"B4\" s=\"9\"/><c r=\"C4\"><v>0.30000000000000004</v></c></row>");
  EXPECT_EQ(writer.Dimension(), "A1:AB4");
  EXPECT_GE(writer.SizeBound(), rows.size());
}

// A slip in the carry from one letter to the next would put a series'
// readings in another column.
TEST(SheetData, ColumnLettersCarryAtEveryWidth) {
  const std::pair<int, const char*> cases[] = {{1, "A"},     {2, "B"},     {26, "Z"},    {27, "AA"},
                                               {28, "AB"},   {52, "AZ"},   {53, "BA"},   {702, "ZZ"},
                                               {703, "AAA"}, {704, "AAB"}, {728, "AAZ"}, {16384, "XFD"}};
  for (const auto& [column, letters] : cases) EXPECT_EQ(ColumnLetters(column), letters) << column;
}

// A blank at either end of a text would be dropped by a reader unless the
// text says to keep it.
TEST(SheetData, ATextBeginningOrEndingInABlankKeepsItsBlanks) {
  Application app;
  Worksheet& sheet = app.Workbooks().Add().Sheets(1);
  const std::pair<const char*, const char*> cases[] = {
      {"a ", "<t xml:space=\"preserve\">a </t>"},
      {" a", "<t xml:space=\"preserve\"> a</t>"},
      {"a", "<t>a</t>"},
      {" ", "<t xml:space=\"preserve\"> </t>"},
      {"a\n", "<t xml:space=\"preserve\">a\n</t>"},
      {"a b", "<t>a b</t>"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) sheet.Cells(1, static_cast<int>(i) + 1).SetValue2(cases[i].first);
  std::string rows;
  SheetDataWriter(sheet, {0}).WriteRows(1, 1, rows);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(::testing::PrintToString(std::string(cases[i].first)));
    const std::string cell = "<c r=\"" + ColumnLetters(static_cast<int>(i) + 1) + "1\" t=\"inlineStr\"><is>" +
                             cases[i].second + "</is></c>";
    EXPECT_NE(rows.find(cell), std::string::npos) << rows;
    bool preserve = false;
    EscapeCellText(cases[i].first, preserve);
    EXPECT_EQ(preserve, std::string(cases[i].second).starts_with("<t xml:space"));
  }
}

// Characters XML does not allow make the whole sheet unreadable: they are
// written in the cell format's own escape, which readers turn back into the
// character; a text that looks like that escape is escaped in turn, so that
// it reads back as written; bytes that are no UTF-8 become the replacement
// character.
TEST(SheetData, CharactersXmlForbidsAreEscapedAndEveryTextReadsBackAsItWas) {
  const std::pair<std::string, std::string> cases[] = {
      {"Камера\xEF\xBF\xBE", "Камера_xFFFE_"},
      {"\xEF\xBF\xBF" "1", "_xFFFF_1"},
      {"a\x01" "b\x1f", "a_x0001_b_x001F_"},
      {"\r", "_x000D_"},
      {"_x0041_", "_x005F_x0041_"},
      {"_x00e9_ _xABCD", "_x005F_x00e9_ _xABCD"},
      {"a_x_b", "a_x_b"},
      {"\xFF" "a\xC3", "\xEF\xBF\xBD" "a\xEF\xBF\xBD"},
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate is no character
      {"\xEF\xBF\xBD \xEF\xBF\xBC \xF0\x9F\x98\x80 Ж\t\n", "\xEF\xBF\xBD \xEF\xBF\xBC \xF0\x9F\x98\x80 Ж\t\n"},
      {"<&>", "&lt;&amp;&gt;"},
  };
  for (const auto& [text, written] : cases) {
    SCOPED_TRACE(::testing::PrintToString(text));
    bool preserve = false;
    EXPECT_EQ(EscapeCellText(text, preserve), written);
  }
}

// A failure while a piece is made, compressed (memory running out) or
// written fails the stream on the caller's thread, as it would there, and
// nothing after the failed piece reaches the sink.
TEST(SheetData, AFailureOnAnyThreadReachesTheCaller) {
  constexpr size_t kPieces = 40, kFailing = 9;
  enum class Where { Making, Compressing, Writing };
  for (const Where where : {Where::Making, Where::Compressing, Where::Writing}) {
    SCOPED_TRACE(static_cast<int>(where));
    std::vector<std::string> pieces(kPieces, std::string(where == Where::Compressing ? 4 << 20 : 64 << 10, 'x'));
    std::vector<size_t> written;
    bool failed = false;
    try {
      std::optional<vx::test::AllocationLimit> limit;
      if (where == Where::Compressing) limit.emplace(1 << 20);
      ParallelDeflate::Run(
          kPieces,
          [&](size_t first, size_t) -> ParallelDeflate::PieceMaker {
            return [&, i = first](std::string& piece) mutable {
              if (where == Where::Making && i == kFailing) throw std::runtime_error("making");
              piece.swap(pieces[i++]);  // no new memory: the compressor's is refused
            };
          },
          [&](const char*, size_t size) {
            if (where == Where::Writing && written.size() == kFailing) throw std::runtime_error("writing");
            written.push_back(size);
          },
          ParallelDeflate::kLevel, 4);
    } catch (const std::exception&) {
      failed = true;
    }
    EXPECT_TRUE(failed);
    EXPECT_LE(written.size(), kFailing);
    if (where == Where::Compressing) {
      EXPECT_TRUE(written.empty());
    }
  }
}
