#pragma once
// The pieces of a child JVM's start that follow from plain inputs: the java
// executable, the JVM part of the command line, the child's environment, and
// the argument file that keeps secret properties off the command line.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brod::launcher {

using Environment = std::map<std::string, std::string>;
using PropertyMap = std::map<std::string, std::string>;

/// "java" without a JVM home, else <home>/bin/java (".exe" on Windows) made
/// absolute against `workingDirectory`, not normalised.
std::string javaExeFor(const std::optional<std::string>& javaHome, bool isWin,
                       const std::filesystem::path& workingDirectory);

/// The "java-home" cache key: the JVM id, and ":" and the index version when given.
std::string javaHomeCacheKey(std::string_view jvmId, const std::optional<std::string>& indexVersion);

/// Whether a property's value must not appear on a command line: its name
/// ends in "password", "token" or "secret", in any case.
bool isSecretProperty(std::string_view name);

struct JvmCommandInputs {
  std::string javaExe;
  /// Every process property; those whose name begins with "BROD_" are passed on.
  PropertyMap properties;
  /// BROD_SERVER_TIMEOUT_MILLIS of the launcher's environment, when set.
  std::optional<std::string> serverTimeoutMillis;
  /// The values of the setting "brod-jvm-opts".
  std::vector<std::string> jvmOpts;
  std::vector<std::string> classPath;
  /// The platform's path-list separator (":" or ";").
  char pathListSeparator = ':';
};

struct JvmCommand {
  /// java, "-D" for the non-secret BROD_ properties, the server time-out,
  /// "-Dfile.encoding=UTF-8", the JVM options, "-cp" and the class path.
  std::vector<std::string> arguments;
  /// The secret BROD_ properties, which go into an argument file instead.
  PropertyMap secretProperties;
};

JvmCommand brodLaunchJvmCommand(const JvmCommandInputs& inputs);

/// The argument-file text the java launcher reads from "@file": one quoted
/// "-Dname=value" per line.
std::string argumentFileContent(const PropertyMap& properties);

struct ChildEnvironmentInputs {
  Environment launcherEnvironment;
  /// The canonical working directory, for BROD_WORKSPACE_ROOT.
  std::string workspaceRoot;
  /// Our own executable, asked for only when BROD_EXECUTABLE_PATH is unset.
  std::function<std::string()> executablePath;
};

/// The launcher's environment with BROD_WORKSPACE_ROOT, BROD_ENABLE_STATIC_CHECKS,
/// BROD_EXECUTABLE_PATH (unless already set) and JDK_JAVA_OPTIONS joined with JAVA_OPTS.
Environment childEnvironment(const ChildEnvironmentInputs& inputs);

/// Eight lower-case hexadecimal digits of a random 32-bit number.
std::string newRunId();

}  // namespace brod::launcher
