#pragma once
// The interning map: equal values share one instance. The map holds its
// instances weakly, so an interned value lives exactly as long as something
// outside the map holds it; an equal value interned after that becomes the
// new instance. The table is sharded by the high bits of a spread hash, each
// shard under its own lock, so interning from many threads rarely contends.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace dirizada::util {

template <class T, class Hash = std::hash<T>>
class InternMap {
 public:
  static constexpr std::size_t kShardBits = 4;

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
    const Shard& shard = shardFor(hash);
    std::lock_guard lock(shard.mutex);
    return shard.find(hash, matches);
  }

  /// Stores `instance` unless an equal live instance is there; gives that
  /// instance, or null when `instance` was stored.
  std::shared_ptr<const T> putIfAbsent(std::shared_ptr<const T> instance) {
    const std::size_t hash = Hash{}(*instance);
    Shard& shard = shardFor(hash);
    std::lock_guard lock(shard.mutex);
    if (std::shared_ptr<const T> existing = shard.findPruning(hash, *instance)) return existing;
    shard.insert(hash, instance);
    return nullptr;
  }

  /// Entries held, counting those whose instance is gone but not yet purged.
  std::size_t size() const {
    std::size_t total = 0;
    for (const Shard& shard : shards_) {
      std::lock_guard lock(shard.mutex);
      total += shard.entries.size();
    }
    return total;
  }

 private:
  struct Shard {
    mutable std::mutex mutex;
    std::unordered_multimap<std::size_t, std::weak_ptr<const T>> entries;
    std::size_t purgeAt = 16;

    template <class Matches>
    std::shared_ptr<const T> find(std::size_t hash, const Matches& matches) const {
      auto [begin, end] = entries.equal_range(hash);
      for (auto it = begin; it != end; ++it) {
        if (std::shared_ptr<const T> live = it->second.lock(); live && matches(*live)) return live;
      }
      return nullptr;
    }

    // `find` that drops the entries of gone instances under the hash on
    // the way: a value that is interned, released and interned again, as
    // the copies a resolution makes at every step are, leaves no chain of
    // dead entries for each later lookup to walk.
    std::shared_ptr<const T> findPruning(std::size_t hash, const T& value) {
      auto [at, end] = entries.equal_range(hash);
      while (at != end) {
        std::shared_ptr<const T> live = at->second.lock();
        if (!live) {
          at = entries.erase(at);
          continue;
        }
        if (*live == value) return live;
        ++at;
      }
      return nullptr;
    }

    // Purges entries of gone instances whenever the shard has doubled since
    // the last purge, so the sweep costs amortised constant time per insert.
    void insert(std::size_t hash, const std::shared_ptr<const T>& instance) {
      if (entries.size() >= purgeAt) {
        std::erase_if(entries, [](const auto& entry) { return entry.second.expired(); });
        purgeAt = std::max<std::size_t>(16, entries.size() * 2);
      }
      entries.emplace(hash, instance);
    }
  };

  const Shard& shardFor(std::size_t hash) const { return shards_[shardIndex(hash)]; }
  Shard& shardFor(std::size_t hash) { return shards_[shardIndex(hash)]; }
  // Multiplicative spreading: weak hashes still reach every shard.
  static std::size_t shardIndex(std::size_t hash) {
    return static_cast<std::size_t>((static_cast<std::uint64_t>(hash) * 0x9E3779B97F4A7C15ull) >> (64 - kShardBits));
  }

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

}  // namespace dirizada::util
