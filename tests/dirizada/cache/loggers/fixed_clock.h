#pragma once
// A clock the test moves by hand, read from any thread.

#include <atomic>
#include <cstdint>

#include "platform/clock.h"

namespace testing_support {

class FixedClock final : public platform::Clock {
 public:
  explicit FixedClock(std::int64_t now) : now_(now) {}
  std::int64_t currentTimeMillis() const override { return now_.load(); }
  void set(std::int64_t now) { now_.store(now); }

 private:
  std::atomic<std::int64_t> now_;
};

}  // namespace testing_support
