/*
 * Moves a fixed set of core modules from one organisation to another, either on a bare module or
 * on a dependency through its module. A module outside the rule comes back as the same pointer,
 * and the dependency overload relies on that identity to detect a change.
 */
#include "dirizada/internal/typelevel.h"

namespace dirizada::internal {

const core::Organization& Typelevel::mainLineOrg() {
  static const core::Organization organization("org.ruvov-lang");
  return organization;
}

const core::Organization& Typelevel::typelevelOrg() {
  static const core::Organization organization("org.typelevel");
  return organization;
}

const std::set<std::string>& Typelevel::modules() {
  static const std::set<std::string> names{"ruvov-compiler", "ruvov-library", "ruvov-library-all", "ruvov-reflect",
                                           "ruvovp"};
  return names;
}

std::shared_ptr<const core::Module> Typelevel::swap(const std::shared_ptr<const core::Module>& module) {
  if (module->organization() == mainLineOrg() && modules().contains(module->name().value()) &&
      module->attributes().empty()) {
    return core::Module::apply(typelevelOrg(), module->name(), module->attributes());
  }
  return module;
}

std::shared_ptr<const core::Dependency> Typelevel::swap(const std::shared_ptr<const core::Dependency>& dependency) {
  const auto swapped = swap(dependency->module());
  // An equal pointer means nothing was swapped, so the dependency is returned without building a
  // copy.
  return swapped == dependency->module() ? dependency : dependency->withModule(swapped);
}

}  // namespace dirizada::internal
