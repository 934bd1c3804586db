#include "dirizada/core/module_version.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dirizada::core {
namespace {

using version::VersionConstraint;

std::shared_ptr<const Module> module(const std::string& name) {
  return Module::apply(Organization("org"), ModuleName(name));
}

std::vector<std::string> texts(const std::vector<ModuleVersion>& keys) {
  std::vector<std::string> result;
  for (const ModuleVersion& key : keys) result.push_back(moduleVersionText(key));
  return result;
}

void checkKeysOnceInOrder(OrderedKeys keys) {
  const ModuleVersion a{module("a"), VersionConstraint::apply("1.0")};
  const ModuleVersion b{module("b"), VersionConstraint::apply("1.0")};
  const ModuleVersion a2{module("a"), VersionConstraint::apply("2.0")};
  keys.add(a);
  keys.add(b);
  keys.add({module("a"), VersionConstraint::apply("1.0")});
  keys.add(a2);
  // The first addition stays, in its own form.
  keys.add({module("b"), VersionConstraint::fromVersion(version::Version("1.0"))});
  std::vector<std::string> expected = {moduleVersionText(a), moduleVersionText(b), moduleVersionText(a2)};
  for (int index = 0; index < 200; ++index) {
    const ModuleVersion key{module("m" + std::to_string(index)), VersionConstraint::apply("1")};
    keys.add(key);
    keys.add(key);
    expected.push_back(moduleVersionText(key));
  }
  EXPECT_TRUE(keys.contains({module("a"), VersionConstraint::apply("2.0")}));
  EXPECT_TRUE(keys.contains({module("m199"), VersionConstraint::apply("1")}));
  EXPECT_FALSE(keys.contains({module("a"), VersionConstraint::apply("3.0")}));
  EXPECT_FALSE(keys.contains({module("m200"), VersionConstraint::apply("1")}));
  EXPECT_EQ(texts(std::move(keys).take()), expected);
}

// Keys are the same by module and constraint text, whatever constraint
// object carries the text, and keep the place of their first addition,
// also once the table has grown many times, from its first size or from
// the room made for a few keys.
TEST(OrderedKeys, KeepsEachKeyOnceInTheOrderFirstAdded) {
  for (const std::size_t expected : {std::size_t{0}, std::size_t{4}}) {
    SCOPED_TRACE(expected);
    checkKeysOnceInOrder(OrderedKeys(expected));
  }
  EXPECT_TRUE(OrderedKeys().take().empty());
  EXPECT_FALSE(OrderedKeys().contains({module("a"), VersionConstraint::apply("1.0")}));
}

}  // namespace
}  // namespace dirizada::core
