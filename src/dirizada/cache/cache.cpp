#include "dirizada/cache/cache.h"

namespace dirizada::cache {

const FileCache& Cache::defaultCache() {
  // A failed first computation is tried again on the next use.
  static const FileCache cache = FileCache::apply().withCredentials({});
  return cache;
}

}  // namespace dirizada::cache
