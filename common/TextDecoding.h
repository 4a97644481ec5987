#pragma once
// A text file's bytes as the program's readers take them. The readers know
// Windows-1251 and UTF-8 with CR LF or LF line ends; a file saved in UTF-16
// (a text editor's "Unicode") or with its lines ended by CR alone (an old
// Macintosh habit) is turned into that form on the way in, piece by piece:
// UTF-16 becomes UTF-8 and a lone CR becomes LF, so that such a file reads
// exactly as its twin in the usual form. Any other file passes as it is,
// without a copy.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace vx {

// Appends the UTF-8 form of one code point (U+FFFD for one that is none).
void AppendUtf8(std::string& out, char32_t codePoint);

class TextDecoder {
 public:
  using Emit = std::function<void(std::string_view)>;

  // Calls emit with the decoded bytes of `raw` (none, or some in one or more
  // calls); a character or a line end cut by a piece's end is kept for the
  // next piece.
  void Add(std::string_view raw, const Emit& emit);
  // Once, after the last piece: what was kept (a UTF-16 character cut by the
  // file's end comes out as U+FFFD).
  void Finish(const Emit& emit);
  // Known to pass every further byte as it is: a reader may then take the
  // file's bytes without going through Add.
  bool PassesAsIs() const { return encoding_ == Encoding::Bytes && lineEnds_ == LineEnds::Usual; }

  // A whole file's bytes at once.
  static std::string Decode(std::string bytes);

 private:
  enum class Encoding { Unknown, Bytes, Utf16Le, Utf16Be };
  enum class LineEnds { Unknown, Usual, CrAlone };

  void Decide(std::string_view firstBytes);
  void FromUtf16(std::string_view raw, const Emit& emit);
  void Units(const Emit& emit);
  void EndLines(std::string_view text, const Emit& emit);
  void CrAlone(std::string_view text, const Emit& emit);

  Encoding encoding_ = Encoding::Unknown;
  LineEnds lineEnds_ = LineEnds::Unknown;
  std::string head_;            // the first bytes, until the encoding is told
  std::string utf8_, crOut_;    // a piece decoded, reused
  int oddByte_ = -1;            // a UTF-16 unit's first byte cut by a piece's end
  char16_t highSurrogate_ = 0;  // the first half of a pair cut by a piece's end
  bool crPending_ = false;      // the first line end, a CR, ended a piece
  bool afterCr_ = false;        // in a CR-alone file: the last byte was a CR
};

}  // namespace vx
