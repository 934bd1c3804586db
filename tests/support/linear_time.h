#pragma once
// Checks that work on a large outside input stays linear without timing it
// finely: the input is sized so that quadratic code takes many times the
// limit, and linear code a small fraction of it even on a loaded machine.

#include <chrono>

namespace testing_support {

inline constexpr std::chrono::seconds kLinearTimeLimit{3};

/// How long `work` took, in seconds.
template <class Work>
std::chrono::duration<double> timeOf(Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::steady_clock::now() - start;
}

}  // namespace testing_support
