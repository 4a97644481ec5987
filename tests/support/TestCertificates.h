#pragma once
// A certificate authority of the tests' own and PKCS#12 files of signers it
// certifies, made with OpenSSL into a temporary folder: nothing secret is
// kept with the program's sources.
#include <memory>
#include <string>

namespace vx::test {

struct CertificateOptions {
  std::string commonName = "Иванов Иван Иванович";
  std::string password = "пароль-1";
  // Days from now; a certificate that has expired ends before today.
  long validFromDays = -1;
  long validToDays = 365;
  // The key usage extension: absent, or with or without digitalSignature.
  bool keyUsage = true;
  bool digitalSignature = true;
  bool rsa = false;  // an elliptic-curve key otherwise
};

class TestAuthority {
 public:
  // Makes the authority's key and certificate ("Тестовый УЦ").
  TestAuthority();
  ~TestAuthority();
  TestAuthority(const TestAuthority&) = delete;
  TestAuthority& operator=(const TestAuthority&) = delete;

  // Writes a signer's key and certificate, with the authority's certificate
  // as its chain, to `path` as PKCS#12; returns the path.
  std::string WriteSigner(const std::string& path, const CertificateOptions& options = {}) const;
  // The authority's certificate in PEM, for a trust store.
  std::string CertificatePem() const;

 private:
  struct Keys;
  std::unique_ptr<Keys> keys_;
};

}  // namespace vx::test
