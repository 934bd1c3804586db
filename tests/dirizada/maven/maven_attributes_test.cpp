/*
 * Pins the lookups that relate Maven types, extensions and classifiers to one another, by direct
 * calls on MavenAttributes without any repository.
 */
#include "dirizada/maven/maven_attributes.h"

#include <gtest/gtest.h>

namespace dirizada::maven {
namespace {

using core::Classifier;
using core::Extension;
using core::Type;

// A type outside the jar-packaged set is returned unchanged as its own extension, including the
// empty one. Matching is case-sensitive, so "JAR" stays "JAR", and "javadoc" is not treated like
// "doc".
TEST(MavenAttributesTest, TypeExtensionIsJarForJarPackagedTypesElseTheType) {
  const struct {
    std::string type;
    std::string extension;
  } cases[] = {
      {"bundle", "jar"},
      {"test-jar", "jar"},
      {"doc", "jar"},
      {"src", "jar"},
      {"ejb", "jar"},
      {"maven-plugin", "jar"},
      {"pom", "pom"},
      {"klib", "klib"},
      {"javadoc", "javadoc"},
      {"java-source", "java-source"},
      {"", ""},
      {"JAR", "JAR"},
  };
  for (const auto& c : cases) EXPECT_EQ(MavenAttributes::typeExtension(Type(c.type)), Extension(c.extension)) << c.type;
}

TEST(MavenAttributesTest, DefaultClassifiersAndTypes) {
  EXPECT_EQ(MavenAttributes::typeDefaultClassifierOpt(Type::testJar), Classifier::tests);
  EXPECT_EQ(MavenAttributes::typeDefaultClassifierOpt(Type::javaSource), Classifier::sources);
  EXPECT_EQ(MavenAttributes::typeDefaultClassifierOpt(Type::jar), std::nullopt);
  EXPECT_EQ(MavenAttributes::typeDefaultClassifier(Type("ejb-client")), Classifier("client"));
  // Where the optional form gives no value for jar, this form gives the empty classifier.
  EXPECT_EQ(MavenAttributes::typeDefaultClassifier(Type::jar), Classifier::empty);
  // Not the inverse of the classifiers: a javadoc jar is of type "doc".
  EXPECT_EQ(MavenAttributes::classifierExtensionDefaultTypeOpt(Classifier::javadoc, Extension::jar), Type::doc);
  EXPECT_EQ(MavenAttributes::classifierExtensionDefaultTypeOpt(Classifier::sources, Extension::jar), Type::source);
  // The extension takes part in the lookup: sources with zip has no default type although sources
  // with jar has one.
  EXPECT_EQ(MavenAttributes::classifierExtensionDefaultTypeOpt(Classifier::sources, Extension("zip")), std::nullopt);
}

}  // namespace
}  // namespace dirizada::maven
