/*
 * Computes SHA-256 over bytes fed through Add into one OpenSSL context owned by the object. The
 * one-shot helpers take the same path: construct, Add, then Hex, which spells out what Digest
 * returns. Digest finalises the context, so either call comes once, last.
 */
#include "common/Sha256.h"

#include <openssl/evp.h>

#include <cctype>
#include <stdexcept>

#include "common/TextFile.h"

namespace vx {

struct Sha256::Context {
  EVP_MD_CTX* md = nullptr;
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {
  context_->md = EVP_MD_CTX_new();
  if (!context_->md || EVP_DigestInit_ex(context_->md, EVP_sha256(), nullptr) != 1) {
    // A constructor that throws never reaches the destructor, so the context is freed here;
    // EVP_MD_CTX_free accepts null.
    EVP_MD_CTX_free(context_->md);
    throw std::runtime_error("Не удается начать вычисление SHA-256");
  }
}

Sha256::~Sha256() { EVP_MD_CTX_free(context_->md); }

void Sha256::Add(std::string_view bytes) {
  if (!bytes.empty() && EVP_DigestUpdate(context_->md, bytes.data(), bytes.size()) != 1)
    throw std::runtime_error("Ошибка вычисления SHA-256");
}

std::string Sha256::Digest() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_DigestFinal_ex(context_->md, digest, &size) != 1) throw std::runtime_error("Ошибка вычисления SHA-256");
  return std::string(reinterpret_cast<const char*>(digest), size);
}

std::string Sha256::Hex() {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : Digest()) {
    // High four bits first: byte 0xA7 gives "a", then "7".
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

std::string Sha256Hex(std::string_view bytes) {
  Sha256 hash;
  hash.Add(bytes);
  return hash.Hex();
}

std::string FileSha256Hex(const std::string& path) {
  Sha256 hash;
  ForEachPiece(path, [&](std::string_view piece) { hash.Add(piece); });
  return hash.Hex();
}

bool IsSha256Hex(std::string_view text) {
  if (text.size() != 64) return false;
  // As unsigned char, bytes from 0x80 up stay non-negative, which isxdigit requires.
  for (unsigned char c : text)
    if (!std::isxdigit(c)) return false;
  return true;
}

}  // namespace vx
