#pragma once
// Publication: the file of a module a dependency wants, by its base name,
// type, extension and classifier. Publications are interned: most
// dependencies share the same few.

#include <cstddef>
#include <memory>
#include <string>

#include "dirizada/core/attributes.h"
#include "dirizada/core/coordinates.h"

namespace dirizada::core {

class Publication {
  struct BuildToken {
    explicit BuildToken() = default;
  };

 public:
  /// The interned publication of these four names; never fails.
  static std::shared_ptr<const Publication> apply(std::string name, Type type, Extension ext, Classifier classifier);
  /// The interned publication whose four texts are all empty.
  static const std::shared_ptr<const Publication>& empty();

  /// Only `apply` can call this (the token is private).
  Publication(BuildToken, std::string name, Type type, Extension ext, Classifier classifier);

  const std::string& name() const { return name_; }
  const Type& type() const { return type_; }
  const Extension& ext() const { return ext_; }
  const Classifier& classifier() const { return classifier_; }

  std::shared_ptr<const Publication> withType(Type type) const;
  std::shared_ptr<const Publication> withExt(Extension ext) const;
  std::shared_ptr<const Publication> withClassifier(Classifier classifier) const;

  /// The (type, classifier) pair of this publication.
  Attributes attributes() const { return Attributes(type_, classifier_); }
  /// Whether the type or the classifier text holds "$".
  bool attributesHaveProperties() const { return attributesHaveProperties_; }
  bool isEmpty() const { return name_.empty() && type_.isEmpty() && ext_.isEmpty() && classifier_.isEmpty(); }

  /// "Publication(lib, Type(jar), Extension(jar), Classifier(sources))".
  std::string toString() const;
  std::size_t hash() const { return hash_; }
  bool operator==(const Publication& other) const;

 private:
  std::string name_;
  Type type_;
  Extension ext_;
  Classifier classifier_;
  // Interning hashes every new publication, so both are computed up front.
  std::size_t hash_;
  bool attributesHaveProperties_;
};

}  // namespace dirizada::core

template <>
struct std::hash<dirizada::core::Publication> {
  std::size_t operator()(const dirizada::core::Publication& publication) const { return publication.hash(); }
};
