#pragma once
// The signer's key and certificate, taken from a PKCS#12 file (.p12, .pfx)
// with its password. A certificate that has expired or is not yet valid,
// or whose key may not sign, is refused here, before anything is written,
// with a message naming why.
#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/SecretText.h"

typedef struct evp_pkey_st EVP_PKEY;
typedef struct x509_st X509;

namespace vx::pdf {

// A certificate or key that cannot be used, or a signature that cannot be
// made; the message says why in the program's words.
class SigningError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SigningCredentials {
 public:
  // Larger files are no certificate file.
  static constexpr long long kMaxFileSize = 1024 * 1024;

  // Reads the file and checks the certificate at `now`. The password is
  // used here only; the key stays in OpenSSL's memory, which wipes it when
  // the credentials go. Throws SigningError.
  static std::shared_ptr<const SigningCredentials> FromPkcs12(const std::string& path, const SecretText& password,
                                                              std::time_t now = std::time(nullptr));
  ~SigningCredentials();
  SigningCredentials(const SigningCredentials&) = delete;
  SigningCredentials& operator=(const SigningCredentials&) = delete;

  X509* Certificate() const { return certificate_; }
  EVP_PKEY* Key() const { return key_; }
  // The certificates of the chain the file carries besides the signer's.
  const std::vector<X509*>& Chain() const { return chain_; }
  // The certificate's subject name (its common name, or the whole name).
  const std::string& SignerName() const { return signerName_; }
  // The size the signature's DER may reach, with room to spare.
  std::size_t SignatureRoom() const;

 private:
  SigningCredentials() = default;
  X509* certificate_ = nullptr;
  EVP_PKEY* key_ = nullptr;
  std::vector<X509*> chain_;
  std::string signerName_;
};

// The certificate's common name, or its whole subject when it has none.
std::string CertificateName(const X509* certificate);
// "05.03.2024 09:05" of a certificate's time.
std::string CertificateTimeText(const struct asn1_string_st* time);

}  // namespace vx::pdf
