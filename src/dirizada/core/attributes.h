#pragma once
// Attributes: the (type, classifier) pair a dependency carries when only the
// kind of artifact matters, not its file name. A plain value, not interned.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "dirizada/core/coordinates.h"

namespace dirizada::core {

class Attributes {
 public:
  static const Attributes empty;

  Attributes(Type type, Classifier classifier) : type_(std::move(type)), classifier_(std::move(classifier)) {}

  const Type& type() const { return type_; }
  const Classifier& classifier() const { return classifier_; }
  Attributes withType(Type type) const { return Attributes(std::move(type), classifier_); }
  Attributes withClassifier(Classifier classifier) const { return Attributes(type_, std::move(classifier)); }

  bool isEmpty() const { return type_.isEmpty() && classifier_.isEmpty(); }
  /// The small-record hash over the type and classifier texts.
  std::int32_t hashCode() const;
  /// "Attributes(Type(test-jar), Classifier(tests))".
  std::string toString() const;

  bool operator==(const Attributes&) const = default;

 private:
  Type type_;
  Classifier classifier_;
};

inline const Attributes Attributes::empty{Type(""), Classifier("")};

}  // namespace dirizada::core

template <>
struct std::hash<dirizada::core::Attributes> {
  std::size_t operator()(const dirizada::core::Attributes& attributes) const {
    return static_cast<std::size_t>(attributes.hashCode());
  }
};
