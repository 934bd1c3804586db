#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "dirizada/core/dependency.h"
#include "dirizada/ivy/descriptor_support.h"
#include "dirizada/ivy/ivy_xml.h"
#include "platform/record_text.h"

namespace dirizada::ivy {
namespace {

using core::Configuration;
using ivy_testing::dependencyEntry;
using ivy_testing::descriptor;
using ivy_testing::parsedProject;
using ivy_testing::parsedXml;

std::vector<std::string> mapped(std::string_view text) {
  std::vector<std::string> pairs;
  for (const auto& [from, to] : IvyXml::mappings(text)) pairs.push_back("(" + from.value() + "|" + to.value() + ")");
  return pairs;
}

TEST(IvyXmlMappingsTest, SplitsPiecesSidesAndNames) {
  const struct {
    std::string text;
    std::vector<std::string> expected;
  } cases[] = {
      {"compile->default", {"(compile|default)"}},
      {"compile", {"(compile|default(runtime))"}},
      {"compile,runtime->master,default;test->test",
       {"(compile|master)", "(compile|default)", "(runtime|master)", "(runtime|default)", "(test|test)"}},
      {" compile -> default ", {"(compile|default)"}},
      {"a->b->c", {"(a|b->c)"}},
      {"a->", {"(a|)"}},
      {"->b", {"(|b)"}},
      {"a;;b", {"(a|default(runtime))", "(|default(runtime))", "(b|default(runtime))"}},
      {"a;", {"(a|default(runtime))"}},
      {"", {"(|default(runtime))"}},
      {",", {}},
      {"*->%;#->@", {"(*|%)", "(#|@)"}},
      {"runtime->default(compile)", {"(runtime|default(compile))"}},
  };
  for (const auto& c : cases) EXPECT_EQ(mapped(c.text), c.expected) << c.text;
}

std::vector<core::Project::Entry> dependenciesOf(std::string_view children) {
  const auto keepAll = [](const Configuration&, const core::Organization&, const core::ModuleName&) { return true; };
  return IvyXml::dependencies(*parsedXml("<dependencies>" + std::string(children) + "</dependencies>"), {}, keepAll,
                              core::Overrides::empty());
}

TEST(IvyXmlDependenciesTest, DropsDependenciesWithoutUsableCoordinates) {
  for (const std::string element : {
           R"(<dependency org="a" name="b" rev="1"/>)",
           R"(<dependency name="b" rev="1" conf="c"/>)",
           R"(<dependency org="a" rev="1" conf="c"/>)",
           R"(<dependency org="a" name="b" conf="c"/>)",
           R"(<dependency org="a/x" name="b" rev="1" conf="c"/>)",
           R"(<dependency org="a" name="b\x" rev="1" conf="c"/>)",
           R"(<dependency org="a" name="b" rev="../1" conf="c"/>)",
       }) {
    EXPECT_TRUE(dependenciesOf(element).empty()) << element;
  }
}

TEST(IvyXmlDependenciesTest, EntriesFollowMappingPairsThenPublications) {
  const auto module = core::Module::apply(core::Organization("a"), core::ModuleName("b"));
  const auto first = core::Publication::apply("one", core::Type::jar, core::Extension::jar, {});
  const auto second = core::Publication::apply("two", core::Type("bundle"), core::Extension("bundle"), {});
  EXPECT_EQ(dependenciesOf(R"(<dependency org="a" name="b" rev="1" conf="compile->x;runtime->y">
                                <artifact name="one"/><artifact name="two" type="bundle"/></dependency>)"),
            (std::vector<core::Project::Entry>{
                dependencyEntry("compile", module, "1", "x", first),
                dependencyEntry("compile", module, "1", "x", second),
                dependencyEntry("runtime", module, "1", "y", first),
                dependencyEntry("runtime", module, "1", "y", second),
            }));
  // An empty conf maps the empty configuration to the fallback.
  EXPECT_EQ(dependenciesOf(R"(<dependency org="a" name="b" rev="1" conf=""/>)"),
            (std::vector<core::Project::Entry>{dependencyEntry("", module, "1", "default(runtime)")}));
}

TEST(IvyXmlDependenciesTest, ReadsTransitivityExtraAttributesAndOwnExclusions) {
  const auto entries = dependenciesOf(R"(<dependency xmlns:e="http://ant.apache.org/ivy/extra" org="a" name="b"
      rev="1" conf="compile->default;test->default" e:sbtVersion="1.0" transitive="false">
      <exclude org="x" conf="compile"/><exclude module="y"/></dependency>
    <dependency org="a" name="c" rev="1" conf="compile" transitive="False"/>)");
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].second->module()->attributes(), (core::Module::AttributeMap{{"sbtVersion", "1.0"}}));
  EXPECT_FALSE(entries[0].second->transitive());
  EXPECT_TRUE(entries[2].second->transitive());
  const auto y = core::MinimizedExclusions::Pair{core::Organization("*"), core::ModuleName("y")};
  const auto x = core::MinimizedExclusions::Pair{core::Organization("x"), core::ModuleName("*")};
  EXPECT_EQ(entries[0].second->minimizedExclusions(), core::MinimizedExclusions::apply({x, y}));
  EXPECT_EQ(entries[1].second->minimizedExclusions(), core::MinimizedExclusions::apply({y}));
}

// What reading a descriptor built for the exclusions of its dependencies:
// the distinct exclusion values its entries hold and the values those
// extend, each counted once however many share it, and the pairs those
// values store themselves.
struct ExclusionWork {
  std::size_t values = 0;
  std::size_t pairs = 0;
};

ExclusionWork exclusionWork(const core::Project& project) {
  std::vector<core::MinimizedExclusions> distinct;
  for (const auto& [variant, dependency] : project.dependencies0()) {
    for (std::optional<core::MinimizedExclusions> exclusions = dependency->minimizedExclusions(); exclusions;
         exclusions = exclusions->base()) {
      const auto same = [&](const core::MinimizedExclusions& seen) { return seen.sameInstance(*exclusions); };
      if (std::none_of(distinct.begin(), distinct.end(), same)) distinct.push_back(*exclusions);
    }
  }
  ExclusionWork work{distinct.size(), 0};
  for (const auto& exclusions : distinct) work.pairs += static_cast<std::size_t>(exclusions.ownSize());
  return work;
}

// Any Ivy repository can serve a descriptor with thousands of dependencies
// and of descriptor-level excludes; what their exclusions cost must grow
// about as the descriptor does, not as the product of the two counts.
TEST(IvyXmlDependenciesTest, DescriptorExclusionsGrowWithTheDescriptor) {
  struct Case {
    const char* name;
    std::string (*dependency)(int);
    std::string (*exclude)(int);
  } cases[] = {
      {"excludes for every configuration",
       [](int i) { return R"(<dependency org="d" name="n)" + std::to_string(i) + R"(" rev="1" conf="compile"/>)"; },
       [](int i) { return R"(<exclude org="x)" + std::to_string(i) + R"("/>)"; }},
      {"excludes by configuration, two mappings each",
       [](int i) {
         return R"(<dependency org="d" name="n)" + std::to_string(i) + R"(" rev="1" conf="compile;test->a,b"/>)";
       },
       [](int i) {
         return R"(<exclude org="x" module="m)" + std::to_string(i) + R"(" conf=")" + (i % 2 ? "compile" : "test") +
                R"("/>)";
       }},
      {"a configuration of its own per dependency",
       [](int i) {
         return R"(<dependency org="d" name="n)" + std::to_string(i) + R"(" rev="1" conf="c)" + std::to_string(i) +
                R"("/>)";
       },
       [](int i) { return R"(<exclude module="m)" + std::to_string(i) + R"("/>)"; }},
      {"an exclude of its own per dependency",
       [](int i) {
         return R"(<dependency org="d" name="n)" + std::to_string(i) + R"(" rev="1" conf="compile"><exclude org="o)" +
                std::to_string(i) + R"("/></dependency>)";
       },
       [](int i) { return R"(<exclude org="x)" + std::to_string(i) + R"("/>)"; }},
      {"a configuration with a descriptor exclude of its own per dependency",
       [](int i) {
         return R"(<dependency org="d" name="n)" + std::to_string(i) + R"(" rev="1" conf="c)" + std::to_string(i) +
                R"("/>)";
       },
       [](int i) {
         return R"(<exclude org="x)" + std::to_string(i) + R"("/><exclude module="m)" + std::to_string(i) +
                R"(" conf="c)" + std::to_string(i) + R"("/>)";
       }},
  };
  constexpr int kCount = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExclusionWork work[2];
    for (int scale : {0, 1}) {
      const int count = scale == 0 ? kCount : 10 * kCount;
      std::string children;
      for (int i = 0; i < count; ++i) children += c.dependency(i) + c.exclude(i);
      const auto project = parsedProject(descriptor("<dependencies>" + children + "</dependencies>"));
      ASSERT_TRUE(project.isRight()) << project.left();
      work[scale] = exclusionWork(project.right());
    }
    const double bound = 1.5 * 10 * std::log(10.0 * kCount) / std::log(static_cast<double>(kCount));
    EXPECT_LE(static_cast<double>(work[1].pairs), bound * static_cast<double>(work[0].pairs))
        << work[0].pairs << " pairs in " << work[0].values << " values for " << kCount << " of each, " << work[1].pairs
        << " in " << work[1].values << " for ten times as many";
  }
}

// A dependency's own excludes join the descriptor's for the mappings they
// name, and leave the shared value of the others as it is.
TEST(IvyXmlDependenciesTest, OwnExcludesJoinTheSharedDescriptorExclusions) {
  const auto project = parsedProject(descriptor(R"(<dependencies>
      <dependency org="a" name="plain" rev="1" conf="compile;test"/>
      <dependency org="a" name="own" rev="1" conf="compile;test"><exclude org="o" conf="test"/></dependency>
      <exclude org="z"/>
      <exclude org="t" conf="test"/>
    </dependencies>)"));
  ASSERT_TRUE(project.isRight());
  std::vector<std::string> seen;
  for (const auto& [variant, dependency] : project.right().dependencies0()) {
    seen.push_back(variant.asConfiguration()->value() + " " + dependency->module()->name().value() + " " +
                   platform::textOf(dependency->minimizedExclusions().byOrg()));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "compile plain Set(Organization(z))",
                      "test plain Set(Organization(t), Organization(z))",
                      "compile own Set(Organization(z))",
                      "test own Set(Organization(o), Organization(t), Organization(z))",
                  }));
  const auto& entries = project.right().dependencies0();
  EXPECT_TRUE(entries[0].second->minimizedExclusions().sameInstance(entries[2].second->minimizedExclusions()));
}

TEST(IvyXmlDependenciesTest, ReadsExcludeOverrideAndArtifactElements) {
  using Entries = std::vector<IvyXml::ExclusionEntry>;
  const auto pair = [](std::string org, std::string name) {
    return core::MinimizedExclusions::Pair{core::Organization(std::move(org)), core::ModuleName(std::move(name))};
  };
  EXPECT_EQ(IvyXml::exclude(*parsedXml(R"(<exclude org="o" module="m" name="n" conf="compile, runtime"/>)")),
            (Entries{{Configuration::compile, pair("o", "m")}, {Configuration(" runtime"), pair("o", "m")}}));
  EXPECT_EQ(IvyXml::exclude(*parsedXml(R"(<exclude name="n" conf=""/>)")),
            (Entries{{Configuration::all, pair("*", "n")}}));
  EXPECT_EQ(IvyXml::exclude(*parsedXml("<exclude/>")), (Entries{{Configuration::all, pair("*", "*")}}));

  EXPECT_EQ(IvyXml::override0(*parsedXml(R"(<override org="o" rev=""/>)")), std::nullopt);
  EXPECT_EQ(IvyXml::override0(*parsedXml(R"(<override org="o" rev="1/2"/>)")), std::nullopt);
  EXPECT_EQ(IvyXml::override0(*parsedXml(R"(<override org="o" rev="1\2"/>)")), std::nullopt);
  EXPECT_EQ(IvyXml::override0(*parsedXml(R"x(<override rev="[1,2)"/>)x")),
            (IvyXml::OverrideEntry{core::Organization("*"), core::ModuleName("*"),
                                   version::VersionConstraint::apply("[1,2)")}));

  const struct {
    std::string element;
    std::string expected;
  } artifacts[] = {
      {"<artifact/>", "Publication(, Type(jar), Extension(jar), Classifier())"},
      {R"(<artifact type="bundle"/>)", "Publication(, Type(bundle), Extension(bundle), Classifier())"},
      {R"(<artifact name="n" type="" ext="zip" classifier="sources" conf="x"/>)",
       "Publication(n, Type(), Extension(zip), Classifier(sources))"},
  };
  for (const auto& c : artifacts) EXPECT_EQ(IvyXml::publication(*parsedXml(c.element))->toString(), c.expected);
}

}  // namespace
}  // namespace dirizada::ivy
