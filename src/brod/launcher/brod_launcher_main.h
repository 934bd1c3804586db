#pragma once
// The launcher's run sequence: mode decision, output directory, daemon class
// path, then one child JVM in the foreground or the daemon client, repeated
// while the daemon answers 101.

#include <string>
#include <vector>

namespace brod::launcher {

struct BrodLauncherMain {
  static constexpr int kMaxRetries = 10;
  static constexpr int kRestartCode = 101;

  /// Runs the launcher with the arguments left by the start-up filter and
  /// returns the exit status. The daemon path reports its own failures
  /// (status 1); failures before it propagate, and so do a build header the
  /// YAML parser refuses (BuildHeaderDeserializationFailure) and the client's
  /// ExitRequest.
  static int main(const std::vector<std::string>& args);
};

/// Writes the text to standard error; when that fails (a closed pipe, a full
/// disk) the text is dropped, so a lost stderr never changes the exit status.
void printToStderr(const std::string& text);

}  // namespace brod::launcher
