#pragma once
// The 32-bit hash recipe of the model's small records: start from 17 plus the
// text hash of the record's short name, fold in each field as h * 37 + field,
// and finish with a last multiplication by 37. Arithmetic wraps, as the
// metadata tools that share these values compute it.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace dirizada::core {

/// Wrapping 32-bit h * 37 + value.
inline std::int32_t mix37(std::int32_t h, std::int32_t value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(h) * 37u + static_cast<std::uint32_t>(value));
}

inline std::int32_t fieldHash(std::string_view text) { return platform::javaHashCode(text); }
inline std::int32_t fieldHash(const std::string& text) { return platform::javaHashCode(text); }
inline std::int32_t fieldHash(std::int32_t value) { return value; }
inline std::int32_t fieldHash(bool value) { return value ? 1231 : 1237; }

/// Records and versions bring their own `hash()`; a wider one is folded to 32 bits.
template <class T>
  requires requires(const T& value) { value.hash(); }
std::int32_t fieldHash(const T& value) {
  const auto wide = static_cast<std::uint64_t>(value.hash());
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(wide ^ (wide >> 32)));
}

template <class T>
std::int32_t fieldHash(const std::optional<T>& value) {
  // An absent value hashes as its name would; a present one differs from its content.
  return value ? mix37(1, fieldHash(*value)) : platform::javaHashCode("None");
}

/// Order matters for sequences.
template <class T, class A>
std::int32_t fieldHash(const std::vector<T, A>& items) {
  std::int32_t h = 1;
  for (const auto& item : items) h = static_cast<std::int32_t>(static_cast<std::uint32_t>(h) * 31u + static_cast<std::uint32_t>(fieldHash(item)));
  return h;
}

template <class A, class B>
std::int32_t fieldHash(const std::pair<A, B>& pair) {
  return mix37(fieldHash(pair.first), fieldHash(pair.second));
}

/// Order does not matter for maps: equal maps hash alike whatever their ordering.
template <class K, class V, class C, class A>
std::int32_t fieldHash(const std::map<K, V, C, A>& entries) {
  std::uint32_t sum = 0;
  for (const auto& [key, value] : entries) sum += static_cast<std::uint32_t>(fieldHash(key) ^ fieldHash(value));
  return static_cast<std::int32_t>(sum);
}

class RecordHash {
 public:
  explicit RecordHash(std::string_view recordName)
      : h_(static_cast<std::int32_t>(17u + static_cast<std::uint32_t>(platform::javaHashCode(recordName)))) {}

  template <class T>
  RecordHash& add(const T& field) {
    h_ = mix37(h_, fieldHash(field));
    return *this;
  }
  std::int32_t finish() const { return mix37(h_, 0); }

 private:
  std::int32_t h_;
};

}  // namespace dirizada::core
