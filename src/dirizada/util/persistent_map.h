#pragma once
// PersistentMap: an immutable hash map whose updates share every untouched
// part with the map they came from (a compressed hash trie: 64-way nodes,
// inline entries beside sub-nodes, a collision list below the last level).
// Its shape depends only on its content, so two maps compare node by node
// and a sub-tree both share is equal at a pointer comparison; the
// resolution's fix point compares whole states at every step and relies on
// that. Updates that change nothing give back the very same map.
//
// Iteration follows the hashes, so it is fixed for fixed keys but has no
// meaning of its own; callers whose order shows keep an order themselves.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace dirizada::util {

template <class K, class V, class Hash = std::hash<K>, class Eq = std::equal_to<K>>
class PersistentMap {
  struct Entry {
    std::uint64_t hash;
    K key;
    V value;
  };
  struct Node {
    std::uint64_t dataMap = 0;
    std::uint64_t nodeMap = 0;
    // The batch of updates that made the node, 0 for none: while that batch
    // runs nothing else holds the node, and it changes in place.
    std::uint64_t batch = 0;
    // Below the last level every entry lands here, whatever its bits.
    bool collision = false;
    std::vector<Entry> entries;
    std::vector<std::shared_ptr<const Node>> children;
  };
  using NodePtr = std::shared_ptr<const Node>;

  static constexpr unsigned kBits = 6;
  static constexpr unsigned kHashBits = 64;

 public:
  PersistentMap() = default;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  /// The value under `key`, or null.
  const V* find(const K& key) const { return findBy(key); }
  bool contains(const K& key) const { return find(key) != nullptr; }
  /// The same for a key given by parts that `Hash` and `Eq` take, which
  /// spares building a key to look up.
  template <class Q>
  requires(!std::is_same_v<Q, K>) const V* find(const Q& query) const { return findBy(query); }
  template <class Q>
  requires(!std::is_same_v<Q, K>) bool contains(const Q& query) const { return findBy(query) != nullptr; }

  /// The map with `value` under `key`; this map itself when it holds an
  /// equal value there already.
  PersistentMap set(const K& key, V value) const {
    PersistentMap result = *this;
    result.insertEntry(key, std::move(value), 0);
    return result;
  }

  /// The map with each (key, value) set in turn; a later pair for a key
  /// wins. The nodes the batch copies are copied once for all of it.
  template <class Pairs>
  PersistentMap setAll(const Pairs& pairs) const {
    PersistentMap result = *this;
    const std::uint64_t batch = nextBatch();
    for (const auto& [key, value] : pairs) result.insertEntry(key, value, batch);
    return result;
  }

  /// The map without `key`; this map itself when it does not hold it.
  PersistentMap erase(const K& key) const {
    if (!root_) return *this;
    NodePtr root = remove(root_, key, spread(key), 0);
    if (root == root_) return *this;
    if (size_ == 1) return PersistentMap();
    return PersistentMap(std::move(root), size_ - 1);
  }

  /// Calls `f(key, value)` for every entry.
  template <class F>
  void forEach(F&& f) const {
    if (root_) visit(*root_, f);
  }

  /// Same content; shared sub-trees are equal without looking inside.
  bool operator==(const PersistentMap& other) const {
    if (root_ == other.root_) return true;
    if (size_ != other.size_) return false;
    return nodesEqual(*root_, *other.root_);
  }
  bool sameInstance(const PersistentMap& other) const { return root_ == other.root_; }

 private:
  PersistentMap(NodePtr root, std::size_t size) : root_(std::move(root)), size_(size) {}

  // Keys of another hash are told apart without comparing them.
  template <class Q>
  const V* findBy(const Q& key) const {
    const Node* node = root_.get();
    const std::uint64_t hash = spread(key);
    for (unsigned shift = 0; node != nullptr; shift += kBits) {
      if (node->collision) {
        for (const Entry& entry : node->entries) {
          if (Eq{}(entry.key, key)) return &entry.value;
        }
        return nullptr;
      }
      const std::uint64_t bit = bitOf(hash, shift);
      if ((node->dataMap & bit) != 0) {
        const Entry& entry = node->entries[indexOf(node->dataMap, bit)];
        return entry.hash == hash && Eq{}(entry.key, key) ? &entry.value : nullptr;
      }
      if ((node->nodeMap & bit) == 0) return nullptr;
      node = node->children[indexOf(node->nodeMap, bit)].get();
    }
    return nullptr;
  }

  // Pointer and small-integer hashes carry their information in few bits.
  template <class Q>
  static std::uint64_t spread(const Q& key) {
    std::uint64_t x = static_cast<std::uint64_t>(Hash{}(key));
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return x;
  }
  static std::uint64_t bitOf(std::uint64_t hash, unsigned shift) { return std::uint64_t{1} << ((hash >> shift) & 63); }
  // The entries or children before `bit`'s: the bits set below it. Counted
  // by hand, since std::popcount is a library call where the build targets
  // processors without a counting instruction, and every lookup counts once
  // per level.
  static std::size_t indexOf(std::uint64_t map, std::uint64_t bit) {
    std::uint64_t x = map & (bit - 1);
    x -= (x >> 1) & 0x5555555555555555ULL;
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<std::size_t>((x * 0x0101010101010101ULL) >> 56);
  }
  static bool valuesEqual(const V& a, const V& b) {
    if constexpr (std::equality_comparable<V>) {
      return a == b;
    } else {
      return false;
    }
  }

  static std::uint64_t nextBatch() {
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
  }

  // A copy with room for the entries and children about to be added, so
  // that the change that needs it does not grow the copy again at once.
  static std::shared_ptr<Node> copyOf(const Node& node, std::uint64_t batch, std::size_t moreEntries = 0,
                                      std::size_t moreChildren = 0) {
    auto copy = std::make_shared<Node>();
    copy->dataMap = node.dataMap;
    copy->nodeMap = node.nodeMap;
    copy->batch = batch;
    copy->collision = node.collision;
    copy->entries.reserve(node.entries.size() + moreEntries);
    copy->entries.insert(copy->entries.end(), node.entries.begin(), node.entries.end());
    copy->children.reserve(node.children.size() + moreChildren);
    copy->children.insert(copy->children.end(), node.children.begin(), node.children.end());
    return copy;
  }

  static NodePtr leaf(Entry entry, std::uint64_t batch) {
    auto node = std::make_shared<Node>();
    node->batch = batch;
    node->dataMap = bitOf(entry.hash, 0);
    node->entries.push_back(std::move(entry));
    return node;
  }

  // The smallest sub-tree at `shift` holding both entries.
  static NodePtr pair(Entry a, Entry b, unsigned shift, std::uint64_t batch) {
    auto node = std::make_shared<Node>();
    node->batch = batch;
    if (shift >= kHashBits) {
      node->collision = true;
      node->entries.reserve(2);
      node->entries.push_back(std::move(a));
      node->entries.push_back(std::move(b));
      return node;
    }
    const std::uint64_t bitA = bitOf(a.hash, shift);
    const std::uint64_t bitB = bitOf(b.hash, shift);
    if (bitA == bitB) {
      node->nodeMap = bitA;
      node->children.push_back(pair(std::move(a), std::move(b), shift + kBits, batch));
    } else {
      node->dataMap = bitA | bitB;
      node->entries.reserve(2);
      if (bitA < bitB) {
        node->entries.push_back(std::move(a));
        node->entries.push_back(std::move(b));
      } else {
        node->entries.push_back(std::move(b));
        node->entries.push_back(std::move(a));
      }
    }
    return node;
  }

  // `batch` is that of the updates this one belongs to, 0 for none.
  void insertEntry(const K& key, V value, std::uint64_t batch) {
    Entry entry{spread(key), key, std::move(value)};
    if (!root_) {
      root_ = leaf(std::move(entry), batch);
      size_ = 1;
      return;
    }
    bool added = false;
    insert(root_, std::move(entry), 0, added, batch);
    if (added) ++size_;
  }

  // Sets the entry in the sub-tree `node` points to. A node is copied
  // before it changes, unless the running batch made it.
  static void insert(NodePtr& node, Entry entry, unsigned shift, bool& added, std::uint64_t batch) {
    const auto writable = [&](std::size_t moreEntries = 0, std::size_t moreChildren = 0) -> Node& {
      if (batch == 0 || node->batch != batch) node = copyOf(*node, batch, moreEntries, moreChildren);
      // Every node is made non-const by make_shared and only shared as const.
      return const_cast<Node&>(*node);
    };
    if (node->collision) {
      for (std::size_t index = 0; index < node->entries.size(); ++index) {
        if (!Eq{}(node->entries[index].key, entry.key)) continue;
        if (valuesEqual(node->entries[index].value, entry.value)) return;
        writable().entries[index].value = std::move(entry.value);
        return;
      }
      writable(1).entries.push_back(std::move(entry));
      added = true;
      return;
    }
    const std::uint64_t bit = bitOf(entry.hash, shift);
    if ((node->dataMap & bit) != 0) {
      const std::size_t index = indexOf(node->dataMap, bit);
      if (Eq{}(node->entries[index].key, entry.key)) {
        if (valuesEqual(node->entries[index].value, entry.value)) return;
        writable().entries[index].value = std::move(entry.value);
        return;
      }
      added = true;
      NodePtr below = pair(node->entries[index], std::move(entry), shift + kBits, batch);
      Node& changed = writable(0, 1);
      changed.entries.erase(changed.entries.begin() + static_cast<std::ptrdiff_t>(index));
      changed.dataMap &= ~bit;
      changed.nodeMap |= bit;
      changed.children.insert(changed.children.begin() + static_cast<std::ptrdiff_t>(indexOf(changed.nodeMap, bit)),
                              std::move(below));
      return;
    }
    if ((node->nodeMap & bit) != 0) {
      const std::size_t index = indexOf(node->nodeMap, bit);
      // The running batch's own node lends its slot: the child is changed
      // or replaced there without a count taken on it.
      if (batch != 0 && node->batch == batch) {
        insert(const_cast<Node&>(*node).children[index], std::move(entry), shift + kBits, added, batch);
        return;
      }
      NodePtr child = node->children[index];
      insert(child, std::move(entry), shift + kBits, added, batch);
      if (child != node->children[index]) writable().children[index] = std::move(child);
      return;
    }
    added = true;
    Node& changed = writable(1);
    changed.dataMap |= bit;
    changed.entries.insert(changed.entries.begin() + static_cast<std::ptrdiff_t>(indexOf(changed.dataMap, bit)),
                           std::move(entry));
  }

  // A sub-tree left with one entry is folded into its parent, which keeps
  // the shape a function of the content.
  static bool isSingleEntry(const Node& node) { return node.entries.size() == 1 && node.children.empty(); }

  static NodePtr remove(const NodePtr& node, const K& key, std::uint64_t hash, unsigned shift) {
    if (node->collision) {
      for (std::size_t index = 0; index < node->entries.size(); ++index) {
        if (!Eq{}(node->entries[index].key, key)) continue;
        auto copy = copyOf(*node, 0);
        copy->entries.erase(copy->entries.begin() + static_cast<std::ptrdiff_t>(index));
        return copy;
      }
      return node;
    }
    const std::uint64_t bit = bitOf(hash, shift);
    if ((node->dataMap & bit) != 0) {
      const std::size_t index = indexOf(node->dataMap, bit);
      if (!Eq{}(node->entries[index].key, key)) return node;
      auto copy = copyOf(*node, 0);
      copy->entries.erase(copy->entries.begin() + static_cast<std::ptrdiff_t>(index));
      copy->dataMap &= ~bit;
      return copy;
    }
    if ((node->nodeMap & bit) == 0) return node;
    const std::size_t index = indexOf(node->nodeMap, bit);
    NodePtr child = remove(node->children[index], key, hash, shift + kBits);
    if (child == node->children[index]) return node;
    auto copy = copyOf(*node, 0);
    if (isSingleEntry(*child)) {
      Entry lifted = child->entries.front();
      copy->children.erase(copy->children.begin() + static_cast<std::ptrdiff_t>(index));
      copy->nodeMap &= ~bit;
      copy->dataMap |= bit;
      copy->entries.insert(copy->entries.begin() + static_cast<std::ptrdiff_t>(indexOf(copy->dataMap, bit)),
                           std::move(lifted));
    } else {
      copy->children[index] = std::move(child);
    }
    return copy;
  }

  template <class F>
  static void visit(const Node& node, F& f) {
    for (const Entry& entry : node.entries) f(entry.key, entry.value);
    for (const NodePtr& child : node.children) visit(*child, f);
  }

  static bool nodesEqual(const Node& a, const Node& b) {
    if (&a == &b) return true;
    if (a.collision || b.collision) {
      if (a.collision != b.collision || a.entries.size() != b.entries.size()) return false;
      for (const Entry& entry : a.entries) {
        bool found = false;
        for (const Entry& candidate : b.entries) {
          if (Eq{}(candidate.key, entry.key)) {
            found = valuesEqual(candidate.value, entry.value);
            break;
          }
        }
        if (!found) return false;
      }
      return true;
    }
    if (a.dataMap != b.dataMap || a.nodeMap != b.nodeMap) return false;
    for (std::size_t index = 0; index < a.entries.size(); ++index) {
      if (!Eq{}(a.entries[index].key, b.entries[index].key) ||
          !valuesEqual(a.entries[index].value, b.entries[index].value)) {
        return false;
      }
    }
    for (std::size_t index = 0; index < a.children.size(); ++index) {
      if (a.children[index] != b.children[index] && !nodesEqual(*a.children[index], *b.children[index])) return false;
    }
    return true;
  }

  NodePtr root_;
  std::size_t size_ = 0;
};

/// A PersistentMap of keys alone.
template <class K, class Hash = std::hash<K>, class Eq = std::equal_to<K>>
class PersistentSet {
  struct Present {
    bool operator==(const Present&) const = default;
  };

 public:
  PersistentSet() = default;

  std::size_t size() const { return map_.size(); }
  bool empty() const { return map_.empty(); }
  bool contains(const K& key) const { return map_.contains(key); }
  template <class Q>
  requires(!std::is_same_v<Q, K>) bool contains(const Q& query) const { return map_.contains(query); }
  PersistentSet insert(const K& key) const { return PersistentSet(map_.set(key, Present{})); }
  PersistentSet erase(const K& key) const { return PersistentSet(map_.erase(key)); }
  template <class F>
  void forEach(F&& f) const {
    map_.forEach([&f](const K& key, const Present&) { f(key); });
  }
  bool operator==(const PersistentSet& other) const { return map_ == other.map_; }
  bool sameInstance(const PersistentSet& other) const { return map_.sameInstance(other.map_); }

 private:
  explicit PersistentSet(PersistentMap<K, Present, Hash, Eq> map) : map_(std::move(map)) {}
  PersistentMap<K, Present, Hash, Eq> map_;
};

}  // namespace dirizada::util
