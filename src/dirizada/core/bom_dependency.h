#pragma once
// BomDependency: an imported bill of materials, named by its module, version
// constraint and the configuration it is read through. A plain value.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "dirizada/core/coordinates.h"
#include "dirizada/core/module.h"
#include "dirizada/version/version_constraint.h"

namespace dirizada::core {

class BomDependency {
 public:
  BomDependency(std::shared_ptr<const Module> module, version::VersionConstraint versionConstraint,
                Configuration config, bool forceOverrideVersions);

  const std::shared_ptr<const Module>& module() const { return moduleVersionConstraint_.first; }
  const version::VersionConstraint& versionConstraint() const { return moduleVersionConstraint_.second; }
  const Configuration& config() const { return config_; }
  /// Whether the BOM's versions are forced over other versions.
  bool forceOverrideVersions() const { return forceOverrideVersions_; }
  /// The (module, version constraint) key under which the BOM is fetched.
  const std::pair<std::shared_ptr<const Module>, version::VersionConstraint>& moduleVersionConstraint() const {
    return moduleVersionConstraint_;
  }

  /// The small-record hash over module, version constraint, config text and flag.
  std::int32_t hashCode() const;
  /// "BomDependency(org:name, <constraint>, Configuration(import), false)".
  std::string toString() const;
  bool operator==(const BomDependency& other) const;

 private:
  std::pair<std::shared_ptr<const Module>, version::VersionConstraint> moduleVersionConstraint_;
  Configuration config_;
  bool forceOverrideVersions_;
};

}  // namespace dirizada::core

template <>
struct std::hash<dirizada::core::BomDependency> {
  std::size_t operator()(const dirizada::core::BomDependency& bom) const {
    return static_cast<std::size_t>(bom.hashCode());
  }
};
