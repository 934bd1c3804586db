#pragma once
// Reads the fallback form of a configuration name: "default(compile)" asks
// for "default", and for "compile" where a project has no "default".

#include <optional>
#include <utility>

#include "dirizada/core/coordinates.h"

namespace dirizada::core {

class Parse {
 public:
  /// For a text of the form name(fallback), neither part holding a
  /// parenthesis, the pair (name, fallback); else none. One line terminator
  /// may follow the closing parenthesis and belongs to neither part.
  static std::optional<std::pair<Configuration, Configuration>> withFallbackConfig(const Configuration& configuration);
};

}  // namespace dirizada::core
