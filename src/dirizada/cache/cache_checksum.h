#pragma once
// Reading the content of a checksum file into a checksum value. Servers
// publish checksums in many layouts: raw digest bytes, a bare hex line, a
// "sum  file name" line, or hex in space-separated groups.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dirizada::cache {

/// A non-negative number of any size, as digests and hex texts denote it.
/// Leading zeros do not count: two checksums are equal when their numbers are.
class Checksum {
 public:
  /// Digest bytes as an unsigned big-endian number.
  static Checksum fromBytes(std::string_view bytes);
  /// Hexadecimal digits, either case; callers check the text first.
  static Checksum fromHex(std::string_view hex);

  /// Lower-case hexadecimal without leading zeros ("0" for zero).
  const std::string& toString() const { return hex_; }
  bool operator==(const Checksum&) const = default;

 private:
  explicit Checksum(std::string hex) : hex_(std::move(hex)) {}
  std::string hex_;
};

class CacheChecksum {
 public:
  /// Exactly 16 or 20 bytes are a raw MD5 or SHA-1 digest; anything else is
  /// read as text (malformed UTF-8 replaced) by the passes below.
  static std::optional<Checksum> parseRawChecksum(std::string_view content);
  /// Pass 1: each line lower-cased with all white space removed.
  static std::optional<Checksum> parseChecksumLine(const std::vector<std::string>& lines);
  /// Pass 2, each white-space separated word; then pass 3, per line the
  /// concatenation of its words that are hex.
  static std::optional<Checksum> parseChecksumAlternative(const std::vector<std::string>& lines);
  /// The first candidate that is hex of 32, 40, 64 or 128 digits. The source
  /// is asked for candidates one at a time (none ends it) and no further than
  /// the first accepted one.
  static std::optional<Checksum> findChecksum(const std::function<std::optional<std::string>()>& nextCandidate);
  /// True when every character is 0-9 or a-f (also for the empty text).
  static bool ifHexString(std::string_view text);
};

}  // namespace dirizada::cache
