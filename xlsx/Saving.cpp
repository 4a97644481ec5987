// Saving a workbook as .xlsx: the library writes the workbook without the
// cells, our sheet data writer writes the cells, and the parts are joined
// into the archive, the large sheet parts made and compressed on every core.
#include <filesystem>
#include <map>
#include <memory>

#include "common/NumericLocaleGuard.h"
#include "common/SheetError.h"
#include "spreadsheet/EngineInternal.h"
#include "xlsx/LibraryOutputFixups.h"
#include "xlsx/Saving.h"
#include "xlsx/SheetDataWriter.h"
#include "xlsx/XlsxBridge.h"
#include "zip/ParallelDeflate.h"
#include "zip/ZipReader.h"
#include "zip/ZipWriter.h"

namespace vx::sheet {
namespace {

std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

bool EndsWithXlsx(const std::string& name) {
  return name.size() >= 5 && LowerAscii(name.substr(name.size() - 5)) == ".xlsx";
}

struct OwnSheet {
  const Worksheet* sheet;
  std::vector<std::uint32_t> formatIndexes;
};

// The library's part for a sheet whose cells are ours: everything but the
// cells, and a dimension counted from the merged areas alone.
struct SheetFrame {
  std::string head, tail;  // before and after the cells
};

SheetFrame SplitSheetPart(const std::string& xml, const std::string& dimension, const std::string& part) {
  const std::string dimensionOpen = "<dimension ref=\"";
  const size_t dimStart = xml.find(dimensionOpen);
  const size_t dimEnd = dimStart == std::string::npos ? dimStart : xml.find('"', dimStart + dimensionOpen.size());
  const size_t dataStart = xml.find("<sheetData", dimEnd == std::string::npos ? 0 : dimEnd);
  if (dimEnd == std::string::npos || dataStart == std::string::npos)
    throw SheetError("Часть книги \"" + part + "\" записана не так, как ожидалось");
  size_t dataEnd;
  if (xml.compare(dataStart, 12, "<sheetData/>") == 0) {
    dataEnd = dataStart + 12;
  } else {
    const size_t close = xml.find("</sheetData>", dataStart);
    if (close == std::string::npos) throw SheetError("Часть книги \"" + part + "\" записана не так, как ожидалось");
    dataEnd = close + 12;
  }
  SheetFrame frame;
  frame.head = xml.substr(0, dimStart + dimensionOpen.size()) + dimension +
               xml.substr(dimEnd, dataStart - dimEnd) + "<sheetData>";
  frame.tail = "</sheetData>" + xml.substr(dataEnd);
  return frame;
}

// The part's rows are made and compressed in runs of bands on every core,
// the library's head before the first band and its tail after the last.
void WriteOwnSheetPart(ZipReader& in, const ZipEntryInfo& entry, ZipWriter& out, const OwnSheet& own) {
  const SheetDataWriter cells(*own.sheet, own.formatIndexes);
  const SheetFrame frame = SplitSheetPart(in.Read(entry), cells.Dimension(), entry.name);
  const std::uint64_t rawBound = frame.head.size() + frame.tail.size() + cells.SizeBound();
  // Deflate's worst case adds a few bytes per block and per piece.
  out.BeginStreamedEntry(entry, rawBound + rawBound / 64 + 4096);
  const std::vector<SheetDataWriter::Band> bands = cells.Bands(ParallelDeflate::kPieceSize);
  const DeflatedStream stream = ParallelDeflate::Run(
      bands.size(),
      [&](size_t first, size_t) -> ParallelDeflate::PieceMaker {
        auto rows = std::make_shared<SheetDataWriter::Rows>(cells, bands[first].first);
        return [&, rows, i = first](std::string& piece) mutable {
          // Room for the band at once: growing a piece copies it.
          piece.reserve(ParallelDeflate::kPieceSize + ParallelDeflate::kPieceSize / 4);
          if (i == 0) piece += frame.head;
          rows->WriteTo(bands[i].last, piece);
          if (i + 1 == bands.size()) piece += frame.tail;
          ++i;
        };
      },
      [&](const char* data, size_t size) { out.Write(data, size); });
  out.EndStreamedEntry(stream.crc, stream.compressedSize, stream.size);
}

}  // namespace

std::unique_ptr<UnfinishedFile> SaveWorkbookFile(Workbook& workbook, const std::string& path,
                                                 const SaveOptions& options) {
  const NumericLocaleGuard numbersInC;
  FileReplacement file(path, "Не удается сохранить книгу", options.placing, options.namedTemporary);
  FileReplacement library(path, "Не удается сохранить книгу", options.placing, options.namedTemporary);
  const bool ourCells = !options.cellsThroughLibrary;
  std::map<std::string, OwnSheet> ownSheets;
  // Drawings are numbered over the sheets that hold charts, in sheet order;
  // the worksheets are written before any chart sheet.
  std::map<std::string, const Worksheet*> drawings;
  const auto& charts = workbook.AllCharts();
  {
    XlsxBridge bridge(library.TempPath(), library,
                      ourCells ? XlsxBridge::Cells::Ours : XlsxBridge::Cells::ThroughLibrary);
    bridge.SetProperties(workbook.BuiltinDocumentProperties());
    for (int i = 1; i <= workbook.WorksheetCount(); ++i) {
      const Worksheet& sheet = workbook.Sheets(i);
      std::vector<std::uint32_t> formatIndexes = bridge.AddWorksheet(sheet, &sheet == workbook.ActiveWorksheet());
      if (ourCells && SheetDataWriter(sheet, {}).HasCells())
        ownSheets.emplace("xl/worksheets/sheet" + std::to_string(i) + ".xml", OwnSheet{&sheet, std::move(formatIndexes)});
      if (!sheet.EmbeddedCharts().empty())
        drawings.emplace("xl/drawings/drawing" + std::to_string(drawings.size() + 1) + ".xml", &sheet);
    }
    for (const auto& chart : charts)
      if (!chart->Sheet())
        bridge.AddChartSheet(*chart, workbook.ActiveWorksheet() == nullptr && chart == charts.back());
    bridge.Close();
  }
  {
    ZipReader in(library.TempPath(), path);
    ZipWriter out(file.TempPath(), options.zip64From, path);
    for (const ZipEntryInfo& entry : in.Entries()) {
      if (const auto own = ownSheets.find(entry.name); own != ownSheets.end()) {
        WriteOwnSheetPart(in, entry, out, own->second);
      } else if (const auto drawing = drawings.find(entry.name); drawing != drawings.end()) {
        std::string xml = in.Read(entry);
        PlaceChartsExactly(xml, *drawing->second);
        out.AddDeflatedEntry(entry, xml);
      } else if (entry.name.starts_with("xl/charts/chart") && entry.name.ends_with(".xml")) {
        std::string xml = in.Read(entry);
        FixChartPart(xml, workbook);
        out.AddDeflatedEntry(entry, xml);
      } else if (entry.name == "docProps/app.xml") {
        std::string xml = in.Read(entry);
        NameTheApplication(xml);
        out.AddDeflatedEntry(entry, xml);
      } else {
        out.BeginCopiedEntry(entry);
        in.CopyStored(entry, [&](const char* data, size_t size) { out.Write(data, size); });
      }
    }
    out.Close();
  }
  file.Commit();  // `library` removes its temporary
  return file.TakeUnfinished();
}

void Workbook::WriteFile(const std::string& path, FilePlacing placing) {
  SaveOptions options;
  options.placing = placing;
  std::unique_ptr<UnfinishedFile> unfinished = SaveWorkbookFile(*this, path, options);
  // A file saved under a new name is unfinished until a save replaces it.
  if (placing == FilePlacing::NewName) unfinished_ = std::move(unfinished);
  else unfinished_.reset();
}

void Workbook::SaveAs(const std::string& fileName, FilePlacing placing) {
  if (fileName.empty()) throw SheetError("Не задано имя файла книги");
  std::string name = EndsWithXlsx(fileName) ? fileName : fileName + ".xlsx";
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(name, ec);
  if (!ec) name = absolute.lexically_normal().string();
  WriteFile(name, placing);
  fullName_ = name;
}

void Workbook::Save() {
  if (fullName_.empty()) throw SheetError("Книга ещё не сохранялась: имя файла не задано");
  WriteFile(fullName_);
}

}  // namespace vx::sheet
