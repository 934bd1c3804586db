/*
 * Turns module coordinates into URLs and artifacts without fetching anything. A path is built as
 * segments, modulePath first and then the base version, joined to the root by urlFor and wrapped
 * as an artifact with its changing flag and authentication. Directories are named after the base
 * version while file names keep the exact one, so the timestamp parsing here decides where a
 * snapshot is looked for.
 */
#include "dirizada/maven/maven_repository_internal.h"

#include <cstddef>

namespace dirizada::maven {

using core::Classifier;
using core::Configuration;
using core::Extension;
using core::Repository;
using util::Artifact;
using version::Version;

namespace {

// Accepts ASCII digits only, whatever the locale, and takes a negative char without the undefined
// behaviour of std::isdigit.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool digitsAt(std::string_view text, std::size_t from, std::size_t count) {
  if (from + count > text.size()) return false;
  for (std::size_t i = from; i < from + count; ++i) {
    if (!isDigit(text[i])) return false;
  }
  return true;
}

// The length of the prefix before "yyyyMMdd.HHmmss-build" when the whole text
// is "[prefix-]yyyyMMdd.HHmmss-build" (the prefix ends with its "-"); none
// otherwise. The build number is every digit after the last "-", so the
// split is read from the end and is unique.
std::optional<std::size_t> timestampPrefixLength(std::string_view text) {
  // For "1.0-20240102.030405-7", 21 characters long, end stops at 20, the dash is at 19 and the
  // stamp starts at 19 - 15 = 4, so the prefix is "1.0-".
  std::size_t end = text.size();
  while (end > 0 && isDigit(text[end - 1])) --end;
  // Refuses a text with no digits at its end and one made up of digits alone; the test for zero
  // must come before text[end - 1] is read.
  if (end == text.size() || end == 0 || text[end - 1] != '-') return std::nullopt;
  constexpr std::size_t kStamp = 8 + 1 + 6;  // yyyyMMdd.HHmmss
  // The sizes are unsigned, so without this check the subtraction below would wrap around on a
  // short text.
  if (end - 1 < kStamp) return std::nullopt;
  const std::size_t start = end - 1 - kStamp;
  if (!digitsAt(text, start, 8) || text[start + 8] != '.' || !digitsAt(text, start + 9, 6)) return std::nullopt;
  // A stamp at the very start needs no prefix, but one glued to other text, as in
  // "1.020240102.030405-7", is no snapshot.
  if (start > 0 && text[start - 1] != '-') return std::nullopt;
  return start;
}

}  // namespace

MavenRepositoryInternal::MavenRepositoryInternal(std::string root, std::optional<util::Authentication> authentication,
                                                 std::optional<bool> changing, bool checkModule)
    : root_(std::move(root)),
      authentication_(std::move(authentication)),
      changing_(changing),
      checkModule_(checkModule) {}

const core::Project::ConfigurationMap& MavenRepositoryInternal::defaultConfigurations() {
  // Each entry names only its direct parents: test reaches compile through runtime. The map is
  // built once, on first use, and shared by reference.
  static const core::Project::ConfigurationMap configurations = {
      {Configuration::compile, {}},
      {Configuration::runtime, {Configuration::compile}},
      {Configuration::defaultConfiguration, {Configuration::runtime}},
      {Configuration::test, {Configuration::runtime}},
  };
  return configurations;
}

bool MavenRepositoryInternal::isSnapshot(const Version& version) {
  return version.repr().ends_with("SNAPSHOT") || timestampPrefixLength(version.repr()).has_value();
}

Version MavenRepositoryInternal::toBaseVersion(const Version& version) {
  const std::optional<std::size_t> prefix = timestampPrefixLength(version.repr());
  if (!prefix) return version;
  // The prefix still ends with its dash, so "1.0-" becomes "1.0-SNAPSHOT" and an empty prefix
  // gives plain "SNAPSHOT".
  return Version(version.repr().substr(0, *prefix) + "SNAPSHOT");
}

std::optional<Version> MavenRepositoryInternal::mavenVersioning(const core::SnapshotVersioning& versioning,
                                                                const Classifier& classifier,
                                                                const Extension& extension) {
  for (const core::SnapshotVersion& entry : versioning.snapshotVersions) {
    const bool classifierMatches = entry.classifier == classifier || entry.classifier.value() == "*";
    const bool extensionMatches = entry.extension == extension || entry.extension.value() == "*";
    if (!classifierMatches || !extensionMatches) continue;
    // An empty value ends the search even if a later entry would match; find then asks again with
    // its next extension.
    if (entry.value0.repr().empty()) return std::nullopt;
    return entry.value0;
  }
  return std::nullopt;
}

MavenRepositoryInternal::Path MavenRepositoryInternal::modulePath(const core::Module& module) {
  Path path;
  std::string_view organization = module.organization().value();
  while (true) {
    const std::size_t dot = organization.find('.');
    // On the last segment dot is npos and substr takes the rest. "a.b." splits into "a", "b" and
    // "", and the loop below drops the empty end; an empty organisation leaves just the name.
    path.emplace_back(organization.substr(0, dot));
    if (dot == std::string_view::npos) break;
    organization.remove_prefix(dot + 1);
  }
  while (!path.empty() && path.back().empty()) path.pop_back();
  // The name is added whole, so dots in it don't make directories.
  path.push_back(module.name().value());
  return path;
}

MavenRepositoryInternal::Path MavenRepositoryInternal::moduleVersionPath(const core::Module& module,
                                                                         const Version& version) {
  Path path = modulePath(module);
  path.push_back(toBaseVersion(version).repr());
  return path;
}

std::string MavenRepositoryInternal::urlFor(const Path& path, bool isDir) const {
  std::string url = root_ + "/";
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (i > 0) url += "/";
    url += path[i];
  }
  // An empty path already ends with the "/" after the root, so a second one is not added.
  if (isDir && !path.empty()) url += "/";
  return url;
}

bool MavenRepositoryInternal::changingFor(const Version& version) const {
  // A configured value wins even when it is false; only an unset one lets the version decide.
  return changing_.value_or(isSnapshot(version));
}

Artifact MavenRepositoryInternal::artifactFor(std::string url, bool changing) const {
  Artifact artifact = Artifact::apply(std::move(url));
  artifact.changing = changing;
  artifact.authentication = authentication_;
  return artifact;
}

Artifact MavenRepositoryInternal::withDefaults(std::string url, bool changing) const {
  return Repository::ArtifactExtensions::withDefaultSignature(
      Repository::ArtifactExtensions::withDefaultChecksums(artifactFor(std::move(url), changing)));
}

Artifact MavenRepositoryInternal::projectArtifact(const core::Module& module, const Version& version,
                                                  const std::optional<Version>& snapshotValue,
                                                  const Extension& extension) const {
  Path path = moduleVersionPath(module, version);
  // Version 1.0-SNAPSHOT of "lib" with the value 1.0-20240102.030405-7 gives
  // 1.0-SNAPSHOT/lib-1.0-20240102.030405-7.pom; without a value the file is lib-1.0-SNAPSHOT.pom.
  path.push_back(module.name().value() + "-" + snapshotValue.value_or(version).repr() + "." + extension.value());
  return withDefaults(urlFor(path), changingFor(version));
}

Artifact MavenRepositoryInternal::actualSnapshotVersioningArtifact(const core::Module& module,
                                                                   const Version& version) const {
  Path path = moduleVersionPath(module, version);
  path.emplace_back("maven-metadata.xml");
  // Marked changing whatever the repository's setting, since new snapshot builds rewrite this file
  // in place.
  return withDefaults(urlFor(path), true);
}

Artifact MavenRepositoryInternal::versionsArtifact(const core::Module& module) const {
  Path path = modulePath(module);
  path.emplace_back("maven-metadata.xml");
  Artifact artifact = withDefaults(urlFor(path), true);
  // Starts from the extras withDefaults left on the artifact, so that the new entry joins them.
  std::map<std::string, Artifact> extra = artifact.extra;
  extra.insert_or_assign("cache-errors", Artifact::apply(""));
  return artifact.withExtra(std::move(extra));
}

}  // namespace dirizada::maven
