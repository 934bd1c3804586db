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

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

namespace dirizada::containers {

template <class K, class V, class Hash = std::hash<K>, class Eq = std::equal_to<K>>
class PersistentMap {
  struct Entry {
    std::uint64_t hash;
    K key;
    V value;
  };
  struct Node;

  // An owning handle of a node, counted in the node itself.
  class NodeRef {
   public:
    NodeRef() = default;
    explicit NodeRef(Node* node) : node_(node) {}
    NodeRef(const NodeRef& other) : node_(other.node_) {
      if (node_ != nullptr) node_->refs.fetch_add(1, std::memory_order_relaxed);
    }
    NodeRef(NodeRef&& other) noexcept : node_(std::exchange(other.node_, nullptr)) {}
    NodeRef& operator=(NodeRef other) noexcept {
      std::swap(node_, other.node_);
      return *this;
    }
    ~NodeRef() {
      if (node_ != nullptr && node_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) destroy(node_);
    }
    Node* get() const { return node_; }
    Node& operator*() const { return *node_; }
    Node* operator->() const { return node_; }
    explicit operator bool() const { return node_ != nullptr; }
    bool operator==(const NodeRef& other) const { return node_ == other.node_; }

   private:
    Node* node_ = nullptr;
  };

  // One allocation holds the header, then the child handles, then the
  // entries, each array sized to what the node holds (a batch leaves room
  // to grow): a visit reaches one block, and a copy is one allocation.
  struct Node {
    std::atomic<std::uint32_t> refs{1};
    std::uint32_t entryCount = 0;
    std::uint32_t entryCapacity = 0;
    std::uint8_t childCount = 0;
    std::uint8_t childCapacity = 0;
    // Below the last level every entry lands here, whatever its bits.
    bool collision = false;
    std::uint64_t dataMap = 0;
    std::uint64_t nodeMap = 0;
    // The batch of updates that made the node, 0 for none: while that batch
    // runs nothing else holds the node, and it changes in place.
    std::uint64_t batch = 0;

    NodeRef* children() { return std::launder(reinterpret_cast<NodeRef*>(bytes() + sizeof(Node))); }
    const NodeRef* children() const { return const_cast<Node*>(this)->children(); }
    Entry* entries() { return std::launder(reinterpret_cast<Entry*>(bytes() + entriesOffset(childCapacity))); }
    const Entry* entries() const { return const_cast<Node*>(this)->entries(); }

    // Both insert into free room at the end and shift what follows `index`.
    void insertEntry(std::size_t index, Entry entry) { insertAt(entries(), entryCount, index, std::move(entry)); }
    void insertChild(std::size_t index, NodeRef child) { insertAt(children(), childCount, index, std::move(child)); }
    void eraseEntry(std::size_t index) { eraseAt(entries(), entryCount, index); }
    void eraseChild(std::size_t index) { eraseAt(children(), childCount, index); }

   private:
    std::byte* bytes() { return reinterpret_cast<std::byte*>(this); }

    template <class T, class Count>
    static void insertAt(T* items, Count& count, std::size_t index, T item) {
      if (index == count) {
        ::new (static_cast<void*>(items + count)) T(std::move(item));
      } else {
        ::new (static_cast<void*>(items + count)) T(std::move(items[count - 1]));
        std::move_backward(items + index, items + count - 1, items + count);
        items[index] = std::move(item);
      }
      ++count;
    }
    template <class T, class Count>
    static void eraseAt(T* items, Count& count, std::size_t index) {
      std::move(items + index + 1, items + count, items + index);
      --count;
      items[count].~T();
    }
  };

  static constexpr unsigned kBits = 6;
  static constexpr unsigned kHashBits = 64;
  static constexpr std::size_t kFanOut = std::size_t{1} << kBits;
  static_assert(alignof(Entry) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__ && alignof(Node) >= alignof(NodeRef));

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
    for (const auto& [key, value] : pairs) result.insertEntry(key, V(value), batch);
    return result;
  }

  /// The map without `key`; this map itself when it does not hold it.
  PersistentMap erase(const K& key) const {
    if (!root_) return *this;
    NodeRef root = remove(root_, key, spread(key), 0);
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

  /// Empty when the tree is as every operation leaves it, else what is
  /// wrong: the size counts the entries, each node's maps count what it
  /// holds, every entry sits where its hash leads, keys are distinct, and
  /// no sub-tree below the root holds a single entry, which makes the shape
  /// a function of the content (equality relies on that). For tests.
  std::string invariantViolation() const {
    if (!root_) return size_ == 0 ? "" : "an empty tree with a size";
    std::size_t entries = 0;
    std::string wrong = nodeViolation(*root_, 0, 0, entries);
    if (wrong.empty() && entries != size_)
      wrong = "a size of " + std::to_string(size_) + " for " + std::to_string(entries) + " entries";
    return wrong;
  }

 private:
  PersistentMap(NodeRef root, std::size_t size) : root_(std::move(root)), size_(size) {}

  // Keys of another hash are told apart without comparing them. An empty
  // map answers before the key is hashed.
  template <class Q>
  const V* findBy(const Q& key) const {
    const Node* node = root_.get();
    if (node == nullptr) return nullptr;
    const std::uint64_t hash = spread(key);
    for (unsigned shift = 0;; shift += kBits) {
      if (node->collision) {
        const Entry* entries = node->entries();
        for (std::uint32_t index = 0; index < node->entryCount; ++index) {
          if (Eq{}(entries[index].key, key)) return &entries[index].value;
        }
        return nullptr;
      }
      const std::uint64_t bit = bitOf(hash, shift);
      if ((node->dataMap & bit) != 0) {
        const Entry& entry = node->entries()[indexOf(node->dataMap, bit)];
        return entry.hash == hash && Eq{}(entry.key, key) ? &entry.value : nullptr;
      }
      if ((node->nodeMap & bit) == 0) return nullptr;
      node = node->children()[indexOf(node->nodeMap, bit)].get();
    }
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

  static constexpr std::size_t entriesOffset(std::size_t childCapacity) {
    const std::size_t end = sizeof(Node) + childCapacity * sizeof(NodeRef);
    return (end + alignof(Entry) - 1) / alignof(Entry) * alignof(Entry);
  }
  static std::size_t bytesOf(std::size_t childCapacity, std::size_t entryCapacity) {
    return entriesOffset(childCapacity) + entryCapacity * sizeof(Entry);
  }

  // An empty node with room for that many children and entries.
  static NodeRef allocate(std::size_t childCapacity, std::size_t entryCapacity, std::uint64_t batch) {
    Node* node = ::new (::operator new(bytesOf(childCapacity, entryCapacity))) Node;
    node->childCapacity = static_cast<std::uint8_t>(childCapacity);
    node->entryCapacity = static_cast<std::uint32_t>(entryCapacity);
    node->batch = batch;
    return NodeRef(node);
  }

  static void destroy(Node* node) {
    Entry* entries = node->entries();
    for (std::uint32_t index = 0; index < node->entryCount; ++index) entries[index].~Entry();
    NodeRef* children = node->children();
    for (std::uint8_t index = 0; index < node->childCount; ++index) children[index].~NodeRef();
    node->~Node();
    ::operator delete(static_cast<void*>(node));
  }

  // The node's content in a new node of the batch with room for that many
  // children and entries. The source's entries and children are moved when
  // it is the batch's own, which nothing else sees, and copied otherwise.
  static NodeRef copyOf(Node& source, std::uint64_t batch, std::size_t childCapacity, std::size_t entryCapacity,
                        bool move) {
    NodeRef copy = allocate(childCapacity, entryCapacity, batch);
    copy->dataMap = source.dataMap;
    copy->nodeMap = source.nodeMap;
    copy->collision = source.collision;
    constructFrom(copy->entries(), source.entries(), source.entryCount, move, copy->entryCount);
    constructFrom(copy->children(), source.children(), source.childCount, move, copy->childCount);
    return copy;
  }
  // Counts each item in `made` once it stands, so that a copy that throws
  // midway destroys just those.
  template <class T, class Count>
  static void constructFrom(T* into, T* from, Count count, bool move, Count& made) {
    for (; made < count; ++made) {
      if (move) {
        ::new (static_cast<void*>(into + made)) T(std::move(from[made]));
      } else {
        ::new (static_cast<void*>(into + made)) T(std::as_const(from[made]));
      }
    }
  }

  // The node `slot` holds, made the batch's own with room for that many
  // more children and entries. Outside a batch (0) every change copies the
  // node, sized to fit; within one, the batch's own node grows in place or,
  // when full, moves to a node twice its size.
  static Node& writable(NodeRef& slot, std::uint64_t batch, std::size_t moreChildren = 0, std::size_t moreEntries = 0) {
    Node& node = *slot;
    const std::size_t children = node.childCount + moreChildren;
    const std::size_t entries = node.entryCount + moreEntries;
    const bool owned = batch != 0 && node.batch == batch;
    if (owned && children <= node.childCapacity && entries <= node.entryCapacity) return node;
    if (!owned) {
      slot = copyOf(node, batch, children, entries, false);
    } else {
      const std::size_t entryLimit = node.collision ? SIZE_MAX : kFanOut;
      slot = copyOf(node, batch, grown(children, node.childCapacity, kFanOut),
                    grown(entries, node.entryCapacity, entryLimit), true);
    }
    return *slot;
  }
  static std::size_t grown(std::size_t needed, std::size_t capacity, std::size_t limit) {
    return needed <= capacity ? capacity : std::max(needed, std::min(2 * capacity, limit));
  }

  static NodeRef leaf(Entry entry, std::uint64_t batch) {
    NodeRef node = allocate(0, 1, batch);
    node->dataMap = bitOf(entry.hash, 0);
    node->insertEntry(0, std::move(entry));
    return node;
  }

  // The smallest sub-tree at `shift` holding both entries.
  static NodeRef pair(Entry a, Entry b, unsigned shift, std::uint64_t batch) {
    if (shift >= kHashBits) {
      NodeRef node = allocate(0, 2, batch);
      node->collision = true;
      node->insertEntry(0, std::move(a));
      node->insertEntry(1, std::move(b));
      return node;
    }
    const std::uint64_t bitA = bitOf(a.hash, shift);
    const std::uint64_t bitB = bitOf(b.hash, shift);
    if (bitA == bitB) {
      NodeRef node = allocate(1, 0, batch);
      node->nodeMap = bitA;
      node->insertChild(0, pair(std::move(a), std::move(b), shift + kBits, batch));
      return node;
    }
    NodeRef node = allocate(0, 2, batch);
    node->dataMap = bitA | bitB;
    if (bitA < bitB) {
      node->insertEntry(0, std::move(a));
      node->insertEntry(1, std::move(b));
    } else {
      node->insertEntry(0, std::move(b));
      node->insertEntry(1, std::move(a));
    }
    return node;
  }

  // `batch` is that of the updates this one belongs to, 0 for none.
  void insertEntry(const K& key, V value, std::uint64_t batch) {
    const std::uint64_t hash = spread(key);
    if (!root_) {
      root_ = leaf(Entry{hash, key, std::move(value)}, batch);
      size_ = 1;
      return;
    }
    bool added = false;
    insert(root_, hash, key, value, 0, added, batch);
    if (added) ++size_;
  }

  // Sets the entry in the sub-tree `slot` holds. A node is copied before it
  // changes, unless the running batch made it. The key is copied only into
  // a new entry.
  static void insert(NodeRef& slot, std::uint64_t hash, const K& key, V& value, unsigned shift, bool& added,
                     std::uint64_t batch) {
    const Node& node = *slot;
    if (node.collision) {
      for (std::uint32_t index = 0; index < node.entryCount; ++index) {
        if (!Eq{}(node.entries()[index].key, key)) continue;
        if (valuesEqual(node.entries()[index].value, value)) return;
        writable(slot, batch).entries()[index].value = std::move(value);
        return;
      }
      Node& changed = writable(slot, batch, 0, 1);
      changed.insertEntry(changed.entryCount, Entry{hash, key, std::move(value)});
      added = true;
      return;
    }
    const std::uint64_t bit = bitOf(hash, shift);
    if ((node.dataMap & bit) != 0) {
      const std::size_t index = indexOf(node.dataMap, bit);
      const Entry& present = node.entries()[index];
      if (present.hash == hash && Eq{}(present.key, key)) {
        if (valuesEqual(present.value, value)) return;
        writable(slot, batch).entries()[index].value = std::move(value);
        return;
      }
      added = true;
      NodeRef below = pair(present, Entry{hash, key, std::move(value)}, shift + kBits, batch);
      Node& changed = writable(slot, batch, 1, 0);
      changed.eraseEntry(index);
      changed.dataMap &= ~bit;
      changed.nodeMap |= bit;
      changed.insertChild(indexOf(changed.nodeMap, bit), std::move(below));
      return;
    }
    if ((node.nodeMap & bit) != 0) {
      const std::size_t index = indexOf(node.nodeMap, bit);
      // The running batch's own node lends its slot: the child is changed
      // or replaced there without a count taken on it.
      if (batch != 0 && node.batch == batch) {
        insert(slot->children()[index], hash, key, value, shift + kBits, added, batch);
        return;
      }
      NodeRef child = node.children()[index];
      insert(child, hash, key, value, shift + kBits, added, batch);
      if (child != node.children()[index]) writable(slot, batch).children()[index] = std::move(child);
      return;
    }
    added = true;
    Node& changed = writable(slot, batch, 0, 1);
    changed.dataMap |= bit;
    changed.insertEntry(indexOf(changed.dataMap, bit), Entry{hash, key, std::move(value)});
  }

  // A sub-tree left with one entry is folded into its parent, which keeps
  // the shape a function of the content.
  static bool isSingleEntry(const Node& node) { return node.entryCount == 1 && node.childCount == 0; }

  static NodeRef remove(const NodeRef& node, const K& key, std::uint64_t hash, unsigned shift) {
    if (node->collision) {
      for (std::uint32_t index = 0; index < node->entryCount; ++index) {
        if (!Eq{}(node->entries()[index].key, key)) continue;
        NodeRef copy = node;
        writable(copy, 0).eraseEntry(index);
        return copy;
      }
      return node;
    }
    const std::uint64_t bit = bitOf(hash, shift);
    if ((node->dataMap & bit) != 0) {
      const std::size_t index = indexOf(node->dataMap, bit);
      if (!Eq{}(node->entries()[index].key, key)) return node;
      NodeRef copy = node;
      Node& changed = writable(copy, 0);
      changed.eraseEntry(index);
      changed.dataMap &= ~bit;
      return copy;
    }
    if ((node->nodeMap & bit) == 0) return node;
    const std::size_t index = indexOf(node->nodeMap, bit);
    NodeRef child = remove(node->children()[index], key, hash, shift + kBits);
    if (child == node->children()[index]) return node;
    NodeRef copy = node;
    if (isSingleEntry(*child)) {
      Node& changed = writable(copy, 0, 0, 1);
      changed.eraseChild(index);
      changed.nodeMap &= ~bit;
      changed.dataMap |= bit;
      changed.insertEntry(indexOf(changed.dataMap, bit), child->entries()[0]);
    } else {
      writable(copy, 0).children()[index] = std::move(child);
    }
    return copy;
  }

  template <class F>
  static void visit(const Node& node, F& f) {
    const Entry* entries = node.entries();
    for (std::uint32_t index = 0; index < node.entryCount; ++index) f(entries[index].key, entries[index].value);
    const NodeRef* children = node.children();
    for (std::uint8_t index = 0; index < node.childCount; ++index) visit(*children[index], f);
  }

  static bool nodesEqual(const Node& a, const Node& b) {
    if (&a == &b) return true;
    const Entry* entriesA = a.entries();
    const Entry* entriesB = b.entries();
    if (a.collision || b.collision) {
      if (a.collision != b.collision || a.entryCount != b.entryCount) return false;
      for (std::uint32_t index = 0; index < a.entryCount; ++index) {
        const Entry& entry = entriesA[index];
        bool found = false;
        for (std::uint32_t other = 0; other < b.entryCount; ++other) {
          if (Eq{}(entriesB[other].key, entry.key)) {
            found = valuesEqual(entriesB[other].value, entry.value);
            break;
          }
        }
        if (!found) return false;
      }
      return true;
    }
    if (a.dataMap != b.dataMap || a.nodeMap != b.nodeMap) return false;
    for (std::uint32_t index = 0; index < a.entryCount; ++index) {
      if (!Eq{}(entriesA[index].key, entriesB[index].key) ||
          !valuesEqual(entriesA[index].value, entriesB[index].value)) {
        return false;
      }
    }
    const NodeRef* childrenA = a.children();
    const NodeRef* childrenB = b.children();
    for (std::uint8_t index = 0; index < a.childCount; ++index) {
      if (childrenA[index] != childrenB[index] && !nodesEqual(*childrenA[index], *childrenB[index])) return false;
    }
    return true;
  }

  // The invariants of the sub-tree at `shift` whose entries' hashes start
  // with the low `shift` bits `prefix`; adds its entries to `count`.
  static std::string nodeViolation(const Node& node, unsigned shift, std::uint64_t prefix, std::size_t& count) {
    if (node.refs.load(std::memory_order_relaxed) == 0) return "a node no handle holds";
    if (node.entryCount > node.entryCapacity || node.childCount > node.childCapacity) return "a node past its room";
    const std::uint64_t below = shift >= kHashBits ? ~std::uint64_t{0} : (std::uint64_t{1} << shift) - 1;
    const Entry* entries = node.entries();
    for (std::uint32_t index = 0; index < node.entryCount; ++index) {
      const Entry& entry = entries[index];
      if (entry.hash != spread(entry.key)) return "an entry whose hash is not its key's";
      if ((entry.hash & below) != prefix) return "an entry off its hash's path";
      if (node.collision) {
        if (entry.hash != entries[0].hash) return "a collision list of different hashes";
        for (std::uint32_t other = 0; other < index; ++other) {
          if (Eq{}(entries[other].key, entry.key)) return "a key held twice";
        }
      } else if (bitOf(entry.hash, shift) != nthBit(node.dataMap, index)) {
        return "an entry out of its place in the node";
      }
    }
    count += node.entryCount;
    if (node.collision) {
      if (shift < kHashBits) return "a collision list above the last level";
      if (node.childCount != 0 || node.entryCount == 0) return "a collision list with children or no entries";
      return "";
    }
    if (shift >= kHashBits) return "a node below the last level";
    if ((node.dataMap & node.nodeMap) != 0) return "a bit for both an entry and a child";
    if (std::popcount(node.dataMap) != static_cast<int>(node.entryCount) ||
        std::popcount(node.nodeMap) != static_cast<int>(node.childCount)) {
      return "bit maps that do not count what the node holds";
    }
    const NodeRef* children = node.children();
    for (std::uint8_t index = 0; index < node.childCount; ++index) {
      if (!children[index]) return "a null child";
      const auto position = static_cast<unsigned>(std::countr_zero(nthBit(node.nodeMap, index)));
      const std::size_t before = count;
      std::string wrong =
          nodeViolation(*children[index], shift + kBits, prefix | (std::uint64_t{position} << shift), count);
      if (!wrong.empty()) return wrong;
      if (count - before < 2) return "a sub-tree of a single entry below the root";
    }
    return "";
  }
  // The `n`th lowest bit set in `map`.
  static std::uint64_t nthBit(std::uint64_t map, std::size_t n) {
    for (; n > 0; --n) map &= map - 1;
    return map & (~map + 1);
  }

  NodeRef root_;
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
  /// Those of the map it is (see PersistentMap::invariantViolation).
  std::string invariantViolation() const { return map_.invariantViolation(); }

 private:
  explicit PersistentSet(PersistentMap<K, Present, Hash, Eq> map) : map_(std::move(map)) {}
  PersistentMap<K, Present, Hash, Eq> map_;
};

}  // namespace dirizada::containers
