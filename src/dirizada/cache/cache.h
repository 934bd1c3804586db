#pragma once
// The companion of the resolver's cache interface, whose one implementation
// is FileCache: the cache a resolution uses when it is given none.

#include "dirizada/cache/file_cache.h"

namespace dirizada::cache {

class Cache {
 public:
  /// The process's default cache, made on first use: FileCache::apply()
  /// without credentials, whatever the default credentials hold.
  static const FileCache& defaultCache();
};

}  // namespace dirizada::cache
