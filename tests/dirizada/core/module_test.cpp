/*
 * Checks modules, which consist of an organization, a name and attributes and are interned: while
 * someone holds a module, building an equal one gives the same object. That is why many tests
 * compare pointers, and why the setters and trim are expected to lead back to existing instances.
 * Coordinates are validated on the way in, and both the text form and the listing order follow
 * UTF-16 code units.
 */
#include "dirizada/core/module.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/failure.h"

namespace dirizada::core {
namespace {

std::shared_ptr<const Module> module(std::string organization, std::string name, Module::AttributeMap attributes = {}) {
  return Module::apply(Organization(std::move(organization)), ModuleName(std::move(name)), std::move(attributes));
}

// Returns the message of the failure, or an empty string when the module is accepted, so an empty
// expected text below means that nothing was raised.
std::string assertionMessage(const std::string& organization, const std::string& name) {
  try {
    module(organization, name);
  } catch (const platform::Failure& failure) {
    EXPECT_EQ(failure.typeName(), "java.lang.AssertionError");
    return failure.message().value_or("");
  }
  return "";
}

TEST(Module, EqualModulesAreOneInstanceWhileHeld) {
  auto first = module("org.example", "lib", {{"k", "v"}});
  EXPECT_EQ(module("org.example", "lib", {{"k", "v"}}).get(), first.get());
  EXPECT_NE(module("org.example", "lib").get(), first.get());
  // Attributes are part of a module's identity, so the same coordinates without them make another
  // module.
  EXPECT_NE(*module("org.example", "lib"), *first);

  std::weak_ptr<const Module> released = first;
  first.reset();
  // Interning must not own the module. If it did, the object would outlive its last handle and
  // this check would stop the test.
  ASSERT_TRUE(released.expired());
  auto rebuilt = module("org.example", "lib", {{"k", "v"}});
  // Building the module again after the old one has expired must give a complete object, not the
  // dead entry.
  EXPECT_EQ(rebuilt->repr(), "org.example:lib;k=v");
}

TEST(Module, ThreadsBuildingEqualModulesShareTheWinner) {
  constexpr int kThreads = 8;
  std::vector<std::shared_ptr<const Module>> seen(kThreads);
  std::vector<std::thread> threads;
  // Each thread writes its own slot of a vector that was sized beforehand, so no lock is needed,
  // and the joins come before the slots are read.
  for (int t = 0; t < kThreads; ++t) threads.emplace_back([&, t] { seen[t] = module("race", "same"); });
  for (auto& thread : threads) thread.join();
  // The vector holds every result until here. Equal addresses therefore mean one shared object,
  // not memory reused after a release.
  for (const auto& instance : seen) EXPECT_EQ(instance.get(), seen[0].get());
}

TEST(Module, InvalidCoordinatesRaiseNamingTheOrganizationFirst) {
  // Both parts are invalid here, and the organization is the one reported.
  EXPECT_EQ(assertionMessage("org/x", "a\\b"), "organization org/x contains invalid '/'");
  EXPECT_EQ(assertionMessage("org", "a\\b"), "module name a\\b contains invalid '\\'");
  // The name has a backslash before the slash, yet the slash is named, so the slash is looked for
  // first and position does not matter.
  EXPECT_EQ(assertionMessage("org", "x\\y/z"), "module name x\\y/z contains invalid '/'");
  // Empty coordinates are accepted.
  EXPECT_EQ(assertionMessage("", ""), "");
  // Changing the name of a valid module goes through the same validation.
  EXPECT_THROW(module("org", "lib")->withName(ModuleName("a/b")), platform::Failure);
}

TEST(Module, DisplayFormSortsAttributesByKey) {
  // Upper case sorts first, so B precedes a. U+1F600 is stored in UTF-16 as a pair starting with
  // D83D, which is below FF5E, so it comes first although its code point is higher. Comparing
  // UTF-8 bytes would reverse those two.
  const std::vector<std::pair<std::shared_ptr<const Module>, std::string>> cases{
      {module("org.example", "lib"), "org.example:lib"},
      {module("org.example", "lib", {{"flavor", "x"}, {"abi", "1"}}), "org.example:lib;abi=1;flavor=x"},
      {module("o", "n", {{"a", "1"}, {"B", "2"}}), "o:n;B=2;a=1"},
      {module("o", "n", {{"\uff5e", "1"}, {"\U0001F600", "2"}}), "o:n;\U0001F600=2;\uff5e=1"},
  };
  for (const auto& [instance, text] : cases) {
    EXPECT_EQ(instance->repr(), text);
    EXPECT_EQ(instance->toString(), text);
  }
  EXPECT_EQ(module("o", "n", {{"b", "2"}, {"a", "1"}})->attributesStr(), "a=1;b=2");
  EXPECT_EQ(module("o", "n")->attributesStr(), "");
  EXPECT_EQ(module("o", "n", {{"a", "1"}})->nameWithAttributes(), "n;a=1");
}

TEST(Module, ListedByOrganizationThenNameThenAttributesInUtf16Order) {
  // Each pair: the first module is listed before the second.
  const std::vector<std::pair<std::shared_ptr<const Module>, std::shared_ptr<const Module>>> cases{
      {module("a", "z"), module("b", "a")},
      {module("o", "a"), module("o", "b")},
      {module("o", "n"), module("o", "n", {{"a", "1"}})},
      {module("o", "n", {{"a", "1"}}), module("o", "n", {{"a", "2"}})},
      {module("\U0001F600", "n"), module("\uff5e", "n")},
      {module("o", "\U0001F600"), module("o", "\uff5e")},
  };
  for (const auto& [first, second] : cases) {
    // Each pair is asked in both directions, so an order that answers true for everything fails
    // too.
    EXPECT_TRUE(first->listedBefore(*second)) << first->repr() << " before " << second->repr();
    EXPECT_FALSE(second->listedBefore(*first)) << second->repr() << " after " << first->repr();
  }
  // The order is strict: a module is not listed before an equal one, as sorting requires.
  EXPECT_FALSE(module("o", "n")->listedBefore(*module("o", "n")));
}

TEST(Module, HasPropertiesLooksForDollarInEveryText) {
  // One case each for the organization, the name, an attribute value and an attribute key. A
  // dollar sign is enough, with or without braces.
  EXPECT_TRUE(module("${project.groupId}", "lib")->hasProperties());
  EXPECT_TRUE(module("org", "lib-${v}")->hasProperties());
  EXPECT_TRUE(module("org", "lib", {{"k", "$v"}})->hasProperties());
  EXPECT_TRUE(module("org", "lib", {{"$k", "v"}})->hasProperties());
  EXPECT_FALSE(module("org.example", "lib", {{"k", "v"}})->hasProperties());
}

TEST(Module, TrimDropsSurroundingBlanksOfOrganizationAndNameOnly) {
  // The attribute texts keep their blanks, so the trimmed module equals this one only if trim
  // leaves them alone.
  auto bare = module("org", "lib", {{" k ", " v "}});
  EXPECT_EQ(module(" org\t", "lib ", {{" k ", " v "}})->trim().get(), bare.get());
  EXPECT_EQ(bare->trim().get(), bare.get());
}

TEST(Module, SettersGiveTheInternedModuleAndTheSameOneWhenUnchanged) {
  auto base = module("org", "lib");
  EXPECT_EQ(base->withName(ModuleName("lib")).get(), base.get());
  EXPECT_EQ(base->withOrganization(Organization("org")).get(), base.get());
  auto other = module("org2", "lib", {{"a", "b"}});
  // The chain passes through org2:lib without attributes, and still ends at the instance held in
  // other, because each step looks up the interned module.
  EXPECT_EQ(base->withOrganization(Organization("org2"))->withAttributes({{"a", "b"}}).get(), other.get());
  EXPECT_EQ(base->hash(), module("org", "lib")->hash());
}

}  // namespace
}  // namespace dirizada::core
