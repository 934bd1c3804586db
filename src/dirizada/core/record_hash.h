#pragma once
// The hash recipe of the small value records, in 32-bit wrapping arithmetic:
// start at 17 plus the Java string hash of the record's short name, for each
// field in order multiply by 37 and add the field's hash, and finally
// multiply by 37.

#include <cstdint>
#include <string_view>

#include "platform/text.h"

namespace dirizada::core {

class RecordHash {
 public:
  explicit RecordHash(std::string_view recordName) : hash_(17u + static_cast<std::uint32_t>(platform::javaHashCode(recordName))) {}

  /// Adds a field by its 32-bit hash (an integer field by its own value).
  RecordHash& field(std::int32_t fieldHash) {
    hash_ = hash_ * 37u + static_cast<std::uint32_t>(fieldHash);
    return *this;
  }
  /// Adds a text field by its Java string hash.
  RecordHash& text(std::string_view value) { return field(platform::javaHashCode(value)); }
  /// Adds a boolean field: 1231 for true, 1237 for false.
  RecordHash& flag(bool value) { return field(value ? 1231 : 1237); }

  std::int32_t result() const { return static_cast<std::int32_t>(hash_ * 37u); }

 private:
  std::uint32_t hash_;
};

}  // namespace dirizada::core
