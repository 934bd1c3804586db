// Equality, hash and text form of the front end's records, in one table:
// for each record a value, the same value built again (equal, with an equal
// hash, also where a field hashes by identity), and the value with one field
// changed (unequal, its text showing the field at its place, secrets masked).

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dirizada/artifacts.h"
#include "dirizada/fetch.h"
#include "dirizada/maven/maven_repository.h"
#include "dirizada/params/mirror.h"
#include "dirizada/params/resolution_params.h"
#include "dirizada/resolve.h"
#include "support/memory_repository.h"
#include "support/temp_dir.h"

namespace dirizada {
namespace {

using params::ResolutionParams;
using testing_support::dependency;
using testing_support::module;

// What a record's operations show for a value, for it built again and for
// it with one field changed.
struct Seen {
  bool equalToItsCopy;
  bool hashesLikeItsCopy;
  bool unequalWhenChanged;
  std::string text;
  std::string changedText;
};

template <class Record>
Seen see(const std::function<Record()>& make, const std::function<Record(const Record&)>& change) {
  const Record value = make();
  const Record copy = make();
  const Record changed = change(make());
  return {value == copy, value.hashCode() == copy.hashCode(), !(changed == value), value.toString(),
          changed.toString()};
}

struct RecordCase {
  std::string field;  // record.field
  Seen seen;
  std::string shows;  // in the changed text only, at the field's place
};

constexpr const char* kSecret = "s3cret";

TEST(FrontEndRecords, EqualityHashAndTextForm) {
  testing_support::TempDir dir;
  const cache::FileCache cache = cache::FileCache::apply(dir / "cache");
  const auto withParams = [](auto edit) {
    return [edit](const Resolve& resolve) {
      ResolutionParams::Fields fields = resolve.fields().resolutionParams.fields();
      edit(fields);
      return resolve.withResolutionParams(ResolutionParams(std::move(fields)));
    };
  };
  const auto withFields = [](auto edit) {
    return [edit](const Resolve& resolve) {
      Resolve::Fields fields = resolve.fields();
      edit(fields);
      return resolve.withFields(std::move(fields));
    };
  };
  const auto withArtifactsFields = [](auto edit) {
    return [edit](const Artifacts& artifacts) {
      Artifacts::Fields fields = artifacts.fields();
      edit(fields);
      return artifacts.withFields(std::move(fields));
    };
  };
  const auto through = std::make_shared<const std::function<Resolve::ResolutionTask(const Resolve::ResolutionTask&)>>(
      [](const Resolve::ResolutionTask& task) { return task; });
  const auto render = std::make_shared<const std::function<std::string(const core::Module&, const std::string&)>>(
      [](const core::Module&, const std::string& version) { return version; });
  const auto transform =
      std::make_shared<const std::function<std::vector<Artifacts::Entry>(const std::vector<Artifacts::Entry>&)>>(
          [](const std::vector<Artifacts::Entry>& entries) { return entries; });
  // Built afresh each time: equal by value, never the same object.
  const auto securedRepository = [] {
    return maven::MavenRepository::apply(
        maven::MavenRepository::Fields{"https://repo.example/maven", util::Authentication("ann", kSecret)});
  };
  const auto mirror = [] { return params::Mirror::parse("https://mirror.example=https://repo.example").right(); };
  const auto securedArtifact = [] { return util::Artifact::apply("https://ann:s3cret@repo.example/a/a-1.jar"); };
  const auto detailed = [&] {
    return Artifacts::Result::Detailed{
        dependency("a", "1"),
        core::Publication::apply("a", core::Type("jar"), core::Extension("jar"), core::Classifier("")),
        securedArtifact(), dir / "a-1.jar"};
  };
  const auto makeResolve = [&] { return Resolve::apply(cache); };
  const auto makeArtifacts = [&] { return Artifacts::apply(cache); };
  const auto makeFetch = [&] { return Fetch::apply(cache); };
  const auto makeArtifactsResult = [] { return Artifacts::Result{}; };
  const auto makeFetchResult = [] { return Fetch::Result{core::Resolution::apply(), {}, {}}; };
  const auto resolveCase = [&](std::string field, std::function<Resolve(const Resolve&)> change, std::string shows) {
    return RecordCase{"Resolve." + field, see<Resolve>(makeResolve, change), std::move(shows)};
  };
  const auto artifactsCase = [&](std::string field, std::function<Artifacts(const Artifacts&)> change,
                                 std::string shows) {
    return RecordCase{"Artifacts." + field, see<Artifacts>(makeArtifacts, change), std::move(shows)};
  };

  const std::vector<RecordCase> cases = {
      resolveCase(
          "cache", [&](const Resolve& r) { return r.withCache(cache::FileCache::apply(dir / "other")); },
          "Resolve(FileCache(" + (dir / "other").string() + ", "),
      resolveCase(
          "dependencies", [&](const Resolve& r) { return r.withDependencies({dependency("a", "1")}); },
          ", List(" + dependency("a", "1")->toString() + "), "),
      resolveCase(
          "repositories", [&](const Resolve& r) { return r.withRepositories({securedRepository()}); },
          ", List(MavenRepository(https://repo.example/maven, "),
      resolveCase("mirrorConfFiles", withFields([](Resolve::Fields& f) {
                    f.mirrorConfFiles = {{"/etc/mirrors.properties", true}};
                  }),
                  ", List(MirrorConfFile(/etc/mirrors.properties, true)), "),
      resolveCase("mirrors", withFields([&](Resolve::Fields& f) { f.mirrors = {mirror()}; }),
                  ", List(" + mirror()->toString() + "), ResolutionParams("),
      resolveCase("resolutionParams", withParams([](ResolutionParams::Fields& f) { f.maxIterations = 7; }),
                  "ResolutionParams(false, 7, "),
      resolveCase("throughOpt", withFields([&](Resolve::Fields& f) { f.throughOpt = through; }),
                  "), Some(<function1>), None, None, "),
      resolveCase("initialResolution",
                  withFields([](Resolve::Fields& f) { f.initialResolution = core::Resolution::apply(); }),
                  ", None, None, Some(Resolution("),
      resolveCase("confFiles", withFields([](Resolve::Fields& f) { f.confFiles = {"/etc/dirizada.json"}; }),
                  ", List(/etc/dirizada.json), true, "),
      resolveCase("preferConfFileDefaultRepositories",
                  withFields([](Resolve::Fields& f) { f.preferConfFileDefaultRepositories = false; }),
                  ", List(), false, None, "),
      resolveCase("bomModuleVersions", withFields([](Resolve::Fields& f) {
                    f.bomModuleVersions = {{module("bom"), "2.0"}};
                  }),
                  ", List((org:bom,2.0)), "),
      resolveCase("gradleModuleSupport", withFields([](Resolve::Fields& f) { f.gradleModuleSupport = true; }),
                  ", Some(true), Task)"),

      resolveCase("resolutionParams.forceVersion0", withParams([](ResolutionParams::Fields& f) {
                    f.forceVersion0 = {{module("x"), version::VersionConstraint::apply("1.2")}};
                  }),
                  "ResolutionParams(false, 200, Map(org:x -> "),
      resolveCase("resolutionParams.profiles", withParams([](ResolutionParams::Fields& f) {
                    f.profiles = {"!p", "q"};
                  }),
                  ", Map(), Set(!p, q), None, "),
      resolveCase("resolutionParams.rules", withParams([](ResolutionParams::Fields& f) {
                    f.rules = {{std::make_shared<const params::rule::Strict>(
                                    std::vector<util::ModuleMatcher>{{"org", "*"}}, std::vector<util::ModuleMatcher>{},
                                    true, false, false),
                                params::rule::RuleResolution::Warn}};
                  }),
                  ", false, List((Strict("),
      resolveCase("resolutionParams.reconciliation0", withParams([](ResolutionParams::Fields& f) {
                    f.reconciliation0 = {
                        {util::ModuleMatchers{{}, {{"org", "*"}}, false}, version::ConstraintReconciliation::Strict}};
                  }),
                  ", List(), List((ModuleMatchers(List(), List(ModuleMatcher(org:*)), false),Strict)), List(), "),
      resolveCase("resolutionParams.exclusions", withParams([](ResolutionParams::Fields& f) {
                    f.exclusions = {{core::Organization("org"), core::ModuleName("x")}};
                  }),
                  ", Set((" + core::Organization("org").toString() + "," + core::ModuleName("x").toString() + ")), "),
      resolveCase("resolutionParams.jdkVersionOpt0",
                  withParams([](ResolutionParams::Fields& f) { f.jdkVersionOpt0 = version::Version("17"); }),
                  ", None, Some(Version(17)), true, true, "),
      resolveCase("resolutionParams.enableDependencyOverrides",
                  withParams([](ResolutionParams::Fields& f) { f.enableDependencyOverrides = false; }),
                  ", None, None, Some(false), None, None), "),
      resolveCase("resolutionParams.renderModuleVersion",
                  withParams([&](ResolutionParams::Fields& f) { f.renderModuleVersion = render; }),
                  ", None, Some(<function1>)), "),

      artifactsCase(
          "resolutions", [](const Artifacts& a) { return a.withResolutions({core::Resolution::apply()}); },
          ", List(Resolution("),
      artifactsCase("classifiers",
                    withArtifactsFields([](Artifacts::Fields& f) { f.classifiers = {core::Classifier("sources")}; }),
                    ", Set(" + core::Classifier("sources").toString() + "), None, None, "),
      artifactsCase("mainArtifactsOpt", withArtifactsFields([](Artifacts::Fields& f) { f.mainArtifactsOpt = false; }),
                    ", Set(), Some(false), None, "),
      artifactsCase("artifactTypesOpt", withArtifactsFields([](Artifacts::Fields& f) {
                      f.artifactTypesOpt = std::set<core::Type>{core::Type("*")};
                    }),
                    ", None, Some(Set(" + core::Type("*").toString() + ")), List(), "),
      artifactsCase("classpathOrder", withArtifactsFields([](Artifacts::Fields& f) { f.classpathOrder = false; }),
                    ", List(), List(), false, List(), "),
      artifactsCase("transformArtifacts0",
                    withArtifactsFields([&](Artifacts::Fields& f) { f.transformArtifacts0 = {transform}; }),
                    ", true, List(), List(<function1>), List(), "),

      RecordCase{"Artifacts.Result.fullDetailedArtifacts0",
                 see<Artifacts::Result>(makeArtifactsResult,
                                        [&](Artifacts::Result r) {
                                          r.fullDetailedArtifacts0 = {detailed()};
                                          return r;
                                        }),
                 "Result(List((" + dependency("a", "1")->toString() + ","},
      RecordCase{"Artifacts.Result.fullExtraArtifacts",
                 see<Artifacts::Result>(makeArtifactsResult,
                                        [&](Artifacts::Result r) {
                                          r.fullExtraArtifacts = {{securedArtifact(), std::nullopt}};
                                          return r;
                                        }),
                 "Result(List(), List((Artifact(https://ann:****@repo.example/a/a-1.jar, "},

      RecordCase{"Fetch.resolve",
                 see<Fetch>(makeFetch, [](const Fetch& f) { return f.withDependencies({dependency("a", "1")}); }),
                 ", List(" + dependency("a", "1")->toString() + "), "},
      RecordCase{"Fetch.artifacts",
                 see<Fetch>(makeFetch,
                            [](const Fetch& f) {
                              return Fetch(f.resolve(), f.artifacts().withResolutions({core::Resolution::apply()}));
                            }),
                 ", List(Resolution("},
      RecordCase{
          "Fetch.fetchCacheOpt",
          see<Fetch>(makeFetch, [&](const Fetch& f) { return Fetch(f.resolve(), f.artifacts(), dir / "fetched"); }),
          ", Task), Some(" + (dir / "fetched").string() + "))"},

      RecordCase{"Fetch.Result.resolution",
                 see<Fetch::Result>(makeFetchResult,
                                    [](Fetch::Result r) {
                                      r.resolution = r.resolution.withRootDependencies({dependency("a", "1")});
                                      return r;
                                    }),
                 "Result(Resolution(List(" + dependency("a", "1")->toString() + ")"},
      RecordCase{"Fetch.Result.fullDetailedArtifacts",
                 see<Fetch::Result>(makeFetchResult,
                                    [&](Fetch::Result r) {
                                      r.fullDetailedArtifacts = {detailed()};
                                      return r;
                                    }),
                 ", List((" + dependency("a", "1")->toString() + ","},
      RecordCase{"Fetch.Result.fullExtraArtifacts",
                 see<Fetch::Result>(makeFetchResult,
                                    [&](Fetch::Result r) {
                                      r.fullExtraArtifacts = {{securedArtifact(), dir / "a-1.jar"}};
                                      return r;
                                    }),
                 ", List((Artifact(https://ann:****@repo.example/a/a-1.jar, "},
  };

  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.field);
    // "Resolve.cache" prints as "Resolve(…)", "Fetch.Result.resolution" as "Result(…)".
    const std::string record =
        c.field.find(".Result.") != std::string::npos ? "Result" : c.field.substr(0, c.field.find('.'));
    EXPECT_TRUE(c.seen.equalToItsCopy);
    EXPECT_TRUE(c.seen.hashesLikeItsCopy);
    EXPECT_TRUE(c.seen.unequalWhenChanged);
    EXPECT_TRUE(c.seen.text.starts_with(record + "(")) << c.seen.text;
    EXPECT_NE(c.seen.changedText.find(c.shows), std::string::npos) << c.seen.changedText;
    EXPECT_EQ(c.seen.text.find(c.shows), std::string::npos) << c.seen.text;
    EXPECT_EQ(c.seen.changedText.find(kSecret), std::string::npos) << c.seen.changedText;
  }
}

TEST(FrontEndRecords, DefaultParametersPrintEveryFieldInOrder) {
  EXPECT_EQ(ResolutionParams::apply().toString(),
            "ResolutionParams(false, 200, Map(), Map(), Set(), None, None, false, List(), List(), List(), Set(), "
            "None, None, true, true, " +
                core::Configuration::defaultRuntime.toString() + ", None, None, None, None, None, None)");
}

}  // namespace
}  // namespace dirizada
