#pragma once
// Module: the identity of a library in a repository (organization, name and
// extra attributes). Modules are validated when built and interned, so equal
// modules are one shared instance for as long as something holds them.

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "dirizada/core/coordinates.h"
#include "dirizada/core/dependency_management.h"
#include "platform/once.h"

namespace dirizada::core {

class Module {
  struct BuildToken {
    explicit BuildToken() = default;
  };

 public:
  using AttributeMap = std::map<std::string, std::string>;

  /// The validated, interned module; raises a java.lang.AssertionError when
  /// the organization (checked first) or the name holds "/" or "\".
  static std::shared_ptr<const Module> apply(Organization organization, ModuleName name, AttributeMap attributes = {});

  /// Only `apply` can call this (the token is private).
  Module(BuildToken, Organization organization, ModuleName name, AttributeMap attributes);

  const Organization& organization() const { return organization_; }
  const ModuleName& name() const { return name_; }
  const AttributeMap& attributes() const { return attributes_; }

  std::shared_ptr<const Module> withOrganization(Organization organization) const;
  std::shared_ptr<const Module> withName(ModuleName name) const;
  std::shared_ptr<const Module> withAttributes(AttributeMap attributes) const;

  /// Whether the organization, the name or an attribute key or value holds "$".
  bool hasProperties() const { return hasProperties_; }
  /// The attributes as key=value joined by ";", sorted by key (UTF-16 order).
  std::string attributesStr() const;
  /// The name, then ";" and `attributesStr` when there are attributes.
  std::string nameWithAttributes() const;
  /// organization ":" nameWithAttributes, as messages and trees print a module.
  std::string repr() const;
  std::string toString() const { return repr(); }
  /// The module with organization and name trimmed of characters up to U+0020.
  std::shared_ptr<const Module> trim() const;
  /// Whether this module is listed before the other one in reports: by
  /// organization, then name, then nameWithAttributes, each in UTF-16 order.
  bool listedBefore(const Module& other) const;

  /// The management key of this module's jar without classifier, the key
  /// of most dependencies on it (built once).
  const DependencyManagement::Key& jarManagementKey() const;

  std::size_t hash() const { return hash_; }
  bool operator==(const Module& other) const;

 private:
  // Interning hashes every new module, so the hash is computed when the
  // module is built. It comes first, on the line of the reference counts:
  // the caches' keys hash their module at every lookup.
  std::size_t hash_;
  Organization organization_;
  ModuleName name_;
  AttributeMap attributes_;
  // Computed when the module is built, as the hash is.
  bool hasProperties_;
  mutable platform::OnceFlag jarManagementKeyOnce_;
  mutable std::optional<DependencyManagement::Key> jarManagementKey_;
};

}  // namespace dirizada::core

template <>
struct std::hash<dirizada::core::Module> {
  std::size_t operator()(const dirizada::core::Module& module) const { return module.hash(); }
};
