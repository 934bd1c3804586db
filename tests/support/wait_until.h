#pragma once
// Waiting for a state that nothing announces (a process's state, a file
// another thread or process writes): it is polled every millisecond up to a
// deadline, never waited for a fixed time.

#include <chrono>
#include <thread>

namespace testing_support {

/// True as soon as `condition()` holds; false when `timeout` passes first.
template <class Condition>
bool waitUntil(Condition&& condition, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace testing_support
