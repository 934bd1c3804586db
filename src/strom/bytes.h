#pragma once
// strom::Bytes: a block of raw bytes, equal by content, shown as UTF-8 text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace strom {

class Bytes {
 public:
  explicit Bytes(std::vector<std::uint8_t> array) : array_(std::move(array)) {}

  const std::vector<std::uint8_t>& array() const { return array_; }
  /// The bytes decoded as UTF-8, each invalid part replaced by U+FFFD.
  std::string toString() const;

  bool operator==(const Bytes&) const = default;
  std::size_t hashCode() const;

 private:
  std::vector<std::uint8_t> array_;
};

}  // namespace strom
