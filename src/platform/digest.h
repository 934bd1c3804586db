#pragma once
// Message digests by their JVM names ("MD5", "SHA-1", "SHA-256", "SHA-512"),
// fed in pieces so a large file is never held whole. Resolver-side only:
// OpenSSL's libcrypto computes them, or on Windows the system's CNG.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::string_view kNoSuchAlgorithmException = "java.security.NoSuchAlgorithmException";

class MessageDigest {
 public:
  /// An unknown algorithm name raises a Failure of kNoSuchAlgorithmException.
  explicit MessageDigest(std::string_view algorithm);
  ~MessageDigest();
  MessageDigest(const MessageDigest&) = delete;
  MessageDigest& operator=(const MessageDigest&) = delete;

  void update(const void* data, std::size_t size);
  void update(std::string_view data) { update(data.data(), data.size()); }
  /// The digest bytes of everything fed so far; the digest starts over after.
  std::string digest();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

/// The digest bytes of a whole file, read in chunks of `chunkSize` bytes.
/// An unreadable file raises an IoFailure.
std::string digestOfFile(std::string_view algorithm, const std::string& path, std::size_t chunkSize = 16384);

/// Lower-case hexadecimal of bytes, two digits each.
std::string toHex(std::string_view bytes);

}  // namespace platform
