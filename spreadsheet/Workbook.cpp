// The application, its workbooks and windows.
#include <algorithm>
#include <cmath>

#include "spreadsheet/EngineInternal.h"

namespace vx::sheet {

Application::Application() = default;
Application::~Application() = default;

void Application::SetSheetsInNewWorkbook(int count) {
  // Any count stored here is at least 1, which the Workbook constructor relies on when it takes
  // the first sheet as the active one.
  if (count < 1 || count > 255)
    throw SheetError("Число листов в новой книге должно быть от 1 до 255, а не " + std::to_string(count));
  sheetsInNewWorkbook_ = count;
}

Workbook& Application::ActiveWorkbook() {
  // The workbook added last counts as the active one. Without any workbook there is nothing to
  // refer to, so the call throws.
  if (workbooks_.empty()) throw SheetError("Нет открытой книги");
  return *workbooks_.back();
}

Worksheet& Application::ActiveSheet() {
  Worksheet* sheet = ActiveWorkbook().ActiveWorksheet();
  if (!sheet) throw SheetError("Активный лист книги не является листом с ячейками");
  return *sheet;
}

Worksheet& Application::Sheets(int index) { return ActiveWorkbook().Sheets(index); }

void Application::SetVisible(bool visible) {
  // Only the step from hidden to shown opens the document, so a second SetVisible(true) does not
  // open it again.
  const bool shown = visible && !visible_;
  visible_ = visible;
  if (!shown || !openOnShow_ || !openDocument_ || workbooks_.empty()) return;
  const std::string& path = workbooks_.back()->FullName();
  // The path is empty until the first SaveAs, so a workbook that was never saved has no file to
  // open.
  if (!path.empty()) openDocument_(path);
}

Workbook& WorkbooksCollection::Add() {
  app_->workbooks_.push_back(std::make_unique<Workbook>(*app_, app_->sheetsInNewWorkbook_));
  return *app_->workbooks_.back();
}

int WorkbooksCollection::Count() const { return static_cast<int>(app_->workbooks_.size()); }

Workbook& WorkbooksCollection::Item(int index) {
  if (index < 1 || index > Count()) throw SheetError("Нет книги с номером " + std::to_string(index));
  return *app_->workbooks_[index - 1];
}

void Window::SetZoom(double percent) {
  // NaN passes both range comparisons as false, so it needs the separate finiteness test.
  if (!std::isfinite(percent) || percent < 10 || percent > 400)
    throw SheetError("Масштаб должен быть от 10 до 400, а не " + std::to_string(percent));
  // A chart sheet in front keeps the usual view; refusing here would stop a
  // report before its final save.
  if (Worksheet* sheet = app_->ActiveWorkbook().ActiveWorksheet()) sheet->zoom_ = percent;
}

double Window::Zoom() const {
  const Worksheet* sheet = app_->ActiveWorkbook().ActiveWorksheet();
  return sheet ? sheet->Zoom() : 100;
}

Workbook::Workbook(Application& app, int sheetCount) : app_(&app) {
  for (int i = 1; i <= sheetCount; ++i)
    sheets_.push_back(std::make_unique<Worksheet>(*this, "Лист" + std::to_string(i)));
  // front() needs a non-empty list, so sheetCount must be at least 1.
  active_ = sheets_.front().get();
}

Workbook::~Workbook() = default;

Worksheet& Workbook::Sheets(int index) {
  if (index < 1 || index > WorksheetCount())
    throw SheetError("В книге нет листа с номером " + std::to_string(index));
  return *sheets_[index - 1];
}

Worksheet& Workbook::Sheets(const std::string& name) {
  Worksheet* sheet = FindSheet(name);
  if (!sheet) throw SheetError("В книге нет листа \"" + name + "\"");
  return *sheet;
}

Worksheet* Workbook::FindSheet(const std::string& name) const {
  // Sheet names compare without regard to case, as in the application; the
  // names here are Cyrillic, so fold both alphabets.
  const auto fold = [](const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(s[i]);
      if (c >= 'A' && c <= 'Z') { out += static_cast<char>(c + 32); continue; }
      // In UTF-8 a Cyrillic capital takes two bytes, the first 0xD0. The length test keeps a lone
      // 0xD0 at the end from reading past the string; it is copied as it is.
      if ((c == 0xD0) && i + 1 < s.size()) {
        const unsigned char n = static_cast<unsigned char>(s[i + 1]);
        // А to П stay under the lead byte 0xD0: Л, D0 9B, becomes л, D0 BB.
        if (n >= 0x90 && n <= 0x9F) { out += '\xD0'; out += static_cast<char>(n + 0x20); ++i; continue; }
        // Р to Я move to the lead byte 0xD1: Р, D0 A0, becomes р, D1 80.
        if (n >= 0xA0 && n <= 0xAF) { out += '\xD1'; out += static_cast<char>(n - 0x20); ++i; continue; }
        if (n == 0x81) { out += "\xD1\x91"; ++i; continue; }  // Ё
      }
      out += static_cast<char>(c);
    }
    return out;
  };
  const std::string wanted = fold(name);
  for (const auto& sheet : sheets_)
    if (fold(sheet->Name()) == wanted) return sheet.get();
  return nullptr;
}

Chart& ChartsCollection::Add() {
  Workbook& wb = *workbook_;
  wb.charts_.push_back(std::make_unique<Chart>(wb));
  Chart& chart = *wb.charts_.back();
  // A new chart sheet is named after the charts already there ("Диаграмма1").
  int n = 1;
  // The new chart is already in charts_, so it is left out of the comparison. Embedded charts,
  // those with a Sheet(), do not reserve a name. If "Диаграмма1" is taken by a sheet or a chart
  // sheet, the loop below goes on to "Диаграмма2".
  const auto taken = [&](const std::string& name) {
    if (wb.FindSheet(name)) return true;
    for (const auto& c : wb.charts_)
      if (c.get() != &chart && !c->Sheet() && c->Name() == name) return true;
    return false;
  };
  while (taken("Диаграмма" + std::to_string(n))) ++n;
  chart.name_ = "Диаграмма" + std::to_string(n);
  wb.active_ = nullptr;  // the new chart sheet is active
  return chart;
}

}  // namespace vx::sheet
