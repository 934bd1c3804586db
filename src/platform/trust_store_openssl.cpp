/*
 * Turns a trust store file into one PEM text with the help of OpenSSL. The leading bytes choose
 * the path: a JKS store is taken apart by the shared reader and each certificate converted on its
 * own, while anything else is parsed as PKCS12 and its certificates written to a single memory
 * buffer. Failures on both paths end in refuseTrustStore, which names the file.
 */
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/crypto_library.h"
#include "platform/failure.h"
#include "platform/fs.h"
#include "platform/trust_store.h"
#include "platform/trust_store_jks.h"

namespace platform {
namespace {

using MemoryOutput = std::unique_ptr<BIO, decltype(CryptoLibrary::bioFree)>;

MemoryOutput memoryOutput(const CryptoLibrary& crypto) {
  return MemoryOutput(crypto.bioNew(crypto.memoryMethod()), crypto.bioFree);
}

std::string textOf(const CryptoLibrary& crypto, const MemoryOutput& out) {
  char* data = nullptr;
  // The pointer received leads into the buffer's own memory, so the text is copied out while the
  // buffer still lives.
  const long size = crypto.bioControl(out.get(), BIO_CTRL_INFO, 0, &data);
  return std::string(data, static_cast<std::size_t>(size));
}

std::string pemOfDer(const std::string& path, std::string_view der) {
  const CryptoLibrary& crypto = CryptoLibrary::get();
  // A separate pointer variable is needed because OpenSSL's DER decoders advance the one whose
  // address they get.
  const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
  std::unique_ptr<X509, decltype(crypto.x509Free)> certificate(
      crypto.x509FromDer(nullptr, &bytes, static_cast<long>(der.size())), crypto.x509Free);
  if (!certificate) refuseTrustStore(path, "holds a certificate that cannot be read");
  const MemoryOutput out = memoryOutput(crypto);
  crypto.writePem(out.get(), certificate.get());
  return textOf(crypto, out);
}

std::string pkcs12Certificates(const std::string& path, std::string_view bytes,
                               const std::optional<std::string>& password) {
  const CryptoLibrary& crypto = CryptoLibrary::get();
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  std::unique_ptr<PKCS12, decltype(crypto.pkcs12Free)> store(
      crypto.pkcs12FromDer(nullptr, &data, static_cast<long>(bytes.size())), crypto.pkcs12Free);
  if (!store) refuseTrustStore(path, "is neither a JKS nor a PKCS12 store");
  EVP_PKEY* key = nullptr;
  X509* certificate = nullptr;
  STACK_OF(X509)* others = nullptr;
  // On success the key, certificate and stack belong to this function, which frees each of them
  // below.
  if (crypto.pkcs12Parse(store.get(), password ? password->c_str() : "", &key, &certificate, &others) != 1) {
    refuseTrustStore(path, "cannot be opened: its password is wrong or it is corrupt");
  }
  crypto.keyFree(key);
  const MemoryOutput out = memoryOutput(crypto);
  // This is the certificate paired with a private key; a store without such a key leaves it null
  // and has its certificates in the stack.
  if (certificate) crypto.writePem(out.get(), certificate);
  // The stack's typed accessors are inline wrappers over these untyped calls.
  const auto* chain = reinterpret_cast<const OPENSSL_STACK*>(others);
  for (int i = 0; others && i < crypto.stackSize(chain); ++i) {
    crypto.writePem(out.get(), static_cast<X509*>(crypto.stackValue(chain, i)));
  }
  crypto.x509Free(certificate);
  // Frees the certificates in the stack along with the stack itself.
  crypto.stackFree(reinterpret_cast<OPENSSL_STACK*>(others), reinterpret_cast<OPENSSL_sk_freefunc>(crypto.x509Free));
  return textOf(crypto, out);
}

}  // namespace

std::string trustStorePem(const std::string& path, const std::optional<std::string>& password) {
  std::string bytes;
  try {
    bytes = readFile(path);
  } catch (const Failure& failure) {
    refuseTrustStore(path, "cannot be read");
  }
  if (isJksStore(bytes)) {
    std::string pem;
    // The reader finishes, password check included, before the first certificate is converted.
    for (const std::string& der : jksCertificates(path, bytes, password)) pem += pemOfDer(path, der);
    return pem;
  }
  return pkcs12Certificates(path, bytes, password);
}

}  // namespace platform
