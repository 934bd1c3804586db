#pragma once
// Checks that work on a large outside input stays linear without timing it
// finely: the input is sized so that quadratic code takes many times the
// limit, and linear code a small fraction of it. The time is the calling
// thread's CPU time, so a loaded machine does not stretch it.

#include <time.h>

#include <chrono>

namespace testing_support {

inline constexpr std::chrono::seconds kLinearTimeLimit{3};

/// The CPU time the calling thread spent in `work`.
template <class Work>
std::chrono::duration<double> timeOf(Work&& work) {
  const auto now = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
  };
  const auto start = now();
  work();
  return now() - start;
}

}  // namespace testing_support
