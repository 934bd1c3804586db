#pragma once
// Everything the daemon learns about one launcher invocation, sent as the
// first bytes of a connection.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class OutputStream;
}

namespace brod::client {

struct ClientInitData {
  bool interactive = false;
  std::string clientBrodVersion;
  std::optional<std::string> clientJavaVersion;  // the JVM home, none when none was chosen
  std::vector<std::string> args;
  std::map<std::string, std::string> env;
  std::map<std::string, std::string> userSpecifiedProperties;

  /// Writes the record (interactive byte, version, JVM home, args, env,
  /// properties, with nothing framing the whole) and flushes.
  void write(platform::OutputStream& out) const;
  /// The log form; the environment and properties show their keys only.
  std::string toString() const;
};

}  // namespace brod::client
