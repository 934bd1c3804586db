#pragma once
// A resolver setting that can come from an environment variable or from a
// process property. Reading gives both values; the caller decides which wins.

#include <optional>
#include <string>

namespace dirizada::util {

struct EnvValues {
  /// The variable's value; none when unset (an empty value is set).
  std::optional<std::string> env;
  std::optional<std::string> prop;

  bool operator==(const EnvValues&) const = default;
  std::string toString() const;
};

struct EnvEntry {
  std::string envName;
  std::string propName;

  /// Both values as the environment and the property store hold them now.
  EnvValues read() const;

  bool operator==(const EnvEntry&) const = default;
  std::string toString() const;
};

}  // namespace dirizada::util
