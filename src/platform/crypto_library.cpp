/*
 * Opens libcrypto and fills a table of function pointers from its exported names. The first call
 * of get runs load, and later calls return the same table. Since bind throws at the first missing
 * symbol, callers get a table with every slot filled or none at all.
 */
#include "platform/crypto_library.h"

#include <openssl/opensslv.h>

#include "platform/dynamic_library.h"

namespace platform {
namespace {

// The soname of the libcrypto whose headers this was built with.
constexpr const char* kLibraryName = "libcrypto.so." BROD_EXPANDED_TEXT(OPENSSL_SHLIB_VERSION);

CryptoLibrary load() {
  // This object goes away when load returns, yet the pointers stay valid because its handle is
  // never closed.
  const DynamicLibrary library = DynamicLibrary::open(kLibraryName);
  CryptoLibrary crypto{};
  library.bind(crypto.md5, "EVP_md5");
  library.bind(crypto.sha1, "EVP_sha1");
  library.bind(crypto.sha256, "EVP_sha256");
  library.bind(crypto.sha512, "EVP_sha512");
  library.bind(crypto.mdContextNew, "EVP_MD_CTX_new");
  library.bind(crypto.mdContextFree, "EVP_MD_CTX_free");
  library.bind(crypto.digestInit, "EVP_DigestInit_ex");
  library.bind(crypto.digestUpdate, "EVP_DigestUpdate");
  library.bind(crypto.digestFinal, "EVP_DigestFinal_ex");
  library.bind(crypto.x509FromDer, "d2i_X509");
  library.bind(crypto.x509Free, "X509_free");
  library.bind(crypto.pkcs12FromDer, "d2i_PKCS12");
  library.bind(crypto.pkcs12Free, "PKCS12_free");
  library.bind(crypto.pkcs12Parse, "PKCS12_parse");
  library.bind(crypto.keyFree, "EVP_PKEY_free");
  // OpenSSL's typed stack calls, such as those for X509, are wrappers in its headers around these
  // generic functions, so the generic ones are looked up.
  library.bind(crypto.stackSize, "OPENSSL_sk_num");
  library.bind(crypto.stackValue, "OPENSSL_sk_value");
  library.bind(crypto.stackFree, "OPENSSL_sk_pop_free");
  library.bind(crypto.memoryMethod, "BIO_s_mem");
  library.bind(crypto.bioNew, "BIO_new");
  library.bind(crypto.bioFree, "BIO_free");
  library.bind(crypto.bioControl, "BIO_ctrl");
  library.bind(crypto.writePem, "PEM_write_bio_X509");
  return crypto;
}

}  // namespace

const CryptoLibrary& CryptoLibrary::get() {
  // Concurrent first callers wait here for one load. If load throws, the static stays
  // uninitialised, so the next call runs it again.
  static const CryptoLibrary library = load();
  return library;
}

}  // namespace platform
