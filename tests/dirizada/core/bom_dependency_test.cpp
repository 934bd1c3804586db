/*
 * Pins the equality, hash, text and module-version pair of a BomDependency. The bom() helper
 * builds a fresh value from defaults, so a test names only the field it varies. Comparing
 * separately built values shows that equality and hash depend on content and not on identity.
 */
#include "dirizada/core/bom_dependency.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace dirizada::core {
namespace {

using version::VersionConstraint;

BomDependency bom(bool force, std::string config = "import", std::string versionText = "1.0") {
  return BomDependency(Module::apply(Organization("org"), ModuleName("bom")), VersionConstraint::apply(versionText),
                       Configuration(std::move(config)), force);
}

TEST(BomDependency, EqualityCoversEveryField) {
  EXPECT_EQ(bom(false), bom(false));
  EXPECT_NE(bom(false), bom(true));
  EXPECT_NE(bom(false), bom(false, "compile"));
  EXPECT_NE(bom(false), bom(false, "import", "2.0"));
  // The helper fixes the module, so a different one needs the constructor.
  const BomDependency otherModule(Module::apply(Organization("org"), ModuleName("other")),
                                  VersionConstraint::apply("1.0"), Configuration::import, false);
  EXPECT_NE(bom(false), otherModule);
}

TEST(BomDependency, HashFollowsTheRecordRecipe) {
  EXPECT_EQ(bom(false).hashCode(), bom(false).hashCode());
  // Only the flag differs: 37 × (1237 − 1231) apart, in wrapping arithmetic.
  EXPECT_EQ(static_cast<std::uint32_t>(bom(false).hashCode()) - static_cast<std::uint32_t>(bom(true).hashCode()), 222u);
}

TEST(BomDependency, DisplayAndModuleVersionKey) {
  const BomDependency imported = bom(false);
  EXPECT_EQ(imported.toString(),
            "BomDependency(org:bom, " + VersionConstraint::apply("1.0").toString() + ", Configuration(import), false)");
  // Compares addresses: the pair must hand out the very module the dependency holds, not an equal
  // copy.
  EXPECT_EQ(imported.moduleVersionConstraint().first.get(), imported.module().get());
  EXPECT_EQ(imported.moduleVersionConstraint().second, VersionConstraint::apply("1.0"));
  EXPECT_TRUE(bom(true).forceOverrideVersions());
}

}  // namespace
}  // namespace dirizada::core
