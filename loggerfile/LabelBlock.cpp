/*
 * Collects a logger file's label block and last device line in one pass. ReadBlock feeds the bytes
 * to PieceLines, which asks LineWanted how much of an unfinished line to hold and hands the lines
 * to Line. Line keeps raw bytes and Finish decodes them, because the encoding is known only after
 * the last byte.
 */
#include "loggerfile/LabelBlock.h"

#include <algorithm>

#include "common/PieceLines.h"
#include "common/TextFile.h"
#include "loggerfile/LineKinds.h"

namespace vx {
namespace {

template <class Feed>
LabelBlock ReadBlock(Feed&& feed) {
  LabelBlockReader block;
  PieceLines lines(LabelBlockReader::KeyBytes());
  const auto line = [&](std::string_view text, bool whole) { block.Line(text, whole); };
  const auto wanted = [&](std::string_view beginning) { return block.LineWanted(beginning); };
  feed([&](std::string_view piece) { lines.Add(piece, line, wanted); });
  // Must come before block.Finish: it hands over a last line without a line break and settles what
  // Utf8() answers.
  lines.Finish(line);
  return block.Finish(lines.Utf8());
}

}  // namespace

LabelBlock ReadLabelBlock(const std::string& path) {
  return ReadBlock([&](const auto& add) { ForEachPiece(path, add); });
}

LabelBlock LabelBlockOf(std::string_view bytes) {
  return ReadBlock([&](const auto& add) { add(bytes); });
}

std::size_t LabelBlockReader::KeyBytes() {
  static const std::size_t bytes = vx::KeyBytes({kLabelLineKey, kLabelBlockEndKey, kDeviceLineKey});
  return bytes;
}

std::size_t LabelBlockReader::LineWanted(std::string_view beginning) const {
  if (LineBeginsWith(beginning, kDeviceLineKey)) return SIZE_MAX;
  // One byte beyond the room left is enough to show that a line does not fit: with a limit of 100
  // and 90 used, 11 are wanted. The inner min keeps SIZE_MAX + 1 from wrapping to 0.
  if (collecting_ && !blockLeftOut_) return std::min(limits_.text - blockBytes_, SIZE_MAX - 1) + 1;
  return beginning.size();
}

void LabelBlockReader::Line(std::string_view line, bool whole) {
  static const KeyForms& labelKey = FormsOf(kLabelLineKey);
  static const KeyForms& endKey = FormsOf(kLabelBlockEndKey);
  static const KeyForms& deviceKey = FormsOf(kDeviceLineKey);
  // Runs before the key tests below, so the label line that starts a block stays out of it while
  // the end line is still taken in.
  if (collecting_ && !blockLeftOut_) {
    // A block past the limits is cut there: once a line is left out, so is
    // every line after it.
    if (whole && blockLines_.size() < limits_.lines && line.size() <= limits_.text - blockBytes_) {
      blockBytes_ += line.size();
      blockLines_.emplace_back(line);
    } else {
      blockLeftOut_ = true;
    }
  }
  // Every key word begins with a Cyrillic letter, so reading lines (which
  // begin with a blank) need no comparison.
  if (line.empty() || static_cast<unsigned char>(line[0]) < 0x80) return;
  if (BeginsWith(line, labelKey)) collecting_ = true;
  if (BeginsWith(line, endKey)) collecting_ = false;
  if (BeginsWith(line, deviceKey)) deviceLine_ = std::string(line);
}

LabelBlock LabelBlockReader::Finish(bool utf8File) const {
  LabelBlock block;
  std::size_t text = 0;
  for (const std::string& raw : blockLines_) {
    std::string line = FileText(raw, utf8File);
    // The limits are applied again to the decoded text, since Cyrillic grows from one byte a
    // letter in Windows-1251 to two in UTF-8.
    if (block.lines.size() == limits_.lines || line.size() > limits_.text - text) {
      block.cut = true;
      break;
    }
    text += line.size();
    block.lines.push_back(std::move(line));
  }
  if (blockLeftOut_) block.cut = true;
  if (deviceLine_) block.deviceLine = FileText(*deviceLine_, utf8File);
  return block;
}

}  // namespace vx
