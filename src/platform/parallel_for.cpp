#include "platform/parallel_for.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>

namespace platform {

namespace {

// The range's shared state. Helper jobs hold it, since one may start after
// the caller has returned; such a job finds no index left and touches
// nothing else, the body included.
struct Range {
  Range(std::size_t count, const std::function<void(std::size_t)>& body) : count(count), body(body) {}

  const std::size_t count;
  const std::function<void(std::size_t)>& body;
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> ended{0};
  std::atomic<bool> failed{false};

  std::mutex mutex;
  std::condition_variable allEnded;
  std::size_t failedIndex = std::numeric_limits<std::size_t>::max();
  std::exception_ptr failure;

  // Takes indices until none is left. An index taken after a failure was
  // seen ends without running. The flag is read before the index is taken,
  // and taking orders the threads, so every index below one that failed
  // still runs: the lowest failure is the one a loop would have met.
  void work() {
    for (;;) {
      const bool stopped = failed.load(std::memory_order_acquire);
      const std::size_t index = next.fetch_add(1, std::memory_order_acq_rel);
      if (index >= count) return;
      if (!stopped) run(index);
      if (ended.fetch_add(1, std::memory_order_acq_rel) + 1 == count) {
        const std::lock_guard lock(mutex);
        allEnded.notify_all();
      }
    }
  }

  void run(std::size_t index) {
    try {
      body(index);
    } catch (...) {
      failed.store(true, std::memory_order_release);
      const std::lock_guard lock(mutex);
      if (index < failedIndex) {
        failedIndex = index;
        failure = std::current_exception();
      }
    }
  }

  void awaitAll() {
    std::unique_lock lock(mutex);
    allEnded.wait(lock, [this] { return ended.load(std::memory_order_acquire) == count; });
  }
};

}  // namespace

void parallelFor(const ExecutionContext& context, std::size_t count, std::size_t helpers,
                 const std::function<void(std::size_t)>& body) {
  if (count == 0) return;
  auto range = std::make_shared<Range>(count, body);
  for (std::size_t helper = 0; helper < helpers && helper + 1 < count; ++helper) {
    try {
      context.execute([range] { range->work(); });
    } catch (...) {
      // A pool that takes no more jobs leaves the rest to the caller.
      break;
    }
  }
  range->work();
  if (range->ended.load(std::memory_order_acquire) != count) {
    // Continuations batched on this thread go back to the pool rather than
    // wait behind it.
    detail::handOffBatch();
    range->awaitAll();
  }
  // Taken out of the shared state, so that a helper ending later does not
  // release the exception this thread is throwing.
  if (std::exception_ptr failure = std::move(range->failure)) std::rethrow_exception(failure);
}

}  // namespace platform
