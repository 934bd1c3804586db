#pragma once
// Mutual exclusion of concurrent downloads of one file: an advisory lock on
// the cache file's ".lock" file, which other processes (JVM tools among them)
// respect, and a per-URL mark inside this process.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>

#include "dirizada/cache/internal/retry.h"

namespace dirizada::cache {

class CacheLocks {
 public:
  /// 4 attempts, 100 ms, 2.0.
  static const internal::Retry& defaultRetry();

  /// Runs the action while holding the lock of `file`'s ".lock" file. While
  /// another thread or process holds it, runs `ifLocked` instead: a value
  /// ends the call with it, none tries the lock again. The lock file is
  /// created under the structure lock of `cache` and kept afterwards, so two
  /// holders can never lock two different files of one name.
  template <class T>
  static T withLockOr(const std::filesystem::path& cache, const std::filesystem::path& file,
                      const internal::Retry& retry, const std::function<T()>& action,
                      const std::function<std::optional<T>()>& ifLocked) {
    std::optional<T> result;
    withLockOrErased(
        cache, file, retry, [&] { result.emplace(action()); },
        [&] {
          std::optional<T> value = ifLocked();
          if (value) result = std::move(value);
          return result.has_value();
        });
    return std::move(*result);
  }

  /// Runs the action unless another thread of this process holds the URL;
  /// none, at once and without running it, when one does.
  template <class Action>
  static auto withUrlLock(const std::string& url, Action&& action) -> std::optional<std::invoke_result_t<Action&>> {
    if (!markUrl(url)) return std::nullopt;
    struct Unmark {
      const std::string& url;
      ~Unmark() { unmarkUrl(url); }
    } unmark{url};
    return action();
  }

 private:
  static void withLockOrErased(const std::filesystem::path& cache, const std::filesystem::path& file,
                               const internal::Retry& retry, const std::function<void()>& action,
                               const std::function<bool()>& ifLockedDone);
  static bool markUrl(const std::string& url);
  static void unmarkUrl(const std::string& url);
};

}  // namespace dirizada::cache
