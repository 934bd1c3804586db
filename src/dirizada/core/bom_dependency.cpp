/*
 * Builds, hashes, prints and compares BOM imports. The module and constraint are stored as one
 * pair so that the fetch key can be handed out by reference; the module is dereferenced
 * throughout, so it must not be null.
 */
#include "dirizada/core/bom_dependency.h"

#include "dirizada/util/record_hash.h"
#include "platform/record_text.h"

namespace dirizada::core {

using util::RecordHash;

BomDependency::BomDependency(std::shared_ptr<const Module> module, version::VersionConstraint versionConstraint,
                             Configuration config, bool forceOverrideVersions)
    : moduleVersionConstraint_(std::move(module), std::move(versionConstraint)),
      config_(std::move(config)),
      forceOverrideVersions_(forceOverrideVersions) {}

std::int32_t BomDependency::hashCode() const {
  return RecordHash("BomDependency")
      .field(static_cast<std::int32_t>(module()->hash()))
      .field(static_cast<std::int32_t>(versionConstraint().hash()))
      .text(config_.value())
      .flag(forceOverrideVersions_)
      .result();
}

std::string BomDependency::toString() const {
  return "BomDependency(" + module()->repr() + ", " + versionConstraint().toString() + ", " + config_.toString() +
         ", " + platform::textOf(forceOverrideVersions_) + ")";
}

bool BomDependency::operator==(const BomDependency& other) const {
  // Modules compare by value, so two separately allocated but equal modules match. The hash takes
  // in the same four parts, and a field added to one belongs in the other.
  return this == &other || (*module() == *other.module() && versionConstraint() == other.versionConstraint() &&
                            forceOverrideVersions_ == other.forceOverrideVersions_ && config_ == other.config_);
}

}  // namespace dirizada::core
