#pragma once
// Which modules a rule covers: matchers on an organization and a name, each
// a text where "*" stands for any run of characters.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dirizada::util {

struct ModuleMatcher {
  std::string organization;
  std::string name;

  bool matches(std::string_view moduleOrganization, std::string_view moduleName) const;
  /// "ModuleMatcher(org:name)".
  std::string toString() const;
  std::int32_t hashCode() const;
  bool operator==(const ModuleMatcher&) const = default;
};

struct ModuleMatchers {
  std::vector<ModuleMatcher> exclude;
  std::vector<ModuleMatcher> include;
  /// With it, a module is covered unless an exclusion matches it and no
  /// inclusion does; without it, only when an inclusion matches it and no
  /// exclusion does.
  bool includeByDefault = true;

  bool covers(std::string_view organization, std::string_view name) const;
  /// "ModuleMatchers(List(…), List(…), true)": exclusions, inclusions, the flag.
  std::string toString() const;
  std::int32_t hashCode() const;
  bool operator==(const ModuleMatchers&) const = default;
};

}  // namespace dirizada::util
