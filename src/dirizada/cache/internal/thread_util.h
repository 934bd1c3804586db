#pragma once
// The cache's threads: named "PREFIX-thread-N", with an empty prefix standing
// for "dirizada-pool-" and the next pool number of the process. Header-only,
// so the cache's defaults and the download engine share it.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

#include "platform/concurrency.h"

namespace dirizada::cache::internal {

struct ThreadUtil {
  /// The names of one pool's threads; an empty prefix takes a pool number.
  static platform::ThreadNamer daemonThreadFactory(const std::string& prefix) {
    static std::atomic<int> poolCounter{1};
    return platform::numberedThreadNames(prefix.empty() ? "dirizada-pool-" + std::to_string(poolCounter++) : prefix);
  }
  /// At most `threadCount` threads (1 for a count below 1); idle ones end
  /// after a minute.
  static std::shared_ptr<platform::FixedThreadPool> fixedThreadPool(int threadCount, const std::string& prefix = "") {
    return platform::FixedThreadPool::create(atLeastOne(threadCount), daemonThreadFactory(prefix));
  }
  static std::shared_ptr<platform::ScheduledThreadPool> fixedScheduledThreadPool(int threadCount,
                                                                                 const std::string& prefix) {
    return platform::ScheduledThreadPool::create(atLeastOne(threadCount), daemonThreadFactory(prefix));
  }

 private:
  static std::size_t atLeastOne(int count) { return static_cast<std::size_t>(std::max(count, 1)); }
};

}  // namespace dirizada::cache::internal
