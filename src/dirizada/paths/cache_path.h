#pragma once
// The on-disk layout of the download cache: where a URL's file goes, the
// lock and download files beside it, one in-process lock per path, and the
// cache-wide structure lock that orders file creation and moves across
// processes.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/failure.h"

namespace platform {
class Properties;
}

namespace dirizada::paths {

inline constexpr std::string_view kMalformedUrlException = "java.net.MalformedURLException";

class CachePath {
 public:
  /// The structure lock file could not be opened, or is already held by this
  /// thread; the cause says why. Attempts failing this way are retried.
  class StructureLockException : public platform::Failure {
   public:
    explicit StructureLockException(std::exception_ptr cause);
  };

  struct Settings {
    std::int32_t retryCount = 5;
    std::int64_t retryInitialDelayMs = 10;
    double retryMultiplier = 2.0;
    /// Failures are raised as they are rather than wrapped or turned into values.
    bool throwExceptions = false;

    /// Read from "dirizada.structure-lock-retry-count", "-initial-delay-ms",
    /// "-multiplier" and "dirizada.cache.throw-exceptions"; a value that does
    /// not parse gives the default.
    static Settings from(const platform::Properties& properties);
  };
  /// The settings read from the process properties on first use.
  static const Settings& settings();

  /// The cache file of a URL below `cache`, or the local file of a "file:/"
  /// URL when local artifacts are not cached. Touches no file. A password in
  /// the URL's user-info never becomes part of the path.
  static std::filesystem::path localFile(std::string_view url, const std::filesystem::path& cache,
                                         const std::optional<std::string>& user, bool localArtifactsShouldBeCached);
  /// "%" and a two-character code for each UTF-16 unit of the escape set
  /// (space %$&+,:;=?@<># and every unit from 0x81 up).
  static std::string escape(std::string_view text);
  /// NAME.lock beside NAME.
  static std::filesystem::path lockFile(const std::filesystem::path& file);
  /// .NAME.part beside NAME.
  static std::filesystem::path temporaryFile(const std::filesystem::path& file);
  /// The process-wide lock object of the path's text, the same for the life
  /// of the process.
  static std::mutex& lockFor(const std::filesystem::path& path);

  /// Runs the action under the structure lock of `cache`, retrying failed
  /// acquisitions with a growing pause. The action's own failures pass as
  /// they are. The lock excludes other processes; threads of this process
  /// may hold it at the same time.
  template <class Action>
  static auto withStructureLock(const std::filesystem::path& cache, Action&& action,
                                const Settings& settings = CachePath::settings()) {
    using Result = std::invoke_result_t<Action&>;
    if constexpr (std::is_void_v<Result>) {
      withStructureLockErased(cache, std::function<void()>(std::forward<Action>(action)), settings);
    } else {
      std::optional<Result> result;
      withStructureLockErased(
          cache, [&] { result.emplace(action()); }, settings);
      return std::move(*result);
    }
  }
  /// One acquisition attempt.
  static void withStructureLockOnce(const std::filesystem::path& cache, const std::function<void()>& action,
                                    const Settings& settings = CachePath::settings());

 private:
  static void withStructureLockErased(const std::filesystem::path& cache, const std::function<void()>& action,
                                      const Settings& settings);
};

}  // namespace dirizada::paths
