/*
 * Checks the small value types that wrap one text each within a dependency coordinate, such as a
 * type, a classifier or a configuration. Named constants are compared with literal texts first,
 * and the later tests cover what is built on that text: equality, display form, hash, ordering,
 * emptiness and mapping. Expected values are written out by hand rather than computed, so a change
 * in behaviour shows up as a mismatch. The tests share no state and need no order among
 * themselves.
 */
#include "dirizada/core/coordinates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

namespace dirizada::core {
namespace {

TEST(CoordinateName, WellKnownValuesHoldTheirTexts) {
  // The text does not have to match the constant's name: Type::source holds "src" and Type::all
  // holds "*".
  const std::vector<std::pair<Type, std::string>> types{{Type::jar, "jar"},
                                                        {Type::testJar, "test-jar"},
                                                        {Type::bundle, "bundle"},
                                                        {Type::doc, "doc"},
                                                        {Type::source, "src"},
                                                        {Type::javadoc, "javadoc"},
                                                        {Type::javaSource, "java-source"},
                                                        {Type::ivy, "ivy"},
                                                        {Type::pom, "pom"},
                                                        {Type::empty, ""},
                                                        {Type::all, "*"}};
  for (const auto& [type, text] : types) EXPECT_EQ(type.value(), text);

  const std::vector<std::pair<Classifier, std::string>> classifiers{{Classifier::empty, ""},
                                                                    {Classifier::tests, "tests"},
                                                                    {Classifier::javadoc, "javadoc"},
                                                                    {Classifier::sources, "sources"}};
  for (const auto& [classifier, text] : classifiers) EXPECT_EQ(classifier.value(), text);

  EXPECT_EQ(Extension::jar.value(), "jar");
  EXPECT_EQ(Extension::pom.value(), "pom");
  EXPECT_EQ(Extension::empty.value(), "");

  // "default(compile)" is one flat text, parentheses included, and not a value nested in another.
  const std::vector<std::pair<Configuration, std::string>> configurations{
      {Configuration::empty, ""},
      {Configuration::compile, "compile"},
      {Configuration::runtime, "runtime"},
      {Configuration::test, "test"},
      {Configuration::defaultConfiguration, "default"},
      {Configuration::defaultCompile, "default(compile)"},
      {Configuration::defaultRuntime, "default(runtime)"},
      {Configuration::provided, "provided"},
      {Configuration::import, "import"},
      {Configuration::optional, "optional"},
      {Configuration::all, "*"}};
  for (const auto& [configuration, text] : configurations) EXPECT_EQ(configuration.value(), text);
}

TEST(CoordinateName, EqualityIsByExactTextWithinOneType) {
  EXPECT_EQ(Type("src"), Type::source);
  // Type::source holds "src", so the word "source" makes a different type.
  EXPECT_NE(Type("source"), Type::source);
  EXPECT_NE(Type("JAR"), Type::jar);
  EXPECT_EQ(Type("jar"), Type::jar);
  EXPECT_EQ(Extension("jar"), Extension::jar);
  // A type and an extension of the same text are different kinds of value.
  static_assert(!std::is_convertible_v<Type, Extension>);
  // The conversion from a string has to be spelled out, which keeps a raw text from being passed
  // by accident where a Type is expected.
  static_assert(!std::is_convertible_v<std::string, Type>);
}

TEST(CoordinateName, DisplayFormShowsTheRecordNameAndTheText) {
  EXPECT_EQ(Type::jar.toString(), "Type(jar)");
  EXPECT_EQ(Classifier::empty.toString(), "Classifier()");
  // Parentheses inside the text are not escaped, so this form ends in two of them.
  EXPECT_EQ(Configuration::defaultRuntime.toString(), "Configuration(default(runtime))");
  EXPECT_EQ(Organization("org.example").toString(), "Organization(org.example)");
  EXPECT_EQ(ModuleName("lib").toString(), "ModuleName(lib)");
  EXPECT_EQ(Extension::pom.toString(), "Extension(pom)");
}

TEST(CoordinateName, HashIsTheJavaStringHashOfTheText) {
  // Java's rule is h = 31 * h + unit: j is 106, a gives 31 * 106 + 97 = 3383, and r gives 31 *
  // 3383 + 114 = 104987.
  EXPECT_EQ(Type::jar.hashCode(), 104987);
  EXPECT_EQ(Classifier::empty.hashCode(), 0);
  // Seven letters overflow 32 bits, since 99 * 31^6 alone is about 88 billion, so this value holds
  // only if the arithmetic wraps as Java's int does.
  EXPECT_EQ(Configuration::compile.hashCode(), 950491699);
}

TEST(CoordinateName, OrdersByUtf16CodeUnits) {
  // Upper case sorts first because J is 0x4A and j is 0x6A; no case folding takes place.
  EXPECT_LT(Type("Jar"), Type("jar"));
  EXPECT_LT(Type("jar"), Type("jar-sources"));
  // U+1F600 sorts after U+FF5E in UTF-8 byte order but before it in UTF-16.
  EXPECT_LT(Type("\U0001F600"), Type("\uff5e"));
  std::vector<Configuration> names{Configuration("runtime"), Configuration("Compile"), Configuration("compile")};
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<Configuration>{Configuration("Compile"), Configuration("compile"), Configuration("runtime")}));
}

TEST(CoordinateName, EmptinessAndMap) {
  EXPECT_TRUE(Type::empty.isEmpty());
  EXPECT_FALSE(Type::empty.nonEmpty());
  EXPECT_TRUE(Classifier::tests.nonEmpty());
  EXPECT_TRUE(Extension::empty.isEmpty());
  // Skips the two leading blanks and takes three characters, so "  org  " becomes "org". The
  // result of map is again an Organization.
  const Organization trimmed = Organization("  org  ").map([](const std::string& text) { return text.substr(2, 3); });
  EXPECT_EQ(trimmed, Organization("org"));
  EXPECT_EQ(Configuration::compile.map([](const std::string& text) { return text + "!"; }), Configuration("compile!"));
}

}  // namespace
}  // namespace dirizada::core
