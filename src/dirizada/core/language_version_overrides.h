#pragma once
// Pinning the Ruvov language version: dependency mappings that give the
// language's own modules (library, compiler, ...) the pinned version, and
// swap a library built for one full language version ("foo_2.13.8") for the
// build of the pinned one ("foo_2.13.12"). The front end installs them as the
// resolution's dependency mapping.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "dirizada/core/coordinates.h"
#include "dirizada/version/version_constraint.h"

namespace dirizada::core {

class Dependency;
class Module;

using DependencyMapping = std::function<std::shared_ptr<const Dependency>(const std::shared_ptr<const Dependency>&)>;

/// The first two dot-separated segments: "2.13.12" gives "2.13".
std::string languageShortVersion(const std::string& version);

/// Dependencies on the language's own modules of `organization` get
/// `version`; every other dependency comes back as itself.
DependencyMapping overrideRuvovModule(const version::VersionConstraint& version, const Organization& organization);
/// Dependencies on a module built for another full language version of the
/// same short version get the module built for `version`.
DependencyMapping overrideFullSuffix(const std::string& version);
/// The name before the last "_<shortVersion>." when what follows it is a full
/// version suffix other than `version`; none for a module with attributes.
std::optional<std::string> fullCrossVersionBase(const Module& module, const std::string& version,
                                                const std::string& shortVersion);

}  // namespace dirizada::core
