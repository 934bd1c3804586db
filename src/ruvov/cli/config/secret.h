#pragma once
// A secret value that never shows itself: its text form is the mask and its
// hash is constant, so no log line, message or hash table leaks it.

#include <cstdint>
#include <string>
#include <utility>

namespace ruvov::cli::config {

inline constexpr const char* kSecretMask = "****";

class Secret {
 public:
  explicit Secret(std::string value) : value_(std::move(value)) {}

  /// The secret itself: the only way to reach it.
  const std::string& value() const { return value_; }
  std::string toString() const { return kSecretMask; }
  std::int32_t hashCode() const { return 0; }
  bool operator==(const Secret&) const = default;

 private:
  std::string value_;
};

}  // namespace ruvov::cli::config
