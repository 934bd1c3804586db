/*
 * Answers questions about packaging types from three constant tables: a set of types stored as
 * jars, a map from type to implied classifier, and a map from classifier and extension back to a
 * type. Each table sits behind a function that builds it on first use and returns a reference to
 * it. The lookups share no changing state and can be called in any order. A miss gives a fallback
 * or an empty optional.
 */
#include "dirizada/maven/maven_attributes.h"

#include <map>
#include <set>
#include <utility>

namespace dirizada::maven {
namespace {

using core::Classifier;
using core::Extension;
using core::Type;

// Every type here is packaged as a jar file.
const std::set<Type>& jarPackagedTypes() {
  static const std::set<Type> types = {Type("eclipse-plugin"),
                                       Type("maven-plugin"),
                                       Type("hk2-jar"),
                                       Type("orbit"),
                                       Type("ruvov-jar"),
                                       Type::jar,
                                       Type::bundle,
                                       Type::doc,
                                       Type::source,
                                       Type::testJar,
                                       Type("ejb"),
                                       Type("ejb-client")};
  return types;
}

// Types missing here imply no classifier, so adding a row changes the file name inferred for that
// type.
const std::map<Type, Classifier>& typeDefaultClassifiers() {
  static const std::map<Type, Classifier> classifiers = {{Type::testJar, Classifier::tests},
                                                         {Type::javadoc, Classifier::javadoc},
                                                         {Type::javaSource, Classifier::sources},
                                                         {Type("ejb-client"), Classifier("client")}};
  return classifiers;
}

// Not the inverse of the table above: a "javadoc" jar maps to "doc", and "doc" implies no
// classifier. Of these rows, just "tests" with "test-jar" leads back to where it began.
const std::map<std::pair<Classifier, Extension>, Type>& classifierExtensionDefaultTypes() {
  static const std::map<std::pair<Classifier, Extension>, Type> types = {
      {{Classifier::tests, Extension::jar}, Type::testJar},
      {{Classifier::javadoc, Extension::jar}, Type::doc},
      {{Classifier::sources, Extension::jar}, Type::source}};
  return types;
}

}  // namespace

// "maven-plugin" is in the set and gives "jar"; "zip" is not and gives "zip".
Extension MavenAttributes::typeExtension(const Type& type) {
  return jarPackagedTypes().contains(type) ? Extension::jar : Extension(type.value());
}

std::optional<Classifier> MavenAttributes::typeDefaultClassifierOpt(const Type& type) {
  const auto found = typeDefaultClassifiers().find(type);
  if (found == typeDefaultClassifiers().end()) return std::nullopt;
  return found->second;
}

Classifier MavenAttributes::typeDefaultClassifier(const Type& type) {
  return typeDefaultClassifierOpt(type).value_or(Classifier::empty);
}

std::optional<Type> MavenAttributes::classifierExtensionDefaultTypeOpt(const Classifier& classifier,
                                                                       const Extension& extension) {
  // Both parts of the key must match, so "tests" with extension "zip" finds nothing.
  const auto found = classifierExtensionDefaultTypes().find({classifier, extension});
  if (found == classifierExtensionDefaultTypes().end()) return std::nullopt;
  return found->second;
}

}  // namespace dirizada::maven
