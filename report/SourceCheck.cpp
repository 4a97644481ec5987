#include "report/SourceCheck.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "common/TextFile.h"
#include "report/ReportInfo.h"
#include "spreadsheet/XlsxReader.h"

namespace vx {
namespace {

// The table is found within these; a report has at most 100 sources.
constexpr int kMaxRows = 10000;
constexpr int kMaxColumns = 64;

std::string CellAt(const sheet::SheetTexts& cells, int row, int column) {
  if (column <= 0) return {};
  const auto found = cells.find({row, column});
  return found == cells.end() ? std::string() : found->second;
}

bool IsSha256(const std::string& text) {
  return text.size() == 64 && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c); });
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A name taken from the workbook names a file in the folder, never a path
// out of it.
std::string PlainName(const std::string& name) {
  const std::string base = std::filesystem::path(name).filename().string();
  return base == "." || base == ".." ? std::string() : base;
}

// The path as recorded, and as the Cyrillic code page writes it: a file
// whose name is in that code page was recorded as the text it reads as.
std::vector<std::string> Spellings(const std::string& path) {
  std::vector<std::string> spellings{path};
  if (const auto cp1251 = Utf8ToCp1251(path); cp1251 && *cp1251 != path) spellings.push_back(*cp1251);
  return spellings;
}

}  // namespace

std::vector<RecordedSource> ReadRecordedSources(const std::string& workbookPath) {
  sheet::XlsxReader workbook(workbookPath);
  const std::optional<sheet::SheetTexts> cells = workbook.Sheet(kInfoSheetName, kMaxRows, kMaxColumns);
  if (!cells)
    throw NoSourcesTableError("В книге \"" + workbookPath + "\" нет листа \"" + std::string(kInfoSheetName) + "\"");

  // The caption row: the first that names both the path and the hash column.
  int captionRow = 0, nameColumn = 0, fileColumn = 0, pathColumn = 0, hashColumn = 0;
  for (const auto& [at, text] : *cells) {
    const auto [row, column] = at;
    if (captionRow && row != captionRow) break;
    if (text == kSourcePathCaption || text == kSourceHashCaption) {
      const auto columnOf = [&](const char* caption) {
        for (int c = 1; c <= kMaxColumns; ++c)
          if (CellAt(*cells, row, c) == caption) return c;
        return 0;
      };
      if (columnOf(kSourcePathCaption) && columnOf(kSourceHashCaption)) {
        captionRow = row;
        nameColumn = columnOf(kSourceNameCaption);
        fileColumn = columnOf(kSourceFileCaption);
        pathColumn = columnOf(kSourcePathCaption);
        hashColumn = columnOf(kSourceHashCaption);
      }
    }
    (void)column;
  }
  if (!captionRow)
    throw NoSourcesTableError("На листе \"" + std::string(kInfoSheetName) + "\" книги \"" + workbookPath +
                              "\" нет таблицы источников");

  std::vector<RecordedSource> sources;
  for (int row = captionRow + 1; row <= kMaxRows; ++row) {
    RecordedSource source{CellAt(*cells, row, nameColumn), CellAt(*cells, row, fileColumn),
                          CellAt(*cells, row, pathColumn), CellAt(*cells, row, hashColumn)};
    if (source.seriesName.empty() && source.fileName.empty() && source.path.empty() && source.sha256.empty()) break;
    sources.push_back(std::move(source));
  }
  return sources;
}

SourceCheck CheckSource(const RecordedSource& source, const std::string& folder) {
  std::vector<std::string> candidates = Spellings(source.path);
  if (!folder.empty()) {
    std::string name = PlainName(source.fileName);
    if (name.empty()) name = PlainName(source.path);
    if (!name.empty())
      for (const std::string& spelling : Spellings((std::filesystem::path(folder) / name).string()))
        candidates.push_back(spelling);
  }
  const bool recorded = IsSha256(source.sha256);
  SourceCheck check;
  check.checkedPath = source.path;
  bool found = false;
  for (const std::string& candidate : candidates) {
    if (!IsRegularFile(candidate)) continue;
    std::string hash;
    std::string failure;
    try {
      hash = FileSha256(candidate);
    } catch (const std::exception& e) {
      failure = e.what();
    }
    if (recorded && !hash.empty() && hash == Lower(source.sha256))
      return {SourceState::Matches, DecodeText(candidate), {}};
    if (!found) {
      found = true;
      check.state = SourceState::Changed;
      check.checkedPath = DecodeText(candidate);
      check.note = !recorded ? "в отчете нет суммы SHA-256 этого файла" : failure;
    }
  }
  return check;
}

const char* SourceStateText(SourceState state) {
  switch (state) {
    case SourceState::Matches: return "совпадает";
    case SourceState::Changed: return "изменен";
    case SourceState::NotFound: return "не найден";
  }
  return "";
}

}  // namespace vx
