/*
 * Keeps the text NUL-terminated in a fixed heap buffer; a moved-from object has a null buffer,
 * which Append, DropLast and Clear test for first.
 */
#include "common/SecretText.h"

#include <openssl/crypto.h>

#include <cstring>

namespace vx {

SecretText::SecretText() : data_(new char[kCapacity + 1]) { std::memset(data_, 0, kCapacity + 1); }

SecretText::SecretText(SecretText&& other) noexcept : data_(other.data_), size_(other.size_) {
  other.data_ = nullptr;
  other.size_ = 0;
}

SecretText::~SecretText() {
  if (!data_) return;
  OPENSSL_cleanse(data_, kCapacity + 1);
  delete[] data_;
}

bool SecretText::Append(std::string_view bytes) {
  // The subtraction cannot wrap, as size_ never exceeds kCapacity: with 1020 bytes held, 4 more
  // fit and 5 are refused.
  if (!data_ || bytes.size() > kCapacity - size_) return false;
  std::memcpy(data_ + size_, bytes.data(), bytes.size());
  size_ += bytes.size();
  data_[size_] = '\0';
  return true;
}

void SecretText::DropLast() {
  if (!data_ || size_ == 0) return;
  data_[--size_] = '\0';
}

void SecretText::Clear() {
  if (!data_) return;
  OPENSSL_cleanse(data_, kCapacity + 1);
  size_ = 0;
}

}  // namespace vx
