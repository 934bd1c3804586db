#pragma once
// The closure of configuration inheritance: for every declared configuration,
// itself and every configuration it extends directly or through others.
// Cycles and parents that are never declared are accepted.

#include <map>
#include <set>
#include <vector>

#include "dirizada/core/coordinates.h"

namespace dirizada::core {

class Orders {
 public:
  /// One entry per key of `configurations` (each configuration with the ones
  /// it directly extends): the key, and all it reaches through extension.
  /// An undeclared parent is in the closures that reach it but has no entry.
  static std::map<Configuration, std::set<Configuration>> allConfigurations0(
      const std::map<Configuration, std::vector<Configuration>>& configurations);
};

}  // namespace dirizada::core
