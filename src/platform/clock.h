#pragma once
// Wall-clock time, behind a small interface so tests can fix the instant.

#include <cstdint>
#include <string>

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  /// Milliseconds since 1970-01-01T00:00:00Z.
  virtual std::int64_t currentTimeMillis() const = 0;

  /// The operating system's clock.
  static const Clock& system();
};

/// The instant in UTC as "yyyy-MM-dd'T'HH:mm:ss'Z'", whole seconds (rounded
/// down, also before 1970), e.g. "2025-12-06T07:13:55Z".
std::string formatUtcSeconds(std::int64_t epochMillis);
/// The instant in the process's local time zone as "yyyy-MM-dd HH:mm:ss".
std::string formatLocalSeconds(std::int64_t epochMillis);

}  // namespace platform
