/*
 * Both launch paths build one JVM command, append their program arguments and hand the result to
 * configureRunBrodProcess, which starts the child in the run directory's sandbox. Building the
 * command resolves the JVM home first: from the launcher cache, else from the home left by
 * provideJavaHome, else from the resolver module. The home left there sits in one process-wide
 * slot, which a request with the same key empties. Since the child works in the sandbox and not in
 * the launcher's directory, its run directory is passed as an absolute or canonical path.
 */
#include "brod/launcher/brod_process_launcher.h"

#include "brod/client/build_info.h"
#include "brod/client/client_util.h"
#include "brod/launcher/cached_computed_value.h"
#include "brod/launcher/project_settings.h"
#include "brod/launcher/resolver_module.h"
#include "brod/launcher/terminal_propagation.h"
#include "platform/env.h"
#include "platform/failure.h"
#include "platform/fs.h"
#include "platform/properties.h"

namespace brod::launcher {
namespace {

constexpr std::string_view kJavaHomeEntry = "java-home";
// Secret properties a child JVM reads through "@file" instead of argv.
constexpr std::string_view kSecretArgumentFile = "jvm-secret-args";

// The java launcher expands "@file" arguments before the main class, so the
// secrets reach the JVM as properties without ever being on a command line.
// The file is private to the user and lives in the child's run directory.
void addSecretArgumentFile(JvmCommand& command, const std::filesystem::path& runDir) {
  // Without secrets no file is written and the command line stays as it was.
  if (command.secretProperties.empty()) return;
  std::filesystem::path file = runDir / kSecretArgumentFile;
  platform::createDirectories(runDir);
  platform::replacePrivateFileAtomically(file, argumentFileContent(command.secretProperties));
  // The path must be absolute, because the child resolves a relative one against its sandbox and
  // would miss the file.
  std::string argument = std::string("@").append(platform::absolutePath(file.string()));
  // Index 0 holds the executable, so the file becomes its first argument; the command must
  // therefore not be empty here.
  command.arguments.insert(command.arguments.begin() + 1, std::move(argument));
}

// Rejects a cached home whose directory has since been deleted, which turns the hit into a miss
// and provisions the JVM again. Only the first value counts.
bool isUsableJavaHome(const CachedValues& values) { return !values.empty() && platform::exists(values.front()); }

// The home provideJavaHome was given, until the java-home step takes it. The
// launcher's main thread alone gives and takes it.
struct ProvidedJavaHome {
  // Compared with the request's key, so a home provided for another JVM id or index version is not
  // used.
  std::string key;
  StepOutcome<std::string> home;
};
std::optional<ProvidedJavaHome>& providedJavaHome() {
  static std::optional<ProvidedJavaHome> provided;
  return provided;
}

std::string provisionedJavaHome(const BrodProcessLauncher::JavaHomeRequest& request) {
  std::optional<ProvidedJavaHome>& provided = providedJavaHome();
  if (provided && provided->key == request.key) {
    StepOutcome<std::string> home = std::move(provided->home);
    // The slot is emptied before take() can raise a stored failure, so a later call asks the
    // module instead of meeting a moved-from outcome.
    provided.reset();
    return std::move(home).take();
  }
  return resolveJavaHomeInModule(request.jvmId, request.indexVersion);
}

}  // namespace

std::optional<BrodProcessLauncher::JavaHomeRequest> BrodProcessLauncher::javaHomeRequest(
    const SettingsContext& settings) {
  std::optional<std::string> jvmId = brodJvmVersion(settings);
  // The built-in id applies only when the settings name none.
  if (!jvmId && client::BuildInfo::defaultJvmId) jvmId = std::string(*client::BuildInfo::defaultJvmId);
  if (!jvmId) return std::nullopt;
  std::optional<std::string> indexVersion = brodJvmIndexVersion(settings);
  // The key is built before the next line moves the id and the index version away.
  std::string key = javaHomeCacheKey(*jvmId, indexVersion);
  return JavaHomeRequest{std::move(*jvmId), std::move(indexVersion), std::move(key)};
}

bool BrodProcessLauncher::javaHomeCached(Mode mode, const JavaHomeRequest& request) {
  return cachedValueIn(constants::OutFiles::shared().outFor(mode), kJavaHomeEntry, request.key, isUsableJavaHome)
      .has_value();
}

void BrodProcessLauncher::provideJavaHome(const JavaHomeRequest& request, StepOutcome<std::string> home) {
  // A second call replaces a home that has not been taken yet.
  providedJavaHome() = ProvidedJavaHome{request.key, std::move(home)};
}

bool BrodProcessLauncher::isWin() {
  // rfind limited to position 0 is a prefix test: "Windows 11" matches, while "Linux" or an unset
  // property does not.
  return platform::Properties::process().getOr("os.name", "").rfind("Windows", 0) == 0;
}

std::optional<std::string> BrodProcessLauncher::javaHome(Mode mode) {
  std::optional<JavaHomeRequest> request = javaHomeRequest(SettingsContext::forProcess(mode));
  if (!request) return std::nullopt;
  std::filesystem::path outputDirectory = constants::OutFiles::shared().outFor(mode);
  CachedValues cached = cachedComputedValueIn(
      outputDirectory, kJavaHomeEntry, request->key,
      [&]() -> CachedValues { return {platform::absolutePath(provisionedJavaHome(*request))}; }, isUsableJavaHome);
  std::optional<std::string> home;
  if (!cached.empty()) home = cached.front();
  // For "system" an empty home is looked up afresh on each call and not written to the cache:
  // java.home wins, then JAVA_HOME, and with neither set the result may be none. Other ids keep
  // what the step returned.
  if (request->jvmId == "system" && (!home || home->empty())) {
    home = platform::Properties::process().get("java.home");
    if (!home || home->empty()) home = platform::getEnv("JAVA_HOME");
  }
  return home;
}

std::string BrodProcessLauncher::javaExe(Mode mode) {
  return javaExeFor(javaHome(mode), isWin(), platform::workingDirectory());
}

JvmCommand BrodProcessLauncher::brodLaunchJvmCommand(Mode mode, const ClassPath& classPath) {
  JvmCommandInputs inputs;
  inputs.javaExe = javaExe(mode);
  inputs.properties = platform::Properties::process().all();
  inputs.serverTimeoutMillis = platform::getEnv("BROD_SERVER_TIMEOUT_MILLIS");
  inputs.jvmOpts = loadBrodConfig(SettingsContext::forProcess(mode), kBrodJvmOpts);
  inputs.classPath = classPath;
  inputs.pathListSeparator = platform::pathListSeparator();
  // The qualifier selects the free function of jvm_command.h; the bare name would find this member
  // instead.
  return launcher::brodLaunchJvmCommand(inputs);
}

std::shared_ptr<platform::Process> BrodProcessLauncher::launchBrodDaemon(const std::filesystem::path& daemonDir,
                                                                         Mode mode, const ClassPath& classPath) {
  JvmCommand command = brodLaunchJvmCommand(mode, classPath);
  // Must come before the arguments are moved into the spec, since it inserts into them.
  addSecretArgumentFile(command, daemonDir);
  platform::ProcessSpec spec;
  spec.command = std::move(command.arguments);
  // From the main class on, the JVM passes the words to the program, so JVM options have to stand
  // before this point.
  spec.command.push_back("brod.daemon.BrodDaemonMain");
  spec.command.push_back(platform::canonicalPath(daemonDir.string()));
  spec.command.push_back(std::string(constants::lowerCaseOutFolderModeName(mode)));
  spec.stdIn = platform::Redirect::pipe();
  spec.stdOut = platform::Redirect::file((daemonDir / constants::DaemonFiles::stdoutFile).string());
  spec.stdErr = platform::Redirect::file((daemonDir / constants::DaemonFiles::stderrFile).string());
  // The daemon serves later runs too, so it must not belong to the terminal
  // of the run that happened to start it.
  spec.newSession = true;
  return configureRunBrodProcess(std::move(spec), daemonDir);
}

int BrodProcessLauncher::launchBrodNoDaemon(const std::vector<std::string>& args, Mode mode, const ClassPath& classPath,
                                            const std::string& mainClass) {
  std::filesystem::path runFolder = std::filesystem::path(constants::OutFiles::shared().outFor(mode)) /
                                    constants::OutFiles::brodNoDaemon / newRunId();
  // Taken while the launcher's own working directory applies; the child would read a relative
  // folder from inside its sandbox.
  std::string absoluteRunFolder = platform::absolutePath(runFolder.string());
  TerminalPropagation& terminal = TerminalPropagation::process();
  // Runs however the child ends; a failure to walk the folder replaces the
  // result, while single entries that cannot be deleted are left behind.
  auto deleteRunFolder = [&] {
    // Propagation ends before the folder it was prepared with disappears.
    terminal.stop();
    platform::deleteTreeSkippingFailures(runFolder);
  };
  int code;
  try {
    // The folder has to exist before the terminal is prepared in it and before the secret file is
    // written there.
    platform::createPrivateDirectories(runFolder.string());
    terminal.prepareBrodRunFolder(runFolder);

    JvmCommand command = brodLaunchJvmCommand(mode, classPath);
    for (const auto& [name, value] : client::ClientUtil::getUserSetProperties()) {
      if (isSecretProperty(name)) {
        // Collected here and written by addSecretArgumentFile below, so the value does not show up
        // in the process list as a -D argument would.
        command.secretProperties.emplace(name, value);
      } else {
        command.arguments.push_back("-D" + name + "=" + value);
      }
    }
    addSecretArgumentFile(command, runFolder);
    platform::ProcessSpec spec;
    spec.command = std::move(command.arguments);
    spec.command.push_back(mainClass);
    spec.command.push_back(absoluteRunFolder);
    spec.command.push_back(std::string(constants::lowerCaseOutFolderModeName(mode)));
    for (std::string& opt : loadBrodConfig(SettingsContext::forProcess(mode), kBrodOpts)) {
      spec.command.push_back(std::move(opt));
    }
    // The user's arguments come last, after the configured options, in the order they were typed.
    spec.command.insert(spec.command.end(), args.begin(), args.end());
    // Blocks until the child ends, so the folder is still there for as long as the child runs.
    code = configureRunBrodProcess(std::move(spec), runFolder)->waitFor();
  } catch (...) {
    deleteRunFolder();
    throw;
  }
  deleteRunFolder();
  return code;
}

std::shared_ptr<platform::Process> BrodProcessLauncher::configureRunBrodProcess(platform::ProcessSpec spec,
                                                                                const std::filesystem::path& runDir) {
  std::filesystem::path sandbox = runDir / constants::DaemonFiles::sandbox;
  platform::createDirectories(sandbox);
  // "." is resolved here, in the launcher's directory, and not in the sandbox set below. The
  // executable path is passed as a callable, so its lookup can fail only if it is called.
  spec.environment =
      childEnvironment({platform::environment(), platform::canonicalPath("."), [] { return getExecutablePath(); }});
  spec.workingDirectory = sandbox.string();
  return platform::Process::start(spec);
}

std::string BrodProcessLauncher::getExecutablePath() {
  try {
    return platform::executablePath();
  } catch (const platform::Failure&) {
    // The platform failure is kept as the cause, so its detail is not lost behind the general
    // message.
    throw platform::Failure(platform::kRuntimeException, "Failed to determine Brod client executable path",
                            std::current_exception());
  }
}

}  // namespace brod::launcher
