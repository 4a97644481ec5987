/*
 * Loads a signer's key and certificates from a PKCS#12 file and refuses those that cannot sign at
 * the given moment. Loading runs from the file's size and kind, through the password, to the match
 * of key and certificate, the dates and the permitted key use; the first failure throws a
 * SigningError. The finished object owns its OpenSSL handles and frees them in its destructor. The
 * naming and time helpers also serve the error messages.
 */
#include "pdf/SigningCredentials.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <cstdio>
#include <mutex>
#include <optional>

#include "common/TextFile.h"

namespace vx::pdf {
namespace {

// The free function is a template argument, so the pointers carry no extra state. It must return
// void, which BIO_free_all does and BIO_free does not.
template <class T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using Pkcs12Ptr = std::unique_ptr<PKCS12, Deleter<PKCS12, PKCS12_free>>;

// Files exported by older systems protect the key with ciphers OpenSSL keeps
// in its legacy provider; the default one stays beside it.
void LoadLegacyCiphers() {
  static std::once_flag once;
  // The last argument keeps the default provider available as a fallback. The result is ignored
  // because files with current ciphers open without the legacy provider.
  std::call_once(once, [] { OSSL_PROVIDER_try_load(nullptr, "legacy", 1); });
}

std::string OpenSslReason() {
  // Takes the oldest error in the queue, usually the nearest to the cause, and drops the rest.
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return {};
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return text;
}

std::string ReadCertificateFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) throw SigningError(MakeFileError("Не удается открыть файл сертификата", path, errno).what());
  // Turns away directories, pipes and devices before anything is read; a pipe could block the
  // read.
  if (!S_ISREG(st.st_mode)) throw SigningError("Файл сертификата \"" + path + "\" не является обычным файлом");
  // Exactly 1048576 bytes still passes.
  if (st.st_size > SigningCredentials::kMaxFileSize)
    throw SigningError("Файл \"" + path + "\" слишком велик для файла сертификата");
  try {
    return ReadFileBytes(path);
  } catch (const std::exception& e) {
    throw SigningError(e.what());
  }
}

// The password as the file's MAC takes it; nullopt when it does not hold.
std::optional<const char*> MacPassword(PKCS12* p12, const SecretText& password) {
  // Without a MAC the password cannot be tested here, so a wrong one shows up when PKCS12_parse
  // decrypts the contents.
  if (!PKCS12_mac_present(p12)) return password.CString();
  if (PKCS12_verify_mac(p12, password.CString(), static_cast<int>(password.Size())) == 1) return password.CString();
  // A file made without a password may have its MAC keyed with none at all.
  if (password.Empty() && PKCS12_verify_mac(p12, nullptr, 0) == 1) return nullptr;
  // This differs from the nullptr returned above, which is a valid result meaning no password at
  // all; callers must test the optional and not the pointer in it.
  return std::nullopt;
}

}  // namespace

std::string CertificateName(const X509* certificate) {
  const X509_NAME* subject = X509_get_subject_name(certificate);
  const int at = X509_NAME_get_index_by_NID(subject, NID_commonName, -1);
  if (at >= 0) {
    unsigned char* utf8 = nullptr;
    const int size = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, at)));
    if (size >= 0) {
      std::string name(reinterpret_cast<char*>(utf8), static_cast<std::size_t>(size));
      // ASN1_STRING_to_UTF8 allocated the buffer, so the caller has to release it; an empty name
      // falls through to the whole subject.
      OPENSSL_free(utf8);
      if (!name.empty()) return name;
    }
  }
  BioPtr bio(BIO_new(BIO_s_mem()));
  // Dropping the ESC_MSB flag keeps Cyrillic letters readable instead of escaped byte by byte.
  X509_NAME_print_ex(bio.get(), subject, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio.get(), &data);
  // The data lies in the BIO's memory and is copied before the BIO is freed.
  return size > 0 ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

std::string CertificateTimeText(const ASN1_TIME* time) {
  std::tm utc{};
  if (!time || ASN1_TIME_to_tm(time, &utc) != 1) return "?";
  // The certificate's time is in UTC, hence timegm; 06:05 there shows as 09:05 in a zone three
  // hours ahead.
  const std::time_t t = timegm(&utc);
  std::tm local{};
  localtime_r(&t, &local);
  char text[64];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900,
                local.tm_hour, local.tm_min);
  return text;
}

std::shared_ptr<const SigningCredentials> SigningCredentials::FromPkcs12(const std::string& path,
                                                                         const SecretText& password, std::time_t now) {
  LoadLegacyCiphers();
  // Clears what a failed load of the legacy provider may have queued, so that a later reason comes
  // from this file.
  ERR_clear_error();
  const std::string bytes = ReadCertificateFile(path);
  BioPtr bio(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
  Pkcs12Ptr p12(bio ? d2i_PKCS12_bio(bio.get(), nullptr) : nullptr);
  if (!p12) {
    ERR_clear_error();
    throw SigningError("Файл \"" + path + "\" не является файлом сертификата PKCS#12 (.p12, .pfx)");
  }
  const std::optional<const char*> pass = MacPassword(p12.get(), password);
  if (!pass) {
    ERR_clear_error();
    throw SigningError("Неверный пароль файла сертификата \"" + path + "\"");
  }
  // The constructor is private, out of make_shared's reach. The object exists before parsing so
  // that its destructor frees the key and certificates if a check below throws.
  std::shared_ptr<SigningCredentials> credentials(new SigningCredentials);
  STACK_OF(X509)* chain = nullptr;
  if (PKCS12_parse(p12.get(), *pass, &credentials->key_, &credentials->certificate_, &chain) != 1) {
    const std::string reason = OpenSslReason();
    throw SigningError("Не удается открыть файл сертификата \"" + path + "\"" + (reason.empty() ? "" : ": " + reason));
  }
  for (int i = 0; chain && i < sk_X509_num(chain); ++i) credentials->chain_.push_back(sk_X509_value(chain, i));
  sk_X509_free(chain);  // the certificates now belong to the credentials
  if (!credentials->key_) throw SigningError("В файле сертификата \"" + path + "\" нет закрытого ключа");
  if (!credentials->certificate_) throw SigningError("В файле \"" + path + "\" нет сертификата");
  X509* certificate = credentials->certificate_;
  // Taken before the remaining checks, since their messages name the certificate.
  credentials->signerName_ = CertificateName(certificate);
  const std::string named = "Сертификат \"" + credentials->signerName_ + "\"";
  if (X509_check_private_key(certificate, credentials->key_) != 1) {
    ERR_clear_error();
    throw SigningError(named + ": закрытый ключ в файле не подходит к сертификату");
  }
  // X509_cmp_time is negative for a time earlier than or equal to now, so a certificate counts as
  // expired from the very second of its notAfter, and as valid from the second of its notBefore.
  if (X509_cmp_time(X509_get0_notAfter(certificate), &now) < 0)
    throw SigningError(named + " не действует: срок его действия истек " +
                       CertificateTimeText(X509_get0_notAfter(certificate)));
  if (X509_cmp_time(X509_get0_notBefore(certificate), &now) > 0)
    throw SigningError(named + " еще не действует: срок его действия начинается " +
                       CertificateTimeText(X509_get0_notBefore(certificate)));
  // Without the extension every use is allowed; with it, the key must be
  // allowed to sign (a certificate of a qualified signature may allow
  // non-repudiation alone).
  if ((X509_get_extension_flags(certificate) & EXFLAG_KUSAGE) &&
      !(X509_get_key_usage(certificate) & (KU_DIGITAL_SIGNATURE | KU_NON_REPUDIATION)))
    throw SigningError(named + " не разрешает подпись: в нем не указано использование ключа для электронной подписи "
                       "(digitalSignature)");
  return credentials;
}

SigningCredentials::~SigningCredentials() {
  // Both free functions accept null, so credentials filled in part can be destroyed too.
  EVP_PKEY_free(key_);
  X509_free(certificate_);
  for (X509* c : chain_) X509_free(c);
}

std::size_t SigningCredentials::SignatureRoom() const {
  // i2d_X509 with a null output returns the length alone, and a negative error result adds
  // nothing. A 256-byte RSA key with certificates of 1200 and 1500 bytes gives 4096 + 256 + 1500 +
  // 1200 = 7052.
  std::size_t room = 4096 + static_cast<std::size_t>(std::max(0, EVP_PKEY_get_size(key_)));
  for (X509* c : chain_) room += static_cast<std::size_t>(std::max(0, i2d_X509(c, nullptr)));
  room += static_cast<std::size_t>(std::max(0, i2d_X509(certificate_, nullptr)));
  return room;
}

}  // namespace vx::pdf
