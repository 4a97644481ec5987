#pragma once
// Text files of the program's trade: logger read-outs and the settings file.
// They come in Windows-1251 (the read-out package's code page) or, from newer
// tools, in UTF-8; inside the program all text is UTF-8.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>


namespace vx {

// No line of a file the program reads is longer than this: a longer one is
// a bad line, read past without being held, whatever its length.
inline constexpr std::size_t kMaxLineBytes = 64 * 1024;
// What is wrong with such a line: "Строка длиннее 65536 байт".
std::string LineTooLongText();

// A file that cannot be opened or read; the message names the file and the
// system's reason, in the program's language.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  FileError(const std::string& what, int error) : std::runtime_error(what), error_(error) {}
  // The system's error (errno); 0 for a refusal of the program's own.
  int Error() const { return error_; }

 private:
  int error_ = 0;
};

// A file larger than its reader takes.
class FileTooLargeError : public FileError {
 public:
  using FileError::FileError;
};

bool IsValidUtf8(std::string_view bytes);
// Byte length of the UTF-8 character that starts with `lead` (1 for a byte
// that starts none).
std::size_t Utf8SequenceLength(unsigned char lead);
// UTF-8 input is kept as it is (minus a leading byte-order mark); anything else
// is taken as Windows-1251.
std::string DecodeText(std::string_view bytes);
std::string Cp1251ToUtf8(std::string_view bytes);
// nullopt when some character has no Windows-1251 code.
std::optional<std::string> Utf8ToCp1251(std::string_view utf8);

// Whole file as bytes; throws FileError.
std::string ReadFileBytes(const std::string& path);
// The same for a file that may hold at most `maxBytes`: a larger one is
// refused with FileTooLargeError before more than that is read.
std::string ReadFileBytes(const std::string& path, std::uint64_t maxBytes);
// A regular file opened for reading its bytes piece by piece; throws
// FileError as ReadFileBytes does (also for a pipe or a device).
std::ifstream OpenFileBytes(const std::string& path);

// The bytes of a regular file in pieces, from its beginning to its end: a
// file of any size is read in the memory of one piece. PieceLines cuts them
// into lines.
class FilePieces {
 public:
  static constexpr std::size_t kPieceBytes = 1 << 20;
  // Pieces of at most `pieceBytes` (a smaller file in one piece of its own
  // size). Throws FileError as ReadFileBytes does.
  explicit FilePieces(const std::string& path, std::size_t pieceBytes = kPieceBytes);
  // The next piece, valid until the next call (the last one may be empty);
  // false once the file is read to its end. Throws FileError.
  bool Next(std::string_view& piece);

 private:
  std::string path_;
  std::ifstream in_;
  std::size_t size_;
  std::unique_ptr<char[]> buffer_;  // never cleared: it is read into
};

// Calls f with a file's bytes in pieces of at most 1 MB (FilePieces). Throws
// FileError as ReadFileBytes does.
void ForEachPiece(const std::string& path, const std::function<void(std::string_view)>& f);
// The decoded lines of a file. CR LF and LF alone both end a line; a final
// line end does not start another (empty) line.
// A file larger than `maxBytes` is refused as ReadFileBytes refuses it.
std::vector<std::string> ReadTextLines(const std::string& path, std::uint64_t maxBytes = UINT64_MAX);
std::vector<std::string> SplitLines(std::string_view text);

// A system error (errno) in the program's language; nullptr for one the
// table does not hold. Safe in a signal handler.
const char* KnownSystemErrorText(int error);
// The same for any error: one the table does not hold is named by its code.
std::string SystemErrorText(int error);
// FileError for `path` from errno-style code, e.g. «Не удается открыть файл "x": Файл не найден».
FileError MakeFileError(const std::string& what, const std::string& path, int errorNumber);

bool StartsWith(std::string_view text, std::string_view prefix);

// True when every byte is below 0x80: such text reads the same in every
// code page the program meets, so it needs no decoding.
bool IsAscii(std::string_view text);

// Calls f(line) for every line of a file's bytes without copying them: CR LF
// and LF alone end a line, a final line end starts no further line, and a
// leading UTF-8 byte-order mark is not part of the first line.
template <class F>
void ForEachLine(std::string_view bytes, F&& f) {
  constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
  if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) bytes.remove_prefix(kUtf8Bom.size());
  const char* const begin = bytes.data();
  const size_t n = bytes.size();
  size_t start = 0;
  while (start < n) {
    const void* nl = std::memchr(begin + start, '\n', n - start);
    const size_t end = nl ? static_cast<size_t>(static_cast<const char*>(nl) - begin) : n;
    size_t stop = end;
    if (stop > start && begin[stop - 1] == '\r') --stop;
    f(std::string_view(begin + start, stop - start));
    start = end + 1;
  }
}

}  // namespace vx
