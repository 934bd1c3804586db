/*
 * Checks which property, operating system and JDK conditions make an Activation active, mostly
 * through tables that pair a condition with a current state and the expected answer. isActive
 * weighs all three kinds together, so the tables leave the other two empty to test one at a time.
 * The current system usually comes from fromProperties, which lower-cases the values and derives
 * the families, while conditions are built with the Os constructor, which keeps the text as
 * written. The remaining tests pin family detection, equality, text and hash.
 */
#include "dirizada/core/activation.h"

#include <gtest/gtest.h>

#include "dirizada/version/version_parse.h"
#include "platform/properties.h"
#include "platform/text.h"

namespace dirizada::core {
namespace {

using version::Version;
using Os = Activation::Os;
using Properties = std::map<std::string, std::string>;
// One name for "absent" that converts to each optional used here, whether it holds text, a version
// or a JDK condition.
constexpr std::nullopt_t none = std::nullopt;

// Builds an activation with a single property condition. The empty Os and the absent JDK demand
// nothing, so the property alone decides.
Activation propertyActivation(std::string name, std::optional<std::string> value) {
  return Activation({{std::move(name), std::move(value)}}, Os::empty(), none);
}

// An argument of none leaves its property out, which is not the same as setting it to empty text.
// With the default separator, "linux" gets the unix family; with none as separator it gets no
// family.
Os system(std::optional<std::string> name, std::optional<std::string> pathSeparator = ":",
          std::optional<std::string> arch = none) {
  Properties properties;
  if (name) properties["os.name"] = *name;
  if (pathSeparator) properties["path.separator"] = *pathSeparator;
  if (arch) properties["os.arch"] = *arch;
  return Os::fromProperties(properties);
}

// Having no conditions means inactive, not trivially fulfilled, even when properties, system and
// JDK are all given.
TEST(Activation, EmptyNeverActivates) {
  const Properties anything = {{"debug", ""}};
  EXPECT_FALSE(Activation::empty().isActive(anything, system("linux"), Version("17")));
  // Assembled from empty parts, this must be equal to empty() and behave like it.
  const Activation built({}, Os(none, {}, none, none), none);
  EXPECT_EQ(built, Activation::empty());
  EXPECT_TRUE(built.isEmpty());
  EXPECT_FALSE(built.isActive(anything, system("linux"), Version("17")));
}

TEST(Activation, PropertyConditions) {
  struct Case {
    std::string name;
    std::optional<std::string> expected;
    Properties properties;
    bool active;
  };
  // A name without a value asks only that the property exist, even if empty. "!" before the name
  // asks that it be absent, so debug=no fails as well. "!" before the value asks for anything
  // else, and an absent property counts as different; "!" alone therefore rejects just the empty
  // text. Values compare exactly: "PROD" and "prod " are not "prod".
  const Case cases[] = {
      {"debug", none, {{"debug", ""}}, true},
      {"debug", none, {{"debug", "x"}}, true},
      {"debug", none, {}, false},
      {"!debug", "true", {}, true},
      {"!debug", "true", {{"debug", "true"}}, false},
      {"!debug", "true", {{"debug", "no"}}, false},
      {"env", "!prod", {}, true},
      {"env", "!prod", {{"env", "dev"}}, true},
      {"env", "!prod", {{"env", "Prod"}}, true},
      {"env", "!prod", {{"env", "prod"}}, false},
      {"env", "!", {{"env", "x"}}, true},
      {"env", "!", {}, true},
      {"env", "!", {{"env", ""}}, false},
      {"env", "prod", {{"env", "prod"}}, true},
      {"env", "prod", {{"env", "prod "}}, false},
      {"env", "prod", {{"env", "PROD"}}, false},
      {"env", "prod", {}, false},
      {"env", "", {{"env", ""}}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(propertyActivation(c.name, c.expected).isActive(c.properties, Os::empty(), none), c.active)
        << c.name << "=" << c.expected.value_or("<none>");
  }
}

TEST(Activation, AllConditionsMustHold) {
  const Activation both({{"a", none}, {"b", "1"}}, Os(none, {"unix"}, none, none), std::vector{Version("17")});
  const Properties set = {{"a", ""}, {"b", "1"}};
  // The first call meets every condition, and each later one breaks a single one: property b is
  // absent, the system is not unix, the JDK is 11, and finally the JDK is unknown.
  EXPECT_TRUE(both.isActive(set, system("linux"), Version("17")));
  EXPECT_FALSE(both.isActive({{"a", ""}}, system("linux"), Version("17")));
  EXPECT_FALSE(both.isActive(set, system("windows 10", ";"), Version("17")));
  EXPECT_FALSE(both.isActive(set, system("linux"), Version("11")));
  EXPECT_FALSE(both.isActive(set, system("linux"), none));
}

TEST(Activation, JdkConditions) {
  const auto interval = [](const char* text) { return version::VersionParse::versionInterval(text).value(); };
  struct Case {
    Activation::Jdk jdk;
    std::optional<Version> current;
    bool active;
  };
  // Intervals go by version order: 1.8.0_292 is above 1.8 and so outside "(,1.8]". A listed
  // version also accepts longer ones that continue it after a separator, so 1.8 takes 1.8.0_292
  // but neither 1.80 nor 18. One match in the list is enough, an empty list matches nothing, and
  // an unknown JDK fulfils neither kind.
  const Case cases[] = {
      {interval("[1.8,)"), none, false},
      {interval("[1.8,)"), Version("17"), true},
      {interval("[1.8,11)"), Version("11"), false},
      {interval("(,1.8]"), Version("1.8.0_292"), false},
      {std::vector{Version("1.8")}, Version("1.8"), true},
      {std::vector{Version("1.8")}, Version("1.8.0_292"), true},
      {std::vector{Version("1.8")}, Version("1.80"), false},
      {std::vector{Version("1.8")}, Version("18"), false},
      {std::vector{Version("1.8")}, none, false},
      {std::vector{Version("11"), Version("17")}, Version("17.0.2"), true},
      {std::vector<Version>{}, Version("17"), false},
  };
  for (const Case& c : cases) {
    const Activation activation({}, Os::empty(), c.jdk);
    EXPECT_EQ(activation.isActive({}, Os::empty(), c.current), c.active)
        << activation.toString() << " " << (c.current ? c.current->repr() : "<none>");
  }
}

TEST(ActivationOs, Families) {
  using Set = std::set<std::string>;
  struct Case {
    const char* name;
    const char* separator;
    Set families;
  };
  // Name and separator decide together. ":" gives unix to linux and "mac os x", but not to plain
  // "mac" or openvms; ";" gives dos to the Windows names and os/2, but not to netware. With an
  // empty separator even linux has no family.
  const Case cases[] = {
      {"linux", ":", {"unix"}},
      {"mac os x", ":", {"mac", "unix"}},
      {"mac", ":", {"mac"}},
      {"windows 10", ";", {"windows", "dos"}},
      {"windows me", ";", {"windows", "dos", "win9x"}},
      {"windows ce", ";", {"windows", "dos", "win9x"}},
      {"netware 6", ";", {"netware"}},
      {"z/os", ":", {"unix", "z/os"}},
      {"os/390", ":", {"unix", "z/os"}},
      {"os/2", ";", {"os/2", "dos"}},
      {"openvms", ":", {"openvms"}},
      {"nonstop_kernel", ":", {"tandem", "unix"}},
      {"Windows 10", ";", {"dos"}},  // the tests are case-sensitive
      {"linux", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Os::families(c.name, c.separator), c.families) << c.name;
  EXPECT_EQ(Os::standardFamilies().size(), 6u);
  EXPECT_EQ(Os::knownFamilies().size(), 11u);
}

TEST(ActivationOs, FromProperties) {
  const Os linux = system("Linux", ":", "AMD64");
  // Lower-casing has to come before the family tests, as those are case-sensitive: "Windows 10"
  // taken as written would give only dos.
  EXPECT_EQ(linux, Os("amd64", {"unix"}, "linux", none));
  // Families need both the name and the separator. Without the name nothing is left, and without
  // the separator the name is kept but the families stay empty.
  EXPECT_EQ(system(none, ":"), Os(none, {}, none, none));
  EXPECT_EQ(system("Linux", none), Os(none, {}, "linux", none));

  // The version is lower-cased like the other fields, so "-AMD" becomes "-amd".
  const Properties withVersion = {{"os.name", "Linux"}, {"os.version", "6.1.0-AMD"}, {"path.separator", ":"}};
  EXPECT_EQ(Os::fromProperties(withVersion).version(), "6.1.0-amd");

  platform::Properties store;
  store.set("os.name", "Mac OS X");
  store.set("path.separator", ":");
  store.set("os.arch", "aarch64");
  store.set("os.version", "14.2");
  EXPECT_EQ(Os::fromProperties(store), Os("aarch64", {"mac", "unix"}, "mac os x", "14.2"));
}

TEST(ActivationOs, Conditions) {
  struct Case {
    Os condition;
    Os current;
    bool active;
  };
  const Os linux = system("Linux", ":", "x86_64");
  const Os windows = system("Windows 10", ";", "amd64");
  // Names must be equal apart from case, so "lin" fails as a name, yet as a family it matches
  // linux, because a word that is no known family is tried against the name. "!" does not negate a
  // family: "!windows" fails on both systems. "X86-64" equals x86_64, but amd64 is not taken as
  // the same architecture. A field the condition asks for and the current system lacks fails the
  // match.
  const Case cases[] = {
      {Os::empty(), linux, true},
      {Os(none, {}, "Linux", none), linux, true},
      {Os(none, {}, "lin", none), linux, false},
      {Os(none, {"lin"}, none, none), linux, true},
      {Os(none, {"LIN"}, none, none), linux, true},
      {Os("X86-64", {}, none, none), linux, true},
      {Os("amd64", {}, none, none), linux, false},
      {Os("x86_64", {}, none, none), system("Linux", ":", none), false},
      {Os(none, {"windows"}, none, none), windows, true},
      {Os(none, {"dos"}, none, none), windows, true},
      {Os(none, {"win9x"}, none, none), windows, false},
      {Os(none, {"!windows"}, none, none), linux, false},
      {Os(none, {"!windows"}, none, none), windows, false},
      {Os(none, {"unix"}, none, none), system("Mac OS X"), true},
      {Os(none, {"unix"}, none, none), system("Mac"), false},
      {Os(none, {"unix"}, none, none), system("Linux", none), false},
      {Os(none, {"unix", "mac"}, none, none), system("Mac OS X"), true},
      {Os(none, {}, none, "6.1"), Os(none, {}, none, "6.1"), true},
      {Os(none, {}, none, "6.1"), linux, false},
      // A description with capitals matches like its lower-cased form.
      {Os("AMD64", {"Windows"}, "WINDOWS 10", none), Os("AmD64", {"windows"}, "Windows 10", none), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.condition.isActive(c.current), c.active) << c.condition.toString() << " on " << c.current.toString();
  }
}

TEST(ActivationOs, EqualityIsByWrittenFields) {
  // Two spellings that match the same systems are still different values; only their normalized
  // forms agree.
  EXPECT_NE(Os(none, {}, "Linux", none), Os(none, {}, "linux", none));
  EXPECT_EQ(Os(none, {}, "Linux", none).nameNormalized(), Os(none, {}, "linux", none).nameNormalized());
  EXPECT_EQ(Os("x86-64", {}, none, none).archNormalized(), "x86_64");
  // Only the whole text "x86-64" is rewritten; a longer name that begins with it keeps its dashes.
  EXPECT_EQ(Os("x86-64-v2", {}, none, none).archNormalized(), "x86-64-v2");
  EXPECT_TRUE(Os::empty().isEmpty());
  EXPECT_FALSE(Os(none, {}, none, "1").isEmpty());
}

TEST(Activation, TextAndHash) {
  const Activation activation({{"debug", none}, {"env", "!prod"}}, Os("amd64", {"unix"}, none, none),
                              std::vector{Version("1.8")});
  EXPECT_EQ(activation.toString(),
            "Activation(List((debug,None), (env,Some(!prod))), Os(Some(amd64), Set(unix), None, None), "
            "Some(Right(List(Version(1.8)))))");
  EXPECT_EQ(Activation::empty().toString(), "Activation(List(), Os(None, Set(), None, None), None)");
  const Activation same({{"debug", none}, {"env", "!prod"}}, Os("amd64", {"unix"}, none, none),
                        std::vector{Version("1.8")});
  EXPECT_EQ(activation, same);
  // Equal values must hash alike for use in hashed containers.
  EXPECT_EQ(activation.hash(), same.hash());
  // Unequal values may share a hash in general; this holds for these two.
  EXPECT_NE(activation.hash(), Activation::empty().hash());
  // The hash starts at 17 plus the hash of "Os", then multiplies by 37 and adds one field at a
  // time in constructor order: architecture, families, name, version. The empty family set adds 0.
  // The sum is unsigned because it overflows, which wraps for unsigned numbers but is undefined
  // for signed ones; the cast back comes last.
  const auto recipe = static_cast<std::int32_t>(
      37u * (37u * (37u * (37u * (37u * (17u + static_cast<std::uint32_t>(platform::javaHashCode("Os"))) +
                                  static_cast<std::uint32_t>(platform::javaHashCode("None"))) +
                           0u) +
                    static_cast<std::uint32_t>(platform::javaHashCode("None"))) +
             static_cast<std::uint32_t>(platform::javaHashCode("None"))));
  EXPECT_EQ(Os::empty().hash(), recipe);
}

}  // namespace
}  // namespace dirizada::core
