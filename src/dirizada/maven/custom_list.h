#pragma once
// An element path of the event-driven POM reader, innermost element first,
// used as the key of the handler table. Each node caches its hash when it is
// made, from its name's hash and its tail's, so looking up the current path
// costs one string hash however deep the element sits.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dirizada::maven {

class CustomList {
 public:
  using Ptr = std::shared_ptr<const CustomList>;

  /// The one shared empty list; its hash is that of the text "Nil".
  static const Ptr& nil();
  /// A node with `head` in front of `tail`.
  static Ptr cons(std::string head, Ptr tail);
  /// The names in the order given (innermost first); nil for none.
  static Ptr fromNames(const std::vector<std::string>& names);

  bool isEmpty() const { return !tail_; }
  /// The innermost name; empty text for nil.
  const std::string& head() const { return head_; }
  /// Raises a java.lang.UnsupportedOperationException "tail of empty list" for nil.
  const Ptr& tail() const;
  std::int32_t hash() const { return hash_; }

  /// "Nil", or "Cons(head,tail)" (diagnostics only).
  std::string toString() const;
  /// Name by name from the innermost; cached hashes are not compared.
  bool operator==(const CustomList& other) const;

  struct Hash {
    std::size_t operator()(const Ptr& list) const { return static_cast<std::uint32_t>(list->hash()); }
  };
  struct Equal {
    bool operator()(const Ptr& a, const Ptr& b) const { return *a == *b; }
  };

 private:
  struct Token {};

 public:
  CustomList(Token, std::string head, Ptr tail, std::int32_t hash);

 private:
  std::string head_;
  Ptr tail_;
  std::int32_t hash_;
};

}  // namespace dirizada::maven
