#pragma once
// The interning map: equal values share one instance. The map holds its
// instances weakly, so an interned value lives exactly as long as something
// outside the map holds it; an equal value interned after that becomes the
// new instance. The table is sharded by the high bits of a spread hash, each
// shard under its own lock, so interning from many threads rarely contends.
//
// A shard is one flat array probed in line, each slot holding the hash next
// to the instance: a resolution looks up hundreds of thousands of values,
// and a lookup that compares hashes in the array reaches the memory of one
// instance only, where a node-based table reaches a bucket, a node and the
// instance. Slots of gone instances stay until the shard is rebuilt, or an
// instance of the same hash takes them over.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace dirizada::containers {

template <class T, class Hash = std::hash<T>>
class InternMap {
 public:
  static constexpr unsigned kShardBits = 6;

  InternMap() : shards_(std::size_t{1} << kShardBits) {}
  InternMap(const InternMap&) = delete;
  InternMap& operator=(const InternMap&) = delete;

  /// The live instance equal to `value`, or null.
  std::shared_ptr<const T> get(const T& value) const {
    return find(Hash{}(value), [&](const T& live) { return live == value; });
  }

  /// The live instance of hash `hash` that `matches`, or null: a value can
  /// be looked up from its parts before it is built.
  template <class Matches>
  std::shared_ptr<const T> find(std::size_t hash, const Matches& matches) const {
    const Key key(hash);
    const Shard& shard = shardFor(key);
    std::lock_guard lock(shard.mutex);
    return shard.find(key, matches);
  }

  /// The live instance of hash `hash` that `matches`; when there is none,
  /// the instance `make()` builds, stored. One lookup serves both, so a
  /// value can be built only once it is known to be new. `make` runs under
  /// the shard's lock: it must not intern into this map.
  template <class Matches, class Make>
  std::shared_ptr<const T> findOrAdd(std::size_t hash, const Matches& matches, Make&& make) {
    const Key key(hash);
    Shard& shard = shardFor(key);
    std::lock_guard lock(shard.mutex);
    return shard.findOrAdd(key, matches, make).first;
  }

  /// Stores `instance` unless an equal live instance is there; gives that
  /// instance, or null when `instance` was stored.
  std::shared_ptr<const T> putIfAbsent(std::shared_ptr<const T> instance) {
    const Key key(Hash{}(*instance));
    Shard& shard = shardFor(key);
    std::lock_guard lock(shard.mutex);
    auto [found, added] = shard.findOrAdd(
        key, [&](const T& live) { return live == *instance; }, [&] { return instance; });
    return added ? nullptr : std::move(found);
  }

  /// Entries held, counting those whose instance is gone but not yet purged.
  std::size_t size() const {
    std::size_t total = 0;
    for (const Shard& shard : shards_) {
      std::lock_guard lock(shard.mutex);
      total += shard.used;
    }
    return total;
  }

  /// Empty when the table is as every operation leaves it, else what is
  /// wrong, shard by shard: the array is a power of two at least its
  /// smallest size and at most two thirds used, `used` counts the slots
  /// holding an entry, each entry is in its hash's shard and reachable from
  /// its home slot without an empty slot between, and no two live
  /// instances are equal. For tests.
  std::string invariantViolation() const {
    for (const Shard& shard : shards_) {
      std::lock_guard lock(shard.mutex);
      std::string wrong = shard.invariantViolation(*this);
      if (!wrong.empty()) return wrong;
    }
    return "";
  }

 private:
  // The hash as stored: 0 marks an empty slot, so a hash of 0 is kept as 1
  // (equal instances still compare equal; the hash only sorts out unequal
  // ones early). The spread value picks the shard by its high bits and the
  // home slot by the bits below those.
  struct Key {
    explicit Key(std::size_t hash) : stored(hash == 0 ? 1 : hash), spread(stored * 0x9E3779B97F4A7C15ull) {}
    std::size_t stored;
    std::uint64_t spread;
  };

  struct Slot {
    std::size_t hash = 0;
    std::weak_ptr<const T> instance;
  };

  // Aligned so that threads locking neighbouring shards don't share a line.
  struct alignas(64) Shard {
    static constexpr std::size_t kMinSlots = 16;

    mutable std::mutex mutex;
    std::vector<Slot> slots = std::vector<Slot>(kMinSlots);
    // Slots holding an entry, live or gone.
    std::size_t used = 0;

    std::size_t home(std::uint64_t spread) const {
      return static_cast<std::size_t>((spread << kShardBits) >> (64 - std::countr_zero(slots.size())));
    }

    template <class Matches>
    std::shared_ptr<const T> find(const Key& key, const Matches& matches) const {
      const std::size_t mask = slots.size() - 1;
      for (std::size_t at = home(key.spread);; at = (at + 1) & mask) {
        const Slot& slot = slots[at];
        if (slot.hash == 0) return nullptr;
        if (slot.hash != key.stored) continue;
        if (std::shared_ptr<const T> live = slot.instance.lock(); live && matches(*live)) return live;
      }
    }

    // The live match and false, or the instance made and true. A value
    // interned, released and interned again, as the copies a resolution
    // makes at every step are, takes over the slot its gone instance left.
    template <class Matches, class Make>
    std::pair<std::shared_ptr<const T>, bool> findOrAdd(const Key& key, const Matches& matches, const Make& make) {
      const std::size_t mask = slots.size() - 1;
      std::size_t gone = slots.size();
      std::size_t at = home(key.spread);
      for (;; at = (at + 1) & mask) {
        const Slot& slot = slots[at];
        if (slot.hash == 0) break;
        if (slot.hash != key.stored) continue;
        if (std::shared_ptr<const T> live = slot.instance.lock()) {
          if (matches(*live)) return {std::move(live), false};
        } else if (gone == slots.size()) {
          gone = at;
        }
      }
      std::shared_ptr<const T> instance = make();
      if (gone != slots.size()) {
        slots[gone].instance = instance;
        return {std::move(instance), true};
      }
      if ((used + 1) * 3 > slots.size() * 2) {
        rebuild();
        at = emptySlot(key.spread);
      }
      slots[at] = Slot{key.stored, instance};
      ++used;
      return {std::move(instance), true};
    }

    std::string invariantViolation(const InternMap& map) const {
      if (!std::has_single_bit(slots.size()) || slots.size() < kMinSlots) return "an array of a wrong size";
      if (used * 3 > slots.size() * 2) return "an array more than two thirds used";
      const std::size_t mask = slots.size() - 1;
      std::size_t held = 0;
      std::vector<std::pair<std::size_t, std::shared_ptr<const T>>> live;
      for (std::size_t at = 0; at < slots.size(); ++at) {
        if (slots[at].hash == 0) continue;
        ++held;
        const Key key = Key(slots[at].hash);
        if (&map.shardFor(key) != this) return "an entry in another hash's shard";
        for (std::size_t probe = home(key.spread); probe != at; probe = (probe + 1) & mask) {
          if (slots[probe].hash == 0) return "an entry past an empty slot from its home";
        }
        if (std::shared_ptr<const T> instance = slots[at].instance.lock()) live.emplace_back(slots[at].hash, instance);
      }
      if (held != used) return "a count of used slots that is not theirs";
      // Equal instances have equal hashes: only those of one hash are compared.
      std::sort(live.begin(), live.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      for (std::size_t first = 0; first < live.size(); ++first) {
        for (std::size_t other = first + 1; other < live.size() && live[other].first == live[first].first; ++other) {
          if (*live[other].second == *live[first].second) return "two live instances equal";
        }
      }
      return "";
    }

    std::size_t emptySlot(std::uint64_t spread) const {
      const std::size_t mask = slots.size() - 1;
      std::size_t at = home(spread);
      while (slots[at].hash != 0) at = (at + 1) & mask;
      return at;
    }

    // Drops the entries of gone instances and sizes the array to a third
    // full, so a rebuild comes only after as many inserts again as there
    // are live entries: amortised constant time per insert.
    void rebuild() {
      std::vector<Slot> old = std::move(slots);
      std::size_t live = 0;
      for (const Slot& slot : old) live += slot.hash != 0 && !slot.instance.expired() ? 1 : 0;
      slots = std::vector<Slot>(std::max(kMinSlots, std::bit_ceil((live + 1) * 3)));
      for (Slot& slot : old) {
        if (slot.hash == 0 || slot.instance.expired()) continue;
        slots[emptySlot(Key(slot.hash).spread)] = std::move(slot);
      }
      used = live;
    }
  };

  const Shard& shardFor(const Key& key) const { return shards_[key.spread >> (64 - kShardBits)]; }
  Shard& shardFor(const Key& key) { return shards_[key.spread >> (64 - kShardBits)]; }

  std::vector<Shard> shards_;
};

/// The one shared instance equal to `instance`: the one already interned if
/// it is alive, otherwise `instance` itself. Safe under races: threads
/// interning equal values at once all get the instance stored first.
template <class T, class Hash>
std::shared_ptr<const T> cacheMethod(InternMap<T, Hash>& instanceCache,
                                     std::shared_ptr<const std::type_identity_t<T>> instance) {
  if (std::shared_ptr<const T> previous = instanceCache.putIfAbsent(instance)) return previous;
  return instance;
}

/// Interns a freshly built value.
template <class T, class Hash>
std::shared_ptr<const T> cacheMethod(InternMap<T, Hash>& instanceCache, std::type_identity_t<T> value) {
  return cacheMethod<T, Hash>(instanceCache, std::make_shared<const T>(std::move(value)));
}

}  // namespace dirizada::containers
