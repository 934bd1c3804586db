#pragma once
// OpenSSL's libcrypto, loaded the first time a digest or a trust store needs
// it rather than when the process starts: mapping it costs a run about a
// millisecond, and a run answered from the cache without checksums computes
// none. Only the types come from OpenSSL's headers; every call goes through
// this table, and nothing links the library itself.

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

namespace platform {

struct CryptoLibrary {
  /// The process's one copy, loaded on first use. Throws Failure
  /// ("java.lang.UnsatisfiedLinkError") naming the library and the loader's
  /// reason when it cannot be loaded; a later call tries again.
  static const CryptoLibrary& get();

  decltype(&EVP_md5) md5;
  decltype(&EVP_sha1) sha1;
  decltype(&EVP_sha256) sha256;
  decltype(&EVP_sha512) sha512;
  decltype(&EVP_MD_CTX_new) mdContextNew;
  decltype(&EVP_MD_CTX_free) mdContextFree;
  decltype(&EVP_DigestInit_ex) digestInit;
  decltype(&EVP_DigestUpdate) digestUpdate;
  decltype(&EVP_DigestFinal_ex) digestFinal;

  decltype(&d2i_X509) x509FromDer;
  decltype(&X509_free) x509Free;
  decltype(&d2i_PKCS12) pkcs12FromDer;
  decltype(&PKCS12_free) pkcs12Free;
  decltype(&PKCS12_parse) pkcs12Parse;
  decltype(&EVP_PKEY_free) keyFree;
  decltype(&OPENSSL_sk_num) stackSize;
  decltype(&OPENSSL_sk_value) stackValue;
  decltype(&OPENSSL_sk_pop_free) stackFree;
  decltype(&BIO_s_mem) memoryMethod;
  decltype(&BIO_new) bioNew;
  decltype(&BIO_free) bioFree;
  decltype(&BIO_ctrl) bioControl;
  decltype(&PEM_write_bio_X509) writePem;
};

}  // namespace platform
