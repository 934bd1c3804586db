// Artifact selection of the Maven repository worker: which files of the
// repository a resolved dependency stands for. A POM names no files, so they
// are inferred: the packaging's file, the dependency's own type and
// classifier, the test jar in the test configuration, and the classifiers
// the caller asks for. Each file carries its checksums, its signature and
// the module's POM ("metadata"). Gradle variants name their files
// themselves; their URLs are resolved against the version directory.

#include <algorithm>
#include <map>
#include <string>

#include "dirizada/maven/maven_attributes.h"
#include "dirizada/maven/maven_names.h"
#include "dirizada/maven/maven_repository_internal.h"
#include "dirizada/maven/variant_selection_failure.h"
#include "dirizada/util/percent_decoding.h"
#include "platform/failure.h"
#include "platform/uri.h"

namespace dirizada::maven {

using core::Classifier;
using core::Extension;
using core::Publication;
using core::Type;
using util::Artifact;
using version::Version;

namespace {

using PackagingMap = std::map<std::pair<Classifier, Extension>, Type>;
using Candidates = std::vector<std::pair<std::shared_ptr<const Publication>, bool>>;

[[noreturn]] void refuse(std::string message) {
  throw platform::Failure(platform::kIllegalArgumentException, std::move(message));
}

// Throws when the value is refused as a path segment; the first argument tells the reader of the
// message which part was at fault.
void checkSegment(std::string_view what, std::string_view value, const core::Module& module) {
  if (auto reason = segmentRefusal(value)) refuse(refusedName(what, value, module, *reason));
}

// The packaging's own file: (its default classifier, its extension) → the packaging.
PackagingMap packagingMap(const core::Project& project) {
  // Holds one entry, or none when the project has no packaging. Packaging "maven-plugin" is stored
  // under no classifier and extension "jar", because that type is packaged as a jar; "pom" is
  // stored under extension "pom".
  PackagingMap map;
  if (const auto& packaging = project.packagingOpt()) {
    map.emplace(
        std::pair(MavenAttributes::typeDefaultClassifier(*packaging), MavenAttributes::typeExtension(*packaging)),
        *packaging);
  }
  return map;
}

// The type of a file known by classifier and extension: the packaging when it
// is that file, else the table's default, else `fallback`.
Type typeOf(const PackagingMap& packaging, const Classifier& classifier, const Extension& extension,
            const Type& fallback) {
  // The packaging is tried first because the table knows nothing of the project. With packaging
  // "bundle", a jar without classifier is typed "bundle", while a "tests" jar misses the map and
  // becomes "test-jar".
  if (auto found = packaging.find({classifier, extension}); found != packaging.end()) return found->second;
  return MavenAttributes::classifierExtensionDefaultTypeOpt(classifier, extension).value_or(fallback);
}

// Each distinct publication once, at its first place; optional only when every
// candidate equal to it is.
Candidates merged(const Candidates& candidates) {
  Candidates result;
  for (const auto& candidate : candidates) {
    // The pointers are dereferenced, so equal publications that were built separately count as
    // one.
    auto same =
        std::find_if(result.begin(), result.end(), [&](const auto& kept) { return *kept.first == *candidate.first; });
    if (same == result.end()) {
      result.push_back(candidate);
    } else {
      // A single required copy makes the kept one required: true followed by false gives false.
      same->second = same->second && candidate.second;
    }
  }
  return result;
}

// Whether a URL path, once "%XX" escapes are decoded as a file: read or a
// server would decode them, holds a dot segment or a backslash.
bool hidesDotSegments(std::string_view path) {
  // Decoding comes before the split, so that an escaped slash separates segments too:
  // "a%2F%2E%2E%2Fb" becomes "a/../b", and its middle segment is caught.
  const std::string decoded = util::percentDecoded(path);
  if (decoded.find('\\') != std::string::npos) return true;
  std::string_view rest = decoded;
  while (true) {
    const std::size_t slash = rest.find('/');
    // Without a further slash, substr takes the whole rest, so the last segment is tested before
    // the loop returns.
    const std::string_view segment = rest.substr(0, slash);
    if (segment == "." || segment == "..") return true;
    if (slash == std::string_view::npos) return false;
    rest.remove_prefix(slash + 1);
  }
}

// A variant file's URL: an absolute one as written, a relative one resolved
// against the version directory. A relative one must stay below the
// repository's root, also through escaped dots or separators.
std::string resolvedFileUrl(std::string_view root, const std::string& directory, const std::string& reference,
                            const core::Module& module) {
  const platform::Uri parsed = platform::Uri::parse(reference);
  if (parsed.isAbsolute()) return parsed.toAsciiString();
  // By the URI rules a relative path replaces whatever follows the last slash of its base, so the
  // directory must end in a slash or its version segment would be lost.
  const std::string url = platform::Uri::parse(directory).resolve(parsed).toAsciiString();
  // The added slash ends the prefix at a segment boundary; without it, a sibling directory whose
  // name merely begins with the root's would match.
  const std::string base = platform::Uri::parse(std::string(root) + "/").toAsciiString();
  // The min keeps substr from throwing when the URL is shorter than the base; starts_with then
  // turns such a URL down.
  const std::string_view below = std::string_view(url).substr(std::min(base.size(), url.size()));
  // Resolving folds plain dot segments, so climbing out with them shows as a missing prefix, and
  // the second test catches escaped ones. Query and fragment are cut off first, since dots there
  // name no directory.
  if (!url.starts_with(base) || hidesDotSegments(below.substr(0, below.find_first_of("?#")))) {
    refuse(refusedName("file URL", reference, module, "it leaves the repository"));
  }
  return url;
}

Candidates defaultPublications(const core::Dependency& dependency, const core::Project& project,
                               const PackagingMap& packaging, bool test) {
  const Publication& asked = *dependency.publication();
  const std::string name = asked.name().empty() ? dependency.module()->name().value() : asked.name();
  Candidates candidates;
  // The packaging's file is a required candidate, and it is considered just when the dependency
  // asks for neither a type nor a classifier.
  if (const auto& type = project.packagingOpt(); type && asked.type().isEmpty() && asked.classifier().isEmpty()) {
    candidates.emplace_back(Publication::apply(name, *type, MavenAttributes::typeExtension(*type),
                                               MavenAttributes::typeDefaultClassifier(*type)),
                            false);
  }
  // The extension may be empty here, which means that it is to be derived from the type in the
  // loop below.
  std::vector<std::pair<Type, Extension>> types;
  if (asked.type().nonEmpty()) {
    types.emplace_back(asked.type(), asked.ext());
  } else {
    types.emplace_back(Type::jar, Extension::empty);
    if (test) types.emplace_back(Type::testJar, Extension::empty);
  }
  for (const auto& [type0, extension0] : types) {
    const Extension extension = extension0.nonEmpty() ? extension0 : MavenAttributes::typeExtension(type0);
    // An asked classifier replaces the one the type implies. With classifier "x" in the test
    // configuration, the jar and test-jar rows both become the same "x" jar, and merging leaves
    // one.
    const Classifier classifier =
        asked.classifier().nonEmpty() ? asked.classifier() : MavenAttributes::typeDefaultClassifier(type0);
    const Type type =
        asked.type().nonEmpty() ? type0 : typeOf(packaging, classifier, extension, Type(extension.value()));
    // With packaging "jar" and nothing asked, this repeats the packaging's file as optional, and
    // merging keeps it required. With packaging "pom", the POM is required and the jar stays
    // optional.
    candidates.emplace_back(Publication::apply(name, type, extension, classifier), asked.isEmpty());
  }
  return merged(candidates);
}

}  // namespace

Artifact MavenRepositoryInternal::artifactOf(const core::Module& module, const core::Project& project,
                                             const Publication& publication) const {
  const Version& version = project.actualVersion0();
  std::string fileVersion = version.repr();
  // A snapshot file can have a version of its own, looked up by classifier and by the extension of
  // its type. If none is found, the project's version stays. The directory keeps the project's
  // version in both cases.
  if (const auto& versioning = project.snapshotVersioning()) {
    const auto value =
        mavenVersioning(*versioning, publication.classifier(), MavenAttributes::typeExtension(publication.type()));
    if (value) fileVersion = value->repr();
  }
  // The checks run before any path is built from these values. The file version needs its own
  // check because it may come from the snapshot data instead of the version tested here.
  if (auto refusal = moduleRefusal(module, version.repr())) refuse(std::move(*refusal));
  checkSegment("module name", project.module()->name().value(), module);
  checkSegment("file version", fileVersion, module);
  checkSegment("type", publication.type().value(), module);
  checkSegment("classifier", publication.classifier().value(), module);
  checkSegment("extension", publication.ext().value(), module);
  // Name "lib", version "1.0" and classifier "sources" give "lib-1.0-sources.jar"; without a
  // classifier it is "lib-1.0.jar". The name is taken from the project's module, the directory
  // from the module passed in.
  std::string fileName = project.module()->name().value() + "-" + fileVersion;
  if (publication.classifier().nonEmpty()) fileName += "-" + publication.classifier().value();
  fileName += "." + publication.ext().value();
  Path path = moduleVersionPath(module, version);
  path.push_back(std::move(fileName));
  // The flag is a starting value: artifacts() sets it anew on the publications it returns, while
  // the POM attached to them keeps it.
  return withDefaults(urlFor(path), changingFor(version)).withOptional(true);
}

MavenRepositoryInternal::Publications MavenRepositoryInternal::artifacts(
    const core::Dependency& dependency, const core::Project& project,
    const std::optional<std::vector<Classifier>>& overrideClassifiers) const {
  if (project.relocated()) return {};
  bool test = false;
  if (const auto* configuration = dependency.variantSelector().configurationBased()) {
    test = configuration->configuration == core::Configuration::test;
  } else {
    // With variants present, an attribute selector is served by moduleArtifacts(), so inferring
    // files here as well would list them twice.
    if (!project.variants().empty()) return {};
    const auto equivalent = dependency.variantSelector().attributesBased()->equivalentConfiguration();
    test = equivalent == core::Configuration::test;
  }

  const PackagingMap packaging = packagingMap(project);
  const core::Module& module = *dependency.module();
  // Built once and attached to each artifact below. Refused coordinates therefore throw even when
  // the list of publications turns out empty.
  const Artifact pom = artifactOf(
      module, project, *Publication::apply(module.name().value(), Type::pom, Extension::pom, Classifier::empty));

  std::optional<Candidates> defaults;
  // Computed on first use and then kept, so a call that asks just for other classifiers does not
  // build the default list at all.
  const auto defaultList = [&]() -> const Candidates& {
    if (!defaults) defaults = defaultPublications(dependency, project, packaging, test);
    return *defaults;
  };
  Candidates publications;
  // No override means the defaults, whereas an empty override list yields no files.
  if (!overrideClassifiers) {
    publications = defaultList();
  } else {
    for (const Classifier& classifier : *overrideClassifiers) {
      // The dependency's own classifier stands for the whole default list, including the
      // packaging's file and the test jar where they apply. Another one, say "sources", becomes
      // one optional jar, typed "src" by the table.
      if (classifier == dependency.publication()->classifier()) {
        const Candidates& all = defaultList();
        publications.insert(publications.end(), all.begin(), all.end());
      } else {
        publications.emplace_back(
            Publication::apply(module.name().value(), typeOf(packaging, classifier, Extension::jar, Type::jar),
                               Extension::jar, classifier),
            true);
      }
    }
  }

  Publications result;
  result.reserve(publications.size());
  for (const auto& [publication, optional] : publications) {
    Artifact artifact = artifactOf(module, project, *publication);
    // The map is copied because the artifact's own entries must survive beside the added POM.
    std::map<std::string, Artifact> extra = artifact.extra;
    extra.insert_or_assign("metadata", pom);
    result.emplace_back(publication, artifact.withExtra(std::move(extra)).withOptional(optional));
  }
  return result;
}

MavenRepositoryInternal::VariantFiles MavenRepositoryInternal::moduleArtifacts(
    const core::Dependency& dependency, const core::Project& project,
    const std::optional<core::VariantSelector::AttributesBased>& extraAttributes) const {
  const auto* attributes = dependency.variantSelector().attributesBased();
  // A selector based on a configuration has no attributes to match; artifacts() handles that case.
  if (attributes == nullptr) return {};
  const core::VariantSelector::AttributesBased selector =
      *attributes + extraAttributes.value_or(core::VariantSelector::AttributesBased::empty0());
  if (project.variants().empty()) return {};
  const core::Project::VariantChoice choice = project.variantFor(selector);
  if (choice.isLeft()) {
    // Extra attributes narrow the caller's request, so finding no match means there are no such
    // files. Without them the dependency itself cannot be matched, and that is an error.
    if (extraAttributes) return {};
    throw VariantSelectionFailure(choice.left());
  }
  const auto files = project.variantPublications().find(choice.right());
  // A chosen variant without a publication entry has no files, which is not treated as a failure.
  if (files == project.variantPublications().end()) return {};

  const core::Module& module = *dependency.module();
  const Version& version = project.actualVersion0();
  // The coordinates are checked before they become the directory against which the file URLs are
  // resolved.
  if (auto refusal = moduleRefusal(module, version.repr())) refuse(std::move(*refusal));
  const std::string directory = urlFor(moduleVersionPath(module, version), true);
  VariantFiles result;
  for (const core::VariantPublication& file : files->second) {
    result.emplace_back(file, Artifact::apply(resolvedFileUrl(root_, directory, file.url, module)));
  }
  return result;
}

}  // namespace dirizada::maven
