#pragma once
// Finding the machine's own JVM: JAVA_HOME when set, else on macOS what
// "/usr/libexec/java_home" prints, and elsewhere the "java.home" property of
// the `java` on PATH.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "dirizada/jvm/command_output.h"

namespace dirizada::jvm {

/// Reads an environment variable; none when unset.
using GetEnv = std::function<std::optional<std::string>(const std::string&)>;

struct SystemJvmProbe {
  /// How JAVA_HOME is read; none never reads it.
  std::optional<GetEnv> getEnv;
  /// "darwin" asks /usr/libexec/java_home, any other name the `java` command.
  std::string os;
  std::shared_ptr<const CommandOutput> commandOutput;

  /// The home of the system JVM, or none. An empty JAVA_HOME counts as unset;
  /// a relative one is refused with a plain failure, since it would name a
  /// different JVM in every working directory. Runs the commands anew each time.
  std::optional<std::filesystem::path> find() const;
};

/// The home a `java -XshowSettings:properties` output names: the rest of the
/// first trimmed line that begins with "java.home = ".
std::optional<std::string> javaHomeProperty(std::string_view output);

}  // namespace dirizada::jvm
