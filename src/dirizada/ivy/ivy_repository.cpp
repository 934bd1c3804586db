/*
 * Turns pattern texts into an immutable repository value and uses it to locate, fetch and read
 * module descriptors. Pattern variables become a URL, the URL becomes an artifact with its side
 * files, and the fetched text is parsed into a project. Instances are made through one factory
 * that puts them under a shared pointer, which the descriptor lookup needs to hold on to its own
 * repository. The copying setters go through that factory too and leave the source object as it
 * was.
 */
#include "dirizada/ivy/ivy_repository.h"

#include <algorithm>
#include <map>
#include <utility>

#include "dirizada/core/xml/xml_tree_node.h"
#include "dirizada/ivy/ivy_xml.h"
#include "platform/record_text.h"

namespace dirizada::ivy {
namespace {

// Copies the attributes that lack the info prefix. The copy can only lose entries, so an equal
// size proves that nothing was dropped and the original pointer is returned. With two attributes,
// one of them prefixed, the sizes are 1 and 2 and a new module is built.
std::shared_ptr<const core::Module> withoutInfoAttributes(const std::shared_ptr<const core::Module>& module) {
  core::Module::AttributeMap kept;
  for (const auto& [key, value] : module->attributes()) {
    if (!key.starts_with(IvyXml::kInfoAttributePrefix)) kept.emplace(key, value);
  }
  return kept.size() == module->attributes().size() ? module : module->withAttributes(std::move(kept));
}

// Cleans the project's own module and the module of each dependency, keeping the dependencies'
// variants and order.
core::Project droppingInfoAttributes(const core::Project& project) {
  std::vector<core::Project::Entry> dependencies;
  dependencies.reserve(project.dependencies0().size());
  for (const auto& [variant, dependency] : project.dependencies0()) {
    dependencies.emplace_back(variant, dependency->withModule(withoutInfoAttributes(dependency->module())));
  }
  return project.withModule(withoutInfoAttributes(project.module())).withDependencies0(std::move(dependencies));
}

// The pattern of a text: parsed, its properties substituted, and with the
// default layout put in for "[defaultPattern]" when asked.
util::Either<std::string, Pattern> patternOf(std::string_view text, const IvyRepository::ParseOptions& options) {
  const auto parsed = PropertiesPattern::parse(text);
  if (parsed.isLeft()) return util::Left(parsed.left());
  auto pattern = parsed.right().substituteProperties(options.properties);
  // A failed substitution leaves here with its error, since the line below reads the right side.
  if (pattern.isLeft() || !options.substituteDefault) return pattern;
  return util::Right(pattern.right().substituteDefault());
}

}  // namespace

std::shared_ptr<const IvyRepository> IvyRepository::apply(Fields fields) {
  return std::make_shared<const IvyRepository>(BuildToken{}, std::move(fields));
}

std::shared_ptr<const IvyRepository> IvyRepository::fromPattern(Pattern pattern) {
  return apply(Fields{.pattern = std::move(pattern)});
}

// The artifact pattern is handled first, so its error is the one reported when both texts are bad.
// Both texts get the same properties and the same treatment of the default layout. ParseOptions
// has no counterpart for versionsCheckHasModule, which keeps its default of true.
util::Either<std::string, std::shared_ptr<const IvyRepository>> IvyRepository::parse(std::string_view pattern,
                                                                                     const ParseOptions& options) {
  auto artifactPattern = patternOf(pattern, options);
  if (artifactPattern.isLeft()) return util::Left(artifactPattern.left());
  // Stays empty without a metadata text, and metadataPattern() then falls back to the artifact
  // pattern.
  std::optional<Pattern> metadataPattern;
  if (options.metadataPattern) {
    auto parsed = patternOf(*options.metadataPattern, options);
    if (parsed.isLeft()) return util::Left(parsed.left());
    metadataPattern = parsed.right();
  }
  return util::Right(apply(Fields{.pattern = artifactPattern.right(),
                                  .metadataPatternOpt = std::move(metadataPattern),
                                  .changingOpt = options.changing,
                                  .withChecksums = options.withChecksums,
                                  .withSignatures = options.withSignatures,
                                  .withArtifacts = options.withArtifacts,
                                  .dropInfoAttributes = options.dropInfoAttributes,
                                  .authentication = options.authentication}));
}

bool IvyRepository::isSnapshot(const version::Version& version) { return version.repr().ends_with("SNAPSHOT"); }

IvyRepository::IvyRepository(BuildToken, Fields fields) : fields_(std::move(fields)) {}

const Pattern& IvyRepository::metadataPattern() const {
  return fields_.metadataPatternOpt ? *fields_.metadataPatternOpt : fields_.pattern;
}

std::shared_ptr<const IvyRepository> IvyRepository::withPattern(Pattern pattern) const {
  Fields fields = fields_;
  fields.pattern = std::move(pattern);
  return apply(std::move(fields));
}

std::shared_ptr<const IvyRepository> IvyRepository::withMetadataPatternOpt(std::optional<Pattern> pattern) const {
  Fields fields = fields_;
  fields.metadataPatternOpt = std::move(pattern);
  return apply(std::move(fields));
}

std::shared_ptr<const IvyRepository> IvyRepository::withAuthentication(
    std::optional<util::Authentication> authentication) const {
  Fields fields = fields_;
  fields.authentication = std::move(authentication);
  return apply(std::move(fields));
}

Pattern::Variables IvyRepository::variables(const core::Module& module, const std::optional<version::Version>& version,
                                            std::string_view type, std::string_view artifact, std::string_view ext,
                                            const std::optional<std::string>& classifier) const {
  const std::string& organization = module.organization().value();
  std::string orgPath = organization;
  // The organisation "org.typelevel" gives the orgPath "org/typelevel".
  std::replace(orgPath.begin(), orgPath.end(), '.', '/');
  Pattern::Variables variables = {
      {"organization", organization},    {"organisation", organization}, {"orgPath", std::move(orgPath)},
      {"module", module.name().value()}, {"type", std::string(type)},    {"artifact", std::string(artifact)},
      {"ext", std::string(ext)},
  };
  // Assigning rather than emplacing lets a module attribute replace a built-in variable of the
  // same name. The classifier and revision come afterwards, so when given they win over attributes
  // with those names.
  for (const auto& [key, value] : module.attributes()) variables.insert_or_assign(key, value);
  // An absent classifier leaves the variable undefined instead of mapping it to an empty text; the
  // same holds for the revision.
  if (classifier) variables.insert_or_assign("classifier", *classifier);
  if (version) variables.insert_or_assign("revision", version->repr());
  return variables;
}

util::Artifact IvyRepository::artifactFor(std::string url, bool changing, bool cacheErrors) const {
  std::map<std::string, util::Artifact> extra;
  if (cacheErrors) extra.emplace("cache-errors", util::Artifact::apply(""));
  return util::Artifact::apply(std::move(url))
      .withExtra(std::move(extra))
      .withChanging(changing)
      .withAuthentication(fields_.authentication);
}

// Each step takes the artifact returned by the one before it, so with both flags set the signature
// is added to an artifact that already has its checksums.
util::Artifact IvyRepository::withSideFiles(util::Artifact artifact) const {
  if (fields_.withChecksums) artifact = ArtifactExtensions::withDefaultChecksums(artifact);
  if (fields_.withSignatures) artifact = ArtifactExtensions::withDefaultSignature(artifact);
  return artifact;
}

IvyRepository::Found IvyRepository::find0(const std::shared_ptr<const core::Module>& module,
                                          const version::Version& version, const CacheFetch& fetch) const {
  const auto url =
      metadataPattern().substituteVariables(variables(*module, version, "ivy", "ivy", "xml", std::nullopt));
  if (url.isLeft()) return Found::fromEither(util::Left(url.left()));
  // An explicit changingOpt decides even for snapshots; without it "1.0-SNAPSHOT" counts as
  // changing and "1.0" does not.
  const util::Artifact artifact =
      withSideFiles(artifactFor(url.right(), fields_.changingOpt.value_or(isSnapshot(version)), false));

  // The continuation holds this pointer, so the repository stays alive until the fetched text is
  // handled. The same pointer goes into the result as the project's source.
  std::shared_ptr<const IvyRepository> self = std::static_pointer_cast<const IvyRepository>(shared_from_this());
  return fetch(artifact).flatMap([self, version](const std::string& text) {
    const auto root = core::xml::xmlParseDom(text);
    if (root.isLeft()) return Found::fromEither(util::Left(root.left()));
    // Well-formed XML with another root element is reported as a missing definition, before the
    // project reader looks for its children.
    if (root.right()->label() != "ivy-module") {
      return Found::fromEither(util::Left(std::string("Module definition not found")));
    }
    auto project = IvyXml::project(*root.right());
    if (project.isLeft()) return Found::fromEither(util::Left(project.left()));
    core::Project read = self->fields_.dropInfoAttributes ? droppingInfoAttributes(project.right()) : project.right();
    // The requested version is recorded beside the descriptor's own revision, which stays in
    // version0. Artifact URLs are later filled from the actual version, so they follow what was
    // asked for even if the descriptor states another revision.
    return Found::point(
        core::CachedProject{self, std::make_shared<const core::Project>(read.withActualVersionOpt0(version))});
  });
}

std::string IvyRepository::toString() const {
  const Fields& f = fields_;
  return "IvyRepository(" + f.pattern.toString() + ", " + platform::textOf(f.metadataPatternOpt) + ", " +
         platform::textOf(f.changingOpt) + ", " + platform::textOf(f.withChecksums) + ", " +
         platform::textOf(f.withSignatures) + ", " + platform::textOf(f.withArtifacts) + ", " +
         platform::textOf(f.dropInfoAttributes) + ", " + platform::textOf(f.authentication) + ", " +
         platform::textOf(f.versionsCheckHasModule) + ")";
}

}  // namespace dirizada::ivy
