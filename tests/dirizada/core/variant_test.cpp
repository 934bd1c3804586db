/*
 * Checks variants that are either a configuration or a named set of attributes. The two fixtures
 * carry the same text, "compile", in different cases, so the tests can show that the case takes
 * part in equality, hashing and the accessors. Named variants are also ordered, by UTF-16 code
 * units and not by UTF-8 bytes.
 */
#include "dirizada/core/variant.h"

#include <gtest/gtest.h>

namespace dirizada::core {
namespace {

const Variant compileConfiguration(Variant::Configuration{Configuration::compile});
const Variant compileNamed(Variant::Attributes{"compile"});

TEST(Variant, CasesAndEmptiness) {
  EXPECT_NE(compileConfiguration, compileNamed);
  EXPECT_EQ(compileConfiguration.asConfiguration(), Configuration::compile);
  EXPECT_EQ(compileNamed.asConfiguration(), std::nullopt);
  EXPECT_EQ(compileNamed.attributes()->variantName, "compile");
  // The accessor for the other case returns a null pointer, so callers have to test it before
  // reading the name.
  EXPECT_EQ(compileConfiguration.attributes(), nullptr);

  const Variant unnamed(Variant::Attributes{""});
  EXPECT_TRUE(unnamed.isEmpty());
  // An empty name makes the variant empty but does not turn it into the empty configuration.
  EXPECT_EQ(unnamed.asConfiguration(), std::nullopt);
  EXPECT_TRUE(Variant::emptyConfiguration().isEmpty());
  EXPECT_EQ(Variant::emptyConfiguration().asConfiguration(), Configuration::empty);
  // Both calls must yield the same shared object, not equal copies.
  EXPECT_EQ(&Variant::emptyConfiguration(), &Variant::emptyConfiguration());
  EXPECT_FALSE(compileNamed.isEmpty());
}

TEST(Variant, TextForms) {
  EXPECT_EQ(Variant(Variant::Configuration{Configuration::runtime}).toString(),
            "Configuration(Configuration(runtime))");
  EXPECT_EQ(compileNamed.toString(), "Attributes(compile)");
  EXPECT_EQ((VariantPublication{"lib-1.0.jar", "lib-1.0.jar"}).toString(),
            "VariantPublication(lib-1.0.jar, lib-1.0.jar)");
}

TEST(Variant, HashesFollowTheRecordRecipe) {
  // Recomputes the hash of a one-field record: 17 plus the hash of the name, times 37, plus the
  // field, times 37 again. The casts to unsigned let overflow wrap.
  const auto recipe = [](std::string_view name, std::int32_t field) {
    return static_cast<std::int32_t>(37u * (37u * (17u + static_cast<std::uint32_t>(platform::javaHashCode(name))) +
                                            static_cast<std::uint32_t>(field)));
  };
  EXPECT_EQ(compileNamed.hash(), recipe("Attributes", platform::javaHashCode("compile")));
  EXPECT_EQ(compileConfiguration.hash(), recipe("Configuration", platform::javaHashCode("compile")));
  // The field hash is the same in both, so only the case name separates them.
  EXPECT_NE(compileNamed.hash(), compileConfiguration.hash());
}

TEST(Variant, NamedVariantsOrderByCodeUnit) {
  // Uppercase letters come first: 'R' is 82 and 'a' is 97.
  EXPECT_LT(Variant::Attributes{"Runtime"}, Variant::Attributes{"api"});
  // A name that is a prefix of another sorts before it.
  EXPECT_LT(Variant::Attributes{"api"}, Variant::Attributes{"apiElements"});
  // U+FF21 sorts after a supplementary character's surrogates in UTF-8, before them in UTF-16.
  EXPECT_LT(Variant::Attributes{"\U0001F600"}, Variant::Attributes{"\uFF21"});
}

}  // namespace
}  // namespace dirizada::core
