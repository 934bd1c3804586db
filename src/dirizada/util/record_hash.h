#pragma once
// The hash recipe of the small value records, in 32-bit wrapping arithmetic:
// start at 17 plus the Java string hash of the record's short name, for each
// field in order multiply by 37 and add the field's hash, and finally
// multiply by 37.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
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
inline std::int32_t fieldHash(const std::filesystem::path& path) { return platform::javaHashCode(path.string()); }
template <class E>
requires std::is_enum_v<E> std::int32_t fieldHash(E value) { return static_cast<std::int32_t>(value); }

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
template <class K, class V, class H, class E, class A>
std::int32_t fieldHash(const std::unordered_map<K, V, H, E, A>& entries);
template <class... Ts>
std::int32_t fieldHash(const std::tuple<Ts...>& tuple);
template <class... Ts>
std::int32_t fieldHash(const std::variant<Ts...>& value);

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

template <class Map>
std::int32_t unorderedEntriesHash(const Map& entries) {
  std::uint32_t sum = 0;
  for (const auto& [key, value] : entries) sum += static_cast<std::uint32_t>(fieldHash(key) ^ fieldHash(value));
  return static_cast<std::int32_t>(sum);
}

template <class K, class V, class C, class A>
std::int32_t fieldHash(const std::map<K, V, C, A>& entries) {
  return unorderedEntriesHash(entries);
}

/// Alike whatever order the table holds its entries in.
template <class K, class V, class H, class E, class A>
std::int32_t fieldHash(const std::unordered_map<K, V, H, E, A>& entries) {
  return unorderedEntriesHash(entries);
}

template <class... Ts>
std::int32_t fieldHash(const std::tuple<Ts...>& tuple) {
  std::uint32_t h = 0;
  std::apply([&h](const auto&... items) { ((h = h * 37u + static_cast<std::uint32_t>(fieldHash(items))), ...); },
             tuple);
  return static_cast<std::int32_t>(h);
}

/// The alternative held and its position.
template <class... Ts>
std::int32_t fieldHash(const std::variant<Ts...>& value) {
  const auto held = static_cast<std::uint32_t>(std::visit([](const auto& item) { return fieldHash(item); }, value));
  return static_cast<std::int32_t>(held * 31u + static_cast<std::uint32_t>(value.index()));
}

/// A field compared by identity (a function, say) hashes by its address.
template <class T>
std::int32_t identityHash(const std::shared_ptr<T>& handle) {
  const auto wide = static_cast<std::uint64_t>(std::hash<const void*>{}(handle.get()));
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(wide ^ (wide >> 32)));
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
