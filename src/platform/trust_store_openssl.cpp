#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/crypto_library.h"
#include "platform/digest.h"
#include "platform/failure.h"
#include "platform/fs.h"
#include "platform/text.h"
#include "platform/trust_store.h"

namespace platform {
namespace {

[[noreturn]] void refuse(const std::string& path, std::string_view reason) {
  throw ioFailure("Trust store " + path + ": " + std::string(reason));
}

using MemoryOutput = std::unique_ptr<BIO, decltype(CryptoLibrary::bioFree)>;

MemoryOutput memoryOutput(const CryptoLibrary& crypto) {
  return MemoryOutput(crypto.bioNew(crypto.memoryMethod()), crypto.bioFree);
}

std::string textOf(const CryptoLibrary& crypto, const MemoryOutput& out) {
  char* data = nullptr;
  const long size = crypto.bioControl(out.get(), BIO_CTRL_INFO, 0, &data);
  return std::string(data, static_cast<std::size_t>(size));
}

std::string pemOfDer(const std::string& path, std::string_view der) {
  const CryptoLibrary& crypto = CryptoLibrary::get();
  const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
  std::unique_ptr<X509, decltype(crypto.x509Free)> certificate(
      crypto.x509FromDer(nullptr, &bytes, static_cast<long>(der.size())), crypto.x509Free);
  if (!certificate) refuse(path, "holds a certificate that cannot be read");
  const MemoryOutput out = memoryOutput(crypto);
  crypto.writePem(out.get(), certificate.get());
  return textOf(crypto, out);
}

// A JKS store: big-endian fields, entries of trusted certificates (tag 2) and
// private keys with their chains (tag 1), then a SHA-1 over the password (as
// UTF-16BE), a fixed phrase and everything before it.
class JksReader {
 public:
  JksReader(const std::string& path, std::string_view bytes) : path_(path), bytes_(bytes) {}

  std::string certificates(const std::optional<std::string>& password) {
    if (u32() != 0xFEEDFEEDu) refuse(path_, "is no JKS store");
    const std::uint32_t version = u32();
    if (version != 1 && version != 2) refuse(path_, "has an unknown JKS version");
    std::string pem;
    for (std::uint32_t count = u32(), i = 0; i < count; ++i) {
      const std::uint32_t tag = u32();
      text();   // alias
      take(8);  // creation time
      if (tag == 1) {
        take(u32());  // the protected key
        const std::uint32_t chain = u32();
        for (std::uint32_t c = 0; c < chain; ++c) {
          const std::string_view der = certificate(version);
          if (c == 0) pem += pemOfDer(path_, der);
        }
      } else if (tag == 2) {
        pem += pemOfDer(path_, certificate(version));
      } else {
        refuse(path_, "holds an entry of an unknown kind");
      }
    }
    const std::size_t signedSize = position_;
    const std::string_view stored = take(20);
    if (password) {
      MessageDigest sha1("SHA-1");
      for (const char16_t unit : toUtf16(*password)) {
        const char pair[2] = {static_cast<char>(unit >> 8), static_cast<char>(unit & 0xFF)};
        sha1.update(pair, 2);
      }
      sha1.update("Mighty Aphrodite");
      sha1.update(bytes_.substr(0, signedSize));
      if (sha1.digest() != stored) refuse(path_, "was tampered with, or its password is wrong");
    }
    return pem;
  }

 private:
  std::string_view take(std::size_t size) {
    if (bytes_.size() - position_ < size) refuse(path_, "is cut short");
    const std::string_view part = bytes_.substr(position_, size);
    position_ += size;
    return part;
  }
  std::uint32_t u32() {
    const std::string_view b = take(4);
    std::uint32_t value = 0;
    for (const char c : b) value = (value << 8) | static_cast<unsigned char>(c);
    return value;
  }
  std::string_view text() {
    const std::string_view b = take(2);
    return take((static_cast<unsigned char>(b[0]) << 8) | static_cast<unsigned char>(b[1]));
  }
  std::string_view certificate(std::uint32_t version) {
    if (version == 2 && text() != "X.509") refuse(path_, "holds a certificate that is not X.509");
    return take(u32());
  }

  const std::string& path_;
  std::string_view bytes_;
  std::size_t position_ = 0;
};

std::string pkcs12Certificates(const std::string& path, std::string_view bytes,
                               const std::optional<std::string>& password) {
  const CryptoLibrary& crypto = CryptoLibrary::get();
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  std::unique_ptr<PKCS12, decltype(crypto.pkcs12Free)> store(
      crypto.pkcs12FromDer(nullptr, &data, static_cast<long>(bytes.size())), crypto.pkcs12Free);
  if (!store) refuse(path, "is neither a JKS nor a PKCS12 store");
  EVP_PKEY* key = nullptr;
  X509* certificate = nullptr;
  STACK_OF(X509)* others = nullptr;
  if (crypto.pkcs12Parse(store.get(), password ? password->c_str() : "", &key, &certificate, &others) != 1) {
    refuse(path, "cannot be opened: its password is wrong or it is corrupt");
  }
  crypto.keyFree(key);
  const MemoryOutput out = memoryOutput(crypto);
  if (certificate) crypto.writePem(out.get(), certificate);
  // The stack's typed accessors are inline wrappers over these untyped calls.
  const auto* chain = reinterpret_cast<const OPENSSL_STACK*>(others);
  for (int i = 0; others && i < crypto.stackSize(chain); ++i) {
    crypto.writePem(out.get(), static_cast<X509*>(crypto.stackValue(chain, i)));
  }
  crypto.x509Free(certificate);
  crypto.stackFree(reinterpret_cast<OPENSSL_STACK*>(others), reinterpret_cast<OPENSSL_sk_freefunc>(crypto.x509Free));
  return textOf(crypto, out);
}

}  // namespace

std::string trustStorePem(const std::string& path, const std::optional<std::string>& password) {
  std::string bytes;
  try {
    bytes = readFile(path);
  } catch (const Failure& failure) {
    refuse(path, "cannot be read");
  }
  if (bytes.starts_with("\xFE\xED\xFE\xED")) return JksReader(path, bytes).certificates(password);
  return pkcs12Certificates(path, bytes, password);
}

}  // namespace platform
