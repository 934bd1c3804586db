#pragma once
// The organisation swap of the language's core modules for the other
// distribution of the language: the same names under "org.typelevel".

#include <memory>
#include <set>
#include <string>

#include "dirizada/core/coordinates.h"
#include "dirizada/core/dependency.h"
#include "dirizada/core/module.h"

namespace dirizada::internal {

struct Typelevel {
  static const core::Organization& mainLineOrg();
  static const core::Organization& typelevelOrg();
  /// The five swapped module names.
  static const std::set<std::string>& modules();

  /// A core module of the main line, without attributes, under the other
  /// organisation; any other module itself.
  static std::shared_ptr<const core::Module> swap(const std::shared_ptr<const core::Module>& module);
  /// The dependency with its module swapped.
  static std::shared_ptr<const core::Dependency> swap(const std::shared_ptr<const core::Dependency>& dependency);
};

}  // namespace dirizada::internal
