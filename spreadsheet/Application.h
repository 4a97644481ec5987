#pragma once
// The application: its workbooks, the active sheet and window, and opening
// the saved workbook when it is made visible.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/Workbook.h"
#include "spreadsheet/Worksheet.h"

namespace vx::sheet {

class Window {
 public:
  explicit Window(Application& app) : app_(&app) {}
  void SetZoom(double percent);  // 10..400, the active sheet's view
  double Zoom() const;
 private:
  Application* app_;
};

class Application {
 public:
  Application();
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  void SetSheetsInNewWorkbook(int count);  // 1..255
  int SheetsInNewWorkbook() const { return sheetsInNewWorkbook_; }
  WorkbooksCollection Workbooks() { return WorkbooksCollection(*this); }
  Workbook& ActiveWorkbook();
  Worksheet& ActiveSheet();   // of the active workbook
  Worksheet& Sheets(int index);  // of the active workbook, 1-based
  Window ActiveWindow() { return Window(*this); }

  // Visible := true opens the active workbook's saved file through the
  // handler (when one is installed and opening is enabled).
  void SetVisible(bool visible);
  bool Visible() const { return visible_; }
  void SetOpenDocumentHandler(std::function<void(const std::string& path)> handler) {
    openDocument_ = std::move(handler);
  }
  // Tests and batch runs switch opening off.
  void SetOpenOnShow(bool on) { openOnShow_ = on; }

 private:
  friend class WorkbooksCollection;
  int sheetsInNewWorkbook_ = 3;
  std::vector<std::unique_ptr<Workbook>> workbooks_;
  bool visible_ = false;
  bool openOnShow_ = true;
  std::function<void(const std::string&)> openDocument_;
};

}  // namespace vx::sheet
