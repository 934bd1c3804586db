#pragma once
// A temporary project directory in which the real `brod` binary runs against
// the JVM test daemon, with the launcher cache files pre-seeded so no
// resolution is needed.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace brod::e2e {

using testing_support::readWhole;
using testing_support::TempDir;

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

class LauncherProject {
 public:
  LauncherProject();
  /// Ends the daemons runs in this project started and left serving: one
  /// that a test left in a long step would otherwise outlive it by minutes.
  ~LauncherProject();
  LauncherProject(const LauncherProject&) = delete;
  LauncherProject& operator=(const LauncherProject&) = delete;

  const std::filesystem::path& path() const { return dir_.path(); }
  std::filesystem::path write(std::string_view name, std::string_view content) const {
    return dir_.write(name, content);
  }
  /// Variables added to the launcher's (otherwise minimal) environment.
  std::map<std::string, std::string>& env() { return env_; }
  /// The launcher's whole environment: PATH and HOME, then env().
  std::map<std::string, std::string> launcherEnvironment() const;

  /// Runs from now on a copy of the launcher under test in a folder of its
  /// own, beside a copy of `moduleFile` (a module built beside the launcher,
  /// "libbrod-resolver-faulty.so" say) as its resolver module, or with no
  /// module when none is given. Returns the copy's folder.
  std::filesystem::path installWithModule(const std::optional<std::string>& moduleFile);

  /// Writes "resolve-runner" (the test daemon jar) and "java-home" (the JDK
  /// running the tests) into the launcher cache of an output directory.
  void seedCaches(const std::string& outputDirectory = "out") const;
  /// Writes "resolve-runner" alone.
  void seedClassPath(const std::string& outputDirectory = "out") const;
  /// Writes "java-home" alone.
  void seedJavaHome(const std::string& outputDirectory = "out") const;

  /// Runs brod with the arguments; `stdinText` is its standard input and
  /// `pipeTo`, when given, a shell command its standard output is piped into.
  RunResult run(const std::vector<std::string>& args, const std::string& stdinText = "",
                const std::string& pipeTo = "") const;
  /// Runs brod with the given shell redirections in place of the captured
  /// streams (for example "<&- >&-"), its output then piped into `pipeTo`
  /// when given. Streams the redirections leave alone are captured as usual.
  RunResult runRedirected(const std::vector<std::string>& args, const std::string& redirections,
                          const std::string& pipeTo = "") const;
  /// The launcher under test: this build's, or the one BROD_E2E_EXECUTABLE names.
  static std::filesystem::path brodExecutable();
  static std::filesystem::path daemonJar();
  static std::string javaHome();

 private:
  std::string commandLine(const std::vector<std::string>& args, const std::filesystem::path& folder,
                          const std::string& pipeTo, const std::string& redirections = "") const;
  RunResult runCommand(const std::string& command, const TempDir& io) const;

  TempDir dir_;
  std::map<std::string, std::string> env_;
  TempDir installed_;
  std::filesystem::path executable_ = brodExecutable();
};

/// The lines of a text that start with `prefix`, the prefix removed.
std::vector<std::string> linesWith(const std::string& text, const std::string& prefix);

}  // namespace brod::e2e
