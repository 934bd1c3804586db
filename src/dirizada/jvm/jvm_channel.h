#pragma once
// Where the JVM index comes from, and the names of the platform it is read
// for: the operating system ("linux", "linux-musl", "darwin", "windows") and
// the CPU architecture ("amd64", "arm64", "arm"). The index is published as
// one module per platform, named after those two names.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dirizada/util/either.h"
#include "dirizada/version/version_constraint.h"
#include "platform/process.h"

namespace dirizada::core {
class Module;
}

namespace dirizada::jvm {

/// The organisation the index modules are published under.
inline constexpr std::string_view kJvmIndexOrganization = "io.github.dirizada.jvm";

/// A platform name, or the message saying why there is none.
using PlatformName = util::Either<std::string, std::string>;

class JvmChannel {
 public:
  /// The index as the published module at the versions the constraint allows.
  struct FromModule {
    std::shared_ptr<const core::Module> module;
    version::VersionConstraint version;

    bool operator==(const FromModule& other) const;
    std::int32_t hashCode() const;
    /// "FromModule(" module ", " constraint ")".
    std::string toString() const;
  };

  /// The index module of the running platform; throws what defaultOs and
  /// defaultArchitecture throw.
  static std::shared_ptr<const core::Module> centralModule();
  /// The module "index-" + os + "-" + architecture of the index organisation.
  static std::shared_ptr<const core::Module> centralModule(std::string_view os, std::string_view architecture);
  /// A module channel; the version text is parsed on first use.
  static FromModule module(std::shared_ptr<const core::Module> module, std::string versionText);

  /// The running platform's names, detected once per process.
  static const PlatformName& currentOs();
  static const PlatformName& currentArchitecture();
  /// As currentOs, raising a plain failure with the message when there is no name.
  static std::string defaultOs();
  static std::string defaultArchitecture();
  /// Whether the C library is musl; none when undecided. Probed once per process.
  static std::optional<bool> isMusl();

  /// Runs a command with standard error merged into its output; none when it
  /// cannot be started.
  static std::optional<platform::CapturedRun> tryRun(const std::vector<std::string>& command);

  /// The detection rules over given platform facts.
  /// The OS name of an "os.name" value; `isMusl` is asked only for Linux.
  static PlatformName osFrom(const std::optional<std::string>& osName,
                             const std::function<std::optional<bool>()>& isMusl);
  /// The CPU architecture name of an "os.arch" value.
  static PlatformName architectureFrom(const std::optional<std::string>& osArch);
  /// What the musl probe looks at: commands, and the names in a directory
  /// (none when it is no directory).
  struct MuslProbe {
    std::function<std::optional<platform::CapturedRun>(const std::vector<std::string>&)> run;
    std::function<std::optional<std::vector<std::string>>(const std::string&)> list;
  };
  static std::optional<bool> muslFrom(const MuslProbe& probe);
};

}  // namespace dirizada::jvm
