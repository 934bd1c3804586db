/*
 * Reads a JKS store in one forward pass over its bytes and collects the certificates it vouches
 * for. The reader's helpers share a cursor that only advances, so the order of calls is the file
 * format itself, and skipped fields must still be consumed. The digest comes last, so when a
 * password is given the collected certificates are returned only after it matches.
 */
#include "platform/trust_store_jks.h"

#include <cstdint>

#include "platform/digest.h"
#include "platform/failure.h"
#include "platform/text.h"

namespace platform {
namespace {

// A JKS store: big-endian fields, entries of trusted certificates (tag 2) and
// private keys with their chains (tag 1), then a SHA-1 over the password (as
// UTF-16BE), a fixed phrase and everything before it.
class JksReader {
 public:
  JksReader(const std::string& path, std::string_view bytes) : path_(path), bytes_(bytes) {}

  std::vector<std::string> certificates(const std::optional<std::string>& password) {
    if (u32() != 0xFEEDFEEDu) refuseTrustStore(path_, "is no JKS store");
    const std::uint32_t version = u32();
    if (version != 1 && version != 2) refuseTrustStore(path_, "has an unknown JKS version");
    std::vector<std::string> trusted;
    for (std::uint32_t count = u32(), i = 0; i < count; ++i) {
      const std::uint32_t tag = u32();
      text();   // alias
      take(8);  // creation time
      if (tag == 1) {
        take(u32());  // the protected key
        const std::uint32_t chain = u32();
        // The whole chain is walked though only its first certificate is kept: the cursor must
        // land on the next entry.
        for (std::uint32_t c = 0; c < chain; ++c) {
          const std::string_view der = certificate(version);
          if (c == 0) trusted.emplace_back(der);
        }
      } else if (tag == 2) {
        trusted.emplace_back(certificate(version));
      } else {
        refuseTrustStore(path_, "holds an entry of an unknown kind");
      }
    }
    // Taken before the stored digest is read, because the digest covers only what precedes it.
    const std::size_t signedSize = position_;
    const std::string_view stored = take(20);
    // A given but empty password still runs the check.
    if (password) {
      MessageDigest sha1("SHA-1");
      for (const char16_t unit : toUtf16(*password)) {
        const char pair[2] = {static_cast<char>(unit >> 8), static_cast<char>(unit & 0xFF)};
        sha1.update(pair, 2);
      }
      sha1.update("Mighty Aphrodite");
      sha1.update(bytes_.substr(0, signedSize));
      if (sha1.digest() != stored) refuseTrustStore(path_, "was tampered with, or its password is wrong");
    }
    return trusted;
  }

 private:
  std::string_view take(std::size_t size) {
    // Subtracting cannot wrap, as the cursor never passes the end, while adding a huge size to it
    // could.
    if (bytes_.size() - position_ < size) refuseTrustStore(path_, "is cut short");
    const std::string_view part = bytes_.substr(position_, size);
    position_ += size;
    return part;
  }
  std::uint32_t u32() {
    const std::string_view b = take(4);
    std::uint32_t value = 0;
    // Without the unsigned cast a byte such as 0xFE could be sign-extended and overwrite the
    // higher bits.
    for (const char c : b) value = (value << 8) | static_cast<unsigned char>(c);
    return value;
  }
  std::string_view text() {
    const std::string_view b = take(2);
    return take((static_cast<unsigned char>(b[0]) << 8) | static_cast<unsigned char>(b[1]));
  }
  std::string_view certificate(std::uint32_t version) {
    // Only version 2 puts a type name before the certificate, so version 1 must not consume one
    // here.
    if (version == 2 && text() != "X.509") refuseTrustStore(path_, "holds a certificate that is not X.509");
    return take(u32());
  }

  // Held by reference, like the viewed bytes, so both must outlive the reader.
  const std::string& path_;
  std::string_view bytes_;
  std::size_t position_ = 0;
};

}  // namespace

void refuseTrustStore(const std::string& path, std::string_view reason) {
  throw ioFailure("Trust store " + path + ": " + std::string(reason));
}

bool isJksStore(std::string_view bytes) { return bytes.starts_with("\xFE\xED\xFE\xED"); }

std::vector<std::string> jksCertificates(const std::string& path, std::string_view bytes,
                                         const std::optional<std::string>& password) {
  return JksReader(path, bytes).certificates(password);
}

}  // namespace platform
