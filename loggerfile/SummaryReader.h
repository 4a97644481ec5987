#pragma once
// The one-pass reader of a logger file that the loader and the start-up
// reload use: the file's label, its first and last reading texts and the
// extent of its readings (FileSummary).
#include <cstddef>
#include <string>
#include <string_view>

#include "common/PieceLines.h"
#include "loggerfile/FileSummary.h"
#include "loggerfile/ReadingLine.h"

namespace vx {

// Reads one file in one pass: its label, reading texts and extent, which the
// loader folds into the loaded range. Throws FileError when the file cannot
// be read, ConversionError when a reading line's time cannot be read (the
// conversion error, then a line naming the path and the line number). The
// file is read in pieces of 1 MB; it takes the memory of a piece and of the
// texts the summary hands back, whatever its size.
FileSummary ReadSummary(const std::string& path);

// ReadSummary from a file's bytes as they come, in pieces of any size. It
// holds only what the summary needs, never the file: the label line, the
// reading texts, and of the line going on at a piece's end its beginning
// (of a reading line, as far as its first "-").
class SummaryReader {
 public:
  // `path` only names the file in an error.
  explicit SummaryReader(std::string path);
  void Add(std::string_view piece);
  // Once, after the last piece.
  FileSummary Finish();

 private:
  void Line(std::string_view line);
  std::size_t LineWanted(std::string_view beginning) const;
  void KeepLast();

  PieceLines lines_;
  std::string path_;
  FileSummary summary_;
  // The texts as the file writes them; the last one where it stands, in the
  // piece being read or in lastKept_.
  std::string label_, first_, lastKept_;
  std::string_view last_;
  bool labelPending_ = false, inTable_ = false;
  std::size_t lineNumber_ = 0;
  ReadingDateCache cache_;
};

}  // namespace vx
