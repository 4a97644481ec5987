#pragma once
// Delimited tables of readings that other loggers write, read through the
// reader interface beside the logger files: the detection of a file's
// layout, its summary and its readings with a layout the user confirmed.
// A file is read in pieces, as the logger files are: its memory is that of
// a piece and of one line, whatever its size.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/PieceLines.h"
#include "loggerfile/FileReader.h"
#include "loggerfile/TableFields.h"
#include "loggerfile/TableLayout.h"

namespace vx {

// The first `count` lines of the file at `path` as the reader cuts them: a
// file in UTF-16 (told by its byte-order mark) decoded to UTF-8, other
// bytes as they stand; whether those bytes are all UTF-8. Throws FileError
// when the file cannot be read.
struct TableHead {
  std::vector<std::string> lines;
  bool utf16 = false;
  bool utf8 = true;
};
TableHead ReadTableHead(const std::string& path, std::size_t count);

// What detection finds in the file at `path`: its first lines tell the
// encoding, the delimiter, the title lines, the header and the columns; a
// day-first or month-first date is decided by the whole column (a field
// above 12 decides). Throws FileError when the file cannot be read.
TableDetection DetectTable(const std::string& path);
// The same from the file's first lines, already decoded to UTF-8 (the
// order of day and month decided by these lines alone).
TableDetection DetectTableLines(const std::vector<std::string>& lines);

// The file read with `layout`: the count, the first and last reading, the
// lines that do not read. Throws FileError when the file cannot be read.
TableReadCheck CheckTable(const std::string& path, const TableLayout& layout);

// The readings of a table with a layout. A line that does not read (a
// field missing, a time or a value that does not read, a line longer than
// kMaxLineBytes) is counted and passed over; the first one is kept with
// its number and text (TableReadCheck), never dropped in silence.
class TableReadingsReader final : public ReadingsReader {
 public:
  explicit TableReadingsReader(TableLayout layout);
  void Add(std::string_view piece, Sink& sink) override;
  void Finish(Sink& sink) override;
  double ValueOf(const FileReading& reading) const override;
  Correction FileCorrection() const override { return {}; }
  // What the lines read so far came to.
  const TableReadCheck& Check() const { return check_; }
  // The title lines (those skipped before the header), as the file writes them.
  const std::string& TitleBytes() const { return title_; }
  // Bytes of the file as UTF-8, by the layout's encoding.
  std::string TextOf(std::string_view bytes) const;

 private:
  void Line(std::string_view line, bool whole, Sink& sink);
  void Bad(std::string_view line, const char* why);

  TableLayout layout_;
  PieceLines lines_;
  std::size_t lineNumber_ = 0;
  std::vector<std::string_view> fields_;
  TableDateCache dates_;
  std::string title_;
  TableReadCheck check_;
};

// The table reader among FileReaders(): it takes a file the logger files'
// reader refuses only with a layout the user confirmed (its text form);
// without one it asks for the layout, proposing the one it found, or
// refuses a file that is no table.
class TableFileReader final : public FileReader {
 public:
  Admission Admit(const std::string& path, const std::string& layout) const override;
  FileSummary Summary(const std::string& path, const std::string& layout) const override;
  std::unique_ptr<ReadingsReader> Readings(const std::string& layout) const override;
};

const FileReader& TableFiles();

// The reader of a listed file: the logger files' with no layout, the
// table reader's with one.
const FileReader& ReaderOfLayout(const std::string& layout);

// Why a table with lines that do not read is listed all the same: "строк не
// прочитано: 3, первая - строка 12: ..." (empty when every line read).
std::string BadLinesText(const TableReadCheck& check);

}  // namespace vx
