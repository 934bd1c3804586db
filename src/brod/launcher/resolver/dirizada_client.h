#pragma once
// The launcher's whole use of the embedded resolver. Each operation builds
// its caches and requests afresh, runs them to completion on the calling
// thread and answers plain paths; its callers keep the answers in the
// launcher cache files, so a warm run calls neither.

#include <filesystem>
#include <optional>
#include <string>

namespace brod::launcher::resolver {

struct DirizadaClient {
  /// The home of the JVM the id names (the system JVM, an archive URL, or an
  /// entry of the JVM index at `indexVersion`, the build's default when
  /// none), provisioned into the JVM cache when it is not there yet. Throws
  /// the resolver's failure as it is.
  static std::filesystem::path resolveJavaHome(const std::string& jvmId,
                                               const std::optional<std::string>& indexVersion);
};

}  // namespace brod::launcher::resolver
