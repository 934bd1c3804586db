#pragma once
// Which file-system failures the cache tries again under its retry policy.
// Windows refuses a file that another program has open without sharing
// what was asked (a JVM reading a jar, a virus scanner, a second launcher),
// or one that is being deleted; the refusal ends when that program lets go,
// so there the cache repeats the step. Elsewhere the same failures are final.

#include <exception>
#include <filesystem>

#include "dirizada/cache/internal/retry.h"

namespace dirizada::cache::internal {

/// Where the process property "os.name" names Windows, whether the failure
/// is an access-denied one (a file in use); false on every other system.
bool accessDeniedOnWindows(std::exception_ptr failure);

/// Moves `from` onto `to` in one step, replacing a file there, and tries
/// again under `retry` while Windows refuses because `to` is in use.
void moveWhenFree(const std::filesystem::path& from, const std::filesystem::path& to, const Retry& retry);

}  // namespace dirizada::cache::internal
