/*
 * Checks which files MavenRepositoryInternal names for a dependency and which URLs it gives them.
 * artifacts() derives files from packaging, type, classifier and configuration, while
 * moduleArtifacts() takes them from the variant whose attributes match. Projects and dependencies
 * are built in memory and handed to one shared repository object, so nothing is fetched and the
 * results are plain values. Later tests drive snapshot names, refused path parts and unmatched
 * variants through the same two calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dirizada/core/variant_matcher.h"
#include "dirizada/maven/maven_repository_internal.h"
#include "dirizada/maven/variant_selection_failure.h"
#include "platform/failure.h"

namespace dirizada::maven {
namespace {

using core::Classifier;
using core::Configuration;
using core::Extension;
using core::Publication;
using core::Type;
using version::Version;

// Built on first use and shared by the tests through a const reference, so no test can leave state
// behind for another.
const MavenRepositoryInternal& worker() {
  static const MavenRepositoryInternal repository("https://repo/m2", std::nullopt, std::nullopt, false);
  return repository;
}

std::shared_ptr<const core::Module> lib() {
  return core::Module::apply(core::Organization("org.acme"), core::ModuleName("lib"));
}

// Leaving packaging unset is not the same as "jar": the jar is then still listed, but as optional.
// The version ends up in both the directory and the file names.
core::Project project(std::optional<std::string> packaging, std::string version = "1.0") {
  core::Project::Fields fields;
  fields.module = lib();
  fields.version0 = Version(std::move(version));
  if (packaging) fields.packagingOpt = Type(*packaging);
  return core::Project(std::move(fields));
}

// The extension is left empty so that it has to be derived from the type or the packaging. The
// constraint stays at 1.0 even for the snapshot project below, since the URLs follow the project's
// version and not the constraint.
std::shared_ptr<const core::Dependency> dependency(core::VariantSelector selector, std::string name = "",
                                                   std::string type = "", std::string classifier = "") {
  core::Dependency::Fields fields{lib(), version::VersionConstraint::apply("1.0")};
  fields.variantSelector = std::move(selector);
  fields.publication =
      Publication::apply(std::move(name), Type(std::move(type)), Extension(""), Classifier(std::move(classifier)));
  return core::Dependency::apply(std::move(fields));
}

core::VariantSelector configuration(const std::string& name) {
  return core::VariantSelector::ConfigurationBased{Configuration(name)};
}

// "name:type:ext:classifier" and "?" when optional, then the file name of the URL.
std::vector<std::string> describe(const MavenRepositoryInternal::Publications& publications) {
  std::vector<std::string> lines;
  for (const auto& [publication, artifact] : publications) {
    // An optional tests jar reads "lib:test-jar:jar:tests? lib-1.0-tests.jar". If a URL had no
    // slash, rfind would give npos, npos + 1 wraps to 0, and the whole URL would be printed.
    lines.push_back(publication->name() + ":" + publication->type().value() + ":" + publication->ext().value() + ":" +
                    publication->classifier().value() + (artifact.optional ? "?" : "") + " " +
                    artifact.url.substr(artifact.url.rfind('/') + 1));
  }
  return lines;
}

// With no type given, the packaging decides: jar gives one required file, pom gives the pom and an
// optional jar, and no packaging gives only an optional jar. The test configuration adds an
// optional tests jar to these. An explicit type replaces the packaging's file, and an explicit
// classifier overrides the one the type implies, as test-jar with "sources" shows.
TEST(MavenArtifactsTest, PublicationsOfPackagingDependencyTestFlagAndClassifiers) {
  using Lines = std::vector<std::string>;
  const struct {
    std::string what;
    std::optional<std::string> packaging;
    std::string selector;
    std::string name, type, classifier;
    // Without a value the dependency's own files are listed. With a list only the named
    // classifiers are, and an empty classifier in the list stands for the own files again. Repeats
    // are kept: two empty classifiers give the jar twice.
    std::optional<std::vector<Classifier>> classifiers;
    Lines expected;
  } cases[] = {
      {"jar packaging", "jar", "compile", "", "", "", std::nullopt, {"lib:jar:jar: lib-1.0.jar"}},
      {"pom packaging",
       "pom",
       "compile",
       "",
       "",
       "",
       std::nullopt,
       {"lib:pom:pom: lib-1.0.pom", "lib:jar:jar:? lib-1.0.jar"}},
      {"no packaging", std::nullopt, "", "", "", "", std::nullopt, {"lib:jar:jar:? lib-1.0.jar"}},
      {"bundle packaging", "bundle", "compile", "", "", "", std::nullopt, {"lib:bundle:jar: lib-1.0.jar"}},
      {"test configuration",
       "pom",
       "test",
       "",
       "",
       "",
       std::nullopt,
       {"lib:pom:pom: lib-1.0.pom", "lib:jar:jar:? lib-1.0.jar", "lib:test-jar:jar:tests? lib-1.0-tests.jar"}},
      {"test configuration, jar packaging",
       "jar",
       "test",
       "",
       "",
       "",
       std::nullopt,
       {"lib:jar:jar: lib-1.0.jar", "lib:test-jar:jar:tests? lib-1.0-tests.jar"}},
      {"test-jar type",
       "jar",
       "compile",
       "",
       "test-jar",
       "",
       std::nullopt,
       {"lib:test-jar:jar:tests lib-1.0-tests.jar"}},
      {"test-jar type with a classifier",
       "jar",
       "compile",
       "",
       "test-jar",
       "sources",
       std::nullopt,
       {"lib:test-jar:jar:sources lib-1.0-sources.jar"}},
      {"publication name", "jar", "compile", "other", "jar", "", std::nullopt, {"other:jar:jar: lib-1.0.jar"}},
      {"sources requested",
       "jar",
       "compile",
       "",
       "",
       "",
       std::vector<Classifier>{Classifier::sources},
       {"lib:src:jar:sources? lib-1.0-sources.jar"}},
      {"unknown classifier requested",
       "jar",
       "compile",
       "",
       "",
       "",
       std::vector<Classifier>{Classifier("natives")},
       {"lib:jar:jar:natives? lib-1.0-natives.jar"}},
      {"own files then sources",
       "jar",
       "compile",
       "",
       "",
       "",
       std::vector<Classifier>{Classifier::empty, Classifier::sources},
       {"lib:jar:jar: lib-1.0.jar", "lib:src:jar:sources? lib-1.0-sources.jar"}},
      {"own classifier twice",
       "jar",
       "compile",
       "",
       "",
       "",
       std::vector<Classifier>{Classifier::empty, Classifier::empty},
       {"lib:jar:jar: lib-1.0.jar", "lib:jar:jar: lib-1.0.jar"}},
      // The packaging's own file (classifier "client", extension "jar") names the type.
      {"packaging naming a classified file",
       "ejb-client",
       "compile",
       "",
       "",
       "",
       std::vector<Classifier>{Classifier("client")},
       {"lib:ejb-client:jar:client? lib-1.0-client.jar"}},
  };
  for (const auto& c : cases) {
    // An empty selector column means the empty configuration constant; the other rows name their
    // configuration.
    const auto dep =
        dependency(c.selector.empty() ? core::VariantSelector::emptyConfiguration() : configuration(c.selector), c.name,
                   c.type, c.classifier);
    EXPECT_EQ(describe(worker().artifacts(*dep, project(c.packaging), c.classifiers)), c.expected) << c.what;
  }
}

TEST(MavenArtifactsTest, AnArtifactCarriesChecksumsSignatureAndThePom) {
  const auto publications = worker().artifacts(*dependency(configuration("compile")), project("jar"), std::nullopt);
  ASSERT_EQ(publications.size(), 1u);
  const util::Artifact& jar = publications[0].second;
  EXPECT_EQ(jar.url, "https://repo/m2/org/acme/lib/1.0/lib-1.0.jar");
  // Checksum URLs are the file's URL plus a suffix, keyed by algorithm name.
  EXPECT_EQ(jar.checksumUrls,
            (std::map<std::string, std::string>{
                {"MD5", jar.url + ".md5"}, {"SHA-1", jar.url + ".sha1"}, {"SHA-256", jar.url + ".sha256"}}));
  // A release is not expected to change; the snapshot test below checks the opposite.
  EXPECT_FALSE(jar.changing);
  EXPECT_FALSE(jar.optional);
  // The jar is required while its signature and its pom are optional, so a repository lacking
  // either can still serve the jar.
  EXPECT_TRUE(jar.extra.at("sig").optional);
  const util::Artifact& pom = jar.extra.at("metadata");
  EXPECT_EQ(pom.url, "https://repo/m2/org/acme/lib/1.0/lib-1.0.pom");
  EXPECT_TRUE(pom.optional);
  // The attached pom carries a signature of its own, named after the pom's URL and not the jar's.
  EXPECT_EQ(pom.extra.at("sig").url, pom.url + ".asc");
}

TEST(MavenArtifactsTest, ATimestampedSnapshotNamesItsFilesByTheMatchingEntry) {
  core::SnapshotVersioning versioning;
  // Each entry has a different build number, 7, 8 and 9, so taking the version of the wrong
  // classifier or extension shows in the file name.
  versioning.snapshotVersions = {
      {Classifier::empty, Extension::pom, Version("1.0-20240102.030405-7"), std::nullopt},
      {Classifier::empty, Extension::jar, Version("1.0-20240102.030405-8"), std::nullopt},
      {Classifier::tests, Extension::jar, Version("1.0-20240102.030405-9"), std::nullopt},
  };
  const core::Project snapshot = project("jar", "1.0-SNAPSHOT").withSnapshotVersioning(versioning);
  const auto publications = worker().artifacts(*dependency(configuration("test")), snapshot, std::nullopt);
  ASSERT_EQ(publications.size(), 2u);
  // The directory keeps 1.0-SNAPSHOT and only the file name takes the timestamped version.
  EXPECT_EQ(publications[0].second.url, "https://repo/m2/org/acme/lib/1.0-SNAPSHOT/lib-1.0-20240102.030405-8.jar");
  EXPECT_EQ(publications[1].second.url,
            "https://repo/m2/org/acme/lib/1.0-SNAPSHOT/lib-1.0-20240102.030405-9-tests.jar");
  EXPECT_TRUE(publications[0].second.changing);
  // The attached pom looks up its own entry, build 7, even though it hangs off the jar of build 8.
  EXPECT_EQ(publications[0].second.extra.at("metadata").url,
            "https://repo/m2/org/acme/lib/1.0-SNAPSHOT/lib-1.0-20240102.030405-7.pom");
}

TEST(MavenArtifactsTest, RelocatedProjectsAndVariantSelectedOnesHaveNoPomFiles) {
  EXPECT_TRUE(worker()
                  .artifacts(*dependency(configuration("compile")), core::Project([] {
                    // A project is changed by copying its fields, setting the flag and building a
                    // new one; the lambda runs at once to do this within the expression.
                    auto fields = project("jar").fields();
                    fields.relocated = true;
                    return fields;
                  }()),
                             std::nullopt)
                  .empty());
  // A variant on the project together with an attribute-based selector leaves the files to
  // moduleArtifacts(), so artifacts() gives none. The same selector on a project without variants
  // falls back to the packaging's jar, as the last check shows.
  const core::Project withVariants = project(std::nullopt).withVariants({{{"runtime"}, {}}});
  const auto attributes = dependency(core::VariantSelector::AttributesBased::empty0());
  EXPECT_TRUE(worker().artifacts(*attributes, withVariants, std::nullopt).empty());
  EXPECT_EQ(describe(worker().artifacts(*attributes, project("jar"), std::nullopt)),
            (std::vector<std::string>{"lib:jar:jar: lib-1.0.jar"}));
}

// Classifier, type and version all become parts of the path, so each is checked. The type counts
// because an unlisted type such as "a/b" also serves as the file extension.
TEST(MavenArtifactsTest, RefusedNamesRaiseBeforeAnyUrlIsBuilt) {
  const struct {
    std::string type, classifier;
    std::optional<std::vector<Classifier>> classifiers;
  } cases[] = {
      {"", "../../x", std::nullopt},
      {"a/b", "", std::nullopt},
      {"", "", std::vector<Classifier>{Classifier("x?y")}},
  };
  for (const auto& c : cases) {
    EXPECT_THROW(worker().artifacts(*dependency(configuration("compile"), "", c.type, c.classifier), project("jar"),
                                    c.classifiers),
                 platform::Failure)
        << c.type << c.classifier;
  }
  // Here the version itself would be a directory name, and ".." is refused as such.
  EXPECT_THROW(worker().artifacts(*dependency(configuration("compile")), project("jar", ".."), std::nullopt),
               platform::Failure);
}

// Both maps use the key runtimeElements: the attributes decide which variant is chosen, and the
// files are then looked up under the same name.
core::Project variantProject(std::vector<core::VariantPublication> files) {
  core::VariantAttributeMap attributes{{"org.gradle.usage", "java-runtime"}};
  return project(std::nullopt)
      .withVariants({{{"runtimeElements"}, attributes}})
      .withVariantPublications({{{"runtimeElements"}, std::move(files)}});
}

core::VariantSelector::AttributesBased usage(const std::string& value) {
  core::VariantSelector::AttributesBased::Matchers matchers;
  matchers.insert(core::VariantMatcher::fromString("org.gradle.usage", value));
  return core::VariantSelector::AttributesBased(std::move(matchers));
}

// Matches the one variant that variantProject() creates, so a failure in tests using it concerns
// the files and not the choice of variant.
core::VariantSelector::AttributesBased runtimeSelector() { return usage("java-runtime"); }

TEST(MavenArtifactsTest, VariantFilesResolveAgainstTheVersionDirectory) {
  // The four URLs are a plain name, an absolute URL kept as it is, a relative one that turns
  // 1.0/../1.1 into 1.1, and a percent-encoded name that must not be decoded or encoded again.
  const core::Project gradle = variantProject({{"lib-1.0.jar", "lib-1.0.jar"},
                                               {"extra.jar", "https://cdn.example/x/extra.jar"},
                                               {"sibling.jar", "../1.1/lib-1.1.jar"},
                                               {"spaced.jar", "d%C3%A9j%C3%A0.jar"}});
  const auto files = worker().moduleArtifacts(*dependency(runtimeSelector()), gradle, std::nullopt);
  std::vector<std::string> urls;
  for (const auto& [file, artifact] : files) {
    urls.push_back(artifact.url);
    // Files listed by a variant are required and come without derived checksum URLs, unlike those
    // of artifacts().
    EXPECT_TRUE(artifact.checksumUrls.empty());
    EXPECT_FALSE(artifact.optional);
  }
  EXPECT_EQ(urls,
            (std::vector<std::string>{"https://repo/m2/org/acme/lib/1.0/lib-1.0.jar", "https://cdn.example/x/extra.jar",
                                      "https://repo/m2/org/acme/lib/1.1/lib-1.1.jar",
                                      "https://repo/m2/org/acme/lib/1.0/d%C3%A9j%C3%A0.jar"}));
  // A configuration-based selector gets nothing here; its files come from artifacts().
  EXPECT_TRUE(worker().moduleArtifacts(*dependency(configuration("compile")), gradle, std::nullopt).empty());
}

// The version directory lies four levels below the root, so five or more steps up leave it.
// Encoded forms count as well: %2e is a dot, %2f a slash and %5c a backslash. An encoded slash is
// refused even when the path would stay inside, as a%2f..%2f..%2fx does, while the plain "../1.1/"
// of the previous test is accepted.
TEST(MavenArtifactsTest, VariantFilesThatLeaveTheRepositoryAreRefused) {
  for (const std::string url :
       {"../../../../../../etc/passwd", "//evil.example/x.jar", "%2e%2e/%2e%2e/%2E%2E/%2e%2e/%2e%2e/x",
        "a%2f..%2f..%2fx", "/etc/passwd", "..%5c..%5cx"}) {
    EXPECT_THROW(worker().moduleArtifacts(*dependency(runtimeSelector()), variantProject({{"f", url}}), std::nullopt),
                 platform::Failure)
        << url;
  }
}

TEST(MavenArtifactsTest, NoMatchingVariantRaisesUnlessExtraAttributesWereGiven) {
  const core::Project gradle = variantProject({{"lib-1.0.jar", "lib-1.0.jar"}});
  // Asks for a usage value the project's only variant does not have.
  const auto api = dependency(usage("native-link!"));
  EXPECT_THROW(worker().moduleArtifacts(*api, gradle, std::nullopt), VariantSelectionFailure);
  try {
    // Called a second time because EXPECT_THROW does not hand over the exception, whose text is
    // checked here by its start only.
    worker().moduleArtifacts(*api, gradle, std::nullopt);
  } catch (const VariantSelectionFailure& failure) {
    EXPECT_TRUE(failure.toString().starts_with("dirizada.error.VariantError$NoVariantFound: No variant found in "))
        << failure.toString();
  }
  // What counts is that extra attributes are given at all: even an empty set turns the failure
  // into an empty result.
  EXPECT_TRUE(worker().moduleArtifacts(*api, gradle, core::VariantSelector::AttributesBased::empty0()).empty());
}

}  // namespace
}  // namespace dirizada::maven
