#pragma once
// The argument pre-filter that runs before the launcher's own code: property
// arguments go into the property store, and runtime tuning arguments, which
// mean nothing to this native program, are dropped.

#include <optional>
#include <string>
#include <vector>

namespace platform {

class Properties;

struct StartupArguments {
  /// The arguments left for the launcher, in their original order.
  std::vector<std::string> arguments;
  /// For a malformed "-XX:" argument, the whole line to print to stderr
  /// ("error: ..."); the caller then ends the process with status 1.
  std::optional<std::string> error;
};

/// Takes out every "-Dname=value" (stored into `store`: the name up to the
/// first "=", the rest the value), every "-XX:+Name", "-XX:-Name" and
/// "-XX:Name=value", and every "-Xms", "-Xmx", "-Xmn" or "-Xss" followed by a
/// size. The first malformed "-XX:" argument stops the filter with an error.
StartupArguments filterStartupArguments(const std::vector<std::string>& arguments, Properties& store);

}  // namespace platform
