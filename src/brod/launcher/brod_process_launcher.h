#pragma once
// Starting the build tool's child JVMs: the long-lived daemon (redirected to
// files of its directory, never waited for) and the one-shot process (in the
// foreground on our terminal, its run folder deleted afterwards).

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "brod/constants/out_files.h"
#include "brod/launcher/jvm_command.h"
#include "brod/launcher/resolver_module.h"
#include "platform/process.h"

namespace brod::launcher {

struct SettingsContext;

struct BrodProcessLauncher {
  using Mode = constants::OutFolderMode;
  using ClassPath = std::vector<std::string>;

  /// What the java-home step asks the module for, and the key of the
  /// "java-home" cache file that keeps the answer.
  struct JavaHomeRequest {
    std::string jvmId;
    std::optional<std::string> indexVersion;
    std::string key;
  };
  /// The project's request, its settings read through `settings`; none when
  /// no JVM id is known.
  static std::optional<JavaHomeRequest> javaHomeRequest(const SettingsContext& settings);
  /// Whether the "java-home" cache file answers the request.
  static bool javaHomeCached(Mode mode, const JavaHomeRequest& request);
  /// A home provisioned ahead of the java-home step (beside the class path).
  /// The step takes it in place of asking the module when its request is the
  /// same, so the "java-home" file, and any failure, come at its own place.
  static void provideJavaHome(const JavaHomeRequest& request, StepOutcome<std::string> home);

  /// Whether the property "os.name" begins with "Windows".
  static bool isWin();
  /// The JVM home for the project's JVM id, from the "java-home" launcher
  /// cache, which the resolver module fills on a miss; for the id "system"
  /// falling back to "java.home" and JAVA_HOME.
  /// None when no JVM id is known.
  static std::optional<std::string> javaHome(Mode mode);
  /// The java executable of javaHome(mode), or "java" (looked up in PATH).
  static std::string javaExe(Mode mode);
  /// The JVM part of a child's command line (jvm_command.h) for this process.
  static JvmCommand brodLaunchJvmCommand(Mode mode, const ClassPath& classPath);
  /// Starts the daemon for `daemonDir` with stdout/stderr into its files.
  static std::shared_ptr<platform::Process> launchBrodDaemon(const std::filesystem::path& daemonDir, Mode mode,
                                                             const ClassPath& classPath);
  /// Runs a one-shot JVM in the foreground and returns its exit code; its run
  /// folder is deleted afterwards, also when it could not start.
  static int launchBrodNoDaemon(const std::vector<std::string>& args, Mode mode, const ClassPath& classPath,
                                const std::string& mainClass);
  /// Creates the run directory's "sandbox" and starts the process there with
  /// the child environment.
  static std::shared_ptr<platform::Process> configureRunBrodProcess(platform::ProcessSpec spec,
                                                                    const std::filesystem::path& runDir);
  /// The launcher's own executable; fails with "Failed to determine Brod
  /// client executable path".
  static std::string getExecutablePath();
};

}  // namespace brod::launcher
