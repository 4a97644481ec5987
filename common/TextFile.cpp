/*
 * Reads whole files or pieces of them and turns text between UTF-8 and Windows-1251. ReadTextLines
 * runs the full path: OpenFileBytes opens the file, ReadFileBytes loads it under a size limit,
 * TextDecoder and DecodeText bring it to UTF-8, and SplitLines cuts it. FilePieces opens files by
 * the same check but hands out raw bytes, so its users decode them themselves. Failures in opening
 * or reading are thrown as FileError, with the system's reason worded by the error table here.
 */
#include "common/TextFile.h"

#include "common/TextDecoding.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace vx {
namespace {

// Unicode code points of Windows-1251 bytes 0x80..0xFF; 0 marks the one unused byte (0x98).
const char16_t kCp1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
    0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

char16_t HighCodePoint(unsigned char b) {
  if (b >= 0xC0) return static_cast<char16_t>(0x0410 + (b - 0xC0));
  return kCp1251High[b - 0x80];
}

}  // namespace

bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    int len = 0;
    char32_t cp = 0;
    if ((c & 0xE0) == 0xC0) len = 2, cp = c & 0x1F;
    else if ((c & 0xF0) == 0xE0) len = 3, cp = c & 0x0F;
    else if ((c & 0xF8) == 0xF0) len = 4, cp = c & 0x07;
    else return false;
    // Checked before the loop below, which reads up to s[i + len - 1]; a character cut by the end
    // of the text makes it invalid.
    if (i + len > n) return false;
    for (int k = 1; k < len; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // The bit patterns alone admit values UTF-8 forbids: C0 80 gives 0 in two bytes (overlong), ED
    // A0 80 gives the surrogate U+D800, and F4 90 80 80 gives 0x110000.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
        cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += len;
  }
  return true;
}

// Looks at the lead byte's high bits only and does not validate: 0xC0 gives 2, though no valid
// character starts with it. The result is at least 1, so a loop stepping by it moves on.
std::size_t Utf8SequenceLength(unsigned char lead) {
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

std::string Cp1251ToUtf8(std::string_view bytes) {
  std::string out;
  // Half as much again is an estimate: a Cyrillic letter grows to two bytes, a sign such as U+2116
  // to three. The string grows further if it falls short.
  out.reserve(bytes.size() + bytes.size() / 2);
  for (char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x80) {
      out += ch;
    } else {
      const char16_t cp = HighCodePoint(b);
      AppendUtf8(out, cp ? cp : 0xFFFD);
    }
  }
  return out;
}

std::string DecodeText(std::string_view bytes) {
  // The mark goes before the check, so it is dropped even when the rest turns out to be
  // Windows-1251. The choice is made for the whole text: one invalid sequence sends all of it
  // through Cp1251ToUtf8.
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  if (IsValidUtf8(bytes)) return std::string(bytes);
  return Cp1251ToUtf8(bytes);
}

std::optional<std::string> Utf8ToCp1251(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    char32_t cp = 0;
    int len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return std::nullopt;
    cp = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += len;
    int found = -1;
    // Searches HighCodePoint backwards, so both directions share one mapping. D0 96 decodes to
    // 0x10 << 6 | 0x16 = U+0416, which is found at byte 0xC6.
    for (int b = 0x80; b <= 0xFF; ++b)
      if (HighCodePoint(static_cast<unsigned char>(b)) == cp) {
        found = b;
        break;
      }
    if (found < 0) return std::nullopt;
    out += static_cast<char>(found);
  }
  return out;
}

// The errors a user meets reading and writing files, as the system's own
// dialogs word them in Russian.
const char* KnownSystemErrorText(int error) {
  // Returns pointers to literals and allocates nothing, which the interrupt handler in
  // UnfinishedFiles.cpp relies on.
  switch (error) {
    case ENOENT: return "Не удается найти указанный файл";
    case EACCES:
    case EPERM: return "Отказано в доступе";
    case EISDIR: return "Указанный путь является каталогом";
    case ENOTDIR: return "Неверно задан путь";
    case ENOSPC: return "Недостаточно места на диске";
    case EDQUOT: return "Превышена дисковая квота";
    case EFBIG: return "Файл больше, чем допускает файловая система";
    case EROFS: return "Диск доступен только для чтения";
    case ELOOP: return "Слишком много уровней символических ссылок";
    case EMFILE: return "Открыто слишком много файлов";
    case ENFILE: return "Открыто слишком много файлов в системе";
    case ENAMETOOLONG: return "Слишком длинное имя файла";
    case EIO: return "Ошибка ввода-вывода";
    case EEXIST: return "Файл уже существует";
    case EBUSY: return "Устройство или ресурс занято";
    case ETXTBSY: return "Файл занят";
    case ENOTEMPTY: return "Каталог не пуст";
    case EXDEV: return "Файл нельзя перенести на другой диск";
    case ENXIO:
    case ENODEV: return "Устройство не найдено";
    case ENOMEM: return "Недостаточно памяти";
    case EINVAL: return "Недопустимый параметр";
    case EAGAIN: return "Ресурс временно недоступен";
    case EPIPE: return "Канал закрыт";
    case ESTALE: return "Файл на сетевом диске больше недоступен";
    case EMLINK: return "Слишком много ссылок на файл";
    case EINTR: return "Операция прервана";
    case EBADF: return "Неверный дескриптор файла";
    default: return nullptr;
  }
}

std::string SystemErrorText(int error) {
  if (const char* text = KnownSystemErrorText(error)) return text;
  return "Системная ошибка " + std::to_string(error);
}

std::string LineTooLongText() { return "Строка длиннее " + std::to_string(kMaxLineBytes) + " байт"; }

// For ENOENT and path x the message reads: Не удается открыть файл "x". Не удается найти указанный
// файл. The code is kept as well, for Error().
FileError MakeFileError(const std::string& what, const std::string& path, int err) {
  return FileError(what + " \"" + path + "\". " + SystemErrorText(err), err);
}

std::ifstream OpenFileBytes(const std::string& path) {
  struct stat st {};
  // stat follows symbolic links, so a link to a regular file is accepted. When stat itself fails,
  // the opening below is still tried and reports the reason.
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) throw MakeFileError("Не удается открыть файл", path, EISDIR);
    // A pipe or a device would block the program on opening or never end.
    throw FileError("Не удается открыть файл \"" + path +
                    "\". Указанный путь не является обычным файлом");
  }
  std::ifstream in(path, std::ios::binary);
  // The stream need not leave a code in errno; a zero would be worded as an unknown system error,
  // so a missing file is assumed.
  if (!in) throw MakeFileError("Не удается открыть файл", path, errno ? errno : ENOENT);
  return in;
}

std::string ReadFileBytes(const std::string& path) { return ReadFileBytes(path, UINT64_MAX); }

std::string ReadFileBytes(const std::string& path, std::uint64_t maxBytes) {
  std::ifstream in = OpenFileBytes(path);
  const auto tooLarge = [&] {
    return FileTooLargeError("Файл \"" + path + "\" больше " + std::to_string(maxBytes) + " байт");
  };
  std::string data;
  in.seekg(0, std::ios::end);
  const auto size = in.tellg();
  if (size > 0) {
    // Checked before the buffer is sized, so that an oversized file costs no memory. An empty file
    // skips this whole block and gives an empty string.
    if (static_cast<std::uint64_t>(size) > maxBytes) throw tooLarge();
    data.resize(static_cast<size_t>(size));
    in.seekg(0);
    in.read(data.data(), size);
    // A file that shrank while it was read ends where the reading ended.
    data.resize(static_cast<size_t>(in.gcount()));
    // One that grew meanwhile is not read past its limit.
    if (in && in.peek() != std::char_traits<char>::eof() && data.size() >= maxBytes) throw tooLarge();
  }
  // A short read sets the end and fail flags but not the bad one, so a file that shrank is no
  // error here.
  if (in.bad()) throw MakeFileError("Ошибка чтения файла", path, errno ? errno : EIO);
  return data;
}

namespace {

// A smaller file is read in one piece of its own size: reading many small
// files holds no more than they need.
std::size_t PieceSize(const std::string& path, std::size_t most) {
  // A piece of zero bytes would never reach the end of the file, and Next would return true
  // forever.
  most = std::max<std::size_t>(most, 1);
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return most;
  // The extra byte lets the first read run into the file's end, so no empty second piece follows.
  // A file of 10000 bytes gets 10001, one of 100 bytes gets 4096, and a large one gets the
  // caller's limit.
  return static_cast<std::size_t>(std::min<std::uintmax_t>(std::max<std::uintmax_t>(size + 1, 4096), most));
}

}  // namespace

// The members are initialized in their declared order: a file that cannot be opened throws before
// the buffer is allocated, and size_ is set before buffer_ uses it.
FilePieces::FilePieces(const std::string& path, std::size_t pieceBytes)
    : path_(path), in_(OpenFileBytes(path)), size_(PieceSize(path, pieceBytes)),
      buffer_(std::make_unique_for_overwrite<char[]>(size_)) {}

bool FilePieces::Next(std::string_view& piece) {
  // A read that got less than a full piece has set the fail flag, so the call after the last piece
  // ends here.
  if (!in_) return false;
  in_.read(buffer_.get(), static_cast<std::streamsize>(size_));
  if (in_.bad()) throw MakeFileError("Ошибка чтения файла", path_, errno ? errno : EIO);
  piece = std::string_view(buffer_.get(), static_cast<std::size_t>(in_.gcount()));
  return true;
}

// An empty file still calls f once, with an empty piece.
void ForEachPiece(const std::string& path, const std::function<void(std::string_view)>& f) {
  FilePieces pieces(path);
  for (std::string_view piece; pieces.Next(piece);) f(piece);
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    size_t stop = end;
    // Strips one CR at most. The stop > start test keeps an empty first line from reading before
    // the text. "a\r\n\nb" gives "a", "" and "b".
    if (stop > start && text[stop - 1] == '\r') --stop;
    lines.emplace_back(text.substr(start, stop - start));
    start = end + 1;
  }
  return lines;
}

// The order matters: UTF-16 and lone CR must be gone before the code page is judged and the lines
// are cut. The limit counts the file's raw bytes, not the decoded text.
std::vector<std::string> ReadTextLines(const std::string& path, std::uint64_t maxBytes) {
  return SplitLines(DecodeText(TextDecoder::Decode(ReadFileBytes(path, maxBytes))));
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool IsAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace vx
