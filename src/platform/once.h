#pragma once
// OnceFlag: runs a computation once, as std::call_once does, without a
// system call when it completes. glibc's call_once wakes possible waiters
// with a futex call each time a flag completes, and a resolution completes
// thousands of flags (the lazily computed parts of every interned value);
// this flag wakes only threads that wait on it.
//
// Waiting is rare (another thread is computing the same value), so every
// flag waits on one shared mutex and condition variable rather than on
// std::atomic::wait, whose fallback where the system has no futex (the
// mingw-w64 runtime) can miss a wake-up and leave a waiter asleep for ever.

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace platform {

class OnceFlag {
 public:
  OnceFlag() = default;
  OnceFlag(const OnceFlag&) = delete;
  OnceFlag& operator=(const OnceFlag&) = delete;

  // A flag is run through `callOnce` below.
  template <class F>
  friend void callOnce(OnceFlag& flag, F&& f);

  /// Whether a run completed on this flag; what that run wrote is then
  /// visible to the caller.
  bool completed() const { return state_.load(std::memory_order_acquire) == kDone; }

 private:
  static constexpr int kIdle = 0;
  static constexpr int kRunning = 1;
  // Running, with at least one caller waiting to be woken.
  static constexpr int kAwaited = 2;
  static constexpr int kDone = 3;

  struct Waiting {
    std::mutex mutex;
    std::condition_variable changed;
  };
  static Waiting& waiting() {
    static Waiting shared;
    return shared;
  }

  template <class F>
  void slowCall(F& f) {
    int seen = state_.load(std::memory_order_acquire);
    while (seen != kDone) {
      if (seen == kIdle) {
        if (!state_.compare_exchange_weak(seen, kRunning, std::memory_order_acquire)) continue;
        try {
          f();
        } catch (...) {
          finish(kIdle);
          throw;
        }
        finish(kDone);
        return;
      }
      if (seen == kRunning && !state_.compare_exchange_weak(seen, kAwaited, std::memory_order_acquire)) continue;
      // The runner takes the mutex before it wakes anyone, so a state read
      // under it cannot change unseen before this caller sleeps.
      std::unique_lock lock(waiting().mutex);
      waiting().changed.wait(lock, [&] { return state_.load(std::memory_order_acquire) != kAwaited; });
      seen = state_.load(std::memory_order_acquire);
    }
  }

  // Leaves the running state, waking the callers that wait if there are any.
  void finish(int next) {
    if (state_.exchange(next, std::memory_order_acq_rel) != kAwaited) return;
    { const std::lock_guard lock(waiting().mutex); }
    waiting().changed.notify_all();
  }

  std::atomic<int> state_{kIdle};
};

/// Runs `f` unless it completed on `flag` before; a caller meeting it
/// running waits for it. When `f` throws, the flag stays unset, so the next
/// caller (a waiting one included) runs it again.
template <class F>
void callOnce(OnceFlag& flag, F&& f) {
  if (flag.state_.load(std::memory_order_acquire) != OnceFlag::kDone) flag.slowCall(f);
}

}  // namespace platform
