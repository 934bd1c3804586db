#pragma once
// A retry policy (attempt count, first pause, pause multiplier) and the loop
// that runs an action under it with a growing pause. Header-only: the cache's
// locks and the download engine both build on it.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>

#include "dirizada/cache/duration.h"
#include "platform/properties.h"
#include "platform/text.h"

namespace dirizada::cache::internal {

/// "dirizada.cache.throw-exceptions" is "true" in any letter case: failures
/// are raised as they are and retry loops catch nothing. Read once.
inline bool throwExceptions() {
  static const bool value = [] {
    const auto text = platform::Properties::process().get("dirizada.cache.throw-exceptions");
    return text && platform::equalsIgnoringAsciiCase(*text, "true");
  }();
  return value;
}

struct Retry {
  std::int32_t count = 5;
  Duration initialDelay = Duration::ofMillis(10);
  double delayMultiplier = 2.0;

  /// Pauses never grow beyond this, so a long wait keeps polling.
  static constexpr std::int64_t kMaxPauseNanos = 10'000'000'000;

  /// Which failures an attempt may retry.
  using Accepted = std::function<bool(std::exception_ptr)>;
  static bool none(std::exception_ptr) { return false; }

  /// Runs the action until it returns; attempts before the last turn an
  /// accepted failure into another attempt after the pause.
  template <class Action>
  auto retry(Action&& action, const Accepted& accepted = none) const {
    using Value = std::invoke_result_t<Action&>;
    return retryOpt([&]() -> std::optional<Value> { return action(); }, accepted);
  }

  /// As retry, for an action whose empty result also asks for another
  /// attempt; empty results are not counted against the attempts.
  template <class Action>
  auto retryOpt(Action&& action, const Accepted& accepted = none) const {
    std::int32_t attempt = 1;
    std::int64_t pause = initialDelay.isFinite() ? initialDelay.nanos : 0;
    for (;;) {
      decltype(action()) result;
      if (attempt < count && !throwExceptions()) {
        try {
          result = action();
        } catch (...) {
          if (!accepted(std::current_exception())) throw;
        }
      } else {
        result = action();
      }
      if (result) return std::move(*result);
      if (pause > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pause / 1'000'000));
      ++attempt;
      const double next = std::round(static_cast<double>(pause) * delayMultiplier);
      pause = std::isnan(next) || next < 0 ? 0
              : next >= kMaxPauseNanos     ? kMaxPauseNanos
                                           : static_cast<std::int64_t>(next);
    }
  }

  bool operator==(const Retry&) const = default;
  std::string toString() const {
    return "Retry(" + std::to_string(count) + "," + initialDelay.toString() + "," + std::to_string(delayMultiplier) +
           ")";
  }
};

}  // namespace dirizada::cache::internal
