/*
 * Generates a P-256 key, builds a certificate around it, signs it with that same key and writes
 * both as PEM files to the paths the header's accessors return. It all happens in the constructor,
 * and a failed Check() throws. The OpenSSL objects sit in unique_ptrs with their matching free
 * functions, so a throw at any step releases them, and the already built dir_ removes its
 * directory.
 */
#include "tests/support/SelfSignedCertificate.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace testing_support {
namespace {

struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
  void operator()(X509* cert) const { X509_free(cert); }
};
struct ExtensionFree {
  void operator()(X509_EXTENSION* extension) const { X509_EXTENSION_free(extension); }
};
struct BioFree {
  void operator()(BIO* bio) const { BIO_free_all(bio); }
};

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("SelfSignedCertificate: ") + what);
}

}  // namespace

SelfSignedCertificate::SelfSignedCertificate() {
  const std::unique_ptr<EVP_PKEY, KeyFree> key(EVP_EC_gen("P-256"));
  Check(key != nullptr, "key generation failed");
  const std::unique_ptr<X509, CertFree> cert(X509_new());
  Check(cert != nullptr, "X509_new failed");
  // The version field counts from zero: 2 means X.509 v3, the version that allows extensions such
  // as the one added below.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
  // Offsets are in seconds from now. Starting a minute in the past avoids a "not yet valid"
  // refusal from slight clock differences; the end is one day ahead.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24L * 60 * 60);
  X509_set_pubkey(cert.get(), key.get());
  // This pointer belongs to the certificate and must not be freed. Using the same name as issuer
  // makes the certificate self-issued.
  X509_NAME* const name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(cert.get(), name);
  // The name matches, so a refusal can only come from the untrusted issuer.
  X509V3_CTX context{};
  X509V3_set_ctx(&context, cert.get(), cert.get(), nullptr, nullptr, 0);
  // The address is given as an IP entry because clients match a numeric host against IP entries,
  // not DNS ones.
  const std::unique_ptr<X509_EXTENSION, ExtensionFree> altName(
      X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "IP:127.0.0.1"));
  Check(altName != nullptr, "subjectAltName failed");
  // X509_add_ext stores a copy, so altName still frees its own object. The signature covers the
  // extensions, so this must come before signing.
  X509_add_ext(cert.get(), altName.get(), -1);
  Check(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "signing failed");

  const std::unique_ptr<BIO, BioFree> certFile(BIO_new_file(certificatePath().c_str(), "w"));
  const std::unique_ptr<BIO, BioFree> keyFile(BIO_new_file(keyPath().c_str(), "w"));
  Check(certFile && keyFile, "cannot write the PEM files");
  Check(PEM_write_bio_X509(certFile.get(), cert.get()) == 1, "writing the certificate failed");
  // With no cipher given the key is written unencrypted, so a server can load it without a
  // passphrase.
  Check(PEM_write_bio_PrivateKey(keyFile.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) ==
            1,
        "writing the key failed");
}

}  // namespace testing_support
