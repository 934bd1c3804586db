#pragma once
// AddressMap: a persistent map whose nodes hold only the addresses of its
// keys and values. The handles that keep those alive are held apart, one
// batch per update, with the batches of the map it came from in a list that
// every map made from that one shares. A map handed from state to state
// copies and frees a share of its nodes at every update; with addresses
// alone that touches none of the reference counts of the many entries it
// names, which are cold by then.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "dirizada/containers/persistent_map.h"

namespace dirizada::containers {

template <class Key, class Value, class Batch, class Hash = std::hash<const Key*>, class Eq = std::equal_to<const Key*>>
class AddressMap {
 public:
  std::size_t size() const { return map_.size(); }
  bool empty() const { return map_.empty(); }
  /// The value under the key, or null; `key` is anything `Hash` and `Eq`
  /// take beside a key's address.
  template <class Query>
  const Value* find(const Query& key) const {
    const Held* held = map_.find(key);
    return held != nullptr ? held->value : nullptr;
  }

  /// Calls `f(key, value)` for every entry.
  template <class F>
  void forEach(F&& f) const {
    map_.forEach([&f](const Key* key, const Held& held) { f(*key, *held.value); });
  }

  /// The same keys, with equal values.
  bool operator==(const AddressMap& other) const { return map_ == other.map_; }
  bool sameInstance(const AddressMap& other) const { return map_.sameInstance(other.map_); }

  /// This map with every element of `batch` added, `addressesOf(element)`
  /// giving the addresses of its key and value, a later one for a key
  /// winning; this map itself when it holds them all already. The map keeps
  /// `batch` alive, and reads it only here: its owner may go on adding to it.
  template <class AddressesOf>
  AddressMap setAll(std::shared_ptr<const Batch> batch, AddressesOf addressesOf) const {
    if (batch == nullptr || batch->empty()) return *this;
    std::vector<std::pair<const Key*, Held>> added;
    added.reserve(batch->size());
    for (const auto& element : *batch) {
      const auto [key, value] = addressesOf(element);
      added.emplace_back(key, Held{value});
    }
    AddressMap result;
    result.map_ = map_.setAll(added);
    if (result.map_.sameInstance(map_)) return *this;
    result.batches_ = std::make_shared<const Batches>(Batches{batches_, std::move(batch)});
    return result;
  }

  /// Empty when the map is as every operation leaves it, else what is
  /// wrong: the tree's own invariants hold, there are batches exactly when
  /// there are entries, none of them empty, and every address in the map
  /// is one that `addressesOf` (the function given to setAll) gives for an
  /// element of a batch the map keeps alive. For tests.
  template <class AddressesOf>
  std::string invariantViolation(AddressesOf addressesOf) const {
    std::string wrong = map_.invariantViolation();
    if (!wrong.empty()) return wrong;
    if (map_.empty() != (batches_ == nullptr)) return "batches kept without entries, or entries without batches";
    std::unordered_set<const void*> held;
    for (const Batches* batches = batches_.get(); batches != nullptr; batches = batches->before.get()) {
      if (batches->latest == nullptr || batches->latest->empty()) return "an empty batch kept";
      for (const auto& element : *batches->latest) {
        const auto [key, value] = addressesOf(element);
        held.insert(key);
        held.insert(value);
      }
    }
    map_.forEach([&](const Key* key, const Held& entry) {
      if (wrong.empty() && (!held.contains(key) || !held.contains(entry.value))) {
        wrong = "an entry whose key or value no batch holds";
      }
    });
    return wrong;
  }

 private:
  struct Held {
    const Value* value;
    bool operator==(const Held& other) const { return value == other.value || *value == *other.value; }
  };
  struct Batches {
    std::shared_ptr<const Batches> before;
    std::shared_ptr<const Batch> latest;
  };

  PersistentMap<const Key*, Held, Hash, Eq> map_;
  std::shared_ptr<const Batches> batches_;
};

}  // namespace dirizada::containers
