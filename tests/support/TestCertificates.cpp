/*
 * Makes a throwaway certificate authority with OpenSSL and issues signers from it. The constructor
 * builds a P-256 key and a self-signed root; each WriteSigner call makes a new key and
 * certificate, signs the certificate with the root's key and packs both into a PKCS#12 file.
 * CertificatePem exports the root, so that what a signer signs can be checked against it. The
 * root's key and certificate stay in Keys until the authority is destroyed.
 */
#include "tests/support/TestCertificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <stdexcept>

namespace vx::test {
namespace {

// The caller owns the key and releases it with EVP_PKEY_free.
EVP_PKEY* NewKey(bool rsa) {
  EVP_PKEY* key = rsa ? EVP_RSA_gen(2048) : EVP_EC_gen("P-256");
  if (!key) throw std::runtime_error("test key not made");
  return key;
}

// `cert` must already have its public key, from which "hash" is computed, and `issuer` its subject
// key identifier, which "keyid" copies.
void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext) throw std::runtime_error("test extension not made");
  // X509_add_ext stores a duplicate, so `ext` still has to be freed here.
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

X509* NewCertificate(EVP_PKEY* key, const std::string& commonName, long fromDays, long toDays, X509* issuer,
                     long serial) {
  X509* cert = X509_new();
  // The version field counts from zero: 2 means X.509 v3, which extensions require.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
  // Offsets are seconds from now: -1 day is -86400, a start at this time yesterday.
  X509_gmtime_adj(X509_getm_notBefore(cert), fromDays * 86400L);
  X509_gmtime_adj(X509_getm_notAfter(cert), toDays * 86400L);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "C", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("RU"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("ООО «Холод»"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(commonName.c_str()), -1,
                             -1, 0);
  // Without an issuer the certificate names itself, so its subject has to be complete by this
  // point.
  X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);
  return cert;
}

}  // namespace

struct TestAuthority::Keys {
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  // The root has serial 1, so signers count from 2; one issuer must not repeat a serial.
  mutable long serial = 2;
};

TestAuthority::TestAuthority() : keys_(std::make_unique<Keys>()) {
  keys_->key = NewKey(false);
  keys_->cert = NewCertificate(keys_->key, "Тестовый УЦ", -30, 3650, nullptr, 1);
  AddExtension(keys_->cert, keys_->cert, NID_basic_constraints, "critical,CA:TRUE");
  AddExtension(keys_->cert, keys_->cert, NID_key_usage, "critical,keyCertSign,cRLSign");
  AddExtension(keys_->cert, keys_->cert, NID_subject_key_identifier, "hash");
  // Signing comes last because the signature covers the extensions; one added later would
  // invalidate it.
  X509_sign(keys_->cert, keys_->key, EVP_sha256());
}

TestAuthority::~TestAuthority() {
  X509_free(keys_->cert);
  EVP_PKEY_free(keys_->key);
}

std::string TestAuthority::WriteSigner(const std::string& path, const CertificateOptions& options) const {
  EVP_PKEY* key = NewKey(options.rsa);
  X509* cert = NewCertificate(key, options.commonName, options.validFromDays, options.validToDays, keys_->cert,
                              keys_->serial++);
  AddExtension(cert, keys_->cert, NID_basic_constraints, "CA:FALSE");
  if (options.keyUsage)
    AddExtension(cert, keys_->cert, NID_key_usage,
                 options.digitalSignature ? "critical,digitalSignature,nonRepudiation" : "critical,keyEncipherment");
  AddExtension(cert, keys_->cert, NID_subject_key_identifier, "hash");
  AddExtension(cert, keys_->cert, NID_authority_key_identifier, "keyid");
  X509_sign(cert, keys_->key, EVP_sha256());
  // The stack only borrows the root: sk_X509_push takes no reference and sk_X509_free frees just
  // the stack. Freeing the elements too would destroy the authority's certificate.
  STACK_OF(X509)* chain = sk_X509_new_null();
  sk_X509_push(chain, keys_->cert);
  // The zeros leave ciphers and iteration counts to OpenSSL's defaults. The result holds its own
  // encoded copies, so the key and certificate can go before it is written.
  PKCS12* p12 = PKCS12_create(options.password.c_str(), options.commonName.c_str(), key, cert, chain, 0, 0, 0, 0, 0);
  sk_X509_free(chain);
  X509_free(cert);
  EVP_PKEY_free(key);
  if (!p12) throw std::runtime_error("test PKCS#12 not made");
  FILE* out = std::fopen(path.c_str(), "wb");
  // A file that did not open counts as not written, and the handles are released before the throw.
  const bool written = out && i2d_PKCS12_fp(out, p12) == 1;
  if (out) std::fclose(out);
  PKCS12_free(p12);
  if (!written) throw std::runtime_error("test PKCS#12 not written");
  return path;
}

std::string TestAuthority::CertificatePem() const {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, keys_->cert);
  char* data = nullptr;
  // `data` points into the BIO's own buffer, so the text is copied before BIO_free.
  const long size = BIO_get_mem_data(bio, &data);
  std::string pem(data, static_cast<std::size_t>(size));
  BIO_free(bio);
  return pem;
}

}  // namespace vx::test
