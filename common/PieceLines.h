#pragma once
// The program's one way of cutting a file read piece by piece into lines:
// every reader of a text file that does not take it whole goes through here.
// The lines are ForEachLine's: CR LF and LF alone end a line, a final line
// end starts no further line, and a leading UTF-8 byte-order mark is not
// part of the first line. A file in UTF-16 or with its lines ended by CR
// alone is decoded on the way in (TextDecoder). A line, its CR LF, the
// byte-order mark and a character may each cross a piece's end. A line
// wholly inside a piece is handed over where it stands; only the line going
// on at a piece's end is held, as much of it as its reader wants, and never
// more than kMaxLineBytes: a longer line is read past in the memory of a
// piece, whatever its length. It also keeps whether every byte is valid
// UTF-8, which decides how the texts cut from the file decode.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/TextDecoding.h"
#include "common/TextFile.h"

namespace vx {

class PieceLines {
 public:
  // The first `keyBytes` of a line going on are always held: enough of its
  // beginning to tell its kind. A reader that decodes no text of the file
  // by the file's encoding spares the check of every byte (`tellUtf8`).
  explicit PieceLines(std::size_t keyBytes, bool tellUtf8 = true) : keyBytes_(keyBytes), utf8_(tellUtf8) {}
  // Calls line(text, whole) for every line the piece ends; `whole` is false
  // for the beginning of a line longer than was held. Of a line going on at
  // the piece's end, wanted(beginning) bytes are held once its first
  // keyBytes are.
  template <class Line, class Wanted>
  void Add(std::string_view piece, Line&& line, Wanted&& wanted);
  // Once, after the last piece: the last line, when nothing ends it.
  template <class Line>
  void Finish(Line&& line);
  // Every byte so far is valid UTF-8; after Finish, every byte of the file.
  // False when it was not to be told.
  bool Utf8() const { return utf8_; }
  // True for a line handed over from what was held: its bytes go once the
  // call ends, where a line inside a piece stays until the piece goes.
  bool Holds(std::string_view line) const { return line.data() == line_.data(); }
  // The line handed over is longer than kMaxLineBytes: no line of a file
  // the program reads is, and only its first kMaxLineBytes were held.
  bool TooLong() const { return tooLong_; }
  // Between two lines of a file that passes its decoder as it is: the bytes
  // after the last line end may then be cut by Continued() on their own.
  bool AtLineStart() const { return started_ && decoder_.PassesAsIs() && line_.empty() && lineBytes_ == 0; }
  // A cutter of the bytes after the last line end (AtLineStart), read apart
  // from these: their first bytes are no byte-order mark, and their
  // decoding is decided. Whether they are UTF-8 is not told.
  PieceLines Continued() const {
    PieceLines next(keyBytes_, false);
    next.started_ = true;
    next.decoder_ = decoder_;
    return next;
  }

 private:
  template <class Line, class Wanted>
  void AddText(std::string_view piece, Line& line, Wanted& wanted);
  template <class Line, class Wanted>
  void Take(std::string_view bytes, Line& line, Wanted& wanted);
  template <class Wanted>
  void Hold(std::string_view bytes, Wanted& wanted);
  template <class Line>
  void HandOver(Line& line);
  std::string_view Start(std::string_view piece);
  void CheckUtf8(std::string_view piece);

  std::size_t keyBytes_;
  std::string start_;         // the file's first bytes, until a byte-order mark can be told
  bool started_ = false;
  TextDecoder decoder_;
  std::string line_;          // the line going on at the last piece's end, as much as is wanted
  bool lineCut_ = false;      // more of it went by than was held
  std::size_t lineBytes_ = 0; // all of it that went by, held or not
  bool lastCr_ = false;       // the last byte of it that went by is a CR
  bool tooLong_ = false;
  bool utf8_ = true;          // every byte so far is valid UTF-8
  std::string utf8Tail_;      // a character begun at the last piece's end
};

template <class Line, class Wanted>
void PieceLines::Add(std::string_view piece, Line&& line, Wanted&& wanted) {
  decoder_.Add(piece, [&](std::string_view text) { AddText(text, line, wanted); });
}

template <class Line, class Wanted>
void PieceLines::AddText(std::string_view piece, Line& line, Wanted& wanted) {
  CheckUtf8(piece);
  if (!started_) {
    piece = Start(piece);
    if (!started_) return;
    if (start_ != "\xEF\xBB\xBF") Take(start_, line, wanted);
  }
  Take(piece, line, wanted);
}

template <class Line>
void PieceLines::Finish(Line&& line) {
  // A file shorter than a byte-order mark: all of it is held.
  auto all = [](std::string_view) { return SIZE_MAX; };
  decoder_.Finish([&](std::string_view text) { AddText(text, line, all); });
  if (!started_) {
    started_ = true;
    Take(start_, line, all);
  }
  if (!line_.empty() || lineBytes_ > 0) HandOver(line);
  if (!utf8Tail_.empty()) utf8_ = false;  // the file ends inside a character
}

// Lines wholly inside the bytes are looked at where they stand; only a line
// going on past their end is held, as much of it as is wanted.
template <class Line, class Wanted>
void PieceLines::Take(std::string_view bytes, Line& line, Wanted& wanted) {
  while (!bytes.empty()) {
    const std::size_t nl = bytes.find('\n');
    if (nl == std::string_view::npos) {
      Hold(bytes, wanted);
      return;
    }
    if (line_.empty() && lineBytes_ == 0) {
      std::string_view text = bytes.substr(0, nl);
      if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
      tooLong_ = text.size() > kMaxLineBytes;
      if (tooLong_) text = text.substr(0, kMaxLineBytes);
      line(text, !tooLong_);
    } else {
      Hold(bytes.substr(0, nl), wanted);
      HandOver(line);
    }
    bytes.remove_prefix(nl + 1);
  }
}

// The line held, once it has ended.
template <class Line>
void PieceLines::HandOver(Line& line) {
  // A CR LF cut by a piece's end leaves the CR held.
  if (!lineCut_ && !line_.empty() && line_.back() == '\r') line_.pop_back();
  tooLong_ = lineBytes_ - (lastCr_ ? 1 : 0) > kMaxLineBytes;
  line(std::string_view(line_), !lineCut_);
  line_.clear();
  lineCut_ = false;
  lineBytes_ = 0;
  lastCr_ = false;
}

// Of a line longer than any line of a file the program reads no more than
// that is held, whatever its reader wants: its length is counted as it goes by.
template <class Wanted>
void PieceLines::Hold(std::string_view bytes, Wanted& wanted) {
  if (bytes.empty()) return;
  lineBytes_ += bytes.size();
  lastCr_ = bytes.back() == '\r';
  const auto hold = [&](std::size_t upTo) {
    const std::size_t n = std::min(bytes.size(), upTo - std::min(upTo, line_.size()));
    line_.append(bytes.substr(0, n));
    bytes.remove_prefix(n);
  };
  hold(keyBytes_);
  if (!bytes.empty()) hold(std::min(wanted(std::string_view(line_)), kMaxLineBytes));
  if (!bytes.empty()) lineCut_ = true;
}

}  // namespace vx
