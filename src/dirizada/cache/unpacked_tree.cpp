/*
 * Mirrors the unpacked entries as a tree of nodes and decides from it alone whether a symbolic
 * link ends inside the root. Entries are added first; a link check then runs follow, which walks
 * the link's text name by name and calls follow again for links met on the way. Each link node
 * keeps its verdict, end position and hop count for later walks. Those positions are raw pointers
 * into the tree, so replacing nodes after a check could leave them dangling.
 */
#include "dirizada/cache/unpacked_tree.h"

#include <functional>
#include <map>

namespace dirizada::cache::detail {
namespace {

// The file system gives up on a path after this many links.
constexpr int kMaxLinkHops = 40;

}  // namespace

std::vector<std::string_view> namesOf(std::string_view path) {
  std::vector<std::string_view> names;
  std::size_t start = 0;
  // "a//./b" splits into "a", "", "." and "b", of which "a" and "b" are kept. The views point into
  // the text of `path` and must not outlive it.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view name = path.substr(start, end - start);
    if (!name.empty() && name != ".") names.push_back(name);
    start = end + 1;
  }
  return names;
}

struct UnpackedTree::Position {
  Node* node;
  /// Names past `node` that stand for nothing on the disk.
  std::size_t missingBelow = 0;
};

struct UnpackedTree::Node {
  enum class Following : char { NotYet, Now, Inside, Outside };

  Kind kind;
  // Not owning: the parent owns this node through `children`. Null for the root alone, which is
  // how walk notices a ".." that would leave the tree.
  Node* parent;
  std::map<std::string, std::unique_ptr<Node>, std::less<>> children;
  std::string target;  // of a link
  // A link is followed once; what it leads to serves every later path through it.
  Following following = Following::NotYet;
  // Meaningful only once `following` is Inside; a failed walk leaves it wherever it stopped.
  Position leadsTo{nullptr};
  int hops = 0;

  Node(Kind kind, Node* parent) : kind(kind), parent(parent) {}

  Node* child(std::string_view name) const {
    auto found = children.find(name);
    return found == children.end() ? nullptr : found->second.get();
  }
};

UnpackedTree::UnpackedTree() : root_(std::make_unique<Node>(Kind::Directory, nullptr)) {}
UnpackedTree::~UnpackedTree() = default;

UnpackedTree::Node* UnpackedTree::find(std::string_view path) const {
  Node* node = root_.get();
  for (std::string_view name : namesOf(path)) {
    ++namesLookedUp_;
    node = node->child(name);
    if (node == nullptr) return nullptr;
  }
  return node;
}

std::optional<UnpackedTree::Kind> UnpackedTree::kindOf(std::string_view path) const {
  const Node* node = find(path);
  if (node == nullptr) return std::nullopt;
  return node->kind;
}

std::optional<std::string> UnpackedTree::blockingParentOf(std::string_view path) const {
  const std::vector<std::string_view> names = namesOf(path);
  const Node* node = root_.get();
  std::string parent;
  // The last name is left out, since only parents can block. For "a/b/c" with a link at "a/b" the
  // answer is "a/b"; a missing parent ends the search, as nothing stands below it.
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    ++namesLookedUp_;
    node = node->child(names[i]);
    if (node == nullptr) return std::nullopt;
    if (!parent.empty()) parent += '/';
    parent += names[i];
    if (node->kind != Kind::Directory) return parent;
  }
  return std::nullopt;
}

void UnpackedTree::add(std::string_view path, Kind kind, std::string_view target) {
  const std::vector<std::string_view> names = namesOf(path);
  if (names.empty()) return;  // the root, a directory already
  Node* node = root_.get();
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    ++namesLookedUp_;
    auto [at, added] = node->children.try_emplace(std::string(names[i]));
    if (added) at->second = std::make_unique<Node>(Kind::Directory, node);
    node = at->second.get();
  }
  ++namesLookedUp_;
  // A new name gives a null pointer here, hence the test of `entry` before its kind is read.
  std::unique_ptr<Node>& entry = node->children[std::string(names.back())];
  if (entry && entry->kind == Kind::Directory && kind == Kind::Directory) return;
  entry = std::make_unique<Node>(kind, node);
  entry->target = target;
}

bool UnpackedTree::linkResolvesInside(std::string_view path) {
  Node* node = find(path);
  return node == nullptr || node->kind != Kind::Link || follow(*node, 0);
}

bool UnpackedTree::follow(Node& link, int depth) {
  switch (link.following) {
    case Node::Following::Inside:
      return true;
    case Node::Following::Outside:
    case Node::Following::Now:  // a loop
      return false;
    case Node::Following::NotYet:
      break;
  }
  // Marked before the walk so that a loop ends: with a -> b and b -> a, following a reaches b,
  // then a again, still Now, and both become Outside.
  link.following = Node::Following::Now;
  // A relative target starts from the directory holding the link, not from the link itself.
  Position at{link.parent};
  int hops = 1;
  // Every link followed on the way adds at least one hop, so a nesting this
  // deep is over the limit: the bound also keeps the stack small.
  const bool inside = depth < kMaxLinkHops && walk(link.target, at, hops, depth) && hops <= kMaxLinkHops;
  link.following = inside ? Node::Following::Inside : Node::Following::Outside;
  link.leadsTo = at;
  link.hops = hops;
  return inside;
}

bool UnpackedTree::walk(std::string_view target, Position& at, int& hops, int depth) {
  if (target.empty() || target.front() == '/') return false;
  for (std::string_view name : namesOf(target)) {
    ++namesLookedUp_;
    if (name == "..") {
      // Missing names are undone before real parents: from directory d, "x/y/../.." with x missing
      // counts up to 2, back to 0, and ends at d.
      if (at.missingBelow > 0) {
        --at.missingBelow;
      } else if (at.node->parent == nullptr) {
        return false;
      } else {
        at.node = at.node->parent;
      }
      continue;
    }
    Node* next = at.missingBelow == 0 && at.node->kind == Kind::Directory ? at.node->child(name) : nullptr;
    if (next == nullptr) {
      ++at.missingBelow;
    } else if (next->kind != Kind::Link) {
      at.node = next;
    } else {
      if (!follow(*next, depth + 1)) return false;
      // The nested count includes that link itself: if b leads straight to a file, b has 1 hop and
      // a -> b has 2.
      hops += next->hops;
      if (hops > kMaxLinkHops) return false;
      // The walk goes on from the link's end, missing names included, so a following ".." climbs
      // from there and not from the link's own directory.
      at = next->leadsTo;
    }
  }
  return true;
}

}  // namespace dirizada::cache::detail
