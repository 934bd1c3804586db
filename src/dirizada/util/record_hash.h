#pragma once
// The hash recipe of the small value records, in 32-bit wrapping arithmetic:
// start at 17 plus the Java string hash of the record's short name, for each
// field in order multiply by 37 and add the field's hash, and finally
// multiply by 37.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/text.h"

namespace dirizada::util {

// The 32-bit hash of one field of a compound type. Texts hash as Java
// strings; records, names and versions bring their own hash; collections
// combine their elements so that equal values hash alike (maps and sets
// whatever their order, sequences in order).
inline std::int32_t fieldHash(std::string_view text) { return platform::javaHashCode(text); }
inline std::int32_t fieldHash(const std::string& text) { return platform::javaHashCode(text); }
inline std::int32_t fieldHash(std::int32_t value) { return value; }
inline std::int32_t fieldHash(bool value) { return value ? 1231 : 1237; }

template <class T>
requires requires(const T& value) { value.hashCode(); }
std::int32_t fieldHash(const T& value) { return value.hashCode(); }

/// A wider hash is folded to 32 bits.
template <class T>
requires requires(const T& value) { value.hash(); }
std::int32_t fieldHash(const T& value) {
  const auto wide = static_cast<std::uint64_t>(value.hash());
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(wide ^ (wide >> 32)));
}

// Declared before their definitions so that each can hash the others' elements.
template <class T>
std::int32_t fieldHash(const std::shared_ptr<const T>& handle);
template <class T>
std::int32_t fieldHash(const std::optional<T>& value);
template <class T, class A>
std::int32_t fieldHash(const std::vector<T, A>& items);
template <class A, class B>
std::int32_t fieldHash(const std::pair<A, B>& pair);
template <class T, class C, class A>
std::int32_t fieldHash(const std::set<T, C, A>& items);
template <class K, class V, class C, class A>
std::int32_t fieldHash(const std::map<K, V, C, A>& entries);

/// Interned records are held by handle and hash by their content.
template <class T>
std::int32_t fieldHash(const std::shared_ptr<const T>& handle) {
  return fieldHash(*handle);
}

template <class T>
std::int32_t fieldHash(const std::optional<T>& value) {
  return value ? static_cast<std::int32_t>(37u + static_cast<std::uint32_t>(fieldHash(*value)))
               : platform::javaHashCode("None");
}

template <class T, class A>
std::int32_t fieldHash(const std::vector<T, A>& items) {
  std::uint32_t h = 1;
  for (const auto& item : items) h = h * 31u + static_cast<std::uint32_t>(fieldHash(item));
  return static_cast<std::int32_t>(h);
}

template <class A, class B>
std::int32_t fieldHash(const std::pair<A, B>& pair) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(fieldHash(pair.first)) * 37u +
                                   static_cast<std::uint32_t>(fieldHash(pair.second)));
}

template <class T, class C, class A>
std::int32_t fieldHash(const std::set<T, C, A>& items) {
  std::uint32_t sum = 0;
  for (const auto& item : items) sum += static_cast<std::uint32_t>(fieldHash(item));
  return static_cast<std::int32_t>(sum);
}

template <class K, class V, class C, class A>
std::int32_t fieldHash(const std::map<K, V, C, A>& entries) {
  std::uint32_t sum = 0;
  for (const auto& [key, value] : entries) sum += static_cast<std::uint32_t>(fieldHash(key) ^ fieldHash(value));
  return static_cast<std::int32_t>(sum);
}

class RecordHash {
 public:
  explicit RecordHash(std::string_view recordName)
      : hash_(17u + static_cast<std::uint32_t>(platform::javaHashCode(recordName))) {}

  /// Adds a field by its 32-bit hash (an integer field by its own value).
  RecordHash& field(std::int32_t fieldHash) {
    hash_ = hash_ * 37u + static_cast<std::uint32_t>(fieldHash);
    return *this;
  }
  /// Adds a text field by its Java string hash.
  RecordHash& text(std::string_view value) { return field(platform::javaHashCode(value)); }
  /// Adds a boolean field: 1231 for true, 1237 for false.
  RecordHash& flag(bool value) { return field(value ? 1231 : 1237); }
  /// Adds a field of any type `fieldHash` knows.
  template <class T>
  RecordHash& add(const T& value) {
    return field(fieldHash(value));
  }

  std::int32_t result() const { return static_cast<std::int32_t>(hash_ * 37u); }

 private:
  std::uint32_t hash_;
};

}  // namespace dirizada::util
