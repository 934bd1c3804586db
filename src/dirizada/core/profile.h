#pragma once
// A POM profile: dependencies, dependency management and properties that
// apply to a project only while the profile is active.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dirizada/core/activation.h"
#include "dirizada/core/coordinates.h"
#include "dirizada/core/dependency.h"

namespace dirizada::core {

struct Profile {
  using Entry = std::pair<Configuration, std::shared_ptr<const Dependency>>;

  std::string id;
  /// Absent when the project file does not say.
  std::optional<bool> activeByDefault;
  Activation activation;
  std::vector<Entry> dependencies;
  std::vector<Entry> dependencyManagement;
  std::map<std::string, std::string> properties;

  /// "Profile(id, None, Activation(...), List(...), List(...), Map(...))".
  std::string toString() const;
  std::int32_t hash() const;
  bool operator==(const Profile& other) const;
};

}  // namespace dirizada::core
