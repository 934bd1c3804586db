#pragma once
// MavenAttributes: what the Maven layout knows of packaging types: the file
// extension of a type, the classifier a type implies, and the type a file of
// a classifier and extension stands for. Fixed tables; no lookup fails.

#include <optional>

#include "dirizada/core/coordinates.h"

namespace dirizada::maven {

class MavenAttributes {
 public:
  MavenAttributes() = delete;

  /// "jar" for the jar-packaged types ("bundle", "test-jar", "src", ...), the
  /// type's own text for any other.
  static core::Extension typeExtension(const core::Type& type);
  /// "tests" for "test-jar", "javadoc" for "javadoc", "sources" for
  /// "java-source", "client" for "ejb-client"; none otherwise.
  static std::optional<core::Classifier> typeDefaultClassifierOpt(const core::Type& type);
  /// `typeDefaultClassifierOpt`, or the empty classifier.
  static core::Classifier typeDefaultClassifier(const core::Type& type);
  /// "test-jar", "doc" or "src" for the "tests", "javadoc" and "sources" jars; none otherwise.
  static std::optional<core::Type> classifierExtensionDefaultTypeOpt(const core::Classifier& classifier,
                                                                     const core::Extension& extension);
};

}  // namespace dirizada::maven
