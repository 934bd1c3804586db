#include "brod/launcher/brod_launcher_main.h"

#include <filesystem>

#include "brod/client/build_info.h"
#include "brod/constants/build_info.h"
#include "brod/constants/out_files.h"
#include "brod/launcher/brod_process_launcher.h"
#include "brod/launcher/cached_computed_value.h"
#include "brod/launcher/launcher_daemon_client.h"
#include "brod/launcher/launcher_log.h"
#include "brod/launcher/mode_decision.h"
#include "brod/launcher/project_settings.h"
#include "brod/launcher/proxy_setup.h"
#include "brod/launcher/resolver_module.h"
#include "brod/launcher/terminal_propagation.h"
#include "platform/byte_stream.h"
#include "platform/env.h"
#include "platform/failure.h"
#include "platform/fs.h"

namespace brod::launcher {
namespace {

using constants::OutFiles;
using constants::OutFolderMode;

constexpr std::string_view kResolveRunnerEntry = "resolve-runner";

// Standard output as the JVM's System.out treats it: once the reader has
// gone (`brod ... | head -c 1`), further output is dropped instead of ending
// the relay, so the run still ends with the daemon's exit code.
class PrintStream final : public platform::OutputStream {
 public:
  explicit PrintStream(std::shared_ptr<platform::OutputStream> sink) : sink_(std::move(sink)) {}
  void write(const char* data, std::size_t size) override {
    if (failed_) return;
    try {
      sink_->write(data, size);
    } catch (const platform::Failure&) {
      failed_ = true;
    }
  }
  void flush() override {
    if (failed_) return;
    try {
      sink_->flush();
    } catch (const platform::Failure&) {
      failed_ = true;
    }
  }

 private:
  std::shared_ptr<platform::OutputStream> sink_;
  bool failed_ = false;
};

void printBspNotice(const std::string& outputDirectory) {
  if (platform::getEnv("BROD_NO_SEPARATE_BSP_OUTPUT_DIR") == "1") {
    printToStderr(
        "Brod is running in BSP mode and 'BROD_NO_SEPARATE_BSP_OUTPUT_DIR' environment variable is set, Brod "
        "will use the regular '" +
        outputDirectory +
        "' as the output directory. Unset this environment variable if you want to use a separate output "
        "directory for BSP. This will increase the CPU usage of the BSP server but make it more responsive.\n");
  } else if (!OutFiles::shared().mergeBspOut) {
    printToStderr("Brod is running in BSP mode, using a separate output directory '" + outputDirectory +
                  "'. If you would like to reuse the regular `out/` directory, set the "
                  "'BROD_NO_SEPARATE_BSP_OUTPUT_DIR' environment variable. This will reduce the CPU usage of "
                  "the BSP server but make it less responsive.\n");
  } else {
    // BROD_OUTPUT_DIR set without BROD_BSP_OUTPUT_DIR: the directories are
    // shared without the user asking for it, so say which one is used.
    printToStderr(
        "Brod is running in BSP mode and 'BROD_OUTPUT_DIR' is set without 'BROD_BSP_OUTPUT_DIR', "
        "Brod will use '" +
        outputDirectory + "' as the output directory.\n");
  }
}

// The java-home step's request when that step will miss its cache, found
// ahead of its place in the run. Whatever fails here fails again at the
// step's own place, which reports it as the run always has.
std::optional<BrodProcessLauncher::JavaHomeRequest> missingJavaHome(OutFolderMode mode) {
  try {
    SettingsContext ahead = SettingsContext::forProcess(mode);
    ahead.keepsBuildFileValues = false;
    std::optional<BrodProcessLauncher::JavaHomeRequest> request = BrodProcessLauncher::javaHomeRequest(ahead);
    if (request && !BrodProcessLauncher::javaHomeCached(mode, *request)) return request;
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

// The daemon's class path and the JVM don't depend on each other: when both
// are missing the module resolves them at once, and the JVM's outcome waits
// for the java-home step. A failure of the class path is the one reported,
// as when the steps ran in turn.
std::vector<std::string> resolveDaemonClassPath(OutFolderMode mode) {
  std::optional<BrodProcessLauncher::JavaHomeRequest> javaHome = missingJavaHome(mode);
  if (!javaHome) return resolveBrodDaemonInModule();
  ColdStepOutcomes both = resolveBrodDaemonAndJavaHomeInModule(javaHome->jvmId, javaHome->indexVersion);
  BrodProcessLauncher::provideJavaHome(*javaHome, std::move(both.javaHome));
  return std::move(both.classPath).take();
}

std::vector<std::string> daemonClassPath(OutFolderMode mode) {
  std::string version(constants::BuildInfo::brodVersion.value_or(""));
  std::filesystem::path outputDirectory = OutFiles::shared().outFor(mode);
  return cachedComputedValueIn(
      outputDirectory, kResolveRunnerEntry, version, [mode] { return resolveDaemonClassPath(mode); },
      [](const CachedValues& paths) {
        for (const std::string& path : paths) {
          if (!platform::exists(path)) return false;
        }
        return true;
      });
}

int runDaemonMode(const std::vector<std::string>& args, OutFolderMode mode, const std::vector<std::string>& classPath) {
  LauncherLog launcherLog;
  try {
    std::vector<std::string> clientArgs = loadBrodConfig(SettingsContext::forProcess(mode), kBrodOpts);
    clientArgs.insert(clientArgs.end(), args.begin(), args.end());
    client::LogFunction log = [&launcherLog](const std::string& message) { launcherLog.log(message); };

    client::BrodServerLauncher::Options options;
    options.streams = {platform::standardInput(), std::make_shared<PrintStream>(platform::standardOutput()),
                       std::make_shared<PrintStream>(platform::standardError())};
    options.env = platform::environment();
    options.args = std::move(clientArgs);
    options.forceFailureForTestingMillis = -1;
    options.interactive = consoleAttached();
    options.clientBrodVersion = std::string(client::BuildInfo::brodVersion.value_or(""));
    LauncherDaemonClient client(std::move(options), mode, classPath);

    std::string daemonDir = (std::filesystem::path(OutFiles::shared().outFor(mode)) / OutFiles::brodDaemon).string();
    std::optional<std::string> javaHome = BrodProcessLauncher::javaHome(mode);
    TerminalPropagation& terminal = TerminalPropagation::process();
    terminal.prepareBrodRunFolder(daemonDir);
    // The process ends right after this function; a write cut off by the exit
    // would leave its temporary file behind.
    struct StopPropagation {
      TerminalPropagation& terminal;
      ~StopPropagation() { terminal.stop(); }
    } stopPropagation{terminal};

    int code = client.run(daemonDir, javaHome, log);
    for (int repeats = 0; code == BrodLauncherMain::kRestartCode && repeats < BrodLauncherMain::kMaxRetries;
         ++repeats) {
      code = client.run(daemonDir, javaHome, log);
    }
    if (code == BrodLauncherMain::kRestartCode) {
      printToStderr("Max launcher retries exceeded (" + std::to_string(BrodLauncherMain::kMaxRetries) + "), exiting\n");
    }
    return code;
  } catch (const BuildHeaderDeserializationFailure&) {
    throw;
  } catch (const std::exception&) {
    std::string report = "Brod launcher failed with unknown exception.\n\nException:\n" +
                         platform::fullReport(std::current_exception()) + "\n\nLogs:\n";
    for (const std::string& line : launcherLog.lines()) report += line + "\n";
    printToStderr(report);
    return 1;
  }
}

}  // namespace

void printToStderr(const std::string& text) {
  PrintStream err(platform::standardError());
  err.write(text.data(), text.size());
  err.flush();
}

int BrodLauncherMain::main(const std::vector<std::string>& args) {
  ModeDecision decision = decideMode(args, parseCliModeOptions);
  OutFolderMode mode = decision.bsp ? OutFolderMode::BSP : OutFolderMode::REGULAR;
  if (platform::getEnv("BROD_TEST_EXIT_AFTER_BSP_CHECK")) return 0;
  const std::string& outputDirectory = OutFiles::shared().outFor(mode);
  if (mode == OutFolderMode::BSP) printBspNotice(outputDirectory);
  proxySetup(outputDirectory, proxySetupInModule);
  TerminalPropagation::process();
  std::vector<std::string> classPath = daemonClassPath(mode);
  if (decision.oneShot) {
    return BrodProcessLauncher::launchBrodNoDaemon(
        args, mode, classPath, decision.bsp ? "brod.daemon.BrodBspMain" : "brod.daemon.BrodNoDaemonMain");
  }
  return runDaemonMode(args, mode, classPath);
}

}  // namespace brod::launcher
