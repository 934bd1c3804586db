#pragma once
// Process-wide decisions the resolver's paths and progress output share, and
// the one way the cache and its helpers create directories.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/failure.h"

namespace dirizada::paths {

class Util {
 public:
  /// Creates the directory and its missing parents. Something already at the
  /// path is fine when it is a directory (links followed), also when another
  /// thread or process created it at the same moment; otherwise the file
  /// system's failure is raised.
  static void createDirectories(const std::filesystem::path& path);
  /// Runs `step`, which makes an entry in `directory`; when it fails with an
  /// input/output failure, creates the directory and its parents and runs it
  /// once more. The directory is nearly always there already, so it is not
  /// looked at first: that would cost a path walk on every download.
  template <class Step>
  static auto inDirectory(const std::filesystem::path& directory, Step&& step) {
    try {
      return step();
    } catch (const platform::IoFailure&) {
      createDirectories(directory);
    }
    return step();
  }

  /// Whether progress output may use ANSI escapes; decided once per process.
  static bool useAnsiOutput();
  /// The same decision made afresh from the console and the environment.
  static bool computeUseAnsiOutput();
  /// The rules of computeUseAnsiOutput over a console test and an environment.
  static bool decideAnsiOutput(bool console,
                               const std::function<std::optional<std::string>(const std::string&)>& getEnv);

  /// Whether the Windows native helper library is used; decided once per
  /// process (a raised trial failure leaves it undecided). The action is
  /// accepted for the callers' sake and never run.
  static bool useJni(const std::function<void()>& action = {});

  /// What the native-helper decision reads.
  struct JniSettings {
    std::string osName;
    std::optional<std::string> jniEnv;       // DIRIZADA_JNI
    std::optional<std::string> jniProperty;  // "dirizada.jni"
    std::optional<std::string> checkThrow;   // "dirizada.jni.check.throw"
    /// A call through the library that fails when it cannot be used.
    std::function<void()> trial;
  };
  /// The rules of useJni over given settings; a failed trial is no, or is
  /// raised wrapped in a runtime failure when "check.throw" is true.
  static bool decideUseJni(const JniSettings& settings);
};

}  // namespace dirizada::paths
