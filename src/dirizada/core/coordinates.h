#pragma once
// The coordinate names: one strong type per kind of name (organization,
// module name, artifact type, classifier, extension, configuration), so that
// a classifier cannot be handed over where a type is expected. Each holds one
// text, compared exactly, hashed as a Java string and ordered by UTF-16 code
// unit. Building one checks nothing; modules and dependencies validate.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/text.h"

namespace dirizada::core {

/// The shared shape of the six name types; `Self` is the concrete type, whose
/// `kRecordName` is the name its display form shows.
template <class Self>
class CoordinateName {
 public:
  CoordinateName() = default;
  explicit CoordinateName(std::string value) : value_(std::move(value)) {}

  const std::string& value() const { return value_; }
  bool isEmpty() const { return value_.empty(); }
  bool nonEmpty() const { return !value_.empty(); }

  /// A name of the same type whose text is `f` of this one's.
  template <class F>
  Self map(F&& f) const {
    return Self(std::string(std::forward<F>(f)(value_)));
  }

  /// Java's String.hashCode of the text.
  std::int32_t hashCode() const { return platform::javaHashCode(value_); }
  /// The record name, then the text in parentheses: "Type(jar)".
  std::string toString() const { return std::string(Self::kRecordName) + "(" + value_ + ")"; }

  friend bool operator==(const Self& a, const Self& b) { return a.value_ == b.value_; }
  friend std::strong_ordering operator<=>(const Self& a, const Self& b) {
    return platform::compareUtf16(a.value_, b.value_) <=> 0;
  }

 private:
  std::string value_;
};

class Organization : public CoordinateName<Organization> {
 public:
  static constexpr std::string_view kRecordName = "Organization";
  using CoordinateName::CoordinateName;
};

class ModuleName : public CoordinateName<ModuleName> {
 public:
  static constexpr std::string_view kRecordName = "ModuleName";
  using CoordinateName::CoordinateName;
};

class Type : public CoordinateName<Type> {
 public:
  static constexpr std::string_view kRecordName = "Type";
  using CoordinateName::CoordinateName;

  static const Type jar;
  static const Type testJar;
  static const Type bundle;
  static const Type doc;
  /// "src", not "source".
  static const Type source;
  static const Type javadoc;
  static const Type javaSource;
  static const Type ivy;
  static const Type pom;
  static const Type empty;
  /// "*": a plain text here; the matching code gives it its wildcard meaning.
  static const Type all;
};

class Classifier : public CoordinateName<Classifier> {
 public:
  static constexpr std::string_view kRecordName = "Classifier";
  using CoordinateName::CoordinateName;

  static const Classifier empty;
  static const Classifier tests;
  static const Classifier javadoc;
  static const Classifier sources;
};

class Extension : public CoordinateName<Extension> {
 public:
  static constexpr std::string_view kRecordName = "Extension";
  using CoordinateName::CoordinateName;

  static const Extension jar;
  static const Extension pom;
  static const Extension empty;
};

class Configuration : public CoordinateName<Configuration> {
 public:
  static constexpr std::string_view kRecordName = "Configuration";
  using CoordinateName::CoordinateName;

  static const Configuration empty;
  static const Configuration compile;
  static const Configuration runtime;
  static const Configuration test;
  /// "default" (a C++ keyword, hence the longer name).
  static const Configuration defaultConfiguration;
  /// "default(compile)": one name; only the fallback parser splits it.
  static const Configuration defaultCompile;
  static const Configuration defaultRuntime;
  static const Configuration provided;
  static const Configuration import;
  static const Configuration optional;
  static const Configuration all;
};

inline const Type Type::jar{"jar"};
inline const Type Type::testJar{"test-jar"};
inline const Type Type::bundle{"bundle"};
inline const Type Type::doc{"doc"};
inline const Type Type::source{"src"};
inline const Type Type::javadoc{"javadoc"};
inline const Type Type::javaSource{"java-source"};
inline const Type Type::ivy{"ivy"};
inline const Type Type::pom{"pom"};
inline const Type Type::empty{""};
inline const Type Type::all{"*"};

inline const Classifier Classifier::empty{""};
inline const Classifier Classifier::tests{"tests"};
inline const Classifier Classifier::javadoc{"javadoc"};
inline const Classifier Classifier::sources{"sources"};

inline const Extension Extension::jar{"jar"};
inline const Extension Extension::pom{"pom"};
inline const Extension Extension::empty{""};

inline const Configuration Configuration::empty{""};
inline const Configuration Configuration::compile{"compile"};
inline const Configuration Configuration::runtime{"runtime"};
inline const Configuration Configuration::test{"test"};
inline const Configuration Configuration::defaultConfiguration{"default"};
inline const Configuration Configuration::defaultCompile{"default(compile)"};
inline const Configuration Configuration::defaultRuntime{"default(runtime)"};
inline const Configuration Configuration::provided{"provided"};
inline const Configuration Configuration::import{"import"};
inline const Configuration Configuration::optional{"optional"};
inline const Configuration Configuration::all{"*"};

/// Hashes a name by its text, for unordered containers.
struct CoordinateNameHash {
  template <class Self>
  std::size_t operator()(const CoordinateName<Self>& name) const {
    return std::hash<std::string>{}(name.value());
  }
};

}  // namespace dirizada::core

template <>
struct std::hash<dirizada::core::Organization> : dirizada::core::CoordinateNameHash {};
template <>
struct std::hash<dirizada::core::ModuleName> : dirizada::core::CoordinateNameHash {};
template <>
struct std::hash<dirizada::core::Type> : dirizada::core::CoordinateNameHash {};
template <>
struct std::hash<dirizada::core::Classifier> : dirizada::core::CoordinateNameHash {};
template <>
struct std::hash<dirizada::core::Extension> : dirizada::core::CoordinateNameHash {};
template <>
struct std::hash<dirizada::core::Configuration> : dirizada::core::CoordinateNameHash {};
