#pragma once
// What the dialog "Импорт таблицы" shows and decides, no widgets: a table
// the logger files' reader refuses, its first lines as they stand and as
// read into columns, the choices of its layout preset from what detection
// found, and what the file comes to when read with them (the count, the
// first and last reading, the lines that do not read), read again at every
// change. The dialog writes its controls into it and shows what it says.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "loggerfile/TableLayout.h"

namespace vx {

inline constexpr const char* kTableImportCaption = "Импорт таблицы";

class TableImport {
 public:
  // The file's first lines and detection. Throws FileError when the file
  // cannot be read.
  explicit TableImport(std::string path);

  const std::string& Path() const { return path_; }
  // The header's signature the layout is remembered by; empty without one.
  const std::string& Signature() const { return signature_; }
  // What detection could not decide and the user has not, in its words;
  // empty when nothing.
  std::string DoubtsText() const;

  // The choices.
  const TableLayout& Layout() const { return layout_; }
  // False while the order of day and month is the user's to choose: the
  // date layout control stands empty and OK is refused.
  bool DatesChosen() const { return datesChosen_; }
  void SetEncoding(TableEncoding encoding);
  void SetDelimiter(char delimiter);
  void SetSkip(std::size_t lines);
  void SetHeader(bool header);
  void SetTimeColumn(std::size_t column);
  void SetClockColumn(std::optional<std::size_t> column);
  void SetDates(DateLayout dates);
  void SetDecimal(DecimalMark decimal);
  void SetTemperatureColumn(std::size_t column);
  void SetUnit(TemperatureUnit unit);
  // "Применить ко всем": the layout goes to the other files of this load
  // with the same header, which are then not asked about.
  bool applyToAll = false;

  // The first lines as they stand, decoded by the chosen encoding.
  const std::vector<std::string>& Lines() const { return lines_; }
  // The lines after the title lines cut into columns with the chosen
  // delimiter, the header line (if any) left out.
  const std::vector<std::vector<std::string>>& Rows() const { return rows_; }
  // A name for each column: the header's, else "Столбец N" (from 1).
  const std::vector<std::string>& ColumnNames() const { return columnNames_; }

  // What the file comes to with these choices.
  const TableReadCheck& Check() const { return check_; }
  // "Показаний: 120. Первое: 05.03.2024 09:00, 4,50 °С. Последнее: ..."; the
  // reading's error when the file could not be read again.
  std::string ReadingsText() const;
  // "Не прочитано строк: 3. Первая - строка 12 (температура не читается): ...";
  // empty when every line read.
  std::string BadLinesText() const;

  // Why OK is refused, in a word the dialog shows; empty when it may close.
  std::string Refusal() const;
  // The layout in its text form, as the load reads the file with it.
  std::string LayoutText() const { return TableLayoutText(layout_); }

 private:
  void Decode();
  void Cut();
  void Recheck();

  std::string path_;
  std::vector<std::string> raw_;  // the first lines, UTF-16 already decoded
  bool rawUtf8_ = true;
  std::string signature_;
  std::vector<LayoutDoubt> doubts_;
  TableLayout layout_;
  bool datesChosen_ = true;
  std::vector<std::string> lines_;
  std::vector<std::vector<std::string>> rows_;
  std::vector<std::string> columnNames_;
  TableReadCheck check_;
  std::string checkError_;
};

}  // namespace vx
