#pragma once
// A password while it is used: kept in one buffer that never moves (so that
// no copy of it is left behind in freed memory), wiped with OPENSSL_cleanse
// when it goes, never copied.
#include <cstddef>
#include <string_view>

namespace vx {

class SecretText {
 public:
  // Room for the longest password taken; a longer one is refused where it is read.
  static constexpr std::size_t kCapacity = 1024;

  SecretText();
  ~SecretText();
  SecretText(const SecretText&) = delete;
  SecretText& operator=(const SecretText&) = delete;
  // The buffer goes along as it is: the text is never copied.
  SecretText(SecretText&& other) noexcept;

  // False when the text would not fit.
  bool Append(std::string_view bytes);
  bool Append(char c) { return Append(std::string_view(&c, 1)); }
  // Drops the last byte, if any (a backspace typed).
  void DropLast();
  void Clear();
  std::string_view View() const { return {data_, size_}; }
  // NUL-terminated, for the C functions that take a password.
  const char* CString() const { return data_ ? data_ : ""; }
  std::size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }

 private:
  char* data_;
  std::size_t size_ = 0;
};

}  // namespace vx
