#pragma once
// Where a project's outputs live, and the files through which the launcher and
// the project's daemon meet. The directories come from the environment once per
// process and never change afterwards.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace brod::constants {

enum class OutFolderMode { REGULAR, BSP };

/// Both modes, in declaration order.
std::array<OutFolderMode, 2> allOutFolderModes();
/// "REGULAR" or "BSP".
std::string_view outFolderModeName(OutFolderMode mode);
/// The name in lower case, as the daemon and one-shot processes receive it.
std::string_view lowerCaseOutFolderModeName(OutFolderMode mode);

/// The output-directory settings of both modes, read from the environment.
struct OutFolderSettings {
  using EnvLookup = std::function<std::optional<std::string>(std::string_view)>;

  std::optional<std::string> envOutOrNull;
  std::optional<std::string> envBspOutOrNull;
  std::string defaultOut = "out";
  std::string defaultBspOut = ".bsp/brod-bsp-out";
  std::string out;
  std::string bspOut;
  bool mergeBspOut = false;

  /// The settings an environment gives (BROD_OUTPUT_DIR, BROD_BSP_OUTPUT_DIR,
  /// BROD_NO_SEPARATE_BSP_OUTPUT_DIR); values are used exactly as they stand.
  static OutFolderSettings fromEnvironment(const EnvLookup& lookup);

  /// The output directory of a mode.
  const std::string& outFor(OutFolderMode mode) const;
};

/// The process-wide settings, built from the process environment on first
/// use, and the names inside an output directory.
struct OutFiles {
  // Names inside an output directory. The launcher itself uses only
  // brodDaemon and brodNoDaemon; the others belong to the daemon side.
  static constexpr std::string_view brodBuild = "brod-build";
  static constexpr std::string_view brodChromeProfile = "brod-chrome-profile.json";
  static constexpr std::string_view brodProfile = "brod-profile.json";
  static constexpr std::string_view brodRunnerState = "brod-runner-state.json";
  static constexpr std::string_view brodDaemon = "brod-daemon";
  static constexpr std::string_view brodNoDaemon = "brod-no-daemon";
  static constexpr std::string_view brodOutLock = "brod-out-lock";
  static constexpr std::string_view brodActiveCommand = "brod-active-command";
  static constexpr std::string_view brodSelectiveExecution = "brod-selective-execution.json";
  static constexpr std::string_view brodDependencyTree = "brod-dependency-tree.json";
  static constexpr std::string_view brodInvalidationTree = "brod-invalidation-tree.json";
  static constexpr std::string_view brodJavaHome = "brod-java-home";

  static const OutFolderSettings& shared();
  static const std::string& out() { return shared().out; }
  static const std::string& bspOut() { return shared().bspOut; }
};

/// Entries of a daemon directory (the output directory joined with brodDaemon).
struct DaemonFiles {
  static constexpr std::string_view launcherLock = "launcherLock";
  static constexpr std::string_view daemonLock = "daemonLock";
  static constexpr std::string_view processId = "processId";
  static constexpr std::string_view socketPort = "socketPort";
  static constexpr std::string_view stdoutFile = "stdout";
  static constexpr std::string_view stderrFile = "stderr";
  static constexpr std::string_view terminfo = "terminfo";
  static constexpr std::string_view sandbox = "sandbox";
};

/// The content of a "processId" file: a signed 64-bit decimal, optional sign,
/// ASCII digits only, nothing else (a line end makes it invalid).
std::optional<std::int64_t> parseProcessId(std::string_view content);
/// The content of a "socketPort" file: a signed 32-bit decimal, same syntax.
std::optional<std::int32_t> parseSocketPort(std::string_view content);

}  // namespace brod::constants
