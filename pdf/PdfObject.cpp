/*
 * Holds PDF values in memory, writes them out as PDF text and reads them back from a file's bytes.
 * Serialize walks an object recursively and appends to a single string; Parser does the reverse by
 * recursive descent, with one read position shared by all its methods. Both sides rest on the same
 * white space and delimiter tests, which decide where a token ends and which bytes of a name need
 * escaping. Arrays and dictionaries sit behind shared pointers and are cloned on mutable access.
 * Accessors check the kind first and throw PdfError on a mismatch.
 */
#include "pdf/PdfObject.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace vx::pdf {

// The pointer leads into the entry vector, so adding or removing a key may leave it dangling.
// nullptr means the key is absent; a key set to a null object still returns a pointer.
const Object* Dict::Find(std::string_view key) const {
  for (const auto& [name, value] : entries_)
    if (name == key) return &value;
  return nullptr;
}

// A key that exists keeps its place and only its value changes, so keys stay unique. When a parsed
// dictionary repeats a key, the last value wins: "<</A 1/B 2/A 3>>" yields A=3, then B=2.
void Dict::Set(std::string key, Object value) {
  for (auto& [name, existing] : entries_)
    if (name == key) {
      existing = std::move(value);
      return;
    }
  entries_.emplace_back(std::move(key), std::move(value));
}

void Dict::Remove(std::string_view key) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it)
    if (it->first == key) {
      entries_.erase(it);
      return;
    }
}

Object Object::Boolean(bool value) {
  Object o;
  o.kind_ = Kind::Boolean;
  o.boolean_ = value;
  return o;
}

Object Object::Integer(long long value) {
  Object o;
  o.kind_ = Kind::Integer;
  o.integer_ = value;
  return o;
}

Object Object::Real(double value) {
  Object o;
  o.kind_ = Kind::Real;
  o.real_ = value;
  return o;
}

// Takes the decoded bytes, not the escaped text; AppendString adds the escapes. The flag affects
// only how the string is written.
Object Object::String(std::string bytes, bool hex) {
  Object o;
  o.kind_ = Kind::String;
  o.text_ = std::move(bytes);
  o.hex_ = hex;
  return o;
}

Object Object::Name(std::string name) {
  Object o;
  o.kind_ = Kind::Name;
  o.text_ = std::move(name);
  return o;
}

Object Object::Reference(Ref ref) {
  Object o;
  o.kind_ = Kind::Ref;
  o.ref_ = ref;
  return o;
}

Object Object::Of(Array array) {
  Object o;
  o.kind_ = Kind::Array;
  o.array_ = std::make_shared<Array>(std::move(array));
  return o;
}

Object Object::Of(Dict dict) {
  Object o;
  o.kind_ = Kind::Dict;
  o.dict_ = std::make_shared<Dict>(std::move(dict));
  return o;
}

namespace {
[[noreturn]] void WrongKind(const char* wanted) {
  throw PdfError(std::string("Объект PDF не того вида: ожидался ") + wanted);
}
}  // namespace

bool Object::AsBoolean() const {
  if (kind_ != Kind::Boolean) WrongKind("логическое значение");
  return boolean_;
}

long long Object::AsInteger() const {
  if (kind_ != Kind::Integer) WrongKind("целое число");
  return integer_;
}

// Integers are accepted too, since a PDF may write the same quantity as 5 or 5.0.
double Object::AsNumber() const {
  if (kind_ == Kind::Integer) return static_cast<double>(integer_);
  if (kind_ != Kind::Real) WrongKind("число");
  return real_;
}

const std::string& Object::AsString() const {
  if (kind_ != Kind::String) WrongKind("строка");
  return text_;
}

const std::string& Object::AsName() const {
  if (kind_ != Kind::Name) WrongKind("имя");
  return text_;
}

const Array& Object::AsArray() const {
  if (kind_ != Kind::Array) WrongKind("массив");
  return *array_;
}

Array& Object::AsArray() {
  if (kind_ != Kind::Array) WrongKind("массив");
  // Clones only when another Object shares the array, so a change here never shows in that copy.
  // The clone is one level deep: nested arrays and dictionaries stay shared until they are reached
  // through their own mutable accessor. Don't hold the returned reference across a copy of this
  // object, as writes through it would then reach both.
  if (array_.use_count() > 1) array_ = std::make_shared<Array>(*array_);
  return *array_;
}

const Dict& Object::AsDict() const {
  if (kind_ != Kind::Dict) WrongKind("словарь");
  return *dict_;
}

Dict& Object::AsDict() {
  if (kind_ != Kind::Dict) WrongKind("словарь");
  // The same copy on write as for arrays. Pointers from Find taken before the clone still lead
  // into the old, shared dictionary.
  if (dict_.use_count() > 1) dict_ = std::make_shared<Dict>(*dict_);
  return *dict_;
}

Ref Object::AsRef() const {
  if (kind_ != Kind::Ref) WrongKind("ссылка");
  return ref_;
}

bool IsPdfWhite(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }

bool IsPdfDelimiter(char c) {
  switch (c) {
    case '(': case ')': case '<': case '>': case '[': case ']': case '{': case '}': case '/': case '%':
      return true;
    default:
      return false;
  }
}

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendName(std::string& out, const std::string& name) {
  out += '/';
  for (unsigned char c : name) {
    // Everything outside printable ASCII, the delimiters and "#" itself go out as "#" and two hex
    // digits, because ParseNameText would otherwise end the name early or decode a literal "#".
    // The name "A B" becomes "/A#20B".
    if (c < 0x21 || c > 0x7E || c == '#' || IsPdfDelimiter(static_cast<char>(c))) {
      out += '#';
      out += kHexDigits[c >> 4];
      out += kHexDigits[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
}

void AppendString(std::string& out, const std::string& bytes, bool hex) {
  if (hex) {
    out += '<';
    for (unsigned char c : bytes) {
      out += kHexDigits[c >> 4];
      out += kHexDigits[c & 15];
    }
    out += '>';
    return;
  }
  out += '(';
  for (unsigned char c : bytes) {
    switch (c) {
      // Parentheses are escaped even when balanced, so the reader's nesting count never depends on
      // the content.
      case '(': case ')': case '\\': out += '\\'; out += static_cast<char>(c); break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default:
        if (c < 0x20 || c > 0x7E) {
          char octal[5];
          // Always three octal digits, so that a digit after the byte is not read as part of the
          // escape: byte 1 followed by "2" gives "\0012". The buffer holds the backslash, three
          // digits and the terminating zero.
          std::snprintf(octal, sizeof octal, "\\%03o", c);
          out += octal;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += ')';
}

// A real as a PDF writes it: no exponent, at most five decimals, no
// trailing zeros.
void AppendReal(std::string& out, double value) {
  // PDF has no notation for infinity or NaN, so both are written as 0.
  if (!std::isfinite(value)) value = 0;
  char text[64];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 5);
  std::string number(text, ec == std::errc() ? end : text);
  // Trimming is done only after a point, or 100 would lose its own zeros. 12.5 goes from
  // "12.50000" to "12.5", and 3 from "3.00000" through "3." to "3".
  if (number.find('.') != std::string::npos) {
    while (number.back() == '0') number.pop_back();
    if (number.back() == '.') number.pop_back();
  }
  // A tiny negative such as -0.000001 rounds to "-0.00000" and is trimmed to "-0". An empty text
  // means to_chars failed.
  if (number == "-0" || number.empty()) number.assign(1, '0');
  out += number;
}

void Append(std::string& out, const Object& object) {
  switch (object.kind()) {
    case Object::Kind::Null: out += "null"; break;
    case Object::Kind::Boolean: out += object.AsBoolean() ? "true" : "false"; break;
    case Object::Kind::Integer: out += std::to_string(object.AsInteger()); break;
    case Object::Kind::Real: AppendReal(out, object.AsNumber()); break;
    case Object::Kind::String: AppendString(out, object.AsString(), object.HexString()); break;
    case Object::Kind::Name: AppendName(out, object.AsName()); break;
    case Object::Kind::Ref:
      out += std::to_string(object.AsRef().number) + " " + std::to_string(object.AsRef().generation) + " R";
      break;
    case Object::Kind::Array: {
      out += '[';
      bool first = true;
      for (const Object& item : object.AsArray()) {
        // Without the blank, neighbours such as 1 and 2 would be read back as 12.
        if (!first) out += ' ';
        first = false;
        Append(out, item);
      }
      out += ']';
      break;
    }
    case Object::Kind::Dict:
      out += "<<";
      // No blank is needed between a value and the next key, because the key's "/" is a delimiter
      // and ends the token before it.
      for (const auto& [key, value] : object.AsDict().Entries()) {
        AppendName(out, key);
        out += ' ';
        Append(out, value);
      }
      out += ">>";
      break;
  }
}

// -1 marks a character that is no hex digit, so callers use the result both as a test and as a
// value.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string Serialize(const Object& object) {
  std::string out;
  Append(out, object);
  return out;
}

void Parser::Fail(const std::string& what) const {
  throw PdfError("Файл PDF не читается: " + what + " (байт " + std::to_string(position_) + ")");
}

// Counts each value Parse starts, containers included but dictionary keys not. Value 200000 still
// passes and the next one throws.
void Parser::Count() {
  if (++values_ > kMaxValues) Fail("слишком много значений в одном объекте");
}

void Parser::SkipBlanks() {
  while (position_ < bytes_.size()) {
    const char c = bytes_[position_];
    if (IsPdfWhite(c)) {
      ++position_;
    } else if (c == '%') {
      while (position_ < bytes_.size() && bytes_[position_] != '\n' && bytes_[position_] != '\r') ++position_;
    } else {
      break;
    }
  }
}

// Returns a view into the file's bytes, valid as long as they are. It is empty at a delimiter or
// at the end, and callers rely on that to detect "no word here".
std::string_view Parser::RegularToken() {
  const std::size_t start = position_;
  while (position_ < bytes_.size() && !IsPdfWhite(bytes_[position_]) && !IsPdfDelimiter(bytes_[position_]))
    ++position_;
  return bytes_.substr(start, position_ - start);
}

// The position is put back to the start of the token, not to where it was before the blanks, which
// is why Take can advance by the keyword's length alone.
std::string_view Parser::PeekToken() {
  SkipBlanks();
  const std::size_t start = position_;
  const std::string_view token = RegularToken();
  position_ = start;
  return token;
}

// Compares whole tokens, so "obj" does not match "object". On a mismatch the token stays, though
// the blanks before it have been skipped.
bool Parser::Take(std::string_view keyword) {
  if (PeekToken() != keyword) return false;
  position_ += keyword.size();
  return true;
}

Object Parser::ParseObject() {
  // The bound applies to each top-level value, so one Parser can read many objects in turn.
  values_ = 0;
  return Parse(0);
}

Object Parser::Parse(int depth) {
  // The outermost value has depth 0, so depth 32 is still read and 33 fails. This keeps hostile
  // nesting from exhausting the stack.
  if (depth > kMaxDepth) Fail("вложенность глубже " + std::to_string(kMaxDepth));
  Count();
  SkipBlanks();
  if (position_ >= bytes_.size()) Fail("файл кончается посреди объекта");
  const char c = bytes_[position_];
  if (c == '/') {
    ++position_;
    return Object::Name(ParseNameText());
  }
  if (c == '(') return ParseLiteralString();
  if (c == '<') {
    // "<<" has to be tested before a single "<", which opens a hex string.
    if (position_ + 1 < bytes_.size() && bytes_[position_ + 1] == '<') {
      position_ += 2;
      Dict dict;
      for (;;) {
        SkipBlanks();
        if (position_ + 1 < bytes_.size() && bytes_[position_] == '>' && bytes_[position_ + 1] == '>') {
          position_ += 2;
          return Object::Of(std::move(dict));
        }
        if (position_ >= bytes_.size() || bytes_[position_] != '/') Fail("ключ словаря не является именем");
        ++position_;
        std::string key = ParseNameText();
        Object value = Parse(depth + 1);
        dict.Set(std::move(key), std::move(value));
      }
    }
    return ParseHexString();
  }
  if (c == '[') {
    ++position_;
    Array array;
    // Needs no check for the end of the bytes: Parse fails there, and also on a stray delimiter it
    // cannot consume, so the loop cannot spin in place.
    for (;;) {
      SkipBlanks();
      if (position_ < bytes_.size() && bytes_[position_] == ']') {
        ++position_;
        return Object::Of(std::move(array));
      }
      array.push_back(Parse(depth + 1));
    }
  }
  if (c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9')) return ParseNumberOrRef();
  const std::string_view token = RegularToken();
  if (token == "true") return Object::Boolean(true);
  if (token == "false") return Object::Boolean(false);
  if (token == "null") return Object();
  Fail(token.empty() ? std::string("неожиданный знак") : "неизвестное слово \"" + std::string(token.substr(0, 32)) + "\"");
}

Object Parser::ParseNumberOrRef() {
  // Parse comes here only on a sign, a point or a digit, so the token has at least one character
  // and token[0] is valid. from_chars refuses a leading "+", hence the start one character later.
  const std::string_view token = RegularToken();
  long long integer = 0;
  const auto [end, ec] = std::from_chars(token.data() + (token[0] == '+'), token.data() + token.size(), integer);
  // The whole token must be used up, or "1.5" would pass as 1. An integer too large for long long
  // fails here and is read as a real below.
  if (ec == std::errc() && end == token.data() + token.size()) {
    // "12 0 R": an integer followed by a generation and R is a reference.
    const std::size_t after = position_;
    SkipBlanks();
    const std::string_view generation = RegularToken();
    int value = 0;
    const auto [genEnd, genEc] = std::from_chars(generation.data(), generation.data() + generation.size(), value);
    if (!generation.empty() && genEc == std::errc() && genEnd == generation.data() + generation.size() && value >= 0 &&
        integer >= 0) {
      SkipBlanks();
      if (RegularToken() == "R") return Object::Reference({integer, value});
    }
    // Undoes the look ahead. In "[12 0 5]" the 0 looks like a generation, but 5 is not R, so
    // reading resumes right after 12 and the array gets three integers.
    position_ = after;
    return Object::Integer(integer);
  }
  double real = 0;
  const auto [realEnd, realEc] = std::from_chars(token.data() + (token[0] == '+'), token.data() + token.size(), real);
  if (realEc != std::errc() || realEnd != token.data() + token.size()) {
    // "-.5" and "5." are numbers in a PDF; from_chars takes neither sign nor a bare point.
    std::string text(token);
    // The sign is set aside and the digits are completed on both sides: "-.5" becomes "0.5" and is
    // negated at the end, "5." becomes "5.0". A lone sign leaves an empty text and fails.
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.erase(0, 1);
    if (!text.empty() && text[0] == '.') {
      std::string withZero(1, '0');
      withZero += text;
      text = std::move(withZero);
    }
    if (!text.empty() && text.back() == '.') text += "0";
    const auto [e, err] = std::from_chars(text.data(), text.data() + text.size(), real);
    if (text.empty() || err != std::errc() || e != text.data() + text.size()) Fail("число не читается");
    if (negative) real = -real;
  }
  return Object::Real(real);
}

std::string Parser::ParseNameText() {
  std::string name;
  while (position_ < bytes_.size() && !IsPdfWhite(bytes_[position_]) && !IsPdfDelimiter(bytes_[position_])) {
    const char c = bytes_[position_++];
    // "A#20B" is read as "A B". A "#" without two hex digits after it is kept as an ordinary
    // character instead of failing.
    if (c == '#' && position_ + 1 < bytes_.size() && HexValue(bytes_[position_]) >= 0 &&
        HexValue(bytes_[position_ + 1]) >= 0) {
      name += static_cast<char>(HexValue(bytes_[position_]) * 16 + HexValue(bytes_[position_ + 1]));
      position_ += 2;
    } else {
      name += c;
    }
  }
  return name;
}

// Balanced parentheses inside belong to the string: in "(a(b)c)" the count goes 1, 2, 1, 0 and
// only the last one closes. Escaped parentheses leave through the continue and are not counted.
Object Parser::ParseLiteralString() {
  ++position_;  // "("
  std::string bytes;
  int open = 1;
  while (position_ < bytes_.size()) {
    char c = bytes_[position_++];
    if (c == '\\') {
      if (position_ >= bytes_.size()) break;
      c = bytes_[position_++];
      switch (c) {
        case 'n': bytes += '\n'; break;
        case 'r': bytes += '\r'; break;
        case 't': bytes += '\t'; break;
        case 'b': bytes += '\b'; break;
        case 'f': bytes += '\f'; break;
        // A backslash before a line end joins the lines and adds nothing; CR LF counts as one line
        // end.
        case '\r':
          if (position_ < bytes_.size() && bytes_[position_] == '\n') ++position_;
          break;
        case '\n': break;
        default:
          if (c >= '0' && c <= '7') {
            int value = c - '0';
            // Takes at most two more digits, so "\0053" is byte 5 followed by "3". "\53" gives
            // 5*8+3 = 43, a "+". Three digits can reach 511, so only the low eight bits are kept.
            for (int i = 0; i < 2 && position_ < bytes_.size() && bytes_[position_] >= '0' && bytes_[position_] <= '7'; ++i)
              value = value * 8 + (bytes_[position_++] - '0');
            bytes += static_cast<char>(value & 0xFF);
          } else {
            bytes += c;
          }
      }
      continue;
    }
    if (c == '(') ++open;
    if (c == ')' && --open == 0) return Object::String(std::move(bytes));
    bytes += c;
  }
  Fail("строка не закрыта");
}

Object Parser::ParseHexString() {
  ++position_;  // "<"
  std::string bytes;
  int high = -1;
  while (position_ < bytes_.size()) {
    const char c = bytes_[position_++];
    if (c == '>') {
      // An odd last digit counts as if 0 followed it: "<901FA>" gives the bytes 90 1F A0.
      if (high >= 0) bytes += static_cast<char>(high * 16);
      return Object::String(std::move(bytes), true);
    }
    if (IsPdfWhite(c)) continue;
    const int value = HexValue(c);
    if (value < 0) Fail("в шестнадцатеричной строке не цифра");
    if (high < 0) {
      high = value;
    } else {
      bytes += static_cast<char>(high * 16 + value);
      high = -1;
    }
  }
  Fail("шестнадцатеричная строка не закрыта");
}

}  // namespace vx::pdf
