/*
 * Runs the launcher through a shell inside a temporary project and collects its exit status and
 * output from files. A run creates a scratch folder, commandLine composes the shell text that
 * redirects the streams into it, and runCommand executes that text and reads the files back. The
 * project's environment map and executable path are shared by all runs, so changes to them affect
 * only later ones. Cache files have to be seeded before a run that relies on them, and the
 * destructor ends daemons still alive.
 */
#include "launcher_project.h"

#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "brod/constants/build_info.h"
#include "brod/launcher/escaping.h"
#include "platform/process.h"
#include "support/jvm_daemon.h"

namespace brod::e2e {
namespace {

std::filesystem::path buildDir() { return BROD_TEST_BUILD_DIR; }

// A single quote cannot be escaped inside single quotes, so it closes the string, adds an escaped
// quote and reopens it: it's becomes 'it'\''s'.
std::string quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::string literal(const std::string& text) { return launcher::Escaping::literalize(text, true); }

}  // namespace

LauncherProject::LauncherProject() {
  // Test daemons end by themselves soon after the test is over.
  env_["BROD_TEST_DAEMON_IDLE_MILLIS"] = "15000";
}

// The body runs before the members are destroyed, so the process id files can still be read here.
// With the error code, a directory that cannot be listed ends the loop instead of throwing from a
// destructor.
LauncherProject::~LauncherProject() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(path(), error)) {
    const std::filesystem::path processIdFile = entry.path() / "brod-daemon" / "processId";
    if (!std::filesystem::is_regular_file(processIdFile, error)) continue;
    const std::string processId = readWhole(processIdFile);
    // Only digits may pass, since the text becomes part of a /proc path and is then parsed by
    // stoll, which throws on text that is no number.
    if (processId.empty() || processId.find_first_not_of("0123456789") != std::string::npos) continue;
    // Only a daemon started in this project: the id may have been reused since.
    const std::string commandLine = readWhole(std::filesystem::path("/proc") / processId / "cmdline");
    if (commandLine.find(path().string()) == std::string::npos) continue;
    if (auto daemon = platform::Process::find(std::stoll(processId))) daemon->destroyForcibly();
  }
}

std::filesystem::path LauncherProject::brodExecutable() {
  const char* chosen = std::getenv("BROD_E2E_EXECUTABLE");
  // An empty variable counts as unset.
  return chosen != nullptr && *chosen != '\0' ? std::filesystem::path(chosen) : buildDir() / "src/brod/launcher/brod";
}
std::filesystem::path LauncherProject::daemonJar() { return testing_support::testDaemonJar(); }

std::string LauncherProject::javaHome() {
  std::stringstream path(std::getenv("PATH") == nullptr ? "" : std::getenv("PATH"));
  for (std::string entry; std::getline(path, entry, ':');) {
    std::filesystem::path java = std::filesystem::path(entry) / "java";
    // Resolves links first, then drops two levels: a PATH entry whose java leads to
    // /opt/jdk/bin/java gives /opt/jdk.
    if (std::filesystem::exists(java)) return std::filesystem::canonical(java).parent_path().parent_path().string();
  }
  throw std::runtime_error("no java on PATH");
}

std::filesystem::path LauncherProject::installWithModule(const std::optional<std::string>& moduleFile) {
  std::filesystem::path built = brodExecutable().parent_path();
  // Later runs of this project use the copy. copy_file refuses to overwrite an existing file, so
  // this can be called only once per project.
  executable_ = installed_ / "brod";
  std::filesystem::copy_file(brodExecutable(), executable_);
  if (moduleFile) std::filesystem::copy_file(built / *moduleFile, installed_ / "libbrod-resolver.so");
  return installed_.path();
}

void LauncherProject::seedClassPath(const std::string& outputDirectory) const {
  std::string version(constants::BuildInfo::brodVersion.value_or(""));
  // The first line is the key, the launcher's version, and the second the class path; each is
  // written as a quoted literal.
  dir_.write(outputDirectory + "/brod-launcher/resolve-runner",
             literal(version) + "\n" + literal(daemonJar().string()));
}

void LauncherProject::seedJavaHome(const std::string& outputDirectory) const {
  dir_.write(outputDirectory + "/brod-launcher/java-home", literal("zulu:21") + "\n" + literal(javaHome()));
}

void LauncherProject::seedCaches(const std::string& outputDirectory) const {
  seedClassPath(outputDirectory);
  seedJavaHome(outputDirectory);
}

std::map<std::string, std::string> LauncherProject::launcherEnvironment() const {
  std::map<std::string, std::string> environment = env_;
  // emplace leaves an existing entry alone, so a PATH or HOME set through env() wins over the
  // inherited one.
  environment.emplace("PATH", std::getenv("PATH"));
  environment.emplace("HOME", std::getenv("HOME") == nullptr ? "/" : std::getenv("HOME"));
  return environment;
}

std::string LauncherProject::commandLine(const std::vector<std::string>& args, const std::filesystem::path& folder,
                                         const std::string& pipeTo, const std::string& redirections) const {
  // `env -i` drops the inherited environment, leaving just the variables listed after it. Every
  // word is quoted, so spaces and shell characters in arguments reach the launcher unchanged.
  std::string command = "cd " + quote(path().string()) + " && env -i";
  for (const auto& [name, value] : launcherEnvironment()) command += " " + quote(name + "=" + value);
  command += " " + quote(executable_.string());
  for (const std::string& arg : args) command += " " + quote(arg);
  // The captured streams come first, so that the given redirections override them.
  command += " < " + quote((folder / "stdin").string()) + " 2> " + quote((folder / "stderr").string());
  if (pipeTo.empty()) command += " > " + quote((folder / "stdout").string());
  // The semicolon, unlike &&, lets the status be recorded after a failing run too.
  command += " " + redirections + "; echo $? > " + quote((folder / "status").string());
  if (pipeTo.empty()) return command;
  // The launcher's status, not the pipe's last command's.
  return "(" + command + ") | " + pipeTo + " > " + quote((folder / "stdout").string());
}

RunResult LauncherProject::run(const std::vector<std::string>& args, const std::string& stdinText,
                               const std::string& pipeTo) const {
  // Each call has its own folder, which lives until the results are read, so concurrent runs do
  // not overwrite each other's streams.
  TempDir io;
  io.write("stdin", stdinText);
  return runCommand(commandLine(args, io.path(), pipeTo), io);
}

RunResult LauncherProject::runRedirected(const std::vector<std::string>& args, const std::string& redirections,
                                         const std::string& pipeTo) const {
  TempDir io;
  io.write("stdin", "");
  return runCommand(commandLine(args, io.path(), pipeTo, redirections), io);
}

RunResult LauncherProject::runCommand(const std::string& command, const TempDir& io) const {
  // The command is quoted once more as a single argument of `sh -c`. Only a failure to start the
  // shell is checked here; the launcher's status comes from the file.
  if (std::system(("sh -c " + quote(command)).c_str()) == -1) throw std::runtime_error("cannot run sh");
  RunResult result;
  result.status = std::stoi(readWhole(io / "status"));
  result.out = readWhole(io / "stdout");
  result.err = readWhole(io / "stderr");
  return result;
}

std::vector<std::string> linesWith(const std::string& text, const std::string& prefix) {
  std::vector<std::string> found;
  std::stringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // A prefix test at position 0: "arg=a\nout=b\n" with "arg=" gives just "a". An empty prefix
    // matches every line.
    if (line.rfind(prefix, 0) == 0) found.push_back(line.substr(prefix.size()));
  }
  return found;
}

}  // namespace brod::e2e
