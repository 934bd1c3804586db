/*
 * Checks the inheritance closure of configurations: each declared one maps to itself and all it
 * reaches through its parents. Cases are written as plain strings; closuresOf turns them into
 * Configuration values, runs Orders::allConfigurations0 and turns the result back into strings for
 * comparison.
 */
#include "dirizada/core/orders.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace dirizada::core {
namespace {

using Declared = std::map<std::string, std::vector<std::string>>;
using Closures = std::map<std::string, std::set<std::string>>;

Closures closuresOf(const Declared& declared) {
  std::map<Configuration, std::vector<Configuration>> configurations;
  for (const auto& [name, parents] : declared) {
    // Looking the entry up creates it before any parent is added, so a configuration without
    // parents, such as "compile", is still a declared key.
    std::vector<Configuration>& typed = configurations[Configuration(name)];
    for (const std::string& parent : parents) typed.emplace_back(parent);
  }
  Closures closures;
  for (const auto& [configuration, closure] : Orders::allConfigurations0(configurations)) {
    // A set hides the order of the closure, so the cases fix membership only: a with parents b and
    // b is expected as {a, b}.
    std::set<std::string>& names = closures[configuration.value()];
    for (const Configuration& member : closure) names.insert(member.value());
  }
  return closures;
}

TEST(Orders, AllConfigurationsIsTheInheritanceClosureOfEachDeclaredOne) {
  const std::vector<std::pair<Declared, Closures>> cases{
      {{}, {}},
      {{{"compile", {}}, {"runtime", {"compile"}}, {"test", {"runtime"}}},
       {{"compile", {"compile"}}, {"runtime", {"runtime", "compile"}}, {"test", {"test", "runtime", "compile"}}}},
      // A cycle ends, and each member reaches the other.
      {{{"a", {"b"}}, {"b", {"a"}}}, {{"a", {"a", "b"}}, {"b", {"a", "b"}}}},
      // An undeclared parent is included but gets no entry of its own.
      {{{"a", {"x"}}}, {{"a", {"a", "x"}}}},
      {{{"a", {"a"}}}, {{"a", {"a"}}}},
      {{{"a", {"b", "b"}}, {"b", {}}}, {{"a", {"a", "b"}}, {"b", {"b"}}}},
      // Undeclared parents contribute nothing past themselves, even mid-chain.
      {{{"a", {"x", "b"}}, {"b", {"c"}}, {"c", {"a"}}},
       {{"a", {"a", "b", "c", "x"}}, {"b", {"a", "b", "c", "x"}}, {"c", {"a", "b", "c", "x"}}}},
      {{{"default", {"runtime", "master"}}, {"runtime", {"compile"}}, {"compile", {}}},
       {{"default", {"default", "runtime", "master", "compile"}},
        {"runtime", {"runtime", "compile"}},
        {"compile", {"compile"}}}},
  };
  // Whole maps are compared, so an unexpected entry for an undeclared parent such as x fails just
  // as a missing member does.
  for (const auto& [declared, expected] : cases) EXPECT_EQ(closuresOf(declared), expected);
}

}  // namespace
}  // namespace dirizada::core
