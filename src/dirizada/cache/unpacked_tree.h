#pragma once
// What an unpacking has put below its destination so far, kept in memory.
// The destination starts empty, so this is all there is: links are followed
// here, each once, rather than by asking the file system for every name of
// every link.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dirizada::cache::detail {

/// The names of a "/"-joined path in order, empty and "." parts dropped.
std::vector<std::string_view> namesOf(std::string_view path);

class UnpackedTree {
 public:
  enum class Kind { Directory, File, Link };

  UnpackedTree();
  ~UnpackedTree();
  UnpackedTree(const UnpackedTree&) = delete;
  UnpackedTree& operator=(const UnpackedTree&) = delete;

  /// What stands at `path` (plain names joined by "/"; empty for the root).
  std::optional<Kind> kindOf(std::string_view path) const;

  /// The path of the nearest parent of `path` that stands and is no
  /// directory: a file or link an entry at `path` would have to pass.
  std::optional<std::string> blockingParentOf(std::string_view path) const;

  /// Records an entry at `path`, creating its missing parents as
  /// directories. A directory joins one that stands there; anything else
  /// replaces what stood there and everything below it. `target` is a link's
  /// text. Every parent must be a directory or missing (`blockingParentOf`).
  void add(std::string_view path, Kind kind, std::string_view target = {});

  /// Whether the entry at `path`, when it is a link, resolves inside the
  /// root, following the links it passes through as the file system would;
  /// absolute targets, loops and chains of more than 40 links do not. Names
  /// below a missing name or a file are taken by their text. Asked once the
  /// tree is whole; each link is followed once and its answer kept, so after
  /// a first link found outside, later answers may be stricter than needed.
  bool linkResolvesInside(std::string_view path);

  /// The names looked up so far by `add` and the link checks: the work done.
  std::size_t namesLookedUp() const { return namesLookedUp_; }

 private:
  struct Node;
  struct Position;
  Node* find(std::string_view path) const;
  bool follow(Node& link, int depth);
  bool walk(std::string_view target, Position& at, int& hops, int depth);

  std::unique_ptr<Node> root_;
  mutable std::size_t namesLookedUp_ = 0;
};

}  // namespace dirizada::cache::detail
