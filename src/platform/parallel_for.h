#pragma once
// Work over an index range shared between the calling thread and a pool.
// The caller takes part: every thread takes the next index from one shared
// counter, and the caller waits only for indices another thread has taken,
// which are running already. It never waits for a job the pool has not
// started, so a pool whose threads are all busy, or a caller that is the
// pool's only thread, cannot leave it waiting: it then does every index
// itself.

#include <cstddef>
#include <functional>

#include "platform/concurrency.h"

namespace platform {

/// Runs `body(index)` once for every index in [0, count), on the calling
/// thread and on at most `helpers` jobs submitted to `context`; returns when
/// all have ended. Indices start in increasing order. Once a body throws,
/// later indices may be skipped, though every index below it runs; then the
/// failure of the lowest index that failed is rethrown, the one a loop over
/// the range would have met first.
void parallelFor(const ExecutionContext& context, std::size_t count, std::size_t helpers,
                 const std::function<void(std::size_t)>& body);

}  // namespace platform
