#pragma once
// A mutable map that remembers the order in which each key was first added:
// the members of a JSON object. There is no removal, so the insertion order is
// simply the order of an entry vector, and a hash index finds the entries.
//
// Keys and values that are pointers may be null: a null key is refused, and a
// key stored with a null value is counted and iterated but reads as missing.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/failure.h"

namespace tressel::core {

inline constexpr std::string_view kNullPointerException = "java.lang.NullPointerException";
inline constexpr std::string_view kNoSuchElementException = "java.util.NoSuchElementException";
inline constexpr std::string_view kConcurrentModificationException = "java.util.ConcurrentModificationException";

namespace map_detail {

template <class T>
struct IsPointerLike : std::is_pointer<T> {};
template <class T>
struct IsPointerLike<std::shared_ptr<T>> : std::true_type {};
template <class T>
struct IsPointerLike<std::unique_ptr<T>> : std::true_type {};

template <class T>
bool isNull(const T& v) {
  if constexpr (IsPointerLike<T>::value) {
    return v == nullptr;
  } else {
    return false;
  }
}

// Pointers compare and hash by what they point to, so that two maps holding
// equal values are equal whichever objects hold them.
template <class T>
bool deepEquals(const T& a, const T& b) {
  if constexpr (IsPointerLike<T>::value) {
    if (a == nullptr || b == nullptr) return a == b;
    return *a == *b;
  } else {
    return a == b;
  }
}

template <class T>
std::size_t deepHash(const T& v) {
  if constexpr (IsPointerLike<T>::value) {
    return v == nullptr ? 0 : deepHash(*v);
  } else if constexpr (requires { v.hashCode(); }) {
    return static_cast<std::size_t>(v.hashCode());
  } else {
    return std::hash<T>{}(v);
  }
}

template <class T>
std::string textOf(const T& v) {
  if constexpr (IsPointerLike<T>::value) {
    return v == nullptr ? "null" : textOf(*v);
  } else if constexpr (std::is_convertible_v<const T&, std::string>) {
    return std::string(v);
  } else {
    return v.toString();
  }
}

inline std::size_t mix(std::size_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  return h;
}

}  // namespace map_detail

template <class K, class V>
class LinkedHashMap {
 public:
  using Entry = std::pair<K, V>;

  /// Iterates in insertion order; fails fast when a key is added meanwhile.
  class Iterator {
   public:
    Iterator(const LinkedHashMap* map, std::size_t position)
        : map_(map), position_(position), expectedModCount_(map->modCount_) {}

    const Entry& operator*() const {
      check();
      if (position_ >= map_->entries_.size()) {
        throw platform::Failure(kNoSuchElementException, std::nullopt);
      }
      return map_->entries_[position_];
    }
    const Entry* operator->() const { return &**this; }
    Iterator& operator++() {
      check();
      ++position_;
      return *this;
    }
    bool operator==(const Iterator& other) const { return position_ == other.position_; }

   private:
    void check() const {
      if (map_->modCount_ != expectedModCount_) {
        throw platform::Failure(kConcurrentModificationException, std::nullopt);
      }
    }
    const LinkedHashMap* map_;
    std::size_t position_;
    std::uint64_t expectedModCount_;
  };

  /// Adds a new key at the end, or replaces the value of a present key where
  /// it stands; gives the replaced value (none when new or when it was null).
  std::optional<V> put(K key, V value) {
    if (map_detail::isNull(key)) {
      throw platform::Failure(kNullPointerException, "null keys are not allowed");
    }
    auto [slot, added] = index_.try_emplace(key, entries_.size());
    if (!added) {
      V& stored = entries_[slot->second].second;
      std::optional<V> previous;
      if (!map_detail::isNull(stored)) previous = std::move(stored);
      stored = std::move(value);
      return previous;
    }
    entries_.emplace_back(std::move(key), std::move(value));
    ++modCount_;
    return std::nullopt;
  }

  /// The value under `key`; none when the key is missing or holds null.
  std::optional<V> get(const K& key) const {
    if (map_detail::isNull(key)) return std::nullopt;
    auto found = index_.find(key);
    if (found == index_.end()) return std::nullopt;
    const V& stored = entries_[found->second].second;
    if (map_detail::isNull(stored)) return std::nullopt;
    return stored;
  }

  /// The value under `key`, or a no-such-element failure "key not found: <key>".
  V apply(const K& key) const {
    if (auto value = get(key)) return *std::move(value);
    throw platform::Failure(kNoSuchElementException, "key not found: " + map_detail::textOf(key));
  }

  bool contains(const K& key) const { return get(key).has_value(); }

  /// The value under `key`, else `fallback()`, called only then.
  template <class Fallback>
  V getOrElse(const K& key, Fallback&& fallback) const {
    if (auto value = get(key)) return *std::move(value);
    return fallback();
  }

  std::int32_t size() const { return static_cast<std::int32_t>(entries_.size()); }
  bool isEmpty() const { return begin() == end(); }

  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(this, entries_.size()); }

  /// Equal when both hold equal values under the same keys, in any order.
  bool operator==(const LinkedHashMap& other) const {
    if (this == &other) return true;
    if (size() != other.size()) return false;
    for (const auto& [key, value] : entries_) {
      auto found = other.index_.find(key);
      if (found == other.index_.end()) return false;
      if (!map_detail::deepEquals(value, other.entries_[found->second].second)) return false;
    }
    return true;
  }

  /// Independent of the order, so that equal maps hash alike.
  std::size_t hashCode() const {
    std::size_t sum = 0;
    for (const auto& [key, value] : entries_) {
      sum += map_detail::mix(map_detail::deepHash(key) * 31 + map_detail::deepHash(value));
    }
    return map_detail::mix(sum ^ entries_.size());
  }

  /// "Map(k1 -> v1, k2 -> v2)" in insertion order.
  std::string toString() const {
    std::string text = "Map(";
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (i > 0) text += ", ";
      text += map_detail::textOf(entries_[i].first);
      text += " -> ";
      text += map_detail::textOf(entries_[i].second);
    }
    text += ")";
    return text;
  }

 private:
  std::vector<Entry> entries_;
  std::unordered_map<K, std::size_t> index_;
  std::uint64_t modCount_ = 0;
};

}  // namespace tressel::core
