#pragma once
// The launcher's whole use of the embedded resolver. Each operation builds
// its caches and requests afresh, runs them to completion on the calling
// thread and answers plain paths; its callers keep the answers in the
// launcher cache files, so a warm run calls neither.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dirizada::cache {
class CacheLogger;
}  // namespace dirizada::cache
namespace dirizada::core {
class Repository;
}  // namespace dirizada::core

namespace brod::resolver_requests {

struct DirizadaClient {
  using Logger = std::shared_ptr<dirizada::cache::CacheLogger>;
  /// A fresh progress display drawing on standard error; both operations
  /// make their own unless given one, which they may then share.
  static Logger progressDisplay();

  /// The daemon's class path: "com.qarvent:brod-runner-daemon_3" at the
  /// launcher's own version, resolved and downloaded with progress on
  /// standard error, one file per artifact in class-path order. A resolution
  /// or download error is thrown as a java.lang.Exception whose message is
  /// the error's type name, ": " and its message.
  static std::vector<std::filesystem::path> resolveBrodDaemon(const Logger& logger = progressDisplay());
  /// The repositories the daemon is looked up in: one Maven repository per
  /// entry of `localTestRepo` (the value of BROD_LOCAL_TEST_REPO, entries
  /// separated by the path-list separator, ";" on Windows and ":"
  /// elsewhere, each an absolute path), then the default ones.
  static std::vector<std::shared_ptr<const dirizada::core::Repository>> daemonRepositories(
      const std::optional<std::string>& localTestRepo);

  /// The home of the JVM the id names (the system JVM, an archive URL, or an
  /// entry of the JVM index at `indexVersion`, the build's default when
  /// none), provisioned into the JVM cache when it is not there yet. Throws
  /// the resolver's failure as it is.
  static std::filesystem::path resolveJavaHome(const std::string& jvmId, const std::optional<std::string>& indexVersion,
                                               const Logger& logger = progressDisplay());
};

}  // namespace brod::resolver_requests
