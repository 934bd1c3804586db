// Module lookup and version listing of the Maven repository worker.
//
// A lookup reads the POM of the version; for a snapshot whose POM is not
// there under its plain name, the version-level maven-metadata.xml names the
// timestamped file to read instead. A snapshot attempt that fails reports the
// plain attempt's error, which says what the user asked for. A listing reads
// the module directory's index page first and maven-metadata.xml when the
// page fails or names that file.

#include <exception>

#include "dirizada/core/xml/sax_parse.h"
#include "dirizada/core/xml/xml_parse_failure.h"
#include "dirizada/core/xml/xml_tree_node.h"
#include "dirizada/maven/maven_names.h"
#include "dirizada/maven/maven_repository_internal.h"
#include "dirizada/maven/pom.h"
#include "dirizada/maven/pom_parser.h"
#include "dirizada/util/web_page.h"
#include "platform/failure.h"

namespace dirizada::maven {

using core::Classifier;
using core::Configuration;
using core::Extension;
using core::Project;
using core::Versions;
using util::Artifact;
using util::Left;
using util::Right;
using version::Version;

namespace {

template <class T>
MavenRepositoryInternal::Deferred<T> failed(std::string error) {
  return MavenRepositoryInternal::Deferred<T>::fromEither(Left(std::move(error)));
}

// The version the lookup asked for becomes the project's actual version when
// the file declares another (a timestamped request, a POM with a stale version).
MavenRepositoryInternal::ProjectPtr withActualVersion(const MavenRepositoryInternal::ProjectPtr& project,
                                                      const Version& requested) {
  if (project->version0() == requested) return project;
  return std::make_shared<const Project>(project->withActualVersionOpt0(requested));
}

// The root "metadata" element of a maven-metadata.xml text.
util::Either<std::string, std::shared_ptr<const util::Xml::Node>> metadataRoot(std::string_view text) {
  auto root = core::xml::xmlParseDom(text);
  if (root.isLeft()) return root;
  if (root.right()->label() != "metadata") return Left(std::string("Metadata not found"));
  return root;
}

bool isStable(const Version& version) {
  for (const Version::Item& item : version.items()) {
    if (item.is<Version::Tag>() && item.as<Version::Tag>().isPreRelease()) return false;
  }
  return true;
}

// The greatest of the versions that pass `keep`, the first listed among equal ones.
std::optional<Version> greatest(const std::vector<Version>& versions, bool (*keep)(const Version&)) {
  std::optional<Version> best;
  for (const Version& version : versions) {
    if (keep != nullptr && !keep(version)) continue;
    if (!best || version.compare(*best) > 0) best = version;
  }
  return best;
}

}  // namespace

MavenRepositoryInternal::Deferred<MavenRepositoryInternal::ProjectPtr> MavenRepositoryInternal::find(
    const std::shared_ptr<const core::Module>& module, const Version& version, const CacheFetch& fetch) const {
  if (auto refusal = moduleRefusal(*module, version.repr())) return failed<ProjectPtr>(std::move(*refusal));
  const Deferred<ProjectPtr> plain = findVersioning(module, version, std::nullopt, fetch);
  if (!isSnapshot(version)) return plain;
  return plain.leftFlatMap([self = *this, module, version, fetch](const std::string& plainError) {
    return self.snapshotVersioning(*module, version, fetch)
        .flatMap([self, module, version, fetch](const core::SnapshotVersioning& versioning) -> Deferred<ProjectPtr> {
          std::optional<Version> value;
          for (const Extension& extension : {Extension::jar, Extension::pom, Extension::empty}) {
            if (!value) value = mavenVersioning(versioning, Classifier::empty, extension);
          }
          if (!value) return failed<ProjectPtr>("No snapshot versioning value found");
          if (auto reason = segmentRefusal(value->repr())) {
            return failed<ProjectPtr>(refusedName("snapshot version", value->repr(), *module, *reason));
          }
          return self.findVersioning(module, version, value, fetch).map([versioning](const ProjectPtr& project) {
            return std::make_shared<const Project>(project->withSnapshotVersioning(versioning));
          });
        })
        .leftMap([plainError](const std::string&) { return plainError; });
  });
}

MavenRepositoryInternal::Deferred<MavenRepositoryInternal::ProjectPtr> MavenRepositoryInternal::findVersioning(
    const std::shared_ptr<const core::Module>& module, const Version& version,
    const std::optional<Version>& snapshotValue, const CacheFetch& fetch) const {
  return fetchArtifactForModuleName(module, version, snapshotValue, fetch).map([version](const ProjectPtr& project) {
    return withActualVersion(project, version);
  });
}

MavenRepositoryInternal::Deferred<MavenRepositoryInternal::ProjectPtr>
MavenRepositoryInternal::fetchArtifactForModuleName(const std::shared_ptr<const core::Module>& module,
                                                    const Version& version, const std::optional<Version>& snapshotValue,
                                                    const CacheFetch& fetch) const {
  if (checkModule_) return moduleProjectTask(module, version, snapshotValue, fetch);
  return pomProjectTask(projectArtifact(*module, version, snapshotValue, Extension::pom), fetch);
}

MavenRepositoryInternal::Deferred<MavenRepositoryInternal::ProjectPtr> MavenRepositoryInternal::pomProjectTask(
    const Artifact& pom, const CacheFetch& fetch) const {
  // The text is parsed in the step that has it: a step after it for the
  // parse's ready result would cost every POM one more continuation.
  using Text = util::Either<std::string, std::string>;
  return Deferred<ProjectPtr>(
      fetch(pom).computation().map([url = pom.url](const Text& text) -> util::Either<std::string, ProjectPtr> {
        if (text.isLeft()) return Left(text.left());
        return parsePom(text.right(), url);
      }));
}

util::Either<std::string, MavenRepositoryInternal::ProjectPtr> MavenRepositoryInternal::parsePom(std::string_view text,
                                                                                                 std::string_view url) {
  // A mirror or proxy that answers with an error or login page gives a text
  // the XML parser refuses; that is this repository's failure, and the next
  // repository may still have the POM.
  PomParser parser;
  try {
    core::xml::xmlParseSax(text, parser);
  } catch (const core::xml::XmlParseFailure& failure) {
    return Left("Error parsing " + std::string(url) + ": " + failure.text());
  } catch (const platform::Failure& failure) {
    return Left("Error parsing " + std::string(url) + ": " + failure.toString());
  }
  // Built as fields and made a project once: each step on a whole project
  // copies all its fields, and every POM read comes this way.
  Project::Fields fields;
  if (std::optional<std::string> error = parser.state().moveIntoFields(fields)) return Left(std::move(*error));
  postProcessProject(fields);
  return Right(std::make_shared<const Project>(std::move(fields)));
}

void MavenRepositoryInternal::postProcessProject(Project::Fields& fields) {
  fields.configurations = defaultConfigurations();
  Pom::addOptionalDependenciesInConfig(fields, {Configuration::empty, Configuration::defaultConfiguration},
                                       Configuration::optional);
}

MavenRepositoryInternal::Deferred<core::SnapshotVersioning> MavenRepositoryInternal::snapshotVersioning(
    const core::Module& module, const Version& version, const CacheFetch& fetch) const {
  return fetch(actualSnapshotVersioningArtifact(module, version)).flatMap([](const std::string& text) {
    using Result = util::Either<std::string, core::SnapshotVersioning>;
    const auto root = metadataRoot(text);
    const Result result = root.isLeft() ? Result(Left(root.left())) : Pom::snapshotVersioning(*root.right());
    return Deferred<core::SnapshotVersioning>::fromEither(result);
  });
}

MavenRepositoryInternal::Listing MavenRepositoryInternal::fetchVersions(
    const std::shared_ptr<const core::Module>& module, const CacheFetch& fetch) const {
  if (auto refusal = moduleRefusal(*module)) return Listing::fromEither(Left(std::move(*refusal)));
  if (changing_.value_or(false)) return viaMetadata(*module, fetch);
  return versionsFromListing(*module, fetch).orElse([self = *this, module, fetch] {
    return self.viaMetadata(*module, fetch);
  });
}

MavenRepositoryInternal::Listing MavenRepositoryInternal::versionsFromListing(const core::Module& module,
                                                                              const CacheFetch& fetch) const {
  const std::string listingUrl = urlFor(modulePath(module)) + "/";
  return fetch(artifactFor(listingUrl, true)).flatMap([listingUrl](const std::string& page) {
    using Result = Listing::Result;
    const util::WebPage::Listing entries = util::WebPage::listFilesAndDirectories(listingUrl, page);
    for (const std::string& file : entries.files) {
      if (file == "maven-metadata.xml") {
        return Listing::fromEither(
            Left(std::string("maven-metadata.xml found, not listing version from directory listing")));
      }
    }
    if (entries.directories.empty()) return Listing::fromEither(Left("No versions found at " + listingUrl));
    Versions versions;
    for (const std::string& name : entries.directories) versions.available0.emplace_back(name);
    versions.latest0 = *greatest(versions.available0, nullptr);
    versions.release0 = greatest(versions.available0, isStable).value_or(versions.latest0);
    return Listing::fromEither(Result(Right(std::make_pair(std::move(versions), listingUrl))));
  });
}

MavenRepositoryInternal::Listing MavenRepositoryInternal::viaMetadata(const core::Module& module,
                                                                      const CacheFetch& fetch) const {
  const Artifact metadata = versionsArtifact(module);
  return fetch(metadata).flatMap([url = metadata.url](const std::string& text) {
    using Result = Listing::Result;
    const auto root = metadataRoot(text);
    if (root.isLeft()) return Listing::fromEither(Left(root.left()));
    const auto versions = Pom::versions(*root.right());
    if (versions.isLeft()) return Listing::fromEither(Left(versions.left()));
    return Listing::fromEither(Result(Right(std::make_pair(versions.right(), url))));
  });
}

}  // namespace dirizada::maven
