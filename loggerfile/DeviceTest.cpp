#include "loggerfile/DeviceTest.h"

#include <algorithm>

#include "common/PieceLines.h"
#include "common/TextFile.h"
#include "loggerfile/LineKinds.h"

namespace vx {

// The file is read piece by piece, never whole: a large file of another kind
// chosen by mistake (the open dialog lists every file) must not take its size
// in memory only to be refused. Only the first bytes of each line matter, and
// the reading stops at the first line that passes.
bool PassesDeviceTest(const std::string& path) {
  constexpr std::size_t kPiece = 64 * 1024;
  FilePieces pieces(path, kPiece);
  const KeyForms& key = FormsOf(kAcceptedDeviceKey);
  PieceLines lines(std::max(key.utf8.size(), key.cp1251.size()), false);
  bool passes = false;
  const auto line = [&](std::string_view text, bool) { passes = passes || BeginsWith(text, key); };
  const auto beginning = [](std::string_view held) { return held.size(); };
  for (std::string_view piece; !passes && pieces.Next(piece);) lines.Add(piece, line, beginning);
  if (!passes) lines.Finish(line);
  return passes;
}

}  // namespace vx
