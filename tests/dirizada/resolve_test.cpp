// The resolution request: parameters into the first state, the run over a
// repository, validation joining every kind of error, and the rules.

#include "dirizada/resolve.h"

#include <gtest/gtest.h>

#include "dirizada/failures.h"
#include "dirizada/maven/maven_repository.h"
#include "dirizada/version/version_parse.h"
#include "platform/file_uri.h"
#include "platform/properties.h"
#include "support/memory_repository.h"
#include "support/temp_dir.h"

namespace dirizada {
namespace {

using params::ResolutionParams;
using testing_support::compileEntry;
using testing_support::dependency;
using testing_support::module;
using testing_support::pom;

core::Resolution initialOf(const ResolutionParams::Fields& fields, std::vector<Resolve::DependencyPtr> roots = {}) {
  return Resolve::initialResolution(roots, ResolutionParams(fields), std::nullopt, nullptr, {});
}

TEST(InitialResolutionTest, DefaultParametersReachTheEngine) {
  const auto root = dependency("app", "1.0");
  const core::Resolution state = initialOf({}, {root});
  EXPECT_EQ(state.rootDependencies(), core::Resolution::DependencyList{root});
  EXPECT_TRUE(state.forceVersions0().empty());
  EXPECT_FALSE(state.reconciliation0());
  EXPECT_FALSE(state.userActivations());
  EXPECT_FALSE(state.mapDependencies());
  EXPECT_TRUE(state.boms().empty());
  EXPECT_EQ(state.osInfo(), core::Activation::Os::fromProperties(platform::Properties::process().all()));
  const auto javaVersion = platform::Properties::process().get("java.version");
  ASSERT_TRUE(javaVersion);
  EXPECT_EQ(state.jdkVersion0(), version::VersionParse::version(*javaVersion));
  EXPECT_EQ(state.defaultConfiguration(), core::Configuration::defaultRuntime);
  EXPECT_EQ(
      state.defaultVariantAttributes(),
      *core::VariantSelector::ConfigurationBased{core::Configuration::defaultRuntime}.equivalentAttributesSelector());
  EXPECT_FALSE(state.keepProvidedDependencies());
  EXPECT_FALSE(state.forceDepMgmtVersions());
  EXPECT_TRUE(state.enableDependencyOverrides());
  ASSERT_TRUE(state.filter());
  EXPECT_FALSE((*state.filter())(*root->withOptional(true)));
  EXPECT_TRUE((*state.filter())(*root));
}

TEST(InitialResolutionTest, OptionsBecomeEngineSettings) {
  struct Case {
    const char* name;
    ResolutionParams::Fields fields;
    std::vector<std::string> forcedModules;
  };
  const auto ruvov = [](const char* version, bool typelevel = false) {
    ResolutionParams::Fields fields;
    fields.ruvovVersionOpt0 = version::VersionConstraint::apply(version);
    fields.typelevel = typelevel;
    return fields;
  };
  const std::vector<Case> cases = {
      {"two",
       ruvov("2.13.16"),
       {"org.ruvov-lang:ruvov-compiler", "org.ruvov-lang:ruvov-library", "org.ruvov-lang:ruvov-reflect",
        "org.ruvov-lang:ruvovp"}},
      {"three", ruvov("3.3.6"), {"org.ruvov-lang:ruvov3-compiler_3", "org.ruvov-lang:ruvov3-library_3"}},
      {"typelevel",
       ruvov("2.13.16", true),
       {"org.typelevel:ruvov-compiler", "org.typelevel:ruvov-library", "org.typelevel:ruvov-reflect",
        "org.typelevel:ruvovp"}},
  };
  for (const auto& testCase : cases) {
    const core::Resolution state = initialOf(testCase.fields);
    std::vector<std::string> forced;
    for (const auto& [forcedModule, constraint] : state.forceVersions0()) {
      forced.push_back(forcedModule->repr());
      EXPECT_EQ(constraint, *testCase.fields.ruvovVersionOpt0) << testCase.name;
    }
    std::sort(forced.begin(), forced.end());
    EXPECT_EQ(forced, testCase.forcedModules) << testCase.name;
    EXPECT_TRUE(state.mapDependencies()) << testCase.name;
  }
}

TEST(InitialResolutionTest, LanguageEntryReplacesAForcedVersionOnlyWhenForcing) {
  const auto library = core::Module::apply(core::Organization("org.ruvov-lang"), core::ModuleName("ruvov-library"));
  ResolutionParams::Fields fields;
  fields.forceVersion0 = {{library, version::VersionConstraint::apply("2.12.0")}};
  EXPECT_EQ(initialOf(fields).forceVersions0().at(library).asString(), "2.12.0");
  fields.ruvovVersionOpt0 = version::VersionConstraint::apply("2.13.16");
  EXPECT_EQ(initialOf(fields).forceVersions0().at(library).asString(), "2.13.16");
  fields.forceRuvovVersionOpt = false;
  EXPECT_EQ(initialOf(fields).forceVersions0().at(library).asString(), "2.12.0");
}

TEST(InitialResolutionTest, ProfilesReconciliationAndOs) {
  ResolutionParams::Fields fields;
  fields.profiles = {"dev", "!test", "!"};
  fields.reconciliation0 = {
      {util::ModuleMatchers{{}, {{"org", "*"}}, false}, version::ConstraintReconciliation::Strict}};
  fields.useSystemOsInfo = false;
  fields.useSystemJdkVersion = false;
  const core::Resolution state = initialOf(fields);
  EXPECT_EQ(state.userActivations(), (std::map<std::string, bool>{{"", false}, {"dev", true}, {"test", false}}));
  ASSERT_TRUE(state.reconciliation0());
  EXPECT_EQ((*state.reconciliation0())(module("lib")), version::ConstraintReconciliation::Default);
  EXPECT_EQ(state.osInfo(), core::Activation::Os::empty());
  EXPECT_FALSE(state.jdkVersion0());
}

TEST(ResolutionParamsTest, DerivedValues) {
  const ResolutionParams defaults = ResolutionParams::apply();
  EXPECT_FALSE(defaults.doForceRuvovVersion());
  EXPECT_FALSE(defaults.doOverrideFullSuffix());
  EXPECT_TRUE(defaults.actualReconciliation().empty());
  EXPECT_TRUE(defaults.actualRules().empty());

  ResolutionParams::Fields fields;
  const util::ModuleMatchers matchers{{}, {{"org", "*"}}, false};
  fields.reconciliation0 = {{matchers, version::ConstraintReconciliation::SemVer},
                            {matchers, version::ConstraintReconciliation::Default},
                            {matchers, version::ConstraintReconciliation::Strict}};
  const ResolutionParams params(fields);
  for (const auto& [_, strategy] : params.actualReconciliation()) {
    EXPECT_EQ(strategy, version::ConstraintReconciliation::Default);
  }
  ASSERT_EQ(params.actualRules().size(), 2u);
  EXPECT_TRUE(params.actualRules()[0].first->semVer());
  EXPECT_FALSE(params.actualRules()[1].first->semVer());
  EXPECT_EQ(&params.actualRules(), &params.actualRules());

  EXPECT_EQ(ResolutionParams(fields), params);
  fields.renderModuleVersion =
      std::make_shared<const std::function<std::string(const core::Module&, const std::string&)>>(
          [](const core::Module&, const std::string& version) { return version; });
  EXPECT_FALSE(ResolutionParams(fields) == params);
}

// A request over an in-memory repository; the cache is never asked.
class ResolveRunTest : public ::testing::Test {
 protected:
  ResolveRunTest() : repository_(std::make_shared<testing_support::MemoryRepository>("memory")) {}

  Resolve request(std::vector<Resolve::DependencyPtr> roots, ResolutionParams::Fields fields = {}) const {
    return Resolve::apply(cache::FileCache::apply(cacheDir_.path()))
        .withDependencies(std::move(roots))
        .withRepositories({repository_})
        .withResolutionParams(ResolutionParams(std::move(fields)));
  }
  static std::string retained(const core::Resolution& resolution, const std::string& name) {
    return resolution.retainedVersions().at(module(name)).repr();
  }

  testing_support::TempDir cacheDir_;
  std::shared_ptr<testing_support::MemoryRepository> repository_;
};

TEST_F(ResolveRunTest, ResolvesAndReportsWhatIsMissing) {
  repository_->add(
      pom("app", "1.0", {compileEntry(dependency("lib", "1.0")), compileEntry(dependency("gone", "1.0"))}));
  repository_->add(pom("lib", "1.0"));
  const auto outcome = ResolveTaskOps(request({dependency("app", "1.0")})).either(platform::ExecutionContext::global());
  ASSERT_TRUE(outcome.isLeft());
  const auto* missing = dynamic_cast<const error::ResolutionError::CantDownloadModule*>(outcome.left().get());
  ASSERT_NE(missing, nullptr) << outcome.left()->toString();
  EXPECT_EQ(missing->module(), module("gone"));

  repository_->add(pom("gone", "1.0"));
  const auto resolved =
      ResolveTaskOps(request({dependency("app", "1.0")})).either(platform::ExecutionContext::global());
  ASSERT_TRUE(resolved.isRight()) << resolved.left()->toString();
  EXPECT_EQ(retained(resolved.right(), "lib"), "1.0");
}

// A coordinate that would act as a path is refused with one error naming
// the project that declares it, whether it is written so or becomes so
// once its properties are substituted; never raised out of the resolution.
TEST_F(ResolveRunTest, ACoordinateThatActsAsAPathIsTheDeclaringProjectsError) {
  const std::string escaping = "1%2F..%2F..%2F..%2F..%2Foutside";
  const struct {
    const char* name;
    std::string properties;
    std::string artifactId;
    std::string version;
    std::string refused;
    // Whether the parent declares the dependency, with a plain value of the property.
    bool inherited = false;
  } cases[] = {
      {"an encoded separator written", "", "lib", escaping, escaping + " contains invalid '/'"},
      {"an encoded separator through a property", "<v>" + escaping + "</v>", "lib", "${v}",
       escaping + " contains invalid '/'"},
      {"a separator written", "", "lib", "1/../../x", "1/../../x contains invalid '/'"},
      {"a separator through a property", "<v>1/../../x</v>", "lib", "${v}", "1/../../x contains invalid '/'"},
      {"a backslash through a property", "<v>1\\x</v>", "lib", "${v}", "1\\x contains invalid '\\'"},
      {"a parent directory through a property", "<v>..</v>", "lib", "${v}", ".. contains invalid '..'"},
      {"a control character through a property", "<v>1&#9;2</v>", "lib", "${v}", "contains invalid 'U+0009'"},
      {"a separator in a name through a property", "<a>x/../y</a>", "${a}", "1", "x/../y contains invalid '/'"},
      {"a separator through a property, in a dependency of the parent", "<v>1/../../x</v>", "lib", "${v}",
       "1/../../x contains invalid '/'", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir dir;
    const std::string dependencies = "<dependencies><dependency><groupId>org</groupId><artifactId>" + c.artifactId +
                                     "</artifactId><version>" + c.version + "</version></dependency></dependencies>";
    const std::string parent =
        "<parent><groupId>org</groupId><artifactId>parent</artifactId><version>1.0</version>"
        "</parent>";
    dir.write("repository/org/app/1.0/app-1.0.pom",
              "<project><modelVersion>4.0.0</modelVersion>" + std::string(c.inherited ? parent : "") +
                  "<groupId>org</groupId><artifactId>app</artifactId><version>1.0</version><properties>" +
                  c.properties + "</properties>" + (c.inherited ? "" : dependencies) + "</project>");
    dir.write("repository/org/parent/1.0/parent-1.0.pom",
              "<project><modelVersion>4.0.0</modelVersion><groupId>org</groupId><artifactId>parent</artifactId>"
              "<version>1.0</version><packaging>pom</packaging><properties><v>1.0</v><a>lib</a></properties>" +
                  dependencies + "</project>");
    dir.write("repository/org/lib/1.0/lib-1.0.pom",
              "<project><modelVersion>4.0.0</modelVersion><groupId>org</groupId><artifactId>lib</artifactId>"
              "<version>1.0</version></project>");
    dir.write("repository/org/app/1.0/app-1.0.jar", "jar");
    // What the decoded path would reach: a POM beside the repository.
    dir.write("outside.pom", "<project><groupId>org</groupId><artifactId>lib</artifactId><version>" + escaping +
                                 "</version></project>");
    const Resolve request =
        Resolve::apply(cache::FileCache::apply(cacheDir_.path()))
            .withDependencies({dependency("app", "1.0")})
            .withRepositories({maven::MavenRepository::apply(platform::fileUriOfPath((dir / "repository").string()))});
    const auto outcome = ResolveTaskOps(request).either(platform::ExecutionContext::global());
    ASSERT_TRUE(outcome.isLeft());
    const auto* failed = dynamic_cast<const error::ResolutionError::CantDownloadModule*>(outcome.left().get());
    ASSERT_NE(failed, nullptr) << outcome.left()->toString();
    EXPECT_EQ(failed->module(), module("app"));
    EXPECT_NE(failed->toString().find(c.refused), std::string::npos) << failed->toString();
  }
}

TEST_F(ResolveRunTest, OneProblemIsReportedAlone) {
  repository_->add(pom("app", "1.0"));
  ResolutionParams::Fields fields;
  fields.maxIterations = 0;
  const auto outcome =
      ResolveTaskOps(request({dependency("app", "1.0")}, fields)).either(platform::ExecutionContext::global());
  ASSERT_TRUE(outcome.isLeft());
  EXPECT_NE(dynamic_cast<const error::ResolutionError::MaximumIterationReached*>(outcome.left().get()), nullptr);
  EXPECT_NE(outcome.left()->toString().find("Maximum number of iterations reached"), std::string::npos);
}

TEST_F(ResolveRunTest, ExcludedRootsAreNotResolvedAndTheOthersCarryTheExclusions) {
  ResolutionParams::Fields fields;
  fields.exclusions = {{core::Organization("org"), core::ModuleName("skipped")}};
  const auto roots = request({dependency("skipped", "1.0"), dependency("app", "1.0")}, fields).finalDependencies();
  ASSERT_EQ(roots.size(), 1u);
  EXPECT_EQ(roots[0]->module(), module("app"));
  EXPECT_FALSE(roots[0]->minimizedExclusions().apply(core::Organization("org"), core::ModuleName("skipped")));
}

TEST_F(ResolveRunTest, RepeatedRepositoriesAreTriedOnceAndGradleSupportReachesMavenOnes) {
  const auto maven = maven::MavenRepository::apply("file:///nowhere");
  Resolve::Fields fields = request({}).fields();
  fields.repositories = {repository_, maven, repository_, maven::MavenRepository::apply("file:///nowhere")};
  fields.gradleModuleSupport = true;
  const auto repositories = Resolve(fields).finalRepositories().unsafeRun(platform::ExecutionContext::global());
  ASSERT_EQ(repositories.size(), 2u);
  EXPECT_EQ(repositories[0], repository_);
  const auto* changed = dynamic_cast<const maven::MavenRepository*>(repositories[1].get());
  ASSERT_NE(changed, nullptr);
  EXPECT_TRUE(changed->fields().checkModule);
}

// lib 1.0 loses to lib 2.0: a conflict the strict rule sees.
class ResolveRulesTest : public ResolveRunTest {
 protected:
  void SetUp() override {
    repository_->add(
        pom("app", "1.0", {compileEntry(dependency("lib", "1.0")), compileEntry(dependency("mid", "1.0"))}));
    repository_->add(pom("mid", "1.0", {compileEntry(dependency("lib", "2.0"))}));
    repository_->add(pom("lib", "1.0"));
    repository_->add(pom("lib", "2.0"));
  }
  Resolve withRule(params::rule::RuleResolution mode) const {
    ResolutionParams::Fields fields;
    fields.rules = {{std::make_shared<const params::rule::Strict>(
                         std::vector<util::ModuleMatcher>{}, std::vector<util::ModuleMatcher>{}, true, false, false),
                     mode}};
    return request({dependency("app", "1.0")}, fields);
  }
};

TEST_F(ResolveRulesTest, AWarnRuleRecordsItsViolationWithoutFailingTheRun) {
  const auto [resolution, violations] =
      withRule(params::rule::RuleResolution::Warn).ioWithConflicts().unsafeRun(platform::ExecutionContext::global());
  EXPECT_EQ(retained(resolution, "lib"), "2.0");
  ASSERT_EQ(violations.size(), 1u);
  EXPECT_NE(violations[0]->toString().find("Found evicted dependencies"), std::string::npos);
}

TEST_F(ResolveRulesTest, FailingRulesEndTheRunWithTheirError) {
  const auto failed =
      ResolveTaskOps(withRule(params::rule::RuleResolution::Fail)).either(platform::ExecutionContext::global());
  ASSERT_TRUE(failed.isLeft());
  EXPECT_NE(dynamic_cast<const error::conflict::StrictRule*>(failed.left().get()), nullptr);
  const auto tried =
      ResolveTaskOps(withRule(params::rule::RuleResolution::TryResolve)).either(platform::ExecutionContext::global());
  ASSERT_TRUE(tried.isLeft());
  EXPECT_NE(dynamic_cast<const params::rule::Strict::UnsatisfiableRule*>(tried.left().get()), nullptr);
}

TEST_F(ResolveRunTest, ValidationJoinsEveryKindOfErrorInOrder) {
  // lib [1.0] and lib [2.0] cannot be reconciled.
  repository_->add(
      pom("app", "1.0", {compileEntry(dependency("lib", "[1.0]")), compileEntry(dependency("mid", "1.0"))}));
  repository_->add(pom("mid", "1.0", {compileEntry(dependency("lib", "[2.0]"))}));
  repository_->add(pom("lib", "1.0"));
  repository_->add(pom("lib", "2.0"));
  const Resolve resolve = request({dependency("app", "1.0")});
  const core::Resolution conflicting =
      Resolve::runProcess(
          Resolve::initialResolution(resolve.finalDependencies(), ResolutionParams::apply(), std::nullopt, nullptr, {}),
          resolve.fetchVia().unsafeRun(platform::ExecutionContext::global()), 200, nullptr)
          .unsafeRun(platform::ExecutionContext::global());
  ASSERT_FALSE(conflicting.conflicts().empty());
  // Without its dependency set the state is one step from done; two modules failed.
  const auto errors = conflicting.withDependencySet(core::DependencySet::empty())
                          .addToErrorCache0({{{module("a"), version::VersionConstraint::apply("1.0")}, {"a failed"}},
                                             {{module("b"), version::VersionConstraint::apply("2.0")}, {"b failed"}}});
  const auto validated = Resolve::validate(errors, Resolve::defaultRender());
  ASSERT_FALSE(validated.isSuccess());
  const auto& list = validated.result().left();
  ASSERT_EQ(list.size(), 4u) << error::ResolutionError::from(list.front(), {list.begin() + 1, list.end()})->toString();
  EXPECT_NE(dynamic_cast<const error::ResolutionError::MaximumIterationReached*>(list[0].get()), nullptr);
  const auto* first = dynamic_cast<const error::ResolutionError::CantDownloadModule*>(list[1].get());
  const auto* second = dynamic_cast<const error::ResolutionError::CantDownloadModule*>(list[2].get());
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->module(), module("a"));
  EXPECT_EQ(second->perRepositoryErrors(), std::vector<std::string>{"b failed"});
  EXPECT_NE(dynamic_cast<const error::ResolutionError::ConflictingDependencies*>(list[3].get()), nullptr);

  // As a failure, the joined error keeps its kind and all four errors.
  const auto joined = error::ResolutionError::from(list.front(), {list.begin() + 1, list.end()});
  const auto back = resolutionErrorOf(failureOf(joined));
  const auto* several = dynamic_cast<const error::ResolutionError::Several*>(back.get());
  ASSERT_NE(several, nullptr);
  EXPECT_EQ(several->tail().size(), 3u);
}

// A conflict next to modules that have no project yet (budget spent) or
// will never have one (download failed): the conflict report still names
// the conflict instead of failing on the modules it cannot show.
TEST_F(ResolveRunTest, ConflictsAreReportedBesideUnfetchedModules) {
  // lib [1.0] against lib [2.0], found before the chain below mid ends.
  repository_->add(
      pom("app", "1.0", {compileEntry(dependency("lib", "[1.0]")), compileEntry(dependency("mid", "1.0"))}));
  repository_->add(pom("mid", "1.0", {compileEntry(dependency("lib", "[2.0]")), compileEntry(dependency("a", "1.0"))}));
  repository_->add(pom("a", "1.0", {compileEntry(dependency("b", "1.0"))}));
  repository_->add(pom("b", "1.0", {compileEntry(dependency("c", "1.0"))}));
  repository_->add(pom("c", "1.0"));
  repository_->add(pom("lib", "1.0"));
  repository_->add(pom("lib", "2.0"));
  repository_->add(pom("broken", "1.0",
                       {compileEntry(dependency("mid", "1.0")), compileEntry(dependency("lib", "[1.0]")),
                        compileEntry(dependency("gone", "1.0"))}));
  struct Case {
    const char* name;
    const char* root;
    std::int32_t maxIterations;
    std::vector<std::string> kinds;
  };
  const std::vector<Case> cases = {
      {"budget spent", "app", 6, {"MaximumIterationReached", "ConflictingDependencies"}},
      {"download failed", "broken", 200, {"CantDownloadModule", "ConflictingDependencies"}},
  };
  for (const auto& testCase : cases) {
    ResolutionParams::Fields fields;
    fields.maxIterations = testCase.maxIterations;
    const auto outcome = ResolveTaskOps(request({dependency(testCase.root, "1.0")}, fields))
                             .either(platform::ExecutionContext::global());
    ASSERT_TRUE(outcome.isLeft()) << testCase.name;
    const auto* several = dynamic_cast<const error::ResolutionError::Several*>(outcome.left().get());
    ASSERT_NE(several, nullptr) << testCase.name << ": " << outcome.left()->toString();
    std::vector<std::shared_ptr<const error::ResolutionError::Simple>> errors{several->head()};
    errors.insert(errors.end(), several->tail().begin(), several->tail().end());
    std::vector<std::string> kinds;
    for (const auto& error : errors) {
      const std::string& type = error->typeName();
      kinds.push_back(type.substr(type.find('$') + 1));
    }
    EXPECT_EQ(kinds, testCase.kinds) << testCase.name;
    const std::string text = errors.back()->message().value_or("");
    EXPECT_NE(text.find("org:lib:[1.0] or [2.0] wanted by"), std::string::npos) << testCase.name << ": " << text;
  }
}

TEST(ResolveValidationTest, DefaultRenderJoinsReprAndVersion) {
  EXPECT_EQ(Resolve::defaultRender()(*module("lib"), "1.0"), "org:lib:1.0");
}

}  // namespace
}  // namespace dirizada
