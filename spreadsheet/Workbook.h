#pragma once
// A workbook: its sheets and charts, saving it and its document properties.
#include <memory>
#include <string>
#include <vector>

#include "common/OutputFile.h"
#include "spreadsheet/Chart.h"
#include "spreadsheet/DocumentProperties.h"
#include "spreadsheet/Worksheet.h"

namespace vx::sheet {

class Application;
class SpillFile;

class ChartsCollection {
 public:
  explicit ChartsCollection(Workbook& wb) : workbook_(&wb) {}
  // A new chart sheet (placed after the last sheet); its chart.
  Chart& Add();
 private:
  Workbook* workbook_;
};

class Workbook {
 public:
  Workbook(Application& app, int sheetCount);
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;
  ~Workbook();

  // ".xlsx" is added unless the name already ends with it. The file is
  // replaced only once the new one is complete; a failure throws SheetError
  // and leaves an earlier file as it was. With FilePlacing::NewName the
  // name is taken only where no file has it (FileTakenError otherwise): a
  // name reserved against every other run at the moment it is written; the
  // file then counts as unfinished until the next Save replaces it, and a
  // process interrupted meanwhile removes it (UnfinishedFile).
  void SaveAs(const std::string& fileName, FilePlacing placing = FilePlacing::Replace);
  void Save();  // under the name of the last SaveAs
  const std::string& FullName() const { return fullName_; }  // absolute; empty before SaveAs
  ChartsCollection Charts() { return ChartsCollection(*this); }

  int WorksheetCount() const { return static_cast<int>(sheets_.size()); }
  Worksheet& Sheets(int index);  // 1-based
  Worksheet& Sheets(const std::string& name);  // refuses a name that does not exist
  Worksheet* FindSheet(const std::string& name) const;
  // The active sheet; nullptr while a chart sheet is active.
  Worksheet* ActiveWorksheet() const { return active_; }
  void Activate(Worksheet& sheet) { active_ = &sheet; }
  const std::vector<std::unique_ptr<Chart>>& AllCharts() const { return charts_; }
  Application& Parent() const { return *app_; }
  // The temporary file that keeps streamed cells, opened beside the saved
  // workbook (in the temporary folder before the first save). Engine use.
  SpillFile& CellSpill();
  const SpillFile* CellSpillIfOpen() const { return spill_.get(); }
  // Saved into the workbook (title, subject, creator as the document's
  // author, the author as its company, the creation time) and carried into
  // the PDF a sheet exports.
  DocumentProperties& BuiltinDocumentProperties() { return properties_; }
  const DocumentProperties& BuiltinDocumentProperties() const { return properties_; }

 private:
  friend class ChartsCollection;
  friend class Chart;
  friend class Worksheet;
  void WriteFile(const std::string& path, FilePlacing placing = FilePlacing::Replace);
  Application* app_;
  std::vector<std::unique_ptr<Worksheet>> sheets_;
  std::vector<std::unique_ptr<Chart>> charts_;  // embedded and on chart sheets
  Worksheet* active_ = nullptr;
  std::string fullName_;
  std::unique_ptr<UnfinishedFile> unfinished_;  // saved under a new name, not yet again
  std::unique_ptr<SpillFile> spill_;
  DocumentProperties properties_;
};

class WorkbooksCollection {
 public:
  explicit WorkbooksCollection(Application& app) : app_(&app) {}
  Workbook& Add();  // SheetsInNewWorkbook sheets "Лист1".., the first active
  int Count() const;
  Workbook& Item(int index);
 private:
  Application* app_;
};

}  // namespace vx::sheet
