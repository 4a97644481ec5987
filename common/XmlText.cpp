#include "common/XmlText.h"

#include <cstdio>

#include "common/TextDecoding.h"

namespace vx::sheet {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the UTF-8 sequence at `text[at]` and its code point; 0 when the
// bytes there begin no well-formed sequence (overlong forms, surrogates and
// values past U+10FFFF are not well formed).
size_t DecodeAt(std::string_view text, size_t at, char32_t& cp) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[at + k]); };
  const unsigned char c = byte(0);
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  size_t length;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    cp = c & 0x0F;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    cp = c & 0x07;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (at + length > text.size() || byte(1) < low || byte(1) > high) return 0;
  for (size_t k = 1; k < length; ++k) {
    if (!IsContinuation(byte(k))) return 0;
    cp = (cp << 6) | (byte(k) & 0x3F);
  }
  return length;
}

bool XmlAllows(char32_t cp) {
  return cp == '\t' || cp == '\n' || cp == '\r' || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) ||
         cp >= 0x10000;
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// "_x" and four hex digits and "_" at `text[at]`: what a reader takes for an escape.
bool LooksLikeEscape(std::string_view text, size_t at) {
  if (at + 7 > text.size() || text[at] != '_' || text[at + 1] != 'x' || text[at + 6] != '_') return false;
  for (size_t k = 2; k < 6; ++k)
    if (!IsHexDigit(text[at + k])) return false;
  return true;
}

void AppendEscape(std::string& out, char32_t cp) {
  // Room for any code point, though only those below U+10000 are escaped.
  char code[16];
  std::snprintf(code, sizeof code, "_x%04X_", static_cast<unsigned>(cp));
  out += code;
}

// Calls `character(code point, its bytes)` for each character of `text`,
// with U+FFFD for each byte that begins no well-formed sequence.
template <class Character>
void ForEachCharacter(std::string_view text, Character character) {
  for (size_t at = 0; at < text.size();) {
    char32_t cp = 0;
    const size_t length = DecodeAt(text, at, cp);
    if (length == 0) {
      character(kReplacement, std::string_view());
      ++at;
      continue;
    }
    character(cp, text.substr(at, length));
    at += length;
  }
}

void AppendCharacter(std::string& out, char32_t cp, std::string_view bytes) {
  if (bytes.empty()) AppendUtf8(out, cp);
  else out.append(bytes.data(), bytes.size());
}

}  // namespace

std::string CellTextEscapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t at = 0;
  ForEachCharacter(text, [&](char32_t cp, std::string_view bytes) {
    if (cp == '_' && LooksLikeEscape(text, at)) AppendEscape(out, cp);
    else if (!XmlAllows(cp) || cp == '\r') AppendEscape(out, cp);
    else AppendCharacter(out, cp, bytes);
    at += bytes.empty() ? 1 : bytes.size();
  });
  return out;
}

std::string WithoutCharactersXmlForbids(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  ForEachCharacter(text, [&](char32_t cp, std::string_view bytes) {
    if (XmlAllows(cp)) AppendCharacter(out, cp, bytes);
  });
  return out;
}

}  // namespace vx::sheet
