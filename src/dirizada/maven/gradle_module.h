#pragma once
// GradleModule: a Gradle module metadata file (".module", JSON beside the
// POM) as read: the component's identity and its variants, each with
// attributes, dependencies, dependency constraints, files, capabilities or
// a pointer to the module that really holds it ("available-at"). The reader
// streams over the JSON pull reader and builds no tree; `project` turns the
// file into the resolver's project, variants in place of configurations.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dirizada/core/project.h"
#include "quenwick/jsonreader/json_value_codec.h"

namespace dirizada::maven {

/// The type name reader failures show in module-file errors.
inline constexpr std::string_view kShadedJsonReaderException = "dirizada.core.shaded.quenwick.core.JsonReaderException";

struct GradleModule {
  /// An attribute value written as a JSON string or a 32-bit integer, as text.
  struct StringOrInt {
    std::string value;
    bool operator==(const StringOrInt&) const = default;
  };
  using Attributes = std::map<std::string, StringOrInt>;
  /// The members of a dependency's "version" object, in file order; a
  /// repeated name takes the later value in the first one's place.
  using VersionMembers = std::vector<std::pair<std::string, std::string>>;

  struct Component {
    std::string group;
    std::string module;
    std::string version;
    Attributes attributes;
    bool operator==(const Component&) const = default;
  };

  struct ModuleDependency {
    std::string group;
    std::string module;
    VersionMembers version;
    Attributes attributes;
    std::optional<bool> endorseStrictVersions;
    bool operator==(const ModuleDependency&) const = default;
  };

  struct ModuleFile {
    std::string name;
    /// As written: absolute, or relative to the version directory.
    std::string url;
    std::optional<std::int64_t> size;
    std::optional<std::string> sha512;
    std::optional<std::string> sha256;
    std::optional<std::string> sha1;
    std::optional<std::string> md5;
    bool operator==(const ModuleFile&) const = default;
  };

  struct AvailableAt {
    std::string url;
    std::string group;
    std::string module;
    std::string version;
    bool operator==(const AvailableAt&) const = default;
  };

  struct Capability {
    std::string group;
    std::string name;
    std::string version;
    bool operator==(const Capability&) const = default;
  };

  struct Variant {
    std::string name;
    Attributes attributes;
    std::vector<ModuleDependency> dependencies;
    std::vector<ModuleDependency> dependencyConstraints;
    std::vector<ModuleFile> files;
    std::optional<AvailableAt> availableAt;
    std::vector<Capability> capabilities;

    /// The attributes with every value as text.
    core::VariantAttributeMap attributesMap() const;
    bool operator==(const Variant&) const = default;
  };

  std::string formatVersion;
  Component component;
  std::vector<Variant> variants;

  /// "compile", "runtime" and "test", none extending another.
  static const core::Project::ConfigurationMap& defaultConfigurations();
  /// The decoder of whole files. Raises a JsonReaderException for a file
  /// that does not have this shape.
  static const quenwick::jsonreader::JsonValueCodec<std::optional<GradleModule>>& codec();

  /// The project of the module, its coordinates from `override` when given
  /// (otherwise from `component`). Raises a Failure for a dependency version
  /// it cannot read as a constraint, and for coordinates no module may have.
  core::Project project(const std::optional<Component>& override = std::nullopt) const;

  bool operator==(const GradleModule&) const = default;
};

}  // namespace dirizada::maven
