#include "common/TextDecoding.h"

namespace vx {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool HighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool LowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// UTF-16 is told by its byte-order mark, or, without one, by the first
// character: an ASCII or Cyrillic letter has 0x00 or 0x04 as its high byte,
// a byte that no Windows-1251 or UTF-8 text holds.
enum class Utf16 { None, Le, Be, LeMarked, BeMarked };

Utf16 Utf16Of(std::string_view first) {
  if (first.size() < 2) return Utf16::None;
  const auto b0 = static_cast<unsigned char>(first[0]), b1 = static_cast<unsigned char>(first[1]);
  if (b0 == 0xFF && b1 == 0xFE) return Utf16::LeMarked;
  if (b0 == 0xFE && b1 == 0xFF) return Utf16::BeMarked;
  if ((b1 == 0x00 || b1 == 0x04) && b0 != 0) return Utf16::Le;
  if ((b0 == 0x00 || b0 == 0x04) && b1 != 0) return Utf16::Be;
  return Utf16::None;
}

// The file's first line end tells how its lines end: a CR with no LF after
// it, and the file is one whose lines end in CR alone.
bool EndsLinesWithCrAlone(std::string_view bytes) {
  const size_t end = bytes.find_first_of("\r\n");
  return end != std::string_view::npos && bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] != '\n';
}

}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void TextDecoder::Decide(std::string_view first) {
  switch (Utf16Of(first)) {
    case Utf16::None: encoding_ = Encoding::Bytes; break;
    case Utf16::Le:
    case Utf16::LeMarked: encoding_ = Encoding::Utf16Le; break;
    case Utf16::Be:
    case Utf16::BeMarked: encoding_ = Encoding::Utf16Be; break;
  }
}

void TextDecoder::Add(std::string_view raw, const Emit& emit) {
  if (encoding_ == Encoding::Unknown) {
    const size_t take = std::min(raw.size(), 2 - head_.size());
    head_.append(raw.substr(0, take));
    raw.remove_prefix(take);
    if (head_.size() < 2) return;
    Decide(head_);
    const Utf16 form = Utf16Of(head_);
    // The byte-order mark is no character of the text.
    const std::string head = form == Utf16::LeMarked || form == Utf16::BeMarked ? std::string() : head_;
    head_.clear();
    if (!head.empty()) Add(head, emit);
  }
  if (encoding_ == Encoding::Bytes) EndLines(raw, emit);
  else FromUtf16(raw, emit);
}

void TextDecoder::Finish(const Emit& emit) {
  if (encoding_ == Encoding::Unknown) {
    encoding_ = Encoding::Bytes;
    const std::string head = std::move(head_);
    EndLines(head, emit);
  }
  if (encoding_ != Encoding::Bytes && (oddByte_ >= 0 || highSurrogate_ != 0)) {
    utf8_.clear();
    AppendUtf8(utf8_, kReplacement);
    oddByte_ = -1;
    highSurrogate_ = 0;
    EndLines(utf8_, emit);
  }
  // A file whose only line end is the CR at its end.
  if (crPending_) {
    crPending_ = false;
    emit("\n");
  }
}

void TextDecoder::FromUtf16(std::string_view raw, const Emit& emit) {
  utf8_.clear();
  utf8_.reserve(raw.size() * 3 / 2 + 4);
  const bool le = encoding_ == Encoding::Utf16Le;
  const auto unit = [&](unsigned char first, unsigned char second) {
    const char32_t u = le ? (char32_t{second} << 8) | first : (char32_t{first} << 8) | second;
    if (highSurrogate_ != 0) {
      const char32_t high = highSurrogate_;
      highSurrogate_ = 0;
      if (LowSurrogate(u)) {
        AppendUtf8(utf8_, 0x10000 + ((high - 0xD800) << 10) + (u - 0xDC00));
        return;
      }
      AppendUtf8(utf8_, kReplacement);
    }
    if (HighSurrogate(u)) highSurrogate_ = static_cast<char16_t>(u);
    else AppendUtf8(utf8_, u);  // a low surrogate alone becomes U+FFFD
  };
  size_t i = 0;
  if (oddByte_ >= 0 && !raw.empty()) {
    unit(static_cast<unsigned char>(oddByte_), static_cast<unsigned char>(raw[0]));
    oddByte_ = -1;
    i = 1;
  }
  for (; i + 1 < raw.size(); i += 2) unit(static_cast<unsigned char>(raw[i]), static_cast<unsigned char>(raw[i + 1]));
  if (i < raw.size()) oddByte_ = static_cast<unsigned char>(raw[i]);
  EndLines(utf8_, emit);
}

void TextDecoder::EndLines(std::string_view text, const Emit& emit) {
  if (text.empty()) return;
  if (lineEnds_ == LineEnds::Usual) return emit(text);
  if (lineEnds_ == LineEnds::CrAlone) return CrAlone(text, emit);
  if (crPending_) {
    crPending_ = false;
    if (text[0] == '\n') {
      lineEnds_ = LineEnds::Usual;
      emit("\r");
      return emit(text);
    }
    lineEnds_ = LineEnds::CrAlone;
    emit("\n");
    afterCr_ = true;
    return CrAlone(text, emit);
  }
  const size_t end = text.find_first_of("\r\n");
  if (end == std::string_view::npos) return emit(text);
  if (end + 1 == text.size() && text[end] == '\r') {
    // Whether a LF follows is told by the next piece.
    if (end > 0) emit(text.substr(0, end));
    crPending_ = true;
    return;
  }
  if (text[end] == '\n' || text[end + 1] == '\n') {
    lineEnds_ = LineEnds::Usual;
    return emit(text);
  }
  lineEnds_ = LineEnds::CrAlone;
  if (end > 0) emit(text.substr(0, end));
  CrAlone(text.substr(end), emit);
}

// Each CR ends a line; a LF right after one belongs to it.
void TextDecoder::CrAlone(std::string_view text, const Emit& emit) {
  crOut_.clear();
  crOut_.reserve(text.size());
  for (const char c : text) {
    if (c == '\r') {
      crOut_ += '\n';
      afterCr_ = true;
    } else if (c == '\n' && afterCr_) {
      afterCr_ = false;
    } else {
      crOut_ += c;
      afterCr_ = false;
    }
  }
  if (!crOut_.empty()) emit(crOut_);
}

std::string TextDecoder::Decode(std::string bytes) {
  if (Utf16Of(bytes) == Utf16::None && !EndsLinesWithCrAlone(bytes)) return bytes;
  TextDecoder decoder;
  std::string text;
  const Emit append = [&](std::string_view piece) { text.append(piece); };
  decoder.Add(bytes, append);
  decoder.Finish(append);
  return text;
}

}  // namespace vx
