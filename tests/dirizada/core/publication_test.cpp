/*
 * Checks that publications are shared by content and that both they and their attributes behave as
 * plain values. Publications go through one factory helper, so pointer comparisons show when two
 * requests met the same living object. Attributes, the pair of type and classifier, are compared
 * by value, and their hash is recomputed step by step.
 */
#include "dirizada/core/publication.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/text.h"

namespace dirizada::core {
namespace {

std::shared_ptr<const Publication> publication(std::string name, std::string type, std::string ext,
                                               std::string classifier) {
  return Publication::apply(std::move(name), Type(std::move(type)), Extension(std::move(ext)),
                            Classifier(std::move(classifier)));
}

TEST(Publication, EqualPublicationsAreOneInstanceWhileHeld) {
  auto first = publication("lib", "jar", "jar", "sources");
  EXPECT_EQ(publication("lib", "jar", "jar", "sources").get(), first.get());
  EXPECT_EQ(first->withType(Type::jar).get(), first.get());
  EXPECT_EQ(first->withClassifier(Classifier::sources).get(), first.get());
  // Neither side is stored, but both temporaries live until the end of the whole expression, so
  // the second request still finds the first one's instance.
  EXPECT_EQ(first->withExt(Extension::pom).get(), publication("lib", "jar", "pom", "sources").get());
  EXPECT_EQ(first->withClassifier(Classifier::empty)->classifier(), Classifier::empty);

  // The weak pointer shows that sharing keeps nothing alive: once the last holder lets go, the
  // object is gone, and an equal request must build it anew.
  std::weak_ptr<const Publication> released = first;
  first.reset();
  EXPECT_TRUE(released.expired());
  EXPECT_EQ(publication("lib", "jar", "jar", "sources")->name(), "lib");
}

TEST(Publication, EmptyIsSharedAndOnlyEmptyWhenAllFourTextsAre) {
  EXPECT_TRUE(Publication::empty()->isEmpty());
  EXPECT_EQ(publication("", "", "", "").get(), Publication::empty().get());
  EXPECT_FALSE(publication("lib", "", "", "")->isEmpty());
  EXPECT_FALSE(publication("", "", "", "tests")->isEmpty());
}

TEST(Publication, DisplayForm) {
  EXPECT_EQ(publication("lib", "jar", "jar", "sources")->toString(),
            "Publication(lib, Type(jar), Extension(jar), Classifier(sources))");
  EXPECT_EQ(publication("", "jar", "jar", "")->toString(), "Publication(, Type(jar), Extension(jar), Classifier())");
}

TEST(Publication, AttributesHavePropertiesLooksAtTypeAndClassifierOnly) {
  EXPECT_TRUE(publication("lib", "jar", "jar", "${platform.classifier}")->attributesHaveProperties());
  EXPECT_TRUE(publication("lib", "${t}", "jar", "")->attributesHaveProperties());
  // References in the name and the extension are passed over, since neither belongs to the
  // attributes.
  EXPECT_FALSE(publication("lib-${v}", "jar", "${ext}", "")->attributesHaveProperties());
  EXPECT_EQ(publication("lib", "test-jar", "jar", "tests")->attributes(), Attributes(Type::testJar, Classifier::tests));
}

TEST(Attributes, ValueOperations) {
  EXPECT_TRUE(Attributes::empty.isEmpty());
  EXPECT_FALSE(Attributes(Type::jar, Classifier::empty).isEmpty());
  EXPECT_FALSE(Attributes(Type::empty, Classifier::tests).isEmpty());
  const Attributes attributes(Type::testJar, Classifier::tests);
  EXPECT_EQ(attributes.toString(), "Attributes(Type(test-jar), Classifier(tests))");
  EXPECT_EQ(attributes.withType(Type::jar), Attributes(Type::jar, Classifier::tests));
  EXPECT_EQ(attributes.withClassifier(Classifier::empty), Attributes(Type::testJar, Classifier::empty));
  // The same two texts in swapped places are not equal: type is compared with type and classifier
  // with classifier.
  EXPECT_NE(attributes, Attributes(Type("tests"), Classifier("test-jar")));
}

TEST(Attributes, HashFollowsTheRecordRecipe) {
  // Each step multiplies by 37 and adds the next field's hash, with a last multiplication at the
  // end, so field order matters. The sums are unsigned because they may wrap, which signed
  // arithmetic must not do; the cast to signed comes last.
  const std::uint32_t start = 17u + static_cast<std::uint32_t>(platform::javaHashCode("Attributes"));
  EXPECT_EQ(Attributes::empty.hashCode(), static_cast<std::int32_t>(37u * (37u * (37u * start + 0u) + 0u)));
  const std::uint32_t jar = static_cast<std::uint32_t>(platform::javaHashCode("jar"));
  const std::uint32_t tests = static_cast<std::uint32_t>(platform::javaHashCode("tests"));
  EXPECT_EQ(Attributes(Type::jar, Classifier::tests).hashCode(),
            static_cast<std::int32_t>(37u * (37u * (37u * start + jar) + tests)));
}

}  // namespace
}  // namespace dirizada::core
