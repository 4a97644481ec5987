#include "common/PieceLines.h"

#include <cstring>

namespace vx {
namespace {

// Whole-piece UTF-8 check that steps over ASCII eight bytes at a time: a
// file of readings is mostly ASCII lines. A multi-byte character consists of
// bytes >= 0x80 only, so each run of such bytes is checked on its own.
bool IsValidUtf8Piece(std::string_view bytes) {
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  while (p < end) {
    while (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      if (word & 0x8080808080808080ull) break;
      p += 8;
    }
    while (p < end && static_cast<unsigned char>(*p) < 0x80) ++p;
    const char* run = p;
    while (p < end && static_cast<unsigned char>(*p) >= 0x80) ++p;
    if (p > run && !IsValidUtf8(std::string_view(run, static_cast<std::size_t>(p - run)))) return false;
  }
  return true;
}

}  // namespace

// The byte-order mark, which is no part of the first line, may itself be cut
// by a piece's end. Gives the piece's bytes after the file's first three.
std::string_view PieceLines::Start(std::string_view piece) {
  const std::size_t take = std::min(piece.size(), 3 - start_.size());
  start_.append(piece.substr(0, take));
  piece.remove_prefix(take);
  started_ = start_.size() == 3;
  return piece;
}

// The file is valid UTF-8 when each piece is, once a character cut by a
// piece's end is checked whole.
void PieceLines::CheckUtf8(std::string_view piece) {
  if (!utf8_) return;
  if (!utf8Tail_.empty()) {
    const std::size_t length = Utf8SequenceLength(static_cast<unsigned char>(utf8Tail_[0]));
    const std::size_t take = std::min(piece.size(), length - utf8Tail_.size());
    utf8Tail_.append(piece.substr(0, take));
    piece.remove_prefix(take);
    if (utf8Tail_.size() < length) return;
    utf8_ = IsValidUtf8(utf8Tail_);
    utf8Tail_.clear();
    if (!utf8_) return;
  }
  std::size_t lead = piece.size();
  while (lead > 0 && piece.size() - lead < 3 && (static_cast<unsigned char>(piece[lead - 1]) & 0xC0) == 0x80) --lead;
  if (lead > 0) {
    const auto b = static_cast<unsigned char>(piece[lead - 1]);
    if (b >= 0xC0 && Utf8SequenceLength(b) > piece.size() - (lead - 1)) {
      utf8Tail_ = piece.substr(lead - 1);
      piece = piece.substr(0, lead - 1);
    }
  }
  utf8_ = IsValidUtf8Piece(piece);
}

}  // namespace vx
