/*
 * Checks how attribute matchers are parsed from a name and a value, how they score a variant's
 * attribute, and how they print, compare and hash. Parsing picks the kind of matcher from the
 * attribute name and the shape of the value, and matching then gives either a score or no value
 * for a refusal. Scores of alternatives depend on their order, which is why equality and parsing
 * must both preserve it.
 */
#include "dirizada/core/variant_matcher.h"

#include <gtest/gtest.h>

#include "platform/text.h"

namespace dirizada::core {
namespace {

using version::Version;
using M = VariantMatcher;

// Gives refusals a readable name in the score table, where 0 is a successful match and must not be
// confused with them.
constexpr std::nullopt_t rejected = std::nullopt;

// Drops the attribute name that parsing also returns, for tests that need only the matcher.
M parse(std::string_view name, std::string_view value) { return M::fromString(name, value).second; }

// One trailing "!" is removed from the name and makes the value literal, so "api|runtime" stays a
// single text and "x!!" becomes "x!". Otherwise the value is split at "|", keeping empty pieces:
// "a||b" gives three alternatives. A backslash before the bar prevents the split and stays in the
// text. For the JVM version, digits give a minimum version, Arabic-Indic digits included, while
// "1.8" and the empty text fall back to equality.
TEST(VariantMatcher, ParsesByAttributeName) {
  struct Case {
    std::string_view name, value;
    std::string expectedName;
    M expected;
  };
  const Case cases[] = {
      {"org.gradle.usage", "api", "org.gradle.usage", M::Api()},
      {"org.gradle.usage", "runtime", "org.gradle.usage", M::Runtime()},
      {"org.gradle.usage", "java-api", "org.gradle.usage", M::Equals("java-api")},
      {"org.gradle.usage!", "api", "org.gradle.usage", M::Equals("api")},
      {"org.gradle.usage!", "api|runtime", "org.gradle.usage", M::Equals("api|runtime")},
      {"org.gradle.usage", "api|runtime", "org.gradle.usage", M::AnyOf({M::Api(), M::Runtime()})},
      {"org.gradle.jvm.version", "11", "org.gradle.jvm.version", M::MinimumVersion(Version("11"))},
      {"org.gradle.jvm.version", "1.8", "org.gradle.jvm.version", M::Equals("1.8")},
      {"org.gradle.jvm.version", "", "org.gradle.jvm.version", M::Equals("")},
      {"org.gradle.jvm.version", "\u0661\u0667", "org.gradle.jvm.version", M::MinimumVersion(Version("\u0661\u0667"))},
      {"org.gradle.jvm.version", "8|11", "org.gradle.jvm.version",
       M::AnyOf({M::MinimumVersion(Version("8")), M::MinimumVersion(Version("11"))})},
      {"org.gradle.jvm.version!", "11", "org.gradle.jvm.version", M::Equals("11")},
      {"org.gradle.category", "library", "org.gradle.category", M::Equals("library")},
      {"other", "api", "other", M::Equals("api")},
      {"other", "11", "other", M::Equals("11")},
      {"x", "a\\|b", "x", M::Equals("a\\|b")},
      {"x", "a||b", "x", M::AnyOf({M::Equals("a"), M::Equals(""), M::Equals("b")})},
      {"x", "|", "x", M::AnyOf({M::Equals(""), M::Equals("")})},
      {"x", "a|", "x", M::AnyOf({M::Equals("a"), M::Equals("")})},
      {"x", "a\\", "x", M::Equals("a\\")},
      {"x!!", "v", "x!", M::Equals("v")},
  };
  for (const Case& c : cases) {
    const auto [name, matcher] = M::fromString(c.name, c.value);
    EXPECT_EQ(name, c.expectedName) << c.name;
    EXPECT_EQ(matcher, c.expected) << c.name << " " << c.value << ": " << matcher.toString();
  }
}

// A single matcher scores 0 when it accepts. Among alternatives the score is the number that
// follow the matching one, so with a, b and c the value "a" scores 2 and "c" scores 0. If several
// accept, the earlier one counts: "11" satisfies both parts of "8|11" and scores 1. An empty list
// of alternatives accepts nothing.
TEST(VariantMatcher, MatchesAndScores) {
  struct Case {
    M matcher;
    std::string_view value;
    std::optional<std::int32_t> score;
  };
  // Built through the parser, so the scores below also depend on it keeping the alternatives in
  // written order.
  const M usageAlternatives = parse("org.gradle.usage", "api|runtime");
  const M jvmAlternatives = parse("org.gradle.jvm.version", "8|11");
  const Case cases[] = {
      {M::Api(), "api", 0},
      {M::Api(), "java-api", 0},
      {M::Api(), "kotlin-api", 0},
      {M::Api(), "API", rejected},
      {M::Api(), "apis", rejected},
      {M::Runtime(), "java-runtime", 0},
      {M::Runtime(), "java-api", rejected},
      {M::Equals("java-api"), "java-api", 0},
      {M::Equals("java-api"), "kotlin-api", rejected},
      {M::EndsWith("-api"), "-api", 0},
      {M::EndsWith("-api"), "x-api", 0},
      {M::EndsWith("-api"), "api", rejected},
      {M::MinimumVersion(Version("11")), "11", 0},
      {M::MinimumVersion(Version("11")), "17", 0},
      {M::MinimumVersion(Version("11")), "8", rejected},
      {M::MinimumVersion(Version("17")), "1.8", rejected},
      {usageAlternatives, "java-api", 1},
      {usageAlternatives, "java-runtime", 0},
      {usageAlternatives, "javadoc", rejected},
      {jvmAlternatives, "11", 1},
      {jvmAlternatives, "7", rejected},
      {M::AnyOf({M::Equals("a")}), "a", 0},
      {M::AnyOf({M::Equals("a"), M::Equals("b"), M::Equals("c")}), "c", 0},
      {M::AnyOf({M::Equals("a"), M::Equals("b"), M::Equals("c")}), "a", 2},
      {M::AnyOf({}), "a", rejected},
  };
  for (const Case& c : cases) EXPECT_EQ(c.matcher.matches(c.value), c.score) << c.matcher.toString() << " " << c.value;
}

TEST(VariantMatcher, TextForms) {
  struct Case {
    M matcher;
    std::string repr, display;
  };
  // The first text is the short form used for display inside selectors, the second names the case
  // and its field. With no alternatives the short form is empty.
  const Case cases[] = {
      {M::Api(), "api", "Api"},
      {M::Runtime(), "runtime", "Runtime"},
      {M::Equals("library"), "library", "Equals(library)"},
      {M::EndsWith("-api"), "*-api", "EndsWith(-api)"},
      {M::MinimumVersion(Version("11")), ">= 11", "MinimumVersion(Version(11))"},
      {M::AnyOf({M::Api(), M::Runtime()}), "api | runtime", "AnyOf(List(Api, Runtime))"},
      {M::AnyOf({}), "", "AnyOf(List())"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.matcher.repr(), c.repr);
    EXPECT_EQ(c.matcher.toString(), c.display);
  }
}

TEST(VariantMatcher, EqualityIsByCaseAndField) {
  // These two accept different values: Api also takes "java-api", while Equals("api") takes just
  // that text.
  EXPECT_NE(M::Equals("api"), M::Api());
  EXPECT_NE(M::Equals("x"), M::EndsWith("x"));
  EXPECT_NE(M::Api(), M::Runtime());
  // Versions are equal by text, not by order.
  EXPECT_NE(M::MinimumVersion(Version("1.0")), M::MinimumVersion(Version("1.0.0")));
  // Order matters because it decides the scores: "api" would score 1 on the left and 0 on the
  // right.
  EXPECT_NE(M::AnyOf({M::Api(), M::Runtime()}), M::AnyOf({M::Runtime(), M::Api()}));
  // Duplicates are kept and counted, so the lists differ in length and are unequal.
  EXPECT_NE(M::AnyOf({M::Api()}), M::AnyOf({M::Api(), M::Api()}));
  EXPECT_EQ(M::AnyOf({M::Equals("a")}), M::AnyOf({M::Equals("a")}));
}

// Cases without a field hash as their name alone, while a case with a field follows the record
// recipe. In the expected value below, 120 is the hash of "x", which is its character code.
TEST(VariantMatcher, Hashes) {
  // Java's string hash gives 65 * 31 * 31 + 112 * 31 + 105 = 66042.
  EXPECT_EQ(M::Api().hash(), 66042);            // "Api" as a text
  // The longer name overflows 32 bits, and wrapping makes the result negative.
  EXPECT_EQ(M::Runtime().hash(), -1079351368);  // "Runtime" as a text
  // 37 * (37 * (17 + h("Equals")) + h("x")).
  const auto expected = static_cast<std::int32_t>(
      37u * (37u * (17u + static_cast<std::uint32_t>(platform::javaHashCode("Equals"))) + 120u));
  EXPECT_EQ(M::Equals("x").hash(), expected);
  // The field is the same, so the difference has to come from the case name.
  EXPECT_NE(M::Equals("x").hash(), M::EndsWith("x").hash());
  EXPECT_EQ(M::AnyOf({M::Api(), M::Equals("a")}).hash(), M::AnyOf({M::Api(), M::Equals("a")}).hash());
}

}  // namespace
}  // namespace dirizada::core
