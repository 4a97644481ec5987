#pragma once
// The label block of a logger file, which the grid's label windows show: the
// lines after each "Ярлык" line up to and including the next "Данные
// считаны:" line, and the file's last "Устройство -" line.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

struct LabelBlock {
  // Lines after each label line up to and including the next "Данные считаны:" line.
  std::vector<std::string> lines;
  // The file's last line that begins with "Устройство -", if any.
  std::optional<std::string> deviceLine;
  // Lines past the reader's limits were left out.
  bool cut = false;
};

// How much of a label block is kept: its first lines, at most `lines` of
// them and at most `text` bytes of their UTF-8 text in all.
struct LabelBlockLimits {
  std::size_t lines = SIZE_MAX;
  std::size_t text = SIZE_MAX;
};

// Read in pieces, as ReadSummary is. Throws FileError when the file cannot be read.
LabelBlock ReadLabelBlock(const std::string& path);
// The same from a file's bytes already read.
LabelBlock LabelBlockOf(std::string_view bytes);

// The label block from a file's lines as PieceLines hands them over, so that
// a reader of more of the file takes the block in the same pass. It holds
// only the lines of the block that may fit the limits, never the file.
class LabelBlockReader {
 public:
  explicit LabelBlockReader(LabelBlockLimits limits = {}) : limits_(limits) {}
  // Bytes of a line's beginning that tell the lines it looks for.
  static std::size_t KeyBytes();
  // How much of the line going on it wants, once its beginning is known: a
  // device line whole, a line of the block as far as tells whether it fits
  // the limits, any other line its beginning.
  std::size_t LineWanted(std::string_view beginning) const;
  // `whole` is false for the beginning of a line longer than was wanted.
  void Line(std::string_view line, bool whole);
  // Once, after the last line: the block, its texts decoded as the whole
  // file decodes (PieceLines::Utf8).
  LabelBlock Finish(bool utf8File) const;

 private:
  LabelBlockLimits limits_;
  bool collecting_ = false;
  // Raw block lines kept while they may fit the limits (their UTF-8 text is
  // never shorter), and whether a line was left out after them.
  std::vector<std::string> blockLines_;
  std::size_t blockBytes_ = 0;
  bool blockLeftOut_ = false;
  std::optional<std::string> deviceLine_;
};

}  // namespace vx
