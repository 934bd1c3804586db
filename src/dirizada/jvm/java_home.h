#pragma once
// Java home resolution: a JVM id becomes the home of a JVM, the machine's
// own for "system", the system JVM or else the rest for "system|" + id, and
// one of the JVM cache for every other id. Resolution first asks what is
// installed already, and downloads only when that finds nothing (unless
// `update` goes straight to providing).

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "dirizada/jvm/command_output.h"
#include "dirizada/jvm/jvm_cache.h"
#include "dirizada/jvm/system_jvm.h"
#include "dirizada/util/task.h"

namespace dirizada::jvm {

class JavaHome {
 public:
  /// Whether the home is the system JVM's, and the home.
  using Found = std::pair<bool, std::filesystem::path>;

  /// Provides every JVM that is not the system's.
  std::optional<JvmCache> cache;
  /// How JAVA_HOME is read; none never reads it.
  std::optional<GetEnv> getEnv;
  std::string os;
  std::shared_ptr<const CommandOutput> commandOutput;
  /// False never looks for the system JVM.
  bool allowSystem = true;
  /// True skips the installed-only pass.
  bool update = false;
  /// The cache the installed-only pass asks, when not `cache`.
  std::optional<JvmCache> noUpdateCache;

  /// The process environment, the running OS (throws when it has no name)
  /// and the default command runner.
  static JavaHome apply();
  /// The platform's default JDK at 21, as "temurin:21".
  static std::string defaultJvm();
  /// "system|" + defaultJvm().
  static std::string defaultId();

  JavaHome withCache(JvmCache value) const;
  JavaHome withUpdate(bool value) const;

  /// The home of the id.
  util::Task<std::filesystem::path> get(const std::string& id) const;
  util::Task<Found> getWithIsSystem(const std::string& id) const;
  /// The providing pass alone.
  util::Task<Found> getWithIsSystem0(const std::string& id) const;
  /// The installed-only pass: never makes the cache unpack anything.
  util::Task<std::optional<Found>> getWithIsSystemIfInstalled(const std::string& id) const;
  /// The system JVM's home, probed anew on every run.
  util::Task<std::optional<std::filesystem::path>> system() const;

  std::string toString() const;
};

}  // namespace dirizada::jvm
