#pragma once
// The objects of a PDF file (ISO 32000-1, 7.3) as far as the program reads
// and writes them: to add to a finished file as an incremental update, to
// sign it and to read back what it was given. A PDF handed to the program
// is input from anyone: the parser bounds its nesting and the number of
// objects one value may hold, and fails with PdfError where a file is not
// what it claims.
#include <cstddef>
#include <compare>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vx::pdf {

// A file that is no PDF the program can read, or that breaks a bound.
class PdfError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Ref {
  long long number = 0;
  int generation = 0;
  auto operator<=>(const Ref&) const = default;
};

class Object;
using Array = std::vector<Object>;

// Keys in the order they were read or set; keys are names without "/".
class Dict {
 public:
  const Object* Find(std::string_view key) const;
  void Set(std::string key, Object value);
  void Remove(std::string_view key);
  const std::vector<std::pair<std::string, Object>>& Entries() const { return entries_; }

 private:
  std::vector<std::pair<std::string, Object>> entries_;
};

class Object {
 public:
  enum class Kind { Null, Boolean, Integer, Real, String, Name, Array, Dict, Ref };

  Object() = default;
  static Object Boolean(bool value);
  static Object Integer(long long value);
  static Object Real(double value);
  // A string's bytes; written in hexadecimal when `hex`.
  static Object String(std::string bytes, bool hex = false);
  static Object Name(std::string name);
  static Object Reference(Ref ref);
  static Object Of(Array array);
  static Object Of(Dict dict);

  Kind kind() const { return kind_; }
  bool IsNull() const { return kind_ == Kind::Null; }
  bool IsInteger() const { return kind_ == Kind::Integer; }
  bool IsNumber() const { return kind_ == Kind::Integer || kind_ == Kind::Real; }
  bool IsString() const { return kind_ == Kind::String; }
  bool IsName() const { return kind_ == Kind::Name; }
  bool IsName(std::string_view name) const { return kind_ == Kind::Name && text_ == name; }
  bool IsArray() const { return kind_ == Kind::Array; }
  bool IsDict() const { return kind_ == Kind::Dict; }
  bool IsRef() const { return kind_ == Kind::Ref; }

  // Each throws PdfError when the object is of another kind.
  bool AsBoolean() const;
  long long AsInteger() const;
  double AsNumber() const;
  const std::string& AsString() const;  // a string's bytes
  const std::string& AsName() const;
  const Array& AsArray() const;
  Array& AsArray();
  const Dict& AsDict() const;
  Dict& AsDict();
  Ref AsRef() const;
  bool HexString() const { return hex_; }

 private:
  Kind kind_ = Kind::Null;
  bool boolean_ = false;
  bool hex_ = false;
  long long integer_ = 0;
  double real_ = 0;
  std::string text_;  // a string's bytes or a name
  // Shared until changed: a value copied from a file costs no deep copy.
  std::shared_ptr<Array> array_;
  std::shared_ptr<Dict> dict_;
  Ref ref_;
};

// An object as a PDF file writes it.
std::string Serialize(const Object& object);

// Reads objects from a file's bytes, from `position` on.
class Parser {
 public:
  static constexpr int kMaxDepth = 32;
  // Values (at any depth) that one ParseObject may read.
  static constexpr std::size_t kMaxValues = 200000;

  Parser(std::string_view bytes, std::size_t position) : bytes_(bytes), position_(position) {}

  Object ParseObject();
  // Skips white space and comments.
  void SkipBlanks();
  // The next regular token ("obj", "stream", a number) without taking it.
  std::string_view PeekToken();
  // Takes the next token when it is `keyword`.
  bool Take(std::string_view keyword);
  std::size_t Position() const { return position_; }
  void SetPosition(std::size_t position) { position_ = position; }

 private:
  Object Parse(int depth);
  Object ParseNumberOrRef();
  Object ParseLiteralString();
  Object ParseHexString();
  std::string ParseNameText();
  std::string_view RegularToken();
  [[noreturn]] void Fail(const std::string& what) const;
  void Count();

  std::string_view bytes_;
  std::size_t position_;
  std::size_t values_ = 0;
};

bool IsPdfWhite(char c);
bool IsPdfDelimiter(char c);

}  // namespace vx::pdf
