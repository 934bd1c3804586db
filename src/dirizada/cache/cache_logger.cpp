/*
 * Brackets a block with init and stop; if init itself throws, stop is not called.
 */
#include "dirizada/cache/cache_logger.h"

namespace dirizada::cache {

void CacheLogger::use(const std::function<void()>& block) {
  init();
  try {
    block();
  } catch (...) {
    stop();
    throw;
  }
  stop();
}

}  // namespace dirizada::cache
