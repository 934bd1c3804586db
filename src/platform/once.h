#pragma once
// OnceFlag: runs a computation once, as std::call_once does, without a
// system call when it completes. glibc's call_once wakes possible waiters
// with a futex call each time a flag completes, and a resolution completes
// thousands of flags (the lazily computed parts of every interned value);
// this flag wakes only threads that wait on it.

#include <atomic>

namespace platform {

class OnceFlag {
 public:
  OnceFlag() = default;
  OnceFlag(const OnceFlag&) = delete;
  OnceFlag& operator=(const OnceFlag&) = delete;

  // A flag is used through `callOnce` below.
  template <class F>
  friend void callOnce(OnceFlag& flag, F&& f);

 private:
  static constexpr int kIdle = 0;
  static constexpr int kRunning = 1;
  static constexpr int kDone = 2;

  template <class F>
  void slowCall(F& f) {
    int seen = state_.load(std::memory_order_acquire);
    while (seen != kDone) {
      if (seen == kRunning) {
        state_.wait(kRunning, std::memory_order_acquire);
        seen = state_.load(std::memory_order_acquire);
        continue;
      }
      if (!state_.compare_exchange_weak(seen, kRunning, std::memory_order_acquire)) continue;
      try {
        f();
      } catch (...) {
        state_.store(kIdle, std::memory_order_release);
        state_.notify_all();
        throw;
      }
      state_.store(kDone, std::memory_order_release);
      state_.notify_all();
      return;
    }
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
