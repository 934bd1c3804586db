/*
 * Checks the two forms of a variant selector, by configuration and by attributes, and the
 * translation between them. A configuration becomes a set of attribute matchers when an equivalent
 * is known, and such a set can be mapped back. Attribute selectors also score variants, can be
 * merged, and print in a stable order. The two forms stay unequal even when they translate to each
 * other.
 */
#include "dirizada/core/variant_selector.h"

#include <gtest/gtest.h>

namespace dirizada::core {
namespace {

using M = VariantMatcher;
using AttributesBased = VariantSelector::AttributesBased;
using Score = VariantSelector::Score;

const std::string kCategory = "org.gradle.category";
const std::string kUsage = "org.gradle.usage";

// Takes the matchers by value and moves them in, so a test can pass either a braced list or a map
// it goes on using.
AttributesBased selector(AttributesBased::Matchers matchers) { return AttributesBased(std::move(matchers)); }

// Gives no value when the configuration has no attribute equivalent.
std::optional<AttributesBased> translate(const char* configuration) {
  return VariantSelector::ConfigurationBased{Configuration(configuration)}.equivalentAttributesSelector();
}

TEST(VariantSelector, ConfigurationsToAttributes) {
  const AttributesBased api = selector({{kCategory, M::Equals("library")}, {kUsage, M::Api()}});
  const AttributesBased runtime = selector({{kCategory, M::Equals("library")}, {kUsage, M::Runtime()}});
  // The "default(...)" spelling gives the same selector as the configuration inside the
  // parentheses.
  for (const char* text : {"compile", "default(compile)"}) EXPECT_EQ(translate(text), api) << text;
  for (const char* text : {"runtime", "default(runtime)", "default"}) EXPECT_EQ(translate(text), runtime) << text;
  // Names are compared with case, so "Compile" has no equivalent, and neither has the empty
  // configuration.
  for (const char* text : {"", "test", "provided", "import", "optional", "*", "Compile"}) {
    EXPECT_EQ(translate(text), std::nullopt) << text;
  }
  // "default" goes to the runtime selector, which comes back as "runtime".
  EXPECT_EQ(translate("default")->equivalentConfiguration(), Configuration::runtime);
  EXPECT_EQ(api.repr(), "{ org.gradle.category=library, org.gradle.usage=api }");
}

// A library needs a usage that clearly means api or runtime. Several spellings count, such as Api
// and Equals("java-api"), but "scala-api" does not, and neither does a choice between the two. The
// category "platform" gives import with or without a usage, whereas "enforced-platform" gives
// nothing.
TEST(VariantSelector, AttributesToConfigurations) {
  struct Case {
    AttributesBased::Matchers matchers;
    std::optional<Configuration> expected;
  };
  const M library = M::Equals("library");
  const Case cases[] = {
      {{{kCategory, library}, {kUsage, M::Api()}}, Configuration::compile},
      {{{kCategory, library}, {kUsage, M::Equals("api")}}, Configuration::compile},
      {{{kCategory, library}, {kUsage, M::Equals("java-api")}}, Configuration::compile},
      {{{kCategory, library}, {kUsage, M::Equals("kotlin-api")}}, Configuration::compile},
      {{{kCategory, library}, {kUsage, M::EndsWith("-api")}}, Configuration::compile},
      {{{kCategory, library}, {kUsage, M::Runtime()}}, Configuration::runtime},
      {{{kCategory, library}, {kUsage, M::Equals("java-runtime")}}, Configuration::runtime},
      {{{kCategory, library}, {kUsage, M::EndsWith("-runtime")}}, Configuration::runtime},
      {{{kCategory, library}, {kUsage, M::AnyOf({M::Api(), M::Runtime()})}}, std::nullopt},
      {{{kCategory, library}, {kUsage, M::Equals("scala-api")}}, std::nullopt},
      {{{kCategory, library}}, std::nullopt},
      {{{kCategory, M::Equals("platform")}, {kUsage, M::Runtime()}}, Configuration::import},
      {{{kCategory, M::Equals("platform")}}, Configuration::import},
      {{{kCategory, M::Equals("enforced-platform")}, {kUsage, M::Api()}}, std::nullopt},
      {{{kUsage, M::Api()}}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const Case& c : cases) {
    const AttributesBased s = selector(c.matchers);
    EXPECT_EQ(s.equivalentConfiguration(), c.expected) << s.toString();
  }
}

// The first number of a score counts the matchers that found their attribute, the second adds up
// their scores. An attribute the variant lacks is skipped, so a variant with none of them still
// gets {0, 0}, but one that is present and refused rejects the variant. Attributes the selector
// does not mention are ignored. In the row with alternatives, "java-api" scores 1 and "a" scores
// 2, giving {2, 3}.
TEST(VariantSelector, ScoresVariants) {
  struct Case {
    AttributesBased::Matchers matchers;
    VariantAttributeMap attributes;
    std::optional<Score> expected;
  };
  const AttributesBased::Matchers apiLibrary = {{kUsage, M::Api()}, {kCategory, M::Equals("library")}};
  const Case cases[] = {
      {apiLibrary, {{"other", "x"}}, Score{0, 0}},
      {apiLibrary, {{kUsage, "java-runtime"}, {kCategory, "library"}}, std::nullopt},
      {apiLibrary, {{kUsage, "java-runtime"}}, std::nullopt},
      {apiLibrary, {{kUsage, "java-api"}, {kCategory, "library"}, {"org.gradle.status", "release"}}, Score{2, 0}},
      {apiLibrary, {{kUsage, "java-api"}}, Score{1, 0}},
      {{{kUsage, M::AnyOf({M::Api(), M::Runtime()})},
        {"x", M::AnyOf({M::Equals("a"), M::Equals("b"), M::Equals("c")})}},
       {{kUsage, "java-api"}, {"x", "a"}},
       Score{2, 3}},
      {{}, {{kUsage, "java-api"}}, Score{0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(selector(c.matchers).matches(c.attributes), c.expected);
}

TEST(VariantSelector, ScoresCompareByCountThenSum) {
  // Two matched attributes beat one, even though the sum on the other side is larger.
  EXPECT_GT((Score{2, 0}), (Score{1, 5}));
  // With equal counts the sum decides.
  EXPECT_GT((Score{2, 1}), (Score{2, 0}));
  EXPECT_GT((Score{0, 0}), (Score{0, -1}));
}

TEST(VariantSelector, UnionAndAddition) {
  const AttributesBased x = selector({{"a", M::Equals("x")}, {"b", M::Api()}});
  const AttributesBased y = selector({{"a", M::Equals("y")}});
  // An empty side yields the other side itself.
  EXPECT_EQ(&(AttributesBased::empty0() + y).matchers(), &y.matchers());
  // Comparing addresses, not contents, shows that the result shares the matcher map of y and was
  // not copied.
  EXPECT_EQ(&(y + AttributesBased::empty0()).matchers(), &y.matchers());
  // For a key on both sides the right-hand matcher wins, so union is not commutative. Swapping the
  // operands below gives the other value for "a".
  EXPECT_EQ(x + y, selector({{"a", M::Equals("y")}, {"b", M::Api()}}));
  EXPECT_EQ(y + x, selector({{"a", M::Equals("x")}, {"b", M::Api()}}));

  EXPECT_EQ(&x.addAttributes({}).matchers(), &x.matchers());
  // Added pairs replace existing matchers, and a repeated key takes its last value: "a" goes from
  // x to 1 and ends as 2.
  EXPECT_EQ(x.addAttributes({{"a", M::Equals("1")}, {"c", M::Runtime()}, {"a", M::Equals("2")}}),
            selector({{"a", M::Equals("2")}, {"b", M::Api()}, {"c", M::Runtime()}}));
}

TEST(VariantSelector, TextForms) {
  // The usage goes in first, yet the printed form starts with the category, so the text does not
  // depend on insertion order.
  AttributesBased::Matchers matchers;
  matchers.emplace(kUsage, M::AnyOf({M::Api(), M::Runtime()}));
  matchers.emplace(kCategory, M::Equals("library"));
  matchers.emplace("org.gradle.jvm.version", M::MinimumVersion(version::Version("11")));
  const AttributesBased s = selector(matchers);
  // The "=>=" is the separator "=" followed by the minimum version's own text, ">= 11".
  EXPECT_EQ(s.repr(), "{ org.gradle.category=library, org.gradle.jvm.version=>= 11, org.gradle.usage=api | runtime }");
  // The two spaces are the inner padding of the braces with nothing between them.
  EXPECT_EQ(AttributesBased::empty0().repr(), "{  }");
  EXPECT_EQ(selector({{kUsage, M::Api()}}).toString(), "AttributesBased(Map(org.gradle.usage -> Api))");

  const VariantSelector compile(VariantSelector::ConfigurationBased{Configuration::compile});
  EXPECT_EQ(compile.repr(), "compile");
  EXPECT_EQ(compile.toString(), "ConfigurationBased(Configuration(compile))");
  EXPECT_EQ(VariantSelector::emptyConfiguration().repr(), "");
  EXPECT_EQ(VariantSelector(s).repr(), s.repr());
}

TEST(VariantSelector, CasesEmptinessAndEquality) {
  const VariantSelector& empty = VariantSelector::emptyConfiguration();
  EXPECT_TRUE(empty.isEmpty());
  EXPECT_EQ(empty.asConfiguration(), Configuration::empty);
  // Repeated calls must return a reference to one shared instance.
  EXPECT_EQ(&VariantSelector::emptyConfiguration(), &empty);

  const VariantSelector attributes(selector({{kCategory, M::Equals("library")}, {kUsage, M::Api()}}));
  EXPECT_TRUE(attributes.nonEmpty());
  EXPECT_EQ(attributes.asConfiguration(), std::nullopt);
  // An attribute selector without matchers counts as empty too, not just the empty configuration.
  EXPECT_TRUE(VariantSelector(AttributesBased::empty0()).isEmpty());
  // These are the attributes that "compile" translates to, but equality does not translate, so the
  // two forms differ.
  EXPECT_NE(attributes, VariantSelector(VariantSelector::ConfigurationBased{Configuration::compile}));

  const AttributesBased a = selector({{kUsage, M::Api()}});
  EXPECT_EQ(a, selector({{kUsage, M::Api()}}));
  EXPECT_EQ(a.hash(), selector({{kUsage, M::Api()}}).hash());
  // Both matchers map back to compile, yet the selectors are unequal because their matchers are
  // different cases.
  EXPECT_NE(a, selector({{kUsage, M::Equals("api")}}));
}

}  // namespace
}  // namespace dirizada::core
