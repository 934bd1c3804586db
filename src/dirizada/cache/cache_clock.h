#pragma once
// The wall clock of the cache's records. Records compare function-valued
// fields by the object, so copies of a clock share one and two clocks are
// equal when they are the same object.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace dirizada::cache {

class CacheClock {
 public:
  /// A clock whose time is what `now` gives, in ms since the epoch.
  explicit CacheClock(std::function<std::int64_t()> now);
  /// The operating system's clock, one object for the process.
  static const CacheClock& system();

  /// Now, in ms since the epoch.
  std::int64_t now() const { return (*now_)(); }
  bool operator==(const CacheClock&) const = default;
  /// "SystemClock" for the system clock, "Clock" for any other.
  std::string toString() const;

 private:
  std::shared_ptr<const std::function<std::int64_t()>> now_;
};

}  // namespace dirizada::cache
