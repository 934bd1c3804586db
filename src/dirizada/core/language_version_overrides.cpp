/*
 * Builds functions that rewrite a dependency to one pinned Ruvov version. One mapping puts a
 * version constraint on the modules named in a fixed list; the other replaces the full version at
 * the end of a module name. Both hand back the very pointer they were given when a dependency does
 * not qualify. `languageShortVersion` feeds both: it picks the list for the first and the marker
 * searched for by the second.
 */
#include "dirizada/core/language_version_overrides.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "dirizada/core/dependency.h"
#include "dirizada/core/module.h"

namespace dirizada::core {

namespace {

// Both lists are static, so the mapping can keep a reference to one after this returns. A version
// not starting with 3, even an empty one, gets `kVersion2`.
const std::vector<std::string>& languageModules(const std::string& shortVersion) {
  static const std::vector<std::string> kVersion3 = {"ruvov3-library", "ruvov3-compiler"};
  static const std::vector<std::string> kVersion2 = {"ruvov-library", "ruvov-compiler", "ruvov-reflect", "ruvovp"};
  return shortVersion.starts_with('3') ? kVersion3 : kVersion2;
}

bool isFullSuffixCharacter(char c) {
  return (c >= '0' && c <= '9') || std::string_view("MRC-.").find(c) != std::string_view::npos;
}

}  // namespace

std::string languageShortVersion(const std::string& version) {
  const std::size_t firstDot = version.find('.');
  if (firstDot == std::string::npos) return version;
  // With a single dot the second search gives npos, and the version comes back whole.
  return version.substr(0, version.find('.', firstDot + 1));
}

DependencyMapping overrideRuvovModule(const version::VersionConstraint& version, const Organization& organization) {
  const std::vector<std::string>& names = languageModules(languageShortVersion(version.asString()));
  return [version, organization, &names](const std::shared_ptr<const Dependency>& dependency) {
    const Module& module = *dependency->module();
    const bool ownModule = module.organization() == organization &&
                           std::find(names.begin(), names.end(), module.name().value()) != names.end();
    return ownModule ? dependency->withVersionConstraint(version) : dependency;
  };
}

DependencyMapping overrideFullSuffix(const std::string& version) {
  return [version, shortVersion = languageShortVersion(version)](const std::shared_ptr<const Dependency>& dependency) {
    const Module& module = *dependency->module();
    const std::optional<std::string> base = fullCrossVersionBase(module, version, shortVersion);
    if (!base) return dependency;
    return dependency->withModule(
        Module::apply(module.organization(), ModuleName(*base + "_" + version), module.attributes()));
  };
}

std::optional<std::string> fullCrossVersionBase(const Module& module, const std::string& version,
                                                const std::string& shortVersion) {
  if (!module.attributes().empty()) return std::nullopt;
  const std::string& name = module.name().value();
  if (name.ends_with("_" + version)) return std::nullopt;
  const std::string marker = "_" + shortVersion + ".";
  // With the name foo_2.13.8 and the version 2.13.12 the marker is "_2.13." and the suffix "8", so
  // the base is foo. Searching from the end leaves an earlier marker inside the base.
  const std::size_t at = name.rfind(marker);
  if (at == std::string::npos) return std::nullopt;
  const std::string_view suffix = std::string_view(name).substr(at + marker.size());
  if (suffix.empty() || !std::all_of(suffix.begin(), suffix.end(), isFullSuffixCharacter)) return std::nullopt;
  return name.substr(0, at);
}

}  // namespace dirizada::core
