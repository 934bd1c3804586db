/*
 * Checks the message and the type name of each kind of variant error shown here. The tests build
 * an error from shared fixtures (a module, a selector and two variants) and compare the whole
 * text, so line breaks and attribute order are part of what is fixed.
 */
#include "dirizada/core/variant_error.h"

#include <gtest/gtest.h>

namespace dirizada::core {
namespace {

using AttributesBased = VariantSelector::AttributesBased;

const std::shared_ptr<const Module> kModule = Module::apply(Organization("org"), ModuleName("lib"));
const AttributesBased kSelector({{"org.gradle.usage", VariantMatcher::Api()}});

// The attributes are given in neither sorted nor printed order. The expected text lists a, then
// org.gradle.usage, then $relocated, although '$' comes before the letters in ASCII, so plain key
// order would not produce it.
const VariantError::VariantEntry kApi{{"apiElements"},
                                      {{"org.gradle.usage", "java-api"}, {"$relocated", "false"}, {"a", "1"}}};
// Having no attributes, this variant prints as an opening and a closing brace on separate lines.
const VariantError::VariantEntry kRuntime{{"runtimeElements"}, {}};

TEST(VariantError, NoVariantFoundListsEveryVariant) {
  const VariantError error(VariantError::NoVariantFound{kModule, version::Version("1.0"), kSelector, {kApi, kRuntime}});
  EXPECT_EQ(error.message(),
            "No variant found in org:lib:1.0 for { org.gradle.usage=api } among:\n"
            "apiElements: {\n  a: 1\n  org.gradle.usage: java-api\n  $relocated: false\n}\n"
            "runtimeElements: {\n}");
  EXPECT_EQ(error.typeName(), "dirizada.error.VariantError$NoVariantFound");
  // Without variants the heading still ends in its colon and line break, with nothing after it.
  const VariantError noVariants(VariantError::NoVariantFound{kModule, version::Version("1.0"), kSelector, {}});
  EXPECT_EQ(noVariants.message(), "No variant found in org:lib:1.0 for { org.gradle.usage=api } among:\n");
}

TEST(VariantError, FoundTooManyVariants) {
  // One variant is enough here, as the message prints the list it is given and does not depend on
  // its length.
  const VariantError error(VariantError::FoundTooManyVariants{kModule, version::Version("2.0"), kSelector, {kRuntime}});
  EXPECT_EQ(error.message(),
            "Found too many variants in org:lib:2.0 for { org.gradle.usage=api }\nruntimeElements: {\n}");
  EXPECT_EQ(error.typeName(), "dirizada.error.VariantError$FoundTooManyVariants");
}

TEST(VariantError, CannotFindEquivalentVariants) {
  const VariantError error(
      VariantError::CannotFindEquivalentVariants{kModule, version::VersionConstraint::empty(), Configuration::test});
  // The empty constraint prints as nothing, so the message ends with the colon after the module.
  EXPECT_EQ(error.message(), "Cannot find equivalent variants for configuration test of org:lib:");
  EXPECT_EQ(error.typeName(), "dirizada.error.VariantError$CannotFindEquivalentVariants");
}

}  // namespace
}  // namespace dirizada::core
