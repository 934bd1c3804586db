#include "dirizada/core/versionless_index.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dirizada/core/dependency.h"
#include "support/memory_repository.h"

namespace dirizada::core {
namespace {

using Ptr = std::shared_ptr<const Dependency>;
using testing_support::dependency;

// Each case adds `first`, then looks up `second`: one number exactly when
// the two differ at most in their version, as their cleared copies would be
// one instance.
TEST(VersionlessIndex, NumbersAsTheClearedCopiesWould) {
  const Ptr plain = dependency("a", "1.0");
  struct Case {
    const char* name;
    Ptr second;
  };
  const std::vector<Case> cases = {
      {"the same instance", plain},
      {"another version", dependency("a", "2.0")},
      {"no version", dependency("a", "")},
      {"another module", dependency("b", "1.0")},
      {"optional", plain->withOptional(true)},
      {"not transitive", plain->withTransitive(false)},
      {"another selector", plain->withVariantSelector(VariantSelector::ConfigurationBased{Configuration::test})},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    VersionlessIndex index;
    index.add(*plain);
    const bool same = plain->clearVersion() == each.second->clearVersion();
    EXPECT_EQ(index.find(*each.second), same ? 0 : VersionlessIndex::npos);
    EXPECT_EQ(index.add(*each.second), std::make_pair(same ? std::size_t{0} : std::size_t{1}, !same));
    EXPECT_EQ(index.key(0), plain.get());
  }
}

// Far more dependencies than the table first has room for, each met again
// under another version: numbers follow first appearance through every
// growth, and the key stays the one first met.
TEST(VersionlessIndex, KeepsNumbersAcrossGrowth) {
  std::vector<Ptr> first;
  std::vector<Ptr> again;
  for (int at = 0; at < 2000; ++at) {
    first.push_back(dependency("m" + std::to_string(at), "1.0"));
    again.push_back(dependency("m" + std::to_string(at), "2.0"));
  }
  VersionlessIndex index;
  for (std::size_t at = 0; at < first.size(); ++at) {
    EXPECT_EQ(index.add(*first[at]), std::make_pair(at, true));
  }
  for (std::size_t at = 0; at < again.size(); ++at) {
    EXPECT_EQ(index.add(*again[at]), std::make_pair(at, false));
  }
  EXPECT_EQ(index.size(), first.size());
  for (std::size_t at = 0; at < first.size(); at += 97) {
    EXPECT_EQ(index.find(*again[at]), at);
    EXPECT_EQ(index.key(at), first[at].get());
  }
  EXPECT_EQ(index.find(*dependency("other", "1.0")), VersionlessIndex::npos);
}

}  // namespace
}  // namespace dirizada::core
